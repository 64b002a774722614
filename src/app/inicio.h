// inicio.h — the start's hold on its data folder.
#pragma once

class FolderLock;

// Takes the data folder for this run (TomaCarpetaDatos, core/arranque.h)
// and, only once it is this run's alone, clears what a killed run left in
// it: the program's temporary files and working folders, and the send's
// staging folder with its dBase files and archives (REGIS.DBF holds
// documents, USUARIO.DBF the users' password values). When another running
// copy holds the folder nothing is touched, since that copy may be writing
// or packing there. False when the start must end.
bool TomaCarpetaDatosYLimpia(FolderLock& bloqueo);
