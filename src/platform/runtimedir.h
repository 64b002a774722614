// runtimedir.h — the user's runtime folder, which Qt and the desktop's
// libraries expect in XDG_RUNTIME_DIR. A session that does not set it (a
// terminal after su, a remote X session, a bare window manager) would have Qt
// warn about it in English at every start and choose a folder by itself; the
// program names one before Qt looks.
#pragma once
#include <QString>

namespace runtimedir {

// Leaves a set XDG_RUNTIME_DIR as it is. Otherwise sets it to the session
// folder `<system>/<uid>` when that is a folder of this user that nobody
// else may enter, else to `runtime-<user>` in the temporary folder (created
// with mode 0700 when missing; an existing one is taken only when it is a
// real folder of this user that was already closed to others), else to a
// new private folder there, made for this run and removed when the program
// ends. Returns the folder in XDG_RUNTIME_DIR, "" when none could be had.
// Called in main() before the application object.
QString ensure(const QString& system = QStringLiteral("/run/user"));

// Removes the folder that ensure() made for this run, if it made one (also
// done at the program's end); a folder it found is left.
void removeMadeFolder();

}  // namespace runtimedir
