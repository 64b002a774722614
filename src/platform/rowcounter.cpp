/*
 * Counts a query's rows without holding them, by stepping a Cursor a slice at a time from a
 * single-shot zero-interval timer so the event loop runs between slices. start() prepares the
 * cursor, optionally enlarges the connection's page cache, and arms the timer. Each step()
 * advances until the slice elapses, re-arming itself, and ends in counted or failed; stop() clears
 * the state and gives back the former cache.
 */
#include "platform/rowcounter.h"

#include "platform/cursor.h"
#include "platform/scopeguard.h"

#include <QElapsedTimer>
#include <utility>

RowCounter::RowCounter(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &RowCounter::step);
}

RowCounter::~RowCounter() { stop(); }

void RowCounter::start(Database& db, const QString& sql, const QVariantList& params) {
    stop();
    auto deja = onFailure([this] { stop(); });
    m_cursor = std::make_unique<Cursor>(db, sql, params);
    if (cacheKib > 0) {
        m_formerCache = db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong();
        db.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKib));
        // m_db is set only when the cache was changed, so restoreCache() touches nothing
        // otherwise.
        m_db = &db;
    }
    m_timer.start();
}

void RowCounter::stop() {
    m_timer.stop();
    m_cursor.reset();
    m_rows = 0;
    restoreCache();
}

void RowCounter::restoreCache() {
    if (!m_db) return;
    Database* db = std::exchange(m_db, nullptr);
    // a failure to give it back leaves it larger until the connection closes
    try {
        if (db->isOpen()) db->exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_formerCache));
    } catch (const DbError&) {
    }
}

void RowCounter::step() {
    if (!m_cursor) return;
    QElapsedTimer reloj;
    reloj.start();
    try {
        // the clock is read every few rows: a row of a dense selection takes microseconds
        for (;;) {
            for (int n = 0; n < 64; ++n) {
                if (!m_cursor->next()) {
                    // Copied first because stop() resets m_rows to zero.
                    const qint64 filas = m_rows;
                    stop();
                    emit counted(filas);
                    return;
                }
                ++m_rows;
            }
            if (std::chrono::nanoseconds(reloj.nsecsElapsed()) >= slice) break;
        }
    } catch (const DbError& e) {
        stop();
        emit failed(QString::fromUtf8(e.what()));
        return;
    }
    // Re-armed only when rows remain; every path that ends the count has returned before this
    // line.
    m_timer.start();
}
