// exportar.h — the export of eight tables of the local database, whole, as
// loose dBase files in the folder Tablas, for use outside the program. Each
// file holds every row and every column of its source in the source's order;
// a column name is cut to ten characters (characters a dBase field name
// cannot hold become "_", and a cut name that repeats an earlier one ends
// in a digit). A column whose every value is a whole number is a numeric
// field, any other a text field as wide as its longest value. No widget.
#pragma once
#include "platform/database.h"

#include <QList>
#include <QString>

namespace exportar {

struct Fuente {
    QString nombre;       // the dBase name, the file's name without ".DBF" ("REGISTRO")
    QString origen;       // the table or view it is written from ("Registro")
    QString archivo() const { return nombre + ".DBF"; }
};

inline constexpr const char* kCarpeta = "Tablas";

// REGISTRO, CREGIS, INTEGRAN, INSTITU, VACUNA, GPOEDAD, GRIESGO, TIPOEST.
const QList<Fuente>& Fuentes();

// The field names of the columns, in their order, as the file carries them.
QStringList NombresCampos(const QStringList& columnas);

// Writes the source as the file into the folder, replacing a file of that
// name in any letter case only once the new one is complete. The file is
// written through SafeFile (a temporary name beside it, synced, then
// renamed) and is owner-only: it holds personal data. Returns the rows
// written; a failure throws (DbError, DbfError, FileError naming the file
// and the reason) and leaves an earlier file as it was.
int EscribeTabla(Database& db, const Fuente& fuente, const QString& carpeta);

}  // namespace exportar
