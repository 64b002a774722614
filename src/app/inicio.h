// inicio.h — the start's hold on its data folder.
#pragma once

class FolderLock;

// Takes the data folder for this run (TomaCarpetaDatos, core/arranque.h)
// and, only once it is this run's alone, clears what a killed run left in
// it: the program's temporary files and working folders, and the folders
// that sends, receives and catalog updates made for themselves in VacuKELTO
// and Trabajo, with their dBase files and archives (REGIS.DBF holds
// documents, USUARIO.DBF the users' password values); what the user put in
// those folders stays, and a link in their place is never followed. When
// another running copy holds the folder nothing is touched, since that copy
// may be writing or packing there. False when the start must end.
bool TomaCarpetaDatosYLimpia(FolderLock& bloqueo);
