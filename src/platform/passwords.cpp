/*
 * Hashes and checks passwords in libsodium's crypto_pwhash text form, always over the normalised
 * text, so a password hashed as "Clave " verifies when typed as "clave".
 */
#include "platform/passwords.h"

#include <sodium.h>
#include <stdexcept>

namespace passwords {
namespace {
void ensureSodium() {
    // sodium_init runs once per process; if it fails, that result is kept and every later call
    // throws.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("No se pudo iniciar la biblioteca criptográfica");
}
}  // namespace

QString normalise(const QString& typed) { return typed.trimmed().toLower(); }

QString hash(const QString& typed) {
    ensureSodium();
    const QByteArray plain = normalise(typed).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("No hay memoria suficiente para proteger la contraseña");
    return QString::fromLatin1(out);
}

bool verify(const QString& storedHash, const QString& typed) {
    ensureSodium();
    const QByteArray h = storedHash.trimmed().toLatin1();
    // An empty text means no hash is stored. A text as long as the library's buffer cannot be one
    // the library wrote, so it is refused before the library reads it.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES) return false;
    const QByteArray plain = normalise(typed).toUtf8();
    return crypto_pwhash_str_verify(h.constData(), plain.constData(), plain.size()) == 0;
}

bool isEmpty(const QVariant& stored) {
    return !stored.isValid() || stored.isNull() || stored.toString().trimmed().isEmpty();
}

}  // namespace passwords
