// database.h — the encrypted local database: connection, statements, rows and
// transactions over SQLCipher. Values travel as QVariant: an invalid QVariant
// is SQL Null, distinct from the empty text.
#pragma once

#include "platform/encryptedtemp.h"
#include "platform/rawvalue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// A failure of the database engine; what() carries the engine's message with
// its context, code() the engine's primary result code, engineText() the
// engine's own words alone.
class DbError : public std::runtime_error {
public:
    // The engine's result codes that callers tell apart.
    enum Code {
        Error = 1, Busy = 5, Locked = 6, ReadOnly = 8, Corrupt = 11, CantOpen = 14,
        Constraint = 19, Misuse = 21, NotADatabase = 26
    };
    explicit DbError(const QString& message, int code = Error, const QString& engineText = QString());
    QString message() const { return QString::fromUtf8(what()); }
    int code() const { return m_code; }
    QString engineText() const { return m_engineText.isEmpty() ? message() : m_engineText; }
private:
    int m_code;
    QString m_engineText;
};

// The words a connection reports for a failure of the engine, whose own
// words are `words` and primary result code `code`: a fault of the disk or
// of a file, which the engine tells in English ("disk I/O error", "database
// or disk is full", "database disk image is malformed", "file is not a
// database"), said in the program's words, with the folder that has no
// room left (the temporary files' folder when `temporary`, what that layer
// saw fail, says it was theirs; else the folder of `databaseFile`). Any
// other failure keeps the engine's own words.
QString engineWords(int code, const QString& words, const encryptedtemp::TemporaryFailure& temporary,
                    const QString& databaseFile);

// One row of a result; columns are found by position or by name, ignoring case.
class Row {
public:
    Row() = default;
    Row(std::shared_ptr<const QStringList> columns, QVariantList values);
    int size() const { return int(m_values.size()); }
    QVariant operator[](int i) const { return m_values.value(i); }
    QVariant operator[](const QString& column) const { return value(column); }
    QVariant value(const QString& column) const;    // invalid when no such column or Null
    bool has(const QString& column) const;
    QString text(const QString& column) const;      // Null reads as ""
    qint64 number(const QString& column) const;     // Null reads as 0
    const QVariantList& values() const { return m_values; }
    QStringList columns() const { return m_columns ? *m_columns : QStringList(); }
private:
    int indexOf(const QString& column) const;
    std::shared_ptr<const QStringList> m_columns;
    QVariantList m_values;
};

// The rows of one query with their column names (known even when no row came back).
class ResultSet {
public:
    QStringList columns;
    QList<Row> rows;
    int size() const { return int(rows.size()); }
    bool isEmpty() const { return rows.isEmpty(); }
    const Row& operator[](int i) const { return rows[i]; }
    auto begin() const { return rows.begin(); }
    auto end() const { return rows.end(); }
};

class Database;

// Receives the rows of a streamed read one at a time.
using RowCallback = std::function<void(const Row&)>;

// A statement prepared once and run many times with new values.
class Statement {
public:
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    int run(const QVariantList& params = {});        // returns the rows changed
    ResultSet query(const QVariantList& params = {});
    // Reads the result one row at a time, without keeping it: listings of
    // any length run in constant memory. Returns the number of rows read.
    qint64 forEachRow(const QVariantList& params, const RowCallback& onRow);
    // The same, handing each row's values as the engine holds them (valid
    // only during the call): for copiers of many rows.
    qint64 forEachRawRow(const QVariantList& params, const std::function<void(const QList<RawValue>&)>& onRow);
    QStringList columns() const;
private:
    // The steps that forEachRow and Cursor share: values bound and columns
    // read in one way for every reader of the database.
    friend class Cursor;
    void bind(const QVariantList& params);
    bool step();                      // true on a row; a failure resets and throws DbError
    RawValue raw(int column) const;       // the current row's value, as the engine holds it
    QVariant value(int column) const;     // invalid for Null
    QVariantList values() const;      // the current row
    Database* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
    bool m_more = false;              // the text holds more than one statement
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing file with its key; never creates one. A wrong key or a
    // file that is not a database fails here, not at the first query.
    void open(const QString& path, const QByteArray& key);
    // Opens an existing file for reading only (checks and copies of files
    // that are not the program's database).
    void openReadOnly(const QString& path, const QByteArray& key);
    // Creates a new keyed file (the build tool and the maintenance copies only).
    void create(const QString& path, const QByteArray& key);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    // The file was opened but the engine cannot write it (file or folder
    // without write permission, read-only file system).
    bool isReadOnly() const;
    // True while a statement of the connection has rows still to read (a
    // grid that reads as it scrolls, a count from the event loop): the
    // engine drops no table meanwhile, and a DROP TABLE tried then fails and
    // aborts those reads.
    bool readingPending() const;

    int exec(const QString& sql, const QVariantList& params = {});   // rows changed
    void execScript(const QString& sql);                              // many statements, no values
    ResultSet query(const QString& sql, const QVariantList& params = {});
    std::optional<Row> queryOne(const QString& sql, const QVariantList& params = {});
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Streams the rows of a query to onRow; returns the number of rows read.
    qint64 forEachRow(const QString& sql, const QVariantList& params, const RowCallback& onRow);
    Statement prepare(const QString& sql) { return Statement(*this, sql); }
    // INSERT INTO table (columns) VALUES (one ? per column), prepared once.
    Statement prepareInsert(const QString& table, const QStringList& columns);

    // The name of the connection's scratch schema, "trabajo": a database of
    // its own, attached on the first call, for working tables larger than
    // memory should hold. It lies beside the connection's file (owner-only),
    // encrypted with a random key that lives only in this process, and is
    // removed when the connection closes; a file left by a process that died
    // is unreadable and is swept at the next start. Needs the connection
    // outside any transaction on the first call.
    QString scratchSchema();
    bool tableExists(const QString& name);
    bool viewExists(const QString& name);
    QStringList columnsOf(const QString& table);

    // Calls `handler` about every `instructions` steps of the engine while a
    // statement runs (an index built over millions of rows, say), so that
    // the caller can tell how far it is; a handler that returns true
    // interrupts the statement. The handler must not use this connection.
    // An empty handler removes it.
    void setProgressHandler(int instructions, std::function<bool()> handler);

    sqlite3* handle() const { return m_db; }
    [[noreturn]] void fail(const QString& context) const;

private:
    QString m_scratchFile;
    std::function<bool()> m_progress;
    friend class Transaction;
    void openWithFlags(const QString& path, const QByteArray& key, int flags);
    sqlite3* m_db = nullptr;
    QString m_path;
    int m_depth = 0;     // nesting of Transaction scopes (savepoints inside)
};

// Work that belongs together: rolls back on destruction unless committed.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();
private:
    Database& m_db;
    int m_level;
    bool m_open = true;
};

// An attached database for the life of a scope: attached on construction,
// detached on destruction (a failure there is swallowed: the scope is
// already leaving on another failure), or earlier by detach(), which reports
// it. Attaching and detaching both need the connection outside any
// transaction. The file is read with its own key (an empty key: a plain
// file); the schema name comes from the program's code.
class AttachGuard {
public:
    AttachGuard(Database& db, const QString& file, const QString& schema, const QByteArray& key);
    ~AttachGuard();
    AttachGuard(const AttachGuard&) = delete;
    AttachGuard& operator=(const AttachGuard&) = delete;
    void detach();
    QString schema() const { return m_schema; }
private:
    Database& m_db;
    QString m_schema;
    bool m_attached = false;
};

// A scratch database for one piece of work whose rows may outgrow memory (a
// report's copy of the rows it shows), on a connection of its own: a keyed
// file made as the connection's scratch schema is, beside the database of
// `beside`, closed and removed when it goes, so that its file lasts no longer
// than the work. Its writes never touch the connection that reads the rows,
// which can go on reading while they are written.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const Database& beside);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;
    Database& db() { return m_db; }
    QString file() const { return m_file; }
private:
    QString m_file;
    Database m_db;
};

// "INSERT INTO table (a, b, c) VALUES (?, ?, ?)". Table and column names
// come only from the program's code; anything but a plain (optionally
// schema-qualified) name is refused with DbError.
QString insertSql(const QString& table, const QStringList& columns);

// Escapes %, _ and the escape character itself for a LIKE pattern written
// with ESCAPE '\'.
QString likeLiteral(const QString& text);
