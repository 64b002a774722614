// archivos.h — the small file services of the maintenance screens: one value
// of an ini file, whether a path exists, and a copy
// that never leaves a half-written target; plus the remembered location
// (folder and file name of the last backup) that the backup and restore
// screens keep in their own config.ini.
#pragma once
#include <QString>

namespace Archivos {

// The value of Key in Section of the ini file, cut to its first 149
// characters; "" when the file, the section or the key is missing. Section
// and key names ignore letter case, as the profile functions did.
QString LeeIni(const QString& FilePath, const QString& Section, const QString& Key);
// Writes Key=Value in Section, creating the file, the section or the key as
// needed. The file is written whole under a temporary name and then renamed,
// so a failed write leaves the old file. Returns false on failure (the
// callers go on without telling anybody).
bool EscribeIni(const QString& Section, const QString& Key, const QString& Value, const QString& FilePath);
// True when the path names an existing file or folder; false for "".
bool ExisteArchivo(const QString& Path);
// Copies Source over Target through a temporary file beside Target that is
// renamed only when every byte was written and flushed; the copy is
// owner-only. Returns false, with
// Target as it was, when anything fails.
bool CopiaArchivo(const QString& Source, const QString& Target, QString* error = nullptr);
// Creates the folder with owner-only permissions, whatever the umask, and
// takes the others' permissions away from one that exists; false when it
// cannot be had.
bool CreaCarpetaPrivada(const QString& Path);

}  // namespace Archivos

// The folder and file name of the last backup, as a screen remembers them
// while it is open, and the name it proposes for a new one.
struct UbicacionRecordada {
    QString carpeta;     // remembered folder
    QString nombre;      // remembered file name
    QString propuesto;   // today as dd_mm_yyyy

    // The screen's load: reads settingsFolder/config.ini ("CopiaBD":
    // "DirCopia", "NombreCopia"), with the settings folder as default folder.
    void lee(const QString& settingsFolder);
    // The screen's unload: writes back what is not empty.
    void escribe(const QString& settingsFolder) const;
    // A backup made at that path becomes the remembered location.
    void recuerda(const QString& path);
};

inline constexpr const char* kArchivoIni = "config.ini";
inline constexpr const char* kSeccionIni = "CopiaBD";
inline constexpr const char* kClaveDirCopia = "DirCopia";
inline constexpr const char* kClaveNombreCopia = "NombreCopia";
