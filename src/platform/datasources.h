// datasources.h — the report engine's registry of named data sources: a name
// and the database file it reads. The key is taken from the installation
// settings when a source is opened; the registry never holds it.
#pragma once
#include "platform/database.h"

#include <QString>
#include <memory>

namespace datasources {
bool registerSource(const QString& name, const QString& databaseFile);   // true when registered
bool isRegistered(const QString& name);
QString fileOf(const QString& name);
// Opens a connection of its own to a registered source; throws DbError.
std::unique_ptr<Database> open(const QString& name);
void clear();                                                            // tests
}  // namespace datasources
