// cursor.h — rows of one query read one at a time, for reports and listings
// whose results are too large to hold whole in memory.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class Database;
struct sqlite3_stmt;

class Cursor {
public:
    // Prepares and binds the statement; throws DbError when it cannot.
    Cursor(Database& db, const QString& sql, const QVariantList& params = {});
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    bool readOnly() const;           // the statement only reads
    bool next();                     // false after the last row, and from then on; throws DbError
    int columnCount() const;
    QStringList columns() const;
    QVariant value(int column) const;    // invalid for Null
    QVariantList row() const;
    void close();                    // releases the statement

private:
    Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_done = false;
};
