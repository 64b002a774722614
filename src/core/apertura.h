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

// How far the preparation of a database of an earlier version has gone,
// from 0 (the indexes it lacks are about to be built) to 1 (every one
// built); told several times a second while an index is built, from inside
// the engine's work: the receiver may paint a window, never use the
// connection.
using AvancePreparacion = std::function<void(double fraccion)>;

// Opens `ruta` on `db` with `clave`, or throws std::runtime_error whose text
// is the message for the user. A database that another program keeps locked
// is waited for as the connection's busy timeout says.
// `avance`, when given, follows the building of the indexes that an older
// database lacks (minutes on a large database), so that the caller can
// show how far it is; it is not called when none is missing.
void AbreBaseInstalacion(Database& db, const QString& ruta, const QByteArray& clave,
                         const AvancePreparacion& avance = {});

// Drops the package tables (INTEGRAN, VACUNA, REGIS, ELIMINA, USUARIO,
// SISTEMA) that a receive of an earlier version, interrupted after its
// import, left in the database file; none of them is a table of the system.
// AbreBaseInstalacion runs it once the file has passed its checks.
void QuitaTablasDeRecepcion(Database& db);

// The CREATE INDEX statements of the system's schema, and the step of the
// opening that builds those a database of an earlier version lacks.
QStringList IndicesDelEsquema();
void AseguraIndices(Database& db, const AvancePreparacion& avance = {});

// The saved queries that the database provides and the system only reads
// (TEstablec, CRegistro, cninos, Cumplimiento): the step of the opening,
// after the indexes, that gives a database of an earlier version this
// version's definition of each, so that its screens list what a new
// installation's list. A query already so defined is left alone.
void AseguraVistas(Database& db);
