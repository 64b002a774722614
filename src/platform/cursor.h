// cursor.h — rows of one query read one at a time, for reports and listings
// whose results are too large to hold whole in memory. It steps a Statement,
// so its values are bound and read as every other read of the database.
#pragma once
#include "platform/database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

class Cursor {
public:
    // Prepares and binds the statement; throws DbError when it cannot, or
    // when the text holds more than one statement.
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
    std::optional<Statement> m_st;
    bool m_done = false;
};
