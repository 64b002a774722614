#include "platform/cursor.h"

#include "platform/database.h"

#include <sqlite3.h>

Cursor::Cursor(Database& db, const QString& sql, const QVariantList& params) : m_db(db) {
    if (!db.handle()) throw DbError(QStringLiteral("La conexión está cerrada"));
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &m_stmt, &tail) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db.handle()));
        close();
        throw DbError(msg);
    }
    if (!m_stmt || (tail && !QByteArray(tail).trimmed().isEmpty())) {
        close();
        throw DbError(QStringLiteral("Se esperaba una sola sentencia"));
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        int rc;
        if (!v.isValid() || v.isNull()) rc = sqlite3_bind_null(m_stmt, i + 1);
        else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int ||
                 v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::UInt)
            rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
        else {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db.handle()));
            close();
            throw DbError(msg);
        }
    }
}

Cursor::~Cursor() { close(); }

void Cursor::close() {
    if (m_stmt) sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

bool Cursor::readOnly() const { return m_stmt && sqlite3_stmt_readonly(m_stmt); }

bool Cursor::next() {
    // stepping a finished statement would start it over
    if (!m_stmt || m_done) return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    m_done = true;
    if (rc == SQLITE_DONE) return false;
    throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db.handle())));
}

int Cursor::columnCount() const { return m_stmt ? sqlite3_column_count(m_stmt) : 0; }

QStringList Cursor::columns() const {
    QStringList names;
    for (int i = 0; i < columnCount(); ++i) names << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
    return names;
}

QVariant Cursor::value(int i) const {
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_NULL: return QVariant();
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                          sqlite3_column_bytes(m_stmt, i)));
    }
}

QVariantList Cursor::row() const {
    QVariantList r;
    const int n = columnCount();
    r.reserve(n);
    for (int i = 0; i < n; ++i) r << value(i);
    return r;
}
