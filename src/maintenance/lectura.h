// lectura.h — a read-only look at a database file that is not the program's
// open database, with the engine's result codes kept for the messages.
#pragma once
#include "maintenance/copias.h"
#include "platform/database.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace mantenimiento {

class Lectura {
public:
    // Opens the file with the key and reads its list of objects, so that a
    // wrong key or a file that is not a database fails here. Throws Falla.
    Lectura(const QString& path, const QByteArray& clave);

    // Every row of the statement, each as its columns' texts (Null as "").
    QList<QStringList> tabla(const QString& sql, const QString& contexto);
    // The first column of every row.
    QStringList filas(const QString& sql, const QString& contexto);
    // The first column of the first row; "" when there is none.
    QString texto(const QString& sql, const QString& contexto);

private:
    Database m_db;
};

}  // namespace mantenimiento
