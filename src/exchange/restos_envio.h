// restos_envio.h — what a send cut short leaves in its staging folder.
#pragma once
#include <QString>

namespace envio {

// Empties the send's staging folder (VacuKELTO) at start-up: the six dBase
// files of a package, in any letter case, and every archive (".zip") that a
// send killed while it packed or checked its copy left there. Nothing else
// in the folder is touched, nor anything below it. Only a start that holds
// the data folder's lock may call it: another running copy may be packing
// there. Returns how many files went; one that cannot go is left for the
// next send, which clears it before it packs.
int VaciaStaging(const QString& staging);

}  // namespace envio
