// exactini.h — reads one section of an ini file byte for byte: a value is
// everything after the first "=" of its line up to the line's end, with no
// unquoting, no escapes and no trimming, so that a password may hold ",",
// ";", "\" or quotes. Comment lines start with ";" or "#". Section and key
// names ignore letter case, as the profile functions did.
#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace exactini {

struct Section {
    QMap<QString, QByteArray> values;   // key (trimmed, lower-cased) -> value bytes
    QString duplicate;                  // the first key written twice, if any
    bool found = false;                 // the section's header was present
};

// The named section of the file's bytes.
Section readSection(const QByteArray& fileBytes, const QString& name);

}  // namespace exactini
