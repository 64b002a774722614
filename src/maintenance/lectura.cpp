/*
 * Wraps a Database opened read-only on a file other than the program's own. Every engine error
 * becomes a Falla carrying the engine's code and a message that names the file or the caller's
 * context. tabla collects each row of a statement as texts, and filas and texto narrow that to the
 * first column and the first value.
 */
#include "maintenance/lectura.h"

#include <QFileInfo>

namespace mantenimiento {

Lectura::Lectura(const QString& path, const QByteArray& clave) {
    const QString nombre = QFileInfo(path).fileName();
    try {
        m_db.openReadOnly(path, clave);
    } catch (const DbError& e) {
        // A wrong key or a file that is not a database shows at the first read.
        if (e.code() == DbError::CantOpen)
            throw Falla(e.code(), "No se pudo abrir el archivo " + nombre + ": " + e.engineText());
        throw Falla(e.code(), "El archivo " + nombre + " no es una base de datos del sistema o su clave no corresponde: " +
                                  e.engineText());
    }
}

QList<QStringList> Lectura::tabla(const QString& sql, const QString& contexto) {
    QList<QStringList> out;
    try {
        m_db.forEachRow(sql, {}, [&out](const Row& r) {
            QStringList fila;
            // An invalid QVariant (a Null column) becomes an empty string, so each row keeps one
            // entry per column.
            for (const QVariant& v : r.values()) fila << (v.isValid() ? v.toString() : QString(""));
            out << fila;
        });
    } catch (const DbError& e) {
        throw Falla(e.code(), contexto + ": " + e.engineText());
    }
    return out;
}

QStringList Lectura::filas(const QString& sql, const QString& contexto) {
    QStringList out;
    // value(0) yields an empty string for a row with no columns instead of failing.
    for (const QStringList& f : tabla(sql, contexto)) out << f.value(0);
    return out;
}

QString Lectura::texto(const QString& sql, const QString& contexto) {
    const QStringList f = filas(sql, contexto);
    return f.isEmpty() ? QString() : f.first();
}

}  // namespace mantenimiento
