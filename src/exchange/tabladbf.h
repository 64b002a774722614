// tabladbf.h — a table of the local database as a dBase file, and back.
//
// Every dBase file that the exchange writes or reads is described here, by
// the program: the table's name, the file's name, the table it is copied
// from, and its fields. Table and column names come only from these lists,
// never from what a file or an archive holds. No widget.
#pragma once
#include "platform/database.h"

#include <QList>
#include <QString>

// One field of an exchange file.
struct CampoDbf {
    QString campo;        // the name in the file (ten characters at most)
    QString columna;      // the column of the source table it carries
    char tipo = 'C';      // 'C' text, 'N' number, 'D' date
    int ancho = 1;        // C: the least width; widened to the longest value written (up to 254)
    int decimales = 0;
};

// One exchange file and the table it comes from or becomes.
struct TablaDbf {
    QString tabla;        // the imported table's name ("REGIS")
    QString archivo;      // the file's name ("REGIS.DBF")
    QString origen;       // the table of the local database it is written from ("RegisEn")
    QList<CampoDbf> campos;
    // Imported as a temporary table of the connection: never written to the
    // database file (only, when large, to the connection's encrypted
    // temporary files), gone when the connection closes.
    bool temporal = false;
};

namespace intercambio {

// The file of that name in the folder, whatever its letter case; "" when none.
QString BuscaArchivo(const QString& carpeta, const QString& archivo);

// Whether a table of that name exists, in the database or among the
// connection's temporary tables; letter case ignored.
bool ExisteTabla(Database& db, const QString& tabla);

// Writes the whole source table as the file into the folder (replacing a
// file of that name in any letter case) and returns the rows written. Rows
// are read in pages, so memory does not grow with the table. A value that
// cannot be written fails with DbfError naming the file and the field.
int ExportaTabla(Database& db, const TablaDbf& tabla, const QString& carpeta);

// Reads the file of the folder into a new table of the local database named
// tabla.tabla, with one column per listed field (named as the field, typed by
// the list: text, INTEGER or REAL, dates as "yyyy-MM-dd"), a temporary one
// when tabla.temporal; an existing table of that name is dropped first. Fields of the file not in the list are not
// read; a listed field that the file lacks is a DbfError. A blank field is
// Null; a number or a day that the file holds but that cannot be read as one
// is kept as the text read ("X9", a day "20100231" as "31/02/2010"), so that
// a check can refuse it and show it as it is. One transaction.
// Returns the rows imported.
int ImportaTabla(Database& db, const TablaDbf& tabla, const QString& carpeta);

}  // namespace intercambio
