#include "platform/rowsmodel.h"

#include "platform/formats.h"

#include <QRegularExpression>

RowsModel::RowsModel(QObject* parent) : QAbstractTableModel(parent) {}

void RowsModel::setRows(ResultSet rows) {
    beginResetModel();
    m_rows = std::move(rows);
    refilter();
    endResetModel();
}

void RowsModel::setHeaders(const QStringList& headers) {
    m_headers = headers;
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void RowsModel::setFilter(std::function<bool(const Row&)> keep) {
    beginResetModel();
    m_keep = std::move(keep);
    refilter();
    endResetModel();
}

void RowsModel::refilter() {
    m_visible.clear();
    for (int i = 0; i < m_rows.size(); ++i)
        if (!m_keep || m_keep(m_rows[i])) m_visible << i;
}

const Row& RowsModel::rowAt(int visibleRow) const { return m_rows[m_visible.at(visibleRow)]; }

int RowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_visible.size()); }

int RowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.columns.size());
}

QString RowsModel::display(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    if (v.typeId() == QMetaType::QString) {
        static const QRegularExpression iso("^\\d{4}-\\d{2}-\\d{2}$");
        const QString s = v.toString();
        if (iso.match(s).hasMatch()) return formats::shortDateFromDb(s);
        return s;
    }
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

QVariant RowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_visible.size()) return {};
    const Row& r = m_rows[m_visible[index.row()]];
    if (role == Qt::DisplayRole) return display(r[index.column()]);
    if (role == Qt::UserRole) return r[index.column()];
    return {};
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return {};
    if (section < m_headers.size()) return m_headers[section];
    return m_rows.columns.value(section);
}
