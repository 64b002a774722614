// rowsmodel.h — a read-only table model over the rows of a query, for the
// grids and lists of the screens; filtered in memory.
#pragma once
#include "platform/database.h"

#include <QAbstractTableModel>
#include <functional>

class RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowsModel(QObject* parent = nullptr);
    void setRows(ResultSet rows);
    void setHeaders(const QStringList& headers);     // shown in place of the column names
    // Keeps only the rows for which the predicate holds; an empty one shows all.
    void setFilter(std::function<bool(const Row&)> keep);
    const Row& rowAt(int visibleRow) const;
    const ResultSet& allRows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // How a stored value is shown: dates as the short date, Null as "".
    static QString display(const QVariant& v);

private:
    void refilter();
    ResultSet m_rows;
    QStringList m_headers;
    QList<int> m_visible;
    std::function<bool(const Row&)> m_keep;
};
