// recepcion.h — the receive's work, without widgets: the package as an
// archive to take in, the check of every received row, and the merge of the
// six imported tables into the local database. The screen frmRecepcion
// drives it.
//
//     const recepcion::Recibido r = recepcion::Recibe(db, pedido, recepcion::PuntoActual(), avisos);
//
// runs it all: extraction, check, import, merge, and the clean-up of the
// files and tables on every path once the extraction started.
#pragma once
#include "exchange/archivozip.h"
#include "exchange/toma.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class Database;

namespace recepcion {

// The exchange package as the receive takes it in: files checked INTEGRAN,
// USUARIO, REGIS, VACUNA, ELIMINA, SISTEMA; tables imported INTEGRAN, VACUNA,
// REGIS, ELIMINA, USUARIO, SISTEMA, as temporary tables of the connection.
const ArchivoIntercambio& Paquete();

// The receiving installation's data-entry point.
struct Punto {
    QString tipo;           // "1" directorate .. "4" establishment
    qint64 codDisa = 0;
    QString codRed;
    QString codMRed;
    qint64 codEst = 0;
};
Punto PuntoActual();        // from the program-wide values

// A package that is not taken: the text says why, for the user.
class PaqueteRechazado : public std::runtime_error {
public:
    explicit PaqueteRechazado(const QString& texto) : std::runtime_error(texto.toStdString()) {}
    QString texto() const { return QString::fromUtf8(what()); }
};

// Checks every row of the six imported tables before anything is written:
// formulario numbers of six digits, documents of eight when present (a row
// without one is taken), child order of two, sex, age type, dates present
// and valid, numbers in range, every value within the width or range of the
// column it is written into (anchos.h), and one row in SISTEMA (a package
// without it is refused as another directorate's). The first bad value
// refuses the package with a text that names the file, the row (counted
// from 1 in the file's order), the field and the value as read. Then a
// formulario's row number may not repeat within its establishment, number
// and day (the person would be counted twice); the text names the file, the
// first two rows that repeat it and the key. A document repeated among the
// supervisors, vaccinators or accounts is no fault: the merge takes their
// rows one at a time by document, and the last row of a document wins.
void ValidaPaquete(Database& db);

// Refuses (PaqueteRechazado) a package whose sender is not a data-entry
// point inside the receiver's node: another directorate, or for a receiver
// at network, micro-network or establishment level another network,
// micro-network or establishment. Needs SISTEMA.
void VerificaRemitente(Database& db, const Punto& receptor);

struct Resultado {
    int eliminaciones = 0;       // distinct deletions received and applied
    int formularios = 0;         // formularios replaced or added
    int filas = 0;               // rows written into Registro
    QStringList cuentasOmitidas; // user accounts not taken, one line each saying why
    bool sinDatos = false;       // the package held no formulario rows
    QString mensaje;             // the closing message
};

// Merges the imported tables, in one transaction: the package is checked
// (ValidaPaquete, VerificaRemitente; PaqueteRechazado with nothing written),
// its deletions are applied and logged in RegisEli, and when it carries
// formularios the vaccinators, supervisors and users are added or updated
// by document, every received formulario replaces the local one whole (its
// key leaving RegisEli) and the counter rises to the greatest formulario
// number. Any failure rolls everything back and propagates. avance receives
// 0 to 100.
Resultado adicionar(Database& db, const Punto& receptor, const std::function<void(int)>& avance = {});

// A whole receive's outcome: how far it went (the text of a refused or
// failed merge in toma.texto) and, when Hecho, the merge's result.
struct Recibido {
    archivozip::Toma toma;
    Resultado resultado;
};

// The receive as one call: the package taken in (archivozip::TomaArchivo:
// extracted into a folder of this run alone inside the working folder, which
// goes once its files are imported), merged (adicionar, its progress through
// avisos after avisos.fusion()), and its tables dropped whatever the outcome
// once the extraction started. A working folder that is a link, a file or
// another user's ends CarpetaInvalida before anything is written. A package
// refused by its checks or a merge that fails ends FusionFallida with the
// reason; nothing else is thrown.
Recibido Recibe(Database& db, const archivozip::Pedido& p, const Punto& receptor, archivozip::Avisos& avisos);

// The greatest formulario number of six digits that Registro holds, as a
// whole number (0 when none); other texts in NroFormula do not count.
qint64 MayorNroFormula(Database& db);

// The upserts by document (called by adicionar, inside its transaction):
// the package's rows are taken one at a time in file order, each adding the
// document or overwriting the local row that has it, so the last row of a
// document repeated in the package is what stays.
void ActualizaVacunadores(Database& db);
void ActualizaIntegrantes(Database& db);
// Never touches the administrator's account (login "ADMIN" in any letter
// case, or the administrator's document) and never adds or renames an
// account to a login that a local account of another document has. Returns
// one line for each account skipped: its login, its document and why.
QStringList ActualizaUsuarios(Database& db);

}  // namespace recepcion
