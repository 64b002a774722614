// envio.h — the send's work, without widgets: the list of a range, staging
// in RegisEn, the six files, the archive, its copy to the destination and
// the marking of the rows sent. The screen frmEnvioRango gathers its
// controls into a Pedido and shows what comes back:
//
//     const envio::Enviado r = envio::Envia(db, pedido, avisos);
//
// runs it all, asks the user through avisos, and leaves no scratch data
// (RegisEn, the staged files and archive) whatever the outcome.
#pragma once
#include "platform/database.h"

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>

namespace envio {

// A step of the send that failed; the text says which and why, for the user.
class FallaEnvio : public std::runtime_error {
public:
    explicit FallaEnvio(const QString& texto) : std::runtime_error(texto.toStdString()) {}
    QString texto() const { return QString::fromUtf8(what()); }
};

// The rows of a send: vaccination dates from desde to hasta, only the
// pending ones ("Pendientes") or all ("Todos ").
struct Rango {
    QDate desde;
    QDate hasta;
    bool soloPendientes = true;
};

// A larger page cache (64 MB) for the connection while a send writes a whole
// range: the engine writes each page once at the commit instead of spilling
// it in the middle of a transaction, and, held by Envia for the whole
// send, the pages that the staging read are still in memory for the marking.
// Each step below takes it for itself too; the connection's own size comes
// back when the outermost one ends.
class CacheDelEnvio {
public:
    explicit CacheDelEnvio(Database& db);
    ~CacheDelEnvio();
    CacheDelEnvio(const CacheDelEnvio&) = delete;
    CacheDelEnvio& operator=(const CacheDelEnvio&) = delete;

private:
    Database& m_db;
    qint64 m_antes;
};

// One row per formulario of the range (establishment, number and date), in
// the list's columns: NroFormula, its rows in the range (registro),
// CNom_EST (the code when the establishment is not in T_Establec),
// DFechaVac, CCod_Est.
ResultSet ListaFormularios(Database& db, const Rango& rango);

// Empties RegisEn and copies the range's rows into it, with the package's
// value forms; remembers which rows were staged (for MarcaEnviados);
// returns the rows staged. The copy is a temporary table of the connection
// with RegisEn's definition, which stands for RegisEn from then on: nothing
// of it is written into the database file, whose RegisEn is emptied.
int EnvioR(Database& db, const Rango& rango);

// Writes the six files into the staging folder from their tables and
// empties RegisEn; returns the rows of each file by its name ("REGIS.DBF").
QMap<QString, int> enviar(Database& db, const QString& staging);

// Empties RegisEn (the staged rows of the last EnvioR) once a send ends.
void VaciaRegisEn(Database& db);

// Removes the six files and the named archive (none when "") from the
// staging folder, in any letter case.
void LimpiaStaging(const QString& staging, const QString& archivoZip);

// Packs the six staged files, in the package's order, into the archive.
void EmpaquetaEnvio(const QString& staging, const QString& archivoZip, const QByteArray& clave,
                    const std::function<void(double)>& avance = {});

// Copies the archive to the destination and opens the copy there with the
// password: the six entries in order, each with the rows that were written.
// The copy is made under a temporary name beside the destination and takes
// the destination's name only once it has passed, replacing an older
// package; on any failure nothing is left at the destination but what was
// there before. Throws FallaEnvio.
void CopiaVerificada(const QString& archivoZip, const QString& destino, const QByteArray& clave,
                     const QMap<QString, int>& filas);

// Marks as sent ("1"), in one transaction, the rows that the last EnvioR
// staged, formulario by formulario: a formulario is marked only when each of
// its staged rows still carries in Registro every value the package holds
// for it, and it has no pending row that was not staged. A formulario saved
// or modified in any way since stays pending whole, and goes with the next
// send. Returns the rows marked.
int MarcaEnviados(Database& db);

// MarcaEnviados in two halves: the rows are marked at construction, in a
// transaction that stays open until confirma() commits it; dropped without
// confirma(), it marks nothing. Envia packs and copies the package
// meanwhile. While it is open it holds the database's write lock: it must
// never outlast a question to the user.
class Marcado {
public:
    explicit Marcado(Database& db);
    Marcado(const Marcado&) = delete;
    Marcado& operator=(const Marcado&) = delete;
    int confirma();     // the rows marked

private:
    CacheDelEnvio m_cache;
    Transaction m_transaccion;
    int m_filas = 0;
};

// EmpaquetaEnvio run in a thread of its own from construction, so that the
// connection can mark the rows meanwhile (the packing touches no database).
// espera() waits, showing the progress through `avance` on the caller's
// thread, and throws what the packing threw; the destructor waits too.
class EmpaqueEnParalelo {
public:
    EmpaqueEnParalelo(const QString& staging, const QString& archivoZip, const QByteArray& clave);
    ~EmpaqueEnParalelo();
    EmpaqueEnParalelo(const EmpaqueEnParalelo&) = delete;
    EmpaqueEnParalelo& operator=(const EmpaqueEnParalelo&) = delete;
    void espera(const std::function<void(double)>& avance = {});

private:
    std::shared_ptr<std::atomic<double>> m_avance;
    std::future<void> m_hilo;
};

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
};

// How a send ended.
enum class Fin {
    Hecho,            // the package delivered and checked, its rows marked
    SinRegistros,     // the range holds nothing to send
    Abandonado,       // the user gave up trying a failed step again
    NoReemplazado,    // the user kept the package already at the destination
    NoConcluido,      // the copy at the destination failed its check; texto says why
    Fallido,          // the staging or the marking failed; texto is the error
};

struct Enviado {
    Fin fin = Fin::Hecho;
    QString texto;
    QString paquete;      // the package at the destination, when Hecho
};

// The send as one call, in this order: the staging folder cleared of an
// earlier send's files and the range staged (EnvioR); the six files written
// (enviar), a failure asked through avisos.reintenta; the archive packed in
// a thread while the staged rows are marked in a transaction (Marcado); a
// failed packing drops the marking and is asked again; a package already at
// the destination drops the marking and asks avisos.reemplaza; the copy
// checked (CopiaVerificada) and only then the marking committed (or, when
// it was dropped, made on its own). No question is ever asked while the
// marking holds the database. RegisEn and the staging folder are emptied
// on every path before it returns; a package delivered into the staging
// folder itself stays. A step that fails ends the send with its Fin and
// texto; it is not thrown.
Enviado Envia(Database& db, const Pedido& p, Avisos& avisos);

}  // namespace envio
