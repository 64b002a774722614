#include "platform/rowsmodel.h"

#include "platform/cursor.h"
#include "platform/formats.h"
#include "platform/scopeguard.h"

#include <QRegularExpression>

RowsModel::RowsModel(QObject* parent) : QAbstractTableModel(parent) {}

RowsModel::~RowsModel() = default;

void RowsModel::setRows(ResultSet rows) {
    beginResetModel();
    ++m_generation;
    m_error.clear();
    m_cursor.reset();
    m_rows = std::move(rows);
    refilter();
    endResetModel();
}

void RowsModel::setQuery(Database& db, const QString& sql, const QVariantList& params) {
    beginResetModel();
    ++m_generation;
    m_error.clear();
    m_cursor.reset();
    m_rows = ResultSet();
    m_visible.clear();
    // The reset ends on every path; a failing statement leaves the model empty.
    auto termina = onExit([this] { endResetModel(); });
    auto vacia = onFailure([this] {
        m_cursor.reset();
        m_rows = ResultSet();
        m_visible.clear();
    });
    m_cursor = std::make_unique<Cursor>(db, sql, params);
    m_rows.columns = m_cursor->columns();
    m_columns = std::make_shared<const QStringList>(m_rows.columns);
    readMore(kLote);
}

// Appends up to `rows` rows of the open statement; the statement is released
// after its last row.
void RowsModel::readMore(int rows) {
    for (int n = 0; m_cursor && n < rows; ++n) {
        if (!m_cursor->next()) {
            m_cursor.reset();
            break;
        }
        m_rows.rows.append(Row(m_columns, m_cursor->row()));
        if (!m_keep || m_keep(m_rows.rows.last())) m_visible << int(m_rows.rows.size()) - 1;
    }
}

bool RowsModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && m_cursor != nullptr; }

void RowsModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !m_cursor) return;
    try {
        readOn();
    } catch (const DbError&) {
        // Told from the event loop: the view is in the middle of its own
        // work, and the screen's answer (a message box, an emptied grid)
        // must not run inside it. A result given since then is not the one
        // that failed.
        const quint64 generacion = m_generation;
        QMetaObject::invokeMethod(
            this,
            [this, generacion, error = m_error] {
                if (generacion == m_generation) emit readFailed(error);
            },
            Qt::QueuedConnection);
    }
}

void RowsModel::readOn() {
    if (!m_cursor) return;
    try {
        readBatch();
    } catch (const DbError& e) {
        m_error = e.message();
        throw;
    }
}

// Reads until at least one more row passes the filter, or none is left. A
// failing read gives up the rows of its batch and the statement: the rows
// announced before stay, and the failure goes to the caller.
void RowsModel::readBatch() {
    const qsizetype antes = m_visible.size();
    const qsizetype leidas = m_rows.rows.size();
    QList<int> nuevas;
    {
        // The rows are read first and announced together.
        const QList<int> visibles = m_visible;
        auto detiene = onFailure([&] {
            m_cursor.reset();
            m_rows.rows.resize(leidas);
            m_visible = visibles;
        });
        while (m_cursor && m_visible.size() == antes) readMore(kLote);
        nuevas = m_visible.mid(antes);
        m_visible = visibles;
    }
    if (nuevas.isEmpty()) return;
    beginInsertRows(QModelIndex(), int(antes), int(antes + nuevas.size()) - 1);
    m_visible += nuevas;
    endInsertRows();
}

void RowsModel::stopReading() { m_cursor.reset(); }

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
