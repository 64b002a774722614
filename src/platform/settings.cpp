#include "platform/settings.h"

#include "platform/appfolder.h"

#include <QFile>
#include <QSettings>
#include <optional>
#include <stdexcept>

namespace {
std::optional<InstallationSettings> gCache;
}

InstallationSettings InstallationSettings::load(const QString& iniPath) {
    if (!QFile::exists(iniPath)) throw std::runtime_error("No se encontró el archivo de configuración de la instalación");
    QSettings ini(iniPath, QSettings::IniFormat);
    InstallationSettings s;
    s.databasePassword = ini.value("Claves/BaseDatos").toString().toUtf8();
    s.packagePassword = ini.value("Claves/Paquete").toString().toUtf8();
    s.catalogPassword = ini.value("Claves/Catalogo").toString().toUtf8();
    s.siblingPassword = ini.value("Claves/Hermana").toString().toUtf8();
    if (s.databasePassword.isEmpty())
        throw std::runtime_error("El archivo de configuración de la instalación no tiene la clave de la base de datos");
    return s;
}

InstallationSettings InstallationSettings::current() {
    if (!gCache) gCache = load(appfolder::file(kSettingsFile));
    return *gCache;
}

void InstallationSettings::forget() { gCache.reset(); }
