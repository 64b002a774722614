// rowsmodel.h — a read-only table model over the rows of a query, for the
// grids and lists of the screens; filtered in memory.
//
// A large result is read as the view scrolls (setQuery): the model holds the
// rows read so far, and the view asks for more (canFetchMore/fetchMore) when
// its last row comes into view; the statement stays open until the last row
// is read, the model is given other rows, or it is destroyed.
//
// A read that fails on the way (a damaged disk, a temporary block that does
// not verify, a read aborted by another statement) stops the reading: the
// rows read so far stay, no more come, and the failure is told. To the view,
// whose fetchMore runs inside Qt's own handling of a scroll or a layout, it
// is told by readFailed from the event loop, never thrown; to a caller that
// reads on by itself (readOn: an export that needs every row) it is thrown.
#pragma once
#include "platform/database.h"

#include <QAbstractTableModel>
#include <functional>
#include <memory>

class Cursor;

class RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowsModel(QObject* parent = nullptr);
    ~RowsModel() override;
    void setRows(ResultSet rows);
    // Runs the statement and reads its first rows; the rest come as the view
    // scrolls. Throws DbError when the statement fails.
    void setQuery(Database& db, const QString& sql, const QVariantList& params = {});
    // Reads the next rows as the view's fetchMore does; a failing read stops
    // the reading and throws DbError, and readFailed is not emitted: the
    // caller tells it.
    void readOn();
    // The engine's message of the read that stopped the reading; empty while
    // none failed since the model was last given rows.
    QString readError() const { return m_error; }
    // Releases the open statement: the rows read so far stay, no more come.
    void stopReading();
    static constexpr int kLote = 256;      // rows read at a time
    void setHeaders(const QStringList& headers);     // shown in place of the column names
    // Keeps only the rows for which the predicate holds; an empty one shows all.
    void setFilter(std::function<bool(const Row&)> keep);
    const Row& rowAt(int visibleRow) const;
    // The rows read so far (all of them once canFetchMore() is false).
    const ResultSet& allRows() const { return m_rows; }

    bool canFetchMore(const QModelIndex& parent = {}) const override;
    // The view's call: never throws (see readFailed).
    void fetchMore(const QModelIndex& parent = {}) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // How a stored value is shown: dates as the short date, Null as "".
    static QString display(const QVariant& v);

signals:
    // A read asked for by the view failed and the reading stopped; emitted
    // from the event loop, and only while the model still holds the rows of
    // that statement. The screen tells the user and sets its grid straight.
    void readFailed(const QString& error);

private:
    void refilter();
    void readMore(int rows);
    void readBatch();
    QString m_error;
    quint64 m_generation = 0;      // counts the results the model was given
    ResultSet m_rows;
    std::unique_ptr<Cursor> m_cursor;
    std::shared_ptr<const QStringList> m_columns;
    QStringList m_headers;
    QList<int> m_visible;
    std::function<bool(const Row&)> m_keep;
};
