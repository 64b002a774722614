#include "platform/settings.h"

#include "platform/appfolder.h"
#include "platform/inifile.h"

#include <QFile>
#include <optional>
#include <stdexcept>

namespace {
std::optional<InstallationSettings> gCache;
}

InstallationSettings InstallationSettings::load(const QString& iniPath) {
    if (!QFile::exists(iniPath)) throw std::runtime_error("No se encontró el archivo de configuración de la instalación");
    InstallationSettings s;
    s.databasePassword = inifile::read(iniPath, "Claves", "BaseDatos").toUtf8();
    s.packagePassword = inifile::read(iniPath, "Claves", "Paquete").toUtf8();
    s.catalogPassword = inifile::read(iniPath, "Claves", "Catalogo").toUtf8();
    s.siblingPassword = inifile::read(iniPath, "Claves", "Hermana").toUtf8();
    if (s.databasePassword.isEmpty())
        throw std::runtime_error("El archivo de configuración de la instalación no tiene la clave de la base de datos");
    return s;
}

InstallationSettings InstallationSettings::current() {
    if (!gCache) gCache = load(appfolder::file(kSettingsFile));
    return *gCache;
}

void InstallationSettings::forget() { gCache.reset(); }
