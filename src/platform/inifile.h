// inifile.h — one value of an ini file, read or written: the installation
// settings and the screens' remembered locations. Section and key names
// ignore letter case, as the profile functions did.
#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>

namespace inifile {

// The value of key in section; "" when the file, the section or the key is
// missing. A value written between quotes is read without them.
QString read(const QString& path, const QString& section, const QString& key);

// Writes key=value in section, creating the file, the section or the key as
// needed. The file is written whole under a temporary name and then renamed,
// so a failed write leaves the old file. Returns false on failure, and
// refuses a value with a line break (it would write a line of its own).
bool write(const QString& path, const QString& section, const QString& key, const QString& value);

// One section read byte for byte, for the installation settings: a value is
// everything after the first "=" of its line up to the line's end, with no
// unquoting, no escapes and no trimming, so that a password may hold ",",
// ";", "\" or quotes. Comment lines start with ";" or "#". Section and key
// names ignore letter case.
struct Section {
    QMap<QString, QByteArray> values;   // key (trimmed, lower case) -> value bytes
    QString duplicate;                  // the first key written twice, if any
    bool found = false;                 // the section's header was present
};

// The named section of the file's bytes ("[name]" header, any letter case).
Section readSection(const QByteArray& fileBytes, const QString& name);

}  // namespace inifile
