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
// with mode 0700; an existing one is taken only when it is a real folder of
// this user, and is then closed to others), else to a new private folder
// there. Returns the folder in XDG_RUNTIME_DIR, "" when none could be had.
// Called in main() before the application object.
QString ensure(const QString& system = QStringLiteral("/run/user"));

}  // namespace runtimedir
