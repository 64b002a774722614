/*
 * Reads the installation's four passwords from the [Claves] section of an ini file. The file is
 * refused with a Spanish message when it is absent, not a regular file, over 64 KiB, unreadable,
 * without the section, with a value given twice, missing a value, or holding a value of the wrong
 * length. current() loads the data folder's file once and keeps it in a process-wide cache until
 * forget() drops it.
 */
#include "platform/settings.h"

#include "platform/appfolder.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <stdexcept>

namespace {
// Filled by current() on first use; empty before that and again after forget().
std::optional<InstallationSettings> gCache;

// The four values of [Claves] and the length each must have.
struct Clave {
    const char* nombre;
    int largo;
    QByteArray InstallationSettings::*campo;
};
// Each entry ties a name to its required length and to the member it fills through a
// pointer-to-member, so load checks and stores all four in one loop.
const Clave kClaves[] = {
    {"BaseDatos", 14, &InstallationSettings::databasePassword},
    {"Paquete", 12, &InstallationSettings::packagePassword},
    {"Catalogo", 16, &InstallationSettings::catalogPassword},
    {"Hermana", 10, &InstallationSettings::siblingPassword},
};

// Never returns, so the line after each check runs only when that check passed.
[[noreturn]] void rechaza(const QString& iniPath, const QString& motivo) {
    const QString texto = QStringLiteral("El archivo de configuración de la instalación\n%1\n%2.\n\n"
                                         "Reponga el archivo de la campaña en la carpeta de datos.")
                              .arg(QDir::toNativeSeparators(iniPath), motivo);
    throw std::runtime_error(texto.toStdString());
}

}  // namespace

InstallationSettings InstallationSettings::load(const QString& iniPath) {
    // Read as written: a password may hold any character, so no ini parser
    // that unquotes or splits at "," or ";" touches it.
    const QFileInfo info(iniPath);
    if (!info.exists()) rechaza(iniPath, QStringLiteral("no existe"));
    // A file that passes this size check is read whole by the 64 KiB read below.
    if (!info.isFile() || info.size() > 64 * 1024) rechaza(iniPath, QStringLiteral("no es un archivo de configuración"));
    QFile f(iniPath);
    if (!f.open(QIODevice::ReadOnly)) rechaza(iniPath, QStringLiteral("no se puede leer"));
    const inifile::Section claves = inifile::readSection(f.read(64 * 1024), QStringLiteral("Claves"));
    if (!claves.found) rechaza(iniPath, QStringLiteral("no tiene la sección [Claves]"));
    if (!claves.duplicate.isEmpty())
        rechaza(iniPath, QStringLiteral("tiene el valor %1 más de una vez").arg(claves.duplicate));
    InstallationSettings s;
    for (const Clave& c : kClaves) {
        const QString nombre = QString::fromLatin1(c.nombre);
        if (!claves.values.contains(nombre.toLower()))
            rechaza(iniPath, QStringLiteral("no tiene el valor %1 de la sección [Claves]").arg(nombre));
        const QByteArray valor = claves.values.value(nombre.toLower());
        // Counts code points of the UTF-8 text, not bytes: a 10-character value holding one "ñ" is
        // 11 bytes and still passes Hermana's length.
        const qsizetype largo = QString::fromUtf8(valor).toUcs4().size();
        if (largo != c.largo)
            rechaza(iniPath, QStringLiteral("no es válido: el valor %1 debe tener %2 caracteres y tiene %3")
                                 .arg(nombre)
                                 .arg(c.largo)
                                 .arg(largo));
        // The raw bytes are stored, not the decoded text.
        s.*c.campo = valor;
    }
    return s;
}

InstallationSettings InstallationSettings::current() {
    // A throw from load leaves the cache empty, so the next call tries again.
    if (!gCache) gCache = load(appfolder::file(kSettingsFile));
    return *gCache;
}

void InstallationSettings::forget() { gCache.reset(); }
