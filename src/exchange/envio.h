// envio.h — the send: the formularios of a range of vaccination dates go to
// the level above as one package written into a chosen folder, and the rows
// that left are marked sent. The screen frmEnvioRango lists a range
// (ListaFormularios), gathers its controls into a Pedido and shows what
// comes back:
//
//     const envio::Enviado r = envio::Envia(db, pedido, avisos);
//
// runs it all, asks the user through avisos, and leaves no scratch data
// (RegisEn, the staged files and archive) whatever the outcome. The steps
// themselves are internal (exchange/envio_pasos.h).
#pragma once
#include "platform/database.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace envio {

// The rows of a send: vaccination dates from desde to hasta, only the
// pending ones ("Pendientes") or all ("Todos ").
struct Rango {
    QDate desde;
    QDate hasta;
    bool soloPendientes = true;
};

// One row per formulario of the range (establishment, number and date), in
// the list's columns: NroFormula, its rows in the range (registro),
// CNom_EST (the code when the establishment is not in T_Establec),
// DFechaVac, CCod_Est.
ResultSet ListaFormularios(Database& db, const Rango& rango);

// The screen's side of a send: its progress and the questions on the way.
class Avisos {
public:
    virtual ~Avisos() = default;
    // The send's progress, 0 to 100.
    virtual void progreso(int porcentaje) = 0;
    // A step failed with this description: true tries it again.
    virtual bool reintenta(const QString& error) = 0;
    // A package of the same name already lies at the destination: true
    // replaces it.
    virtual bool reemplaza() = 0;
};

// What to send and where.
struct Pedido {
    Rango rango;
    QString nombre;       // the package's name, without ".zip"
    QString staging;      // the staging folder (VacuKELTO)
    QString destino;      // the folder that receives the package
    QByteArray clave;     // the exchange package's password
    // destino is the program's own folder Envio, offered when the user chose
    // none: it is checked as the staging folder is. A folder the user chose
    // is the user's to choose.
    bool destinoPropio = false;
};

// How a send ended.
enum class Fin {
    Hecho,            // the package delivered and checked, its rows marked
    SinRegistros,     // the range holds nothing to send
    Abandonado,       // the user gave up trying a failed step again
    NoReemplazado,    // the user kept the package already at the destination
    NoConcluido,      // the copy at the destination failed its check; texto says why
    Fallido,          // the staging or the marking failed; texto is the error
    DestinoInvalido,  // the destination is the staging folder itself; texto says so
    CarpetaInvalida,  // the staging folder (or Envio, offered by the program) is a link, a file in its
                      // place or another user's folder; texto names it and says why
};

struct Enviado {
    Fin fin = Fin::Hecho;
    QString texto;
    QString paquete;      // the package at the destination, when Hecho
    // When Hecho: the formularios that the package carries but that were
    // saved or modified while the send ran, so they stay pending and go with
    // the next send; in ListaFormularios' columns, in its order.
    ResultSet retenidos;
};

// The send as one call, in this order: the staging folder opened as a real
// folder of the user (WorkFolder; a link, a file in its place or another
// user's folder ends CarpetaInvalida, as does Envio when p.destinoPropio),
// and a destination that is the staging folder itself (by another path, a
// link or a trailing slash included) refused, both before anything is
// touched; a folder of this send alone made inside the staging folder
// (RunFolder), where everything below is written; the range staged
// (EnvioR); the six files written (enviar), a failure asked through
// avisos.reintenta; the archive packed in a thread while the staged rows are
// marked in a transaction (Marcado); a failed packing drops the marking and
// is asked again; a package already at the destination drops the marking
// and asks avisos.reemplaza; the copy checked (CopiaVerificada) and only
// then the marking committed (or, when it was dropped, made on its own). No
// question is ever asked while the marking holds the database. RegisEn is
// emptied and the send's own folder removed on every path before it
// returns; nothing else in the staging folder is touched. A step that fails
// ends the send with its Fin and texto; nothing is thrown.
Enviado Envia(Database& db, const Pedido& p, Avisos& avisos);

}  // namespace envio
