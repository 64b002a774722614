#include "maintenance/lectura.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

namespace mantenimiento {

Lectura::Lectura(const QString& path, const QByteArray& clave, Modo modo) {
    const QString nombre = QFileInfo(path).fileName();
    QByteArray destino = QFile::encodeName(path);
    int flags = SQLITE_OPEN_READONLY;
    if (modo == Modo::SinDiario) {
        // A URI, with every character that means something in one escaped.
        destino = "file:" + QUrl::toPercentEncoding(path, "/") + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    try {
        const int rc = sqlite3_open_v2(destino.constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) falla(rc, "No se pudo abrir el archivo " + nombre);
        if (!clave.isEmpty() && sqlite3_key(m_db, clave.constData(), int(clave.size())) != SQLITE_OK)
            falla(SQLITE_ERROR, "No se pudo abrir el archivo " + nombre);
        // A wrong key or a file that is not a database shows at the first read.
        texto("SELECT count(*) FROM sqlite_master",
              "El archivo " + nombre + " no es una base de datos del sistema o su clave no corresponde");
    } catch (...) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw;
    }
}

Lectura::~Lectura() { sqlite3_close_v2(m_db); }

QList<QStringList> Lectura::tabla(const QString& sql, const QString& contexto) {
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st, nullptr);
    if (rc != SQLITE_OK) falla(rc, contexto);
    QList<QStringList> out;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList fila;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            fila << QString::fromUtf8(t ? t : "");
        }
        out << fila;
    }
    // The code is read before the statement is released.
    const int codigo = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(m_db);
    const QString motor = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_finalize(st);
    if (codigo != SQLITE_OK) throw Falla(codigo & 0xff, contexto + ": " + motor);
    return out;
}

QStringList Lectura::filas(const QString& sql, const QString& contexto) {
    QStringList out;
    for (const QStringList& f : tabla(sql, contexto)) out << f.value(0);
    return out;
}

QString Lectura::texto(const QString& sql, const QString& contexto) {
    const QStringList f = filas(sql, contexto);
    return f.isEmpty() ? QString() : f.first();
}

void Lectura::falla(int rc, const QString& contexto) {
    const int codigo = m_db ? sqlite3_extended_errcode(m_db) : rc;
    const QString motor = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw Falla((codigo ? codigo : rc) & 0xff, contexto + ": " + motor);
}

}  // namespace mantenimiento
