// appfolder.h — the installation's data folder, where the database, the
// settings, the working folders and the listings live.
#pragma once
#include <QString>

namespace appfolder {
void set(const QString& path);         // once, in main(); tests set a temporary folder
QString path();
QString file(const QString& name);     // a path inside the data folder
QString ensureSubfolder(const QString& name);   // created when missing; returns its path
// First start: when the data folder does not exist, create it (owner-only) and
// copy every file of the assets folder into it. Returns true when it installed.
// An existing folder is left as it is, even when files are missing from it.
bool installIfMissing(const QString& assetsDir);
// Owner-only permissions for a file that holds data or secrets.
void restrictToOwner(const QString& filePath);
}  // namespace appfolder
