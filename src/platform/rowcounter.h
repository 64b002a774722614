// rowcounter.h — the number of rows of a query, counted behind the screen:
// the statement is stepped a slice at a time from the event loop, so that
// the window stays painted and answers while a large selection is counted,
// and the rows themselves are never held.
//
//     RowCounter conteo;
//     connect(&conteo, &RowCounter::counted, this, [this](qint64 n) { ... });
//     conteo.start(db, "SELECT 1 FROM (" + sql + ")", valores);
#pragma once
#include "platform/database.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

class Cursor;

class RowCounter : public QObject {
    Q_OBJECT
public:
    explicit RowCounter(QObject* parent = nullptr);
    ~RowCounter() override;      // stops the count running

    // Prepares the statement and starts counting its rows when the event
    // loop next runs; a count already running is dropped first. Throws
    // DbError when the statement cannot be prepared.
    void start(Database& db, const QString& sql, const QVariantList& params = {});
    // Drops the count running, if any, and releases its statement: neither
    // signal follows.
    void stop();
    bool running() const { return m_cursor != nullptr; }

    // How long one slice steps the statement before the event loop runs again.
    std::chrono::milliseconds slice{20};
    // The page cache the connection is given while it counts, in KiB (0: as
    // it is): a count that looks each row up in an index keeps that index's
    // pages in memory while the table streams past them. The former size
    // comes back when the count ends or stops.
    int cacheKib = 0;

signals:
    void counted(qint64 rows);
    // The statement failed while it was stepped; the count is dropped.
    void failed(const QString& error);

private:
    void step();

    void restoreCache();

    std::unique_ptr<Cursor> m_cursor;
    qint64 m_rows = 0;
    Database* m_db = nullptr;        // while its cache is the count's
    qint64 m_formerCache = 0;
    QTimer m_timer;
};
