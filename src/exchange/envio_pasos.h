// envio_pasos.h — the steps of the send, in the order Envia runs them:
// staging in RegisEn, the six files, the archive, its copy to the
// destination and the marking of the rows sent. Internal to the send: only
// envio.cpp and the exchange layer's tests include it; the screen and the
// rest of the program go through envio::Envia (exchange/envio.h).
#pragma once
#include "exchange/envio.h"

#include <QByteArray>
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
    // The formularios of the staging that stay pending because they changed
    // since (Enviado::retenidos), read as the marking left them.
    const ResultSet& retenidos() const { return m_retenidos; }

private:
    CacheDelEnvio m_cache;
    Transaction m_transaccion;
    int m_filas = 0;
    ResultSet m_retenidos;
};

// EmpaquetaEnvio run in a thread of its own from construction, so that the
// connection can mark the rows meanwhile (the packing touches no database);
// the construction throws (std::system_error) when no thread can be started.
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

}  // namespace envio
