// copias.h — copies, checks, compaction and repair of the encrypted database
// files, done by the engine itself: sqlcipher_export into a fresh file, the
// integrity check, and a swap by rename that never leaves a half-written file
// under the database's name. No widget here: failures are exceptions that the
// screens show.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class Database;

// The sibling system's database file, in the data folder; normally absent.
inline constexpr const char* kArchivoHermana = "quenvar.db";
inline constexpr const char* kArchivoHermanaCompactada = "quenvarCo.db";
// Where a restore keeps the database it replaced.
inline constexpr const char* kArchivoAnterior = "RUZOZUV.db.anterior";

namespace mantenimiento {

// A failure of a maintenance step: the engine's result code (0 when the
// failure is not the engine's) and a description fit to show.
class Falla : public std::runtime_error {
public:
    Falla(int codigo, const QString& descripcion);
    int codigo() const { return m_codigo; }
    QString descripcion() const { return QString::fromUtf8(what()); }
private:
    int m_codigo;
};

// The tables that a database of this system always holds.
QStringList TablasDelSistema();

// Opens the file read-only with the key and checks it: the key opens it, the
// integrity check answers "ok" and every table named is present. Throws Falla.
void VerificaBaseDatos(const QString& path, const QByteArray& clave, const QStringList& tablas);

// Copies the open database's file to destino as it stands: byte for byte,
// while a transaction keeps writers out, under a temporary name beside
// destino; the copy is synced, compared with the file and opened with clave
// before it is renamed over destino. A destination that CompruebaDestino
// refuses is never written. On any failure destino is left as it was and
// nothing else remains. Throws Falla.
void CopiaBaseDatos(Database& origen, const QString& destino, const QByteArray& clave);

// Compacts the database file at path into a fresh file through the
// engine's own export, and proves it (opened again with the key, the same
// objects, in every table the rows counted in the export's transaction)
// before it swaps it in by rename. On any failure the file at path is
// untouched and the partial copy removed. Throws Falla.
// When apartado is given, the file as it stood before is kept under that name.
void CompactaArchivo(const QString& path, const QByteArray& clave, const QString& rutaCompactada,
                     const QString& apartado = QString());

// Repairs the file at path: when the integrity check fails, whatever the
// engine can still read is exported into a fresh file that replaces it. A
// sound file is left as it is. Throws Falla.
void ReparaArchivo(const QString& path, const QByteArray& clave);

// Puts nuevo in place of destino by one rename. When apartado is given, the
// file that stood as destino is kept there first. Throws Falla; destino is
// then as it was.
void ReemplazaArchivo(const QString& nuevo, const QString& destino, const QString& apartado = QString());

// True when a journal beside the file holds a transaction that did not end,
// which the engine would replay at the next open: such a file is never
// replaced nor copied alone. A journal whose header was zeroed does not count.
bool TieneDiario(const QString& path);

// Ends the program (a restore's and a compaction's last step). Tests put a
// handler of their own; the default is the program's own end, which closes
// the main window and leaves every event loop.
void TerminaTrasMantenimiento();
void fijaTerminador(std::function<void()> terminador);   // empty: the default

// The compaction step that precedes a backup: the sibling system's database
// (kArchivoHermana in the data folder) is copied to "~bdatos.db" in
// carpetaAjustes, compacted into "quenvarCo.db" and swapped in; both copies
// are removed once the swap has succeeded. aviso receives the progress
// texts in turn. Without the sibling's file only the texts pass and nothing
// changes but leftovers of those two copies. Throws Falla; the sibling's
// file is then as it was.
void CompactaHermana(const QString& carpetaAjustes, const std::function<void(const QString&)>& aviso);

}  // namespace mantenimiento
