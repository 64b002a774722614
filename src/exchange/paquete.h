// paquete.h — the exchange package that one level sends to the level above:
// a zip archive protected with the exchange password holding six dBase
// files. Both the send and the receive take its files and fields from here.
//
// Receiving one, for instance:
//     const QByteArray clave = InstallationSettings::current().packagePassword;
//     auto r = ZipArchive::extract(zip, trabajo, paquete::Archivos(), clave);   // platform/zip.h
//     if (r.missing.isEmpty())
//         for (const QString& t : {"INTEGRAN", "VACUNA", "REGIS", "ELIMINA", "USUARIO", "SISTEMA"})
//             ImportaTablaDbf(paquete::Tabla(t), etiqueta, trabajo);              // exchange/modulo2.h
// Each imported table has the file's field names ("CUsuCreaDN", "CTipo_Punt"),
// the types of the list below, dates as "yyyy-MM-dd", and Null for blanks.
#pragma once
#include "exchange/tabladbf.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace paquete {

inline constexpr const char* kCarpetaEnvio = "Envio";          // first destination offered
inline constexpr const char* kCarpetaStaging = "VacuKELTO";    // the files and the archive being made
// Each send makes its files and archive in a folder of its own inside
// VacuKELTO, named ".envio-" and eight letters, and removes it when it ends.
inline constexpr const char* kCorridaEnvio = "envio";

// The sender's code by level: "1" the directorate; "2" the directorate and
// the network; "3" those and the micro-network; "4" the establishment as a
// whole number. The directorate's code is written without zeros in front,
// network and micro-network as their two characters. "" for any other level.
QString CodigoRemitente(const QString& tipo, qint64 codDisa, const QString& codRed, const QString& codMRed,
                        qint64 codEst);
// The package's name without ".zip": the level, the sender's code and the
// end date as ddMMyyyy, nothing between them ("312030709062010").
QString NombrePaquete(const QString& tipo, const QString& codigoRemitente, const QDate& fin);

// The six files in the archive's order: INTEGRAN, REGIS, VACUNA, SISTEMA,
// ELIMINA, USUARIO.
const QList<TablaDbf>& Tablas();
QStringList Archivos();                         // "INTEGRAN.DBF", ... in that order
const TablaDbf& Tabla(const QString& tabla);    // by table name ("REGIS"), letter case ignored
// The order in which the send writes them: SISTEMA, INTEGRAN, REGIS, VACUNA, USUARIO, ELIMINA.
QStringList OrdenEscritura();

}  // namespace paquete
