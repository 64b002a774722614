// restos_envio.h — what a send, a receive or a catalog update cut short (the
// program killed, the machine switched off) leaves in its working folder.
#pragma once

namespace intercambio {

// Removes at start-up the folders that sends (in VacuKELTO), receives and
// catalog updates (in Trabajo) made for themselves and could not remove,
// with the plain dBase files in them (REGIS.DBF holds documents, USUARIO.DBF
// the users' password values) and their archives: real folders of this user
// named as a run names its own (RunFolder::sweep). Nothing else in those
// folders is touched: a package or a dBase file that the user or an older
// version put there stays. A working folder that is a link, a file or
// another user's is left untouched. Only a start that holds the data
// folder's lock may call it: another running copy may be working there.
// Returns how many run folders went.
int BorraCorridasInterrumpidas();

}  // namespace intercambio
