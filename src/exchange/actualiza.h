// actualiza.h — the catalog update: the six tables of a catalog archive
// (catalogo.h), imported into the local database, add or update rows of
// T_Red, T_MicroRed, T_Establec, T_Departamento, T_Provincia and T_Ubigeo.
// Rows are never deleted; rows of every health directorate are applied.
//
//     const archivozip::Toma t = actualiza::Actualiza(gConexion, pedido, seams::today(), avisos);
//
// Every value of the six tables is checked before any catalog is touched,
// and the six stages run in one transaction: a failure leaves the catalogs
// as they were. No widget.
#pragma once
#include "exchange/toma.h"
#include "platform/database.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <stdexcept>

namespace actualiza {

// Told at each stage: its caption before it runs ("Procesando Actualización
// de Redes"), the progress (0 to 100) once it has run.
struct Avance {
    std::function<void(const QString&)> etapa;
    std::function<void(int)> progreso;
};

// The archive cannot be applied (a file missing from it); the text says why.
class ArchivoRechazado : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checks every value of the six imported tables; throws
// catalogo::ValorInvalido for the first bad one (in the tables' order, then
// the file's), or DbError when a table or one of its fields is missing.
void VerificaTablas(Database& db);

// The merge: checks the six tables (VerificaTablas), then networks,
// micro-networks, establishments, departments (the row "00" skipped),
// provinces and districts, in one transaction. A key found updates its row
// (a micro-network keeps its responsible, telephone and mail), one not found
// inserts it; a key repeated in a table leaves its last row's values (a new
// micro-network's responsible, telephone and mail are its first row's). The
// districts' names are built from the department and province names as the
// catalogs hold them after the earlier stages; a code with no row gives an
// empty part. hoy fills an empty PRVFULTM.
void Adicionar(Database& db, const QDate& hoy, const Avance& avance = {});

// Extracts the six files into the working folder (archivozip::Desempaqueta:
// earlier copies of the six names go first), drops the tables an earlier
// archive left, imports the files as their tables (temporary tables of the
// connection) and merges them. After the merge the six files and the six tables are removed; after
// a failure they stay for the next run, which replaces them. Throws ZipError
// (a wrong password among others), ArchivoRechazado, DbfError,
// catalogo::ValorInvalido or DbError.
void AplicaArchivo(Database& db, const QString& zip, const QString& trabajo, const QByteArray& clave,
                   const QDate& hoy, const Avance& avance = {});

// The catalog update as one call: the archive taken in
// (archivozip::TomaArchivo: extracted into a folder of this run alone inside
// the working folder, which goes once its files are imported; the tables an
// earlier archive left dropped before the import), merged (Adicionar, its
// stages and progress through avisos after avisos.fusion()), and its tables
// dropped whatever the outcome once the extraction started. A working folder
// that is a link, a file or another user's ends CarpetaInvalida before
// anything is written. A merge that fails ends FusionFallida with the reason;
// nothing else is thrown.
archivozip::Toma Actualiza(Database& db, archivozip::Pedido p, const QDate& hoy, archivozip::Avisos& avisos);

// The clean-up (archivozip): deletes the six files from the working folder
// (in any letter case; other files stay) and drops the six tables that exist.
void BorraArchivosTemporales(const QString& trabajo);
void EliminaTablasTemporales(Database& db);

}  // namespace actualiza
