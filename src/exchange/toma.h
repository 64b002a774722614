// toma.h — taking in an archive of dBase files, as one call: the working
// folder made, the archive extracted (asking whether to try again), its
// files checked, each imported as its table (asking again for each). The
// receive (recepcion::Recibe) and the catalog update (actualiza::Actualiza)
// build on it and add their merge and the clean-up. No widget: what the
// user sees and answers on the way comes through Avisos, which the screen
// implements; the outcome comes back as a Toma for the screen to show.
#pragma once
#include "exchange/archivozip.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class Database;

// Creates the folder when it does not exist. Only its last level is made, so
// its parent must exist; a failure is thrown (std::runtime_error) to the
// caller.
void CreaCarpeta(const QString& carpeta);

// The working folder "Trabajo" of the data folder, whichever letter case it
// was created with (both screens that take in an archive share it).
QString CarpetaTrabajo();

// The message of an archive that lacks expected files: "El archivo zipeado no
// contiene los archivos esperados", then the names missing from the folder.
QString TextoArchivosFaltantes(const QString& carpeta, const QStringList& archivos);

namespace archivozip {

// The screen's side of a run: the status line, the merge's stages and
// progress, and the question after a failure that may pass.
class Avisos {
public:
    virtual ~Avisos() = default;
    // The status line's new text ("" clears it).
    virtual void estado(const QString& texto) = 0;
    // A step failed with this description: true tries it again.
    virtual bool reintenta(const QString& error) = 0;
    // The merge starts, after every table was imported.
    virtual void fusion() {}
    // A stage of the merge starts, with its caption.
    virtual void etapa(const QString&) {}
    // The merge's progress, 0 to 100.
    virtual void progreso(int) {}
};

// How a run ended.
enum class Fin {
    Hecho,             // taken in (and merged, for Recibe and Actualiza)
    ClaveInvalida,     // the archive's password is not ours
    Rechazado,         // the archive was refused or is damaged; texto says why
    Abandonado,        // the user gave up trying the extraction again
    Incompleto,        // expected files missing; texto lists them
    NoImportado,       // the user gave up importing archivo
    FusionFallida,     // the merge refused the data or failed; texto says why
};

struct Toma {
    Fin fin = Fin::Hecho;
    QString texto;
    QString archivo;
    bool extraido = false;    // the extraction was started: there is something to clean up
};

// What to take in and how the status line names it.
struct Pedido {
    QString zip;            // the picked archive
    QString trabajo;        // the working folder
    QByteArray clave;       // the archive's password
    QString mostrado;       // the archive as the status line names it, without its extension
    bool eliminaAntes = false;   // drop the tables an earlier archive left before importing
};

// Imports the file of the listed table from the folder as a table of the
// same name (intercambio::ImportaTabla), replacing an older one. After a
// first import the status reads "Se esta importando: " and the table's name;
// replacing a table that an earlier import left leaves the status as it was.
// Any failure asks reintenta with the error's description: true tries again,
// false gives this table up and returns false.
bool ImportaConReintento(Database& db, const TablaDbf& tabla, const QString& carpeta, Avisos& avisos);

// Extracts the archive (status "Desempaquetando su Información...", then
// "Se Desempaqueto el archivo: " with mostrado and the archive's end; a
// failure clears the status), checks its files, drops the tables an earlier
// archive left when p.eliminaAntes, and imports its tables in order. A wrong password, a refused or damaged archive and missing files
// end the run; any other extraction failure asks reintenta. Ends Hecho
// when every table was imported. Cleans up nothing: the callers do.
Toma TomaArchivo(Database& db, const Pedido& p, const ArchivoIntercambio& a, Avisos& avisos);

}  // namespace archivozip
