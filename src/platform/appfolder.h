// appfolder.h — the installation's data folder, where the database, the
// settings, the working folders and the listings live.
#pragma once
#include <QString>

namespace appfolder {
void set(const QString& path);         // once, in main(); tests set a temporary folder
QString path();
QString file(const QString& name);     // a path inside the data folder
QString ensureSubfolder(const QString& name);   // created when missing; returns its path
// First start: when the data folder does not exist, copy every file of the
// assets folder into a new owner-only folder of this start's own (a sibling
// named `<data folder>.instalando-<pid>-<random>`), then put it in place as
// the data folder only if none exists by then: a rename that never replaces
// a folder with content. Returns true when this start installed. A start
// that finds the data folder there, before or after its copy, removes its
// copy and returns false; so do two starts at the same moment, one of them
// installing. An existing folder is left as it is, even when files are
// missing from it.
//
// While a start fills its copy it holds a lock on a file inside it, locked
// before the file takes its name; every call first removes the copies whose
// lock nobody holds (left by a start that was killed), and never a copy
// still being filled.
bool installIfMissing(const QString& assetsDir);
// Owner-only permissions for a file that holds data or secrets.
void restrictToOwner(const QString& filePath);

// The name a start's copy begins with after the data folder's own name, and
// the file inside it whose lock says that a start is filling it.
inline constexpr const char* kCopyInfix = ".instalando-";
inline constexpr const char* kCopyLock = ".instalando.lock";
// The lock file's name while its start makes and locks it.
inline constexpr const char* kCopyLockNew = ".instalando.lock.nuevo";
// A copy without its lock file is a start's that is making it, or one killed
// in that moment: it is removed once it is this old (seconds).
inline constexpr int kCopyWithoutLockAge = 300;

// Tests: called after each file copied into a start's copy (to slow the copy
// down, or to hold it); nullptr for none.
void setAfterEachCopy(void (*hook)());
}  // namespace appfolder
