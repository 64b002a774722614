// report.cpp — report files, parameters, the run over the connection, the
// page layout made as pages are asked for, drawing and PDF.
#include "platform/report.h"

#include "platform/cursor.h"
#include "platform/database.h"
#include "platform/formats.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <memory>

namespace report {

ReportError::ReportError(int number, const QString& description)
    : std::runtime_error(QStringLiteral("Error %1: %2").arg(number).arg(description).toStdString()),
      m_number(number),
      m_description(description) {}

QString ReportError::message() const { return QString::fromUtf8(what()); }

namespace {

[[noreturn]] void unavailable(const QString& why) { throw ReportError(kDatosNoDisponibles, why); }
[[noreturn]] void unresolved(const QString& why) { throw ReportError(kCampoSinResolver, why); }

// "source": "none" marks a field or column without a source; any other
// value is a mistake in the file.
bool withoutSource(const QJsonObject& o, const QString& file) {
    const QJsonValue v = o.value("source");
    if (v.isUndefined()) return false;
    if (v.toString().compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return true;
    unavailable(QStringLiteral("Origen desconocido en el reporte %1").arg(file));
}

FieldType typeOf(const QString& name, const QString& file) {
    const QString t = name.toLower();
    if (t.isEmpty() || t == "text") return FieldType::Text;
    if (t == "number") return FieldType::Number;
    if (t == "date") return FieldType::Date;
    if (t == "boolean") return FieldType::Boolean;
    unavailable(QStringLiteral("Tipo de campo desconocido '%1' en el reporte %2").arg(name, file));
}

// "Name" quoted as an identifier becomes [Name]: the engine takes a double-
// quoted name that no table has for a text, which would turn a missing column
// into a constant and the report into an empty one without a word; a
// bracketed name is a column or an error. Texts in single quotes stay as
// they are.
QString strictNames(const QString& sql) {
    QString out;
    out.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == '\'') {
            qsizetype j = i + 1;
            for (; j < sql.size(); ++j) {
                if (sql[j] != '\'') continue;
                if (j + 1 < sql.size() && sql[j + 1] == '\'') { ++j; continue; }
                break;
            }
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == '"') {
            QString name;
            qsizetype j = i + 1;
            for (; j < sql.size(); ++j) {
                if (sql[j] != '"') { name += sql[j]; continue; }
                if (j + 1 < sql.size() && sql[j + 1] == '"') { name += '"'; ++j; continue; }
                break;
            }
            if (j >= sql.size() || name.contains(']')) out += sql.mid(i, j - i + 1);   // left to the engine
            else out += '[' + name + ']';
            i = j;
        } else {
            out += c;
        }
    }
    return out;
}

// A piece of the trusted statement: one statement, no comment.
QString piece(const QJsonObject& q, const char* key, const QString& file, bool required) {
    const QString text = q.value(QLatin1String(key)).toString().trimmed();
    if (required && text.isEmpty())
        unavailable(QStringLiteral("El reporte %1 no tiene '%2'").arg(file, QLatin1String(key)));
    if (text.contains(';') || text.contains(QLatin1String("--")) || text.contains(QLatin1String("/*")))
        unavailable(QStringLiteral("La consulta del reporte %1 no es válida").arg(file));
    return strictNames(text);
}

}  // namespace

// ---------------------------------------------------------------------------
// The report file

Definition Definition::load(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        unavailable(QStringLiteral("No se puede abrir el reporte %1").arg(name));
    if (f.size() > 4 * 1024 * 1024) unavailable(QStringLiteral("El reporte %1 no es válido").arg(name));
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        unavailable(QStringLiteral("El reporte %1 no es válido: %2").arg(name, err.errorString()));
    const QJsonObject o = doc.object();

    Definition d;
    d.fileName = name;
    d.title = o.value("title").toString();
    for (const auto v : o.value("header").toArray()) d.header << v.toString();
    for (const auto v : o.value("parameters").toArray()) d.parameters << v.toString();
    const QJsonObject q = o.value("query").toObject();
    d.select = piece(q, "select", name, true);
    d.from = piece(q, "from", name, true);
    d.where = piece(q, "where", name, false);
    d.groupBy = piece(q, "groupBy", name, false);
    d.orderBy = piece(q, "orderBy", name, false);
    const QJsonObject tables = o.value("tables").toObject();
    for (auto it = tables.begin(); it != tables.end(); ++it) d.tables.insert(it.key().toLower(), it.value().toString());
    for (const auto v : o.value("fields").toArray()) {
        const QJsonObject fo = v.toObject();
        Field fd{fo.value("name").toString(), fo.value("sql").toString(), typeOf(fo.value("type").toString(), name)};
        fd.noSource = withoutSource(fo, name);
        if (fd.noSource) {
            // a field without a source has no expression either
            if (fo.contains("sql")) unavailable(QStringLiteral("Campo mal declarado en el reporte %1").arg(name));
            fd.sql = QStringLiteral("NULL");
        }
        if (fd.name.isEmpty() || !fd.name.contains('.') || fd.sql.isEmpty() || fd.sql.contains(';'))
            unavailable(QStringLiteral("Campo mal declarado en el reporte %1").arg(name));
        fd.sql = strictNames(fd.sql);
        d.fields << fd;
    }
    for (const auto v : o.value("groups").toArray()) {
        const QJsonObject go = v.toObject();
        Group g{go.value("column").toString(), go.value("header").toString(), go.value("footer").toString()};
        if (g.column.isEmpty()) unavailable(QStringLiteral("Grupo sin columna en el reporte %1").arg(name));
        d.groups << g;
    }
    for (const auto v : o.value("columns").toArray()) {
        const QJsonObject co = v.toObject();
        Column c;
        c.column = co.value("column").toString();
        c.title = co.value("title").toString();
        c.width = co.value("width").toDouble(80);
        c.type = typeOf(co.value("type").toString(), name);
        c.total = co.value("total").toString();
        c.noSource = withoutSource(co, name);
        if (c.column.isEmpty() || (!c.total.isEmpty() && c.total != "sum" && c.total != "count"))
            unavailable(QStringLiteral("Columna mal declarada en el reporte %1").arg(name));
        d.columns << c;
    }
    if (d.columns.isEmpty()) unavailable(QStringLiteral("El reporte %1 no tiene columnas").arg(name));
    d.totalLabel = o.value("totalLabel").toString();
    const QJsonObject page = o.value("page").toObject();
    const QString size = page.value("size").toString("A4").toLower();
    d.pageSize = QPageSize(size == "letter" ? QPageSize::Letter : size == "legal" ? QPageSize::Legal : QPageSize::A4);
    d.orientation = page.value("orientation").toString().toLower() == "landscape" ? QPageLayout::Landscape
                                                                                   : QPageLayout::Portrait;
    d.margin = page.value("margin").toDouble(36);
    return d;
}

QString Definition::statement(const QString& selectionSql) const {
    QString sql = "SELECT " + select + " FROM " + from;
    QStringList conds;
    if (!where.isEmpty()) conds << "(" + where + ")";
    if (!selectionSql.isEmpty()) conds << "(" + selectionSql + ")";
    if (!conds.isEmpty()) sql += " WHERE " + conds.join(" AND ");
    if (!groupBy.isEmpty()) sql += " GROUP BY " + groupBy;
    if (!orderBy.isEmpty()) sql += " ORDER BY " + orderBy;
    return sql;
}

// ---------------------------------------------------------------------------
// Parameters

std::pair<QString, QString> parseParameter(const QString& field) {
    const int semi = int(field.indexOf(';'));
    if (semi < 0) return {field.trimmed(), QString()};
    const QString name = field.left(semi).trimmed();
    QString value = field.mid(semi + 1);
    if (value.startsWith(' ')) value.remove(0, 1);
    static const QRegularExpression tail(QStringLiteral(";\\s*TRUE\\s*$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = tail.match(value);
    if (m.hasMatch()) value.truncate(m.capturedStart());
    return {name, value};
}

void Parameters::set(int index, const QString& field) { m_fields.insert(index, field); }

QString Parameters::value(const QString& name) const {
    // the last index that names it wins, as a later setting replaces an earlier one
    QString found;
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        const auto [n, v] = parseParameter(it.value());
        if (n.compare(name, Qt::CaseInsensitive) == 0) found = v;
    }
    return found;
}

// ---------------------------------------------------------------------------
// The run

namespace {
// Heights of the bands, in points.
constexpr double kTitle = 20, kHeaderLine = 13, kColumnTitles = 18, kGroupHeader = 16, kDetail = 12.5,
                 kGroupFooter = 15, kTotal = 18, kPageFooter = 16;

double bandHeight(Band::Kind k) {
    switch (k) {
    case Band::Title: return kTitle;
    case Band::HeaderLine: return kHeaderLine;
    case Band::ColumnTitles: return kColumnTitles;
    case Band::GroupHeader: return kGroupHeader;
    case Band::Detail: return kDetail;
    case Band::GroupFooter: return kGroupFooter;
    case Band::Total: return kTotal;
    case Band::PageFooter: return kPageFooter;
    }
    return kDetail;
}
}  // namespace

struct Run::Impl {
    Database& db;
    Definition def;
    Parameters params;
    std::unique_ptr<Cursor> st;
    bool queryOnlyWas = false;
    bool rowsDone = false;
    bool complete = false;
    QSizeF size;

    QHash<QString, int> resultIndex;     // result column name (lower case) -> position
    QVector<int> colIdx, groupIdx;
    QList<Page> pages;
    Page cur;
    double y = 0;
    bool pageOpen = false;

    bool anyRow = false;
    QVariantList prevRow;
    QVector<QVector<double>> sub;        // per group level, per column
    QVector<double> tot;
    QStringList resultColumns;

    Impl(Database& d) : db(d) {}

    double bottom() const { return size.height() - def.margin - kPageFooter; }

    QString cellText(const Column& c, const QVariant& v) const {
        if (!v.isValid() || v.isNull()) return QString();
        switch (c.type) {
        case FieldType::Number: {
            const double x = v.toDouble();
            return formats::number(x, x == double(qint64(x)) ? 0 : 2);
        }
        case FieldType::Date: return formats::shortDateFromDb(v);
        default: return v.toString();
        }
    }
    // A row's value at a column's place; Null for a column without a source.
    static QVariant at(const QVariantList& row, int index) { return index < 0 ? QVariant() : row.value(index); }

    QString totalText(const Column& c, double x) const {
        if (c.total.isEmpty() || c.noSource) return QString();
        return formats::number(x, x == double(qint64(x)) ? 0 : 2);
    }

    // {name}: a result column of the row, else a parameter.
    QString fill(const QString& tpl, const QVariantList* row) const {
        static const QRegularExpression rx(QStringLiteral("\\{([^}]*)\\}"));
        QString out;
        qsizetype last = 0;
        auto it = rx.globalMatch(tpl);
        while (it.hasNext()) {
            const auto m = it.next();
            out += tpl.mid(last, m.capturedStart() - last);
            const QString key = m.captured(1).trimmed();
            const auto ix = resultIndex.constFind(key.toLower());
            if (row && ix != resultIndex.constEnd()) {
                const QVariant v = row->value(*ix);
                out += v.isNull() ? QString() : v.toString();
            } else {
                out += params.value(key);
            }
            last = m.capturedEnd();
        }
        out += tpl.mid(last);
        return out;
    }

    void add(Band b) {
        b.height = bandHeight(b.kind);
        if (!pageOpen) openPage();
        if (y + b.height > bottom() && cur.bands.size() > headerBands) {
            closePage();
            openPage();
        }
        b.y = y;
        y += b.height;
        cur.bands << b;
    }

    int headerBands = 0;
    void openPage() {
        cur = Page();
        cur.number = int(pages.size()) + 1;
        y = def.margin;
        pageOpen = true;
        auto put = [&](Band b) {
            b.height = bandHeight(b.kind);
            b.y = y;
            y += b.height;
            cur.bands << b;
        };
        put(Band{Band::Title, 0, 0, {}, def.title});
        for (const QString& h : def.header) put(Band{Band::HeaderLine, 0, 0, {}, fill(h, nullptr)});
        QStringList titles;
        for (const Column& c : def.columns) titles << c.title;
        put(Band{Band::ColumnTitles, 0, 0, titles, {}});
        headerBands = int(cur.bands.size());
    }
    void closePage() {
        Band f{Band::PageFooter, size.height() - def.margin - kPageFooter, kPageFooter, {},
               QStringLiteral("Página %1").arg(cur.number)};
        cur.bands << f;
        pages << cur;
        pageOpen = false;
    }

    QStringList totalsCells(const QVector<double>& values, const QString& label) const {
        QStringList cells;
        for (int c = 0; c < def.columns.size(); ++c) cells << totalText(def.columns[c], values[c]);
        // the label takes the first column without a total
        for (int c = 0; c < def.columns.size(); ++c)
            if (def.columns[c].total.isEmpty()) {
                cells[c] = label;
                break;
            }
        return cells;
    }

    void footers(int fromLevel) {
        for (int g = int(def.groups.size()) - 1; g >= fromLevel; --g) {
            Band b{Band::GroupFooter, 0, 0, totalsCells(sub[g], fill(def.groups[g].footer, &prevRow)), {}};
            add(b);
            sub[g].fill(0);
        }
    }

    // Reads one row and lays it out; false when there are no more rows.
    bool step() {
        if (rowsDone) return false;
        bool more = false;
        try {
            more = st->next();
        } catch (const DbError& e) {
            unavailable(QStringLiteral("No se pueden leer los datos del reporte: %1").arg(e.message()));
        }
        if (!more) {
            rowsDone = true;
            if (anyRow) footers(0);
            add(Band{Band::Total, 0, 0, totalsCells(tot, def.totalLabel), {}});
            closePage();
            complete = true;
            finish();
            return false;
        }
        const QVariantList row = st->row();
        int changed = anyRow ? -1 : 0;
        if (anyRow)
            for (int g = 0; g < groupIdx.size(); ++g)
                if (at(row, groupIdx[g]) != at(prevRow, groupIdx[g])) { changed = g; break; }
        if (anyRow && changed >= 0) footers(changed);
        prevRow = row;
        if (changed >= 0)
            for (int g = changed; g < def.groups.size(); ++g)
                add(Band{Band::GroupHeader, 0, 0, {}, fill(def.groups[g].header, &row)});
        anyRow = true;
        QStringList cells;
        for (int c = 0; c < def.columns.size(); ++c) {
            const Column& col = def.columns[c];
            const QVariant v = at(row, colIdx[c]);
            cells << cellText(col, v);
            if (col.total.isEmpty() || col.noSource) continue;
            const double x = col.total == "count" ? 1.0 : v.toDouble();
            tot[c] += x;
            for (auto& s : sub) s[c] += x;
        }
        add(Band{Band::Detail, 0, 0, cells, {}});
        return true;
    }

    void layoutUntil(int index) {
        while (!complete && pages.size() <= index) step();
    }

    void finish() { st.reset(); }
};

namespace {
// The statement and the expression of every field that the selection names
// must resolve over the report's tables: a column that is not there is the report's own error, told with the
// name it could not find, never a report without rows.
void checkSources(Database& db, const Definition& def, const Selection& sel) {
    try {
        Cursor bare(db, def.statement(QString()));
    } catch (const DbError& e) {
        if (e.message().startsWith(QLatin1String("no such column"), Qt::CaseInsensitive))
            unresolved(QStringLiteral("La consulta del reporte %1 nombra una columna que no existe (%2)")
                           .arg(def.fileName, e.message()));
        unavailable(QStringLiteral("No se pueden abrir los datos del reporte: %1").arg(e.message()));
    }
    for (const Field& f : def.fields) {
        if (f.noSource || !sel.fields.contains(f.name)) continue;
        try {
            Cursor probe(db, def.statement("(" + f.sql + ") IS NULL"));
        } catch (const DbError& e) {
            unresolved(QStringLiteral("El campo {%1} del reporte %2 no se puede resolver (%3)")
                           .arg(f.name, def.fileName, e.message()));
        }
    }
}
}  // namespace

Run::Run(Database& db, const Definition& def, const QString& formula, const Parameters& params)
    : d(std::make_unique<Impl>(db)) {
    d->def = def;
    d->params = params;
    const QSizeF pts = def.pageSize.size(QPageSize::Point);
    d->size = def.orientation == QPageLayout::Landscape ? pts.transposed() : pts;

    const Selection sel = compileFormula(formula, def);
    if (!db.isOpen()) unavailable(QStringLiteral("La conexión está cerrada"));
    checkSources(db, def, sel);
    try {
        d->st = std::make_unique<Cursor>(db, def.statement(sel.sql), sel.values);
    } catch (const DbError& e) {
        unavailable(QStringLiteral("No se pueden abrir los datos del reporte: %1").arg(e.message()));
    }
    if (!d->st->readOnly()) {
        d->finish();
        unavailable(QStringLiteral("La consulta del reporte no es una lectura"));
    }
    const QStringList names = d->st->columns();
    for (int i = 0; i < names.size(); ++i) {
        d->resultColumns << names[i];
        d->resultIndex.insert(names[i].toLower(), i);
    }
    QSet<QString> withoutSource;         // columns declared without a source
    for (const Column& c : def.columns)
        if (c.noSource) withoutSource.insert(c.column.toLower());
    // the column's place in the row; -1 for a column without a source, which
    // is Null in every row
    auto index = [&](const QString& column) {
        if (withoutSource.contains(column.toLower())) return -1;
        const auto it = d->resultIndex.constFind(column.toLower());
        if (it == d->resultIndex.constEnd()) {
            d->finish();
            unresolved(QStringLiteral("La consulta del reporte %1 no devuelve la columna %2")
                           .arg(def.fileName, column));
        }
        return *it;
    };
    for (const Column& c : def.columns) d->colIdx << index(c.column);
    for (const Group& g : def.groups) d->groupIdx << index(g.column);
    d->sub = QVector<QVector<double>>(def.groups.size(), QVector<double>(def.columns.size(), 0.0));
    d->tot = QVector<double>(def.columns.size(), 0.0);

    // Nothing the report does may write: the connection reads only while it runs.
    try {
        d->queryOnlyWas = db.scalar("PRAGMA query_only").toInt() != 0;
        db.exec("PRAGMA query_only = ON");
    } catch (const DbError& e) {
        d->finish();
        unavailable(e.message());
    }
}

Run::~Run() {
    d->finish();
    try {
        if (d->db.isOpen() && !d->queryOnlyWas) d->db.exec("PRAGMA query_only = OFF");
    } catch (...) {
    }
}

const Definition& Run::definition() const { return d->def; }
QString Run::parameter(const QString& name) const { return d->params.value(name); }

bool Run::hasPage(int index) {
    if (index < 0) return false;
    d->layoutUntil(index);
    return index < d->pages.size();
}

const Page& Run::page(int index) {
    d->layoutUntil(index);
    return d->pages.at(index);
}

int Run::pagesLaidOut() const { return int(d->pages.size()); }
bool Run::complete() const { return d->complete; }

int Run::pageCount() {
    while (!d->complete) d->step();
    d->finish();
    return int(d->pages.size());
}

QSizeF Run::pageSizePoints() const { return d->size; }

void Run::draw(QPainter& p, int index) {
    const Page& pg = page(index);
    const Definition& def = d->def;
    p.save();
    p.fillRect(QRectF(QPointF(0, 0), d->size), Qt::white);
    p.setPen(Qt::black);
    const double left = def.margin;
    const double width = d->size.width() - 2 * def.margin;
    auto font = [](int px, bool bold) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(px);
        f.setBold(bold);
        return f;
    };
    auto cells = [&](const Band& b, bool bold, int px) {
        p.setFont(font(px, bold));
        const QFontMetricsF fm(p.font());
        double x = left;
        for (int c = 0; c < def.columns.size() && c < b.cells.size(); ++c) {
            const Column& col = def.columns[c];
            QRectF r(x + 2, b.y, col.width - 4, b.height);
            bool right = col.type == FieldType::Number || !col.total.isEmpty();
            if ((b.kind == Band::GroupFooter || b.kind == Band::Total) && col.total.isEmpty()) {
                // a label runs on over the next columns that carry no total
                double w = col.width;
                for (int k = c + 1; k < def.columns.size() && def.columns[k].total.isEmpty(); ++k)
                    w += def.columns[k].width;
                r.setWidth(w - 4);
                right = false;
            }
            p.drawText(r, Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft),
                       fm.elidedText(b.cells[c], Qt::ElideRight, r.width()));
            x += col.width;
        }
    };
    for (const Band& b : pg.bands) {
        switch (b.kind) {
        case Band::Title:
            p.setFont(font(14, true));
            p.drawText(QRectF(left, b.y, width, b.height), Qt::AlignCenter, b.text);
            break;
        case Band::HeaderLine:
            p.setFont(font(9, false));
            p.drawText(QRectF(left, b.y, width, b.height), Qt::AlignVCenter | Qt::AlignLeft, b.text);
            break;
        case Band::ColumnTitles:
            p.fillRect(QRectF(left, b.y + 2, width, b.height - 4), QColor(225, 230, 240));
            cells(b, true, 8);
            p.drawLine(QPointF(left, b.y + b.height - 1), QPointF(left + width, b.y + b.height - 1));
            break;
        case Band::GroupHeader:
            p.setFont(font(9, true));
            p.drawText(QRectF(left, b.y, width, b.height), Qt::AlignBottom | Qt::AlignLeft, b.text);
            break;
        case Band::Detail: cells(b, false, 8); break;
        case Band::GroupFooter:
            p.drawLine(QPointF(left, b.y + 1), QPointF(left + width, b.y + 1));
            cells(b, true, 8);
            break;
        case Band::Total:
            p.drawLine(QPointF(left, b.y + 1), QPointF(left + width, b.y + 1));
            p.drawLine(QPointF(left, b.y + 3), QPointF(left + width, b.y + 3));
            cells(b, true, 9);
            break;
        case Band::PageFooter:
            p.setFont(font(8, false));
            p.drawText(QRectF(left, b.y, width, b.height), Qt::AlignVCenter | Qt::AlignRight, b.text);
            break;
        }
    }
    p.restore();
}

void Run::writePdf(const QString& path) {
    const int n = pageCount();
    QPdfWriter writer(path);
    writer.setPageLayout(QPageLayout(d->def.pageSize, d->def.orientation, QMarginsF(0, 0, 0, 0)));
    writer.setResolution(288);
    writer.setTitle(d->def.title);
    QPainter p;
    if (!p.begin(&writer)) throw ReportError(kErrorEscritura, QStringLiteral("No se puede escribir el archivo %1").arg(path));
    const double scale = writer.resolution() / 72.0;
    for (int i = 0; i < n; ++i) {
        if (i > 0) writer.newPage();
        p.save();
        p.scale(scale, scale);
        draw(p, i);
        p.restore();
    }
    if (!p.end()) throw ReportError(kErrorEscritura, QStringLiteral("No se puede escribir el archivo %1").arg(path));
}

void renderPdf(Database& db, const QString& reportFile, const QString& formula, const Parameters& params,
               const QString& pdfPath) {
    const Definition def = Definition::load(reportFile);
    Run run(db, def, formula, params);
    run.writePdf(pdfPath);
}

}  // namespace report
