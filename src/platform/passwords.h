// passwords.h — users' passwords are kept as Argon2id hashes of the trimmed,
// lower-cased text, so letter case does not matter at login.
#pragma once
#include <QString>
#include <QVariant>

namespace passwords {
QString normalise(const QString& typed);          // trimmed and lower-cased
QString hash(const QString& typed);               // hash of the normalised text
bool verify(const QString& storedHash, const QString& typed);
bool isEmpty(const QVariant& stored);             // Null, "" or blanks: no password yet
}  // namespace passwords
