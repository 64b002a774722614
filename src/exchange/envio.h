// envio.h — the send's work, without widgets: the list of a range, staging
// in RegisEn, the six files, the archive, its copy to the destination and
// the marking of the rows sent. The screen frmEnvioRango drives it.
#pragma once
#include "platform/database.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <functional>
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

// Marks as sent ("1"), in one transaction, exactly the rows that the last
// EnvioR staged and that are still as they were staged (same row, key and
// modification stamp); a row saved or modified since stays pending. Returns
// the rows marked.
int MarcaEnviados(Database& db);

}  // namespace envio
