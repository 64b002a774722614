// vistas.h — the duplicate-check views over the card columns of Registro,
// and the existence checks that create them where they are missing. The
// view texts live here once; the delivered database holds the same ones.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

struct DefinicionVista {
    QString nombre;
    QString sql;     // the whole CREATE VIEW statement
};

// DupliCarnet, DupliApe, DupliCaApe, DupliCarnet2, DupliApe2, DupliCaApe2, DosisMax.
const QList<DefinicionVista>& VistasDuplicados();
const DefinicionVista* VistaDuplicados(const QString& nombre);

// Creates on gConexion each named view that does not exist yet; an existing
// view is left as it is, and a statement that fails is skipped.
void CreaVistasDuplicados(const QStringList& nombres);

// True when the open database (gConexion) has a table of exactly that name,
// letter case included. Throws DbError when the connection is closed.
bool fExistTable(const QString& strTableName);

// Looks for the table "DupliApe" in the sibling system's database, whatever
// names it is given; when it is not there, creates the views DupliCarnet and
// DupliApe in the system's database. Throws DbError when the sibling's
// database cannot be opened (then nothing is created).
bool TableExists(const QString& DatabaseName, const QString& TableName);

// Whether an object of that kind ("Tables", "Queries", "Forms", "Modules",
// "Reports", "Macros"; letter case counts) exists in the sibling system's
// database; when it does not, the group of views named by ObjectName
// ("DupliApe", "DupliApe2", "DosisMax") is created in the system's database.
// Never throws; another kind is refused with a message.
bool ObjectExists_20(const QString& ObjectType, const QString& ObjectName, QWidget* parent = nullptr);
