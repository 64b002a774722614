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

// Creates the folder when nothing bears its name. Only its last level is
// made, so its parent must exist; a failure is thrown (std::runtime_error) to
// the caller. A link or a file of that name is left as it is: the action that
// works in the folder refuses it (WorkFolder, platform/workfolder.h).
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
    CarpetaInvalida,   // the working folder is a link, a file or another user's; texto says which and why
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

// Opens the working folder p.trabajo (WorkFolder, in any letter case) and
// makes in it a folder for this run alone (RunFolder, a.corrida); extracts
// the archive there (status "Desempaquetando su Información...", then "Se
// Desempaqueto el archivo: " with mostrado and the archive's end; a failure
// clears the status), checks its files, drops the tables an earlier archive
// left when p.eliminaAntes, and imports its tables in order. The run's
// folder goes with everything extracted into it once the imports end, on
// every path; nothing else in the working folder is touched. A working
// folder that is a link, a file or another user's ends the run
// (CarpetaInvalida) before anything is written; so do a wrong password, a
// refused or damaged archive and missing files. A folder that cannot be
// made and any other extraction failure ask reintenta. Ends Hecho when every
// table was imported. The tables are the callers' to drop. Every text names
// the folders as the user knows them.
Toma TomaArchivo(Database& db, const Pedido& p, const ArchivoIntercambio& a, Avisos& avisos);

}  // namespace archivozip
