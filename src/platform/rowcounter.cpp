#include "platform/rowcounter.h"

#include "platform/cursor.h"

#include <QElapsedTimer>

RowCounter::RowCounter(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &RowCounter::step);
}

RowCounter::~RowCounter() = default;

void RowCounter::start(Database& db, const QString& sql, const QVariantList& params) {
    stop();
    m_cursor = std::make_unique<Cursor>(db, sql, params);
    m_timer.start();
}

void RowCounter::stop() {
    m_timer.stop();
    m_cursor.reset();
    m_rows = 0;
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
    m_timer.start();
}
