/*
 * Keeps a process-wide map from upper-cased source names to database file paths, so lookups ignore
 * case, and opens a new Database on a registered file with the password read from the installation
 * settings at that moment.
 */
#include "platform/datasources.h"

#include "platform/settings.h"

#include <QFileInfo>
#include <QHash>

namespace datasources {
namespace {
QHash<QString, QString>& registry() {
    static QHash<QString, QString> r;
    return r;
}
}  // namespace

bool registerSource(const QString& name, const QString& databaseFile) {
    if (name.isEmpty() || !QFileInfo::exists(databaseFile)) return false;
    // A second registration under the same name replaces its file.
    registry().insert(name.toUpper(), databaseFile);
    return true;
}

bool isRegistered(const QString& name) { return registry().contains(name.toUpper()); }

QString fileOf(const QString& name) { return registry().value(name.toUpper()); }

std::unique_ptr<Database> open(const QString& name) {
    if (!isRegistered(name)) throw DbError("No existe el origen de datos " + name);
    auto db = std::make_unique<Database>();
    db->open(fileOf(name), InstallationSettings::current().databasePassword);
    return db;
}

void clear() { registry().clear(); }

}  // namespace datasources
