// apertura.h — opening the installation's database at start-up: every way in
// which the file can be unusable (missing, empty, another key, damaged, not
// writable, locked) is found before the login and said in Spanish with what
// to do, and nothing in the data folder is created or changed on the way but
// the removal of a receive's leftover tables from a file that passed and the
// indexes that a database of an earlier version lacks.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// Opens `ruta` on `db` with `clave`, or throws std::runtime_error whose text
// is the message for the user. A database that another program keeps locked
// is waited for as the connection's busy timeout says.
// `antesDeIndices`, when given, is called once before the indexes that an
// older database lacks are built (minutes on a large database), so that the
// caller can tell the user.
void AbreBaseInstalacion(Database& db, const QString& ruta, const QByteArray& clave,
                         const std::function<void()>& antesDeIndices = {});

// Drops the package tables (INTEGRAN, VACUNA, REGIS, ELIMINA, USUARIO,
// SISTEMA) that a receive of an earlier version, interrupted after its
// import, left in the database file; none of them is a table of the system.
// AbreBaseInstalacion runs it once the file has passed its checks.
void QuitaTablasDeRecepcion(Database& db);

// The CREATE INDEX statements of the system's schema, and the step of the
// opening that builds those a database of an earlier version lacks.
QStringList IndicesDelEsquema();
void AseguraIndices(Database& db, const std::function<void()>& antesDeIndices = {});

// The saved queries that the database provides and the system only reads
// (TEstablec, CRegistro, cninos, Cumplimiento): the step of the opening,
// after the indexes, that gives a database of an earlier version this
// version's definition of each, so that its screens list what a new
// installation's list. A query already so defined is left alone.
void AseguraVistas(Database& db);
