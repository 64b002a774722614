/*
 * Reads one query's rows through a Statement it owns. The constructor prepares and binds, next()
 * steps, and value() and row() read the current row. After close() has released the statement,
 * next() returns false and the column counts are empty.
 */
#include "platform/cursor.h"

#include <sqlite3.h>

Cursor::Cursor(Database& db, const QString& sql, const QVariantList& params) {
    m_st.emplace(db, sql);
    if (!m_st->m_stmt || m_st->m_more) {
        close();
        throw DbError(QStringLiteral("Se esperaba una sola sentencia"));
    }
    m_st->bind(params);
}

Cursor::~Cursor() = default;

void Cursor::close() { m_st.reset(); }

bool Cursor::readOnly() const { return m_st && m_st->m_stmt && sqlite3_stmt_readonly(m_st->m_stmt); }

bool Cursor::next() {
    // stepping a finished (or failed) statement would start it over
    if (!m_st || m_done) return false;
    // Set before stepping, so a step that throws also leaves the cursor finished.
    m_done = true;
    if (!m_st->step()) return false;
    m_done = false;
    return true;
}

int Cursor::columnCount() const { return m_st ? sqlite3_column_count(m_st->m_stmt) : 0; }

QStringList Cursor::columns() const { return m_st ? m_st->columns() : QStringList(); }

QVariant Cursor::value(int column) const { return m_st->value(column); }

QVariantList Cursor::row() const { return m_st->values(); }
