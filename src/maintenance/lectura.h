// lectura.h — a read-only look at a database file, with the engine's result
// codes kept for the messages: what the maintenance routines use to check a
// file that is not the program's open database.
#pragma once
#include "maintenance/copias.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace mantenimiento {

class Lectura {
public:
    enum class Modo {
        Normal,
        // The engine takes no lock and looks at no journal beside the file:
        // for a file that is not ours, read where it lies.
        SinDiario,
    };
    // Opens the file with the key and reads its list of objects, so that a
    // wrong key or a file that is not a database fails here. Throws Falla.
    Lectura(const QString& path, const QByteArray& clave, Modo modo = Modo::Normal);
    ~Lectura();
    Lectura(const Lectura&) = delete;
    Lectura& operator=(const Lectura&) = delete;

    // Every row of the statement, each as its columns' texts (Null as "").
    QList<QStringList> tabla(const QString& sql, const QString& contexto);
    // The first column of every row.
    QStringList filas(const QString& sql, const QString& contexto);
    // The first column of the first row; "" when there is none.
    QString texto(const QString& sql, const QString& contexto);

    [[noreturn]] void falla(int rc, const QString& contexto);

private:
    sqlite3* m_db = nullptr;
};

}  // namespace mantenimiento
