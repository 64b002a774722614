// report.cpp — report files, parameters, the run over the connection, the
// page layout made as pages are asked for, drawing and PDF.
#include "platform/report.h"

#include "platform/cursor.h"
#include "platform/database.h"
#include "platform/formats.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>
#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>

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
        c.shrink = co.value("shrink").toBool(false);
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
// Heights of the bands on one line, in points.
constexpr double kTitle = 20, kHeaderLine = 13, kColumnTitles = 18, kGroupHeader = 16, kDetail = 12.5,
                 kGroupFooter = 15, kTotal = 18, kPageFooter = 16;
// A state to lay out from is noted at the start of every this many pages;
// this many laid-out pages are kept for the preview to show again.
constexpr int kCheckpointEvery = 32;
constexpr int kPagesKept = 8;
// Rows taken from the statement at a time when a page needs more (exactly
// those the page shows), and the rows held in memory before they are
// written to the run's copy.
constexpr int kRowsPerRead = 1;
constexpr int kRowsInMemory = 4096;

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

// The font of each kind of band, in pixels of a painter whose unit is a point.
QFont bandFont(Band::Kind k) {
    int px = 8;
    bool bold = false;
    switch (k) {
    case Band::Title: px = 14; bold = true; break;
    case Band::HeaderLine: px = 9; break;
    case Band::ColumnTitles: bold = true; break;
    case Band::GroupHeader: px = 9; bold = true; break;
    case Band::Detail: break;
    case Band::GroupFooter: bold = true; break;
    case Band::Total: px = 9; bold = true; break;
    case Band::PageFooter: break;
    }
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Room left beside a text that fills its line (a title or a heading), and a
// margin kept so that a line measured here is never wider than its cell
// once drawn.
constexpr double kCellPadding = 4, kSafety = 1.02;

// Widths of texts in one font, added up a character at a time: fast enough
// for every value of a large report, and a little wider than the text as it
// is drawn (no kerning), so that a line that fits here fits on the page.
class Measure {
public:
    explicit Measure(const QFont& font) : m_fm(font) {
        m_latin.fill(-1);
        lineStep = m_fm.lineSpacing();
    }
    double width(QStringView s) {
        double w = 0;
        for (const QChar c : s) w += advance(c);
        return w;
    }
    // Whether the text fits on one line: the quick sum first, the shaped
    // width (kerning included) when the sum says no.
    bool fits(const QString& s, double width) {
        if (s.contains(QLatin1Char('\n'))) return false;
        return this->width(s) <= width || m_fm.horizontalAdvance(s) * kSafety <= width;
    }
    // The text in lines no wider than width: broken at blanks, and inside a
    // word only when the word alone is wider.
    QStringList wrap(const QString& text, double width) {
        QStringList out;
        for (const QString& para : text.split(QLatin1Char('\n'))) {
            if (fits(para, width)) {
                out << para;
                continue;
            }
            QString line;
            double lw = 0;
            const qsizetype n = para.size();
            qsizetype i = 0;
            while (i < n) {
                qsizetype j = i;
                while (j < n && para[j] == QLatin1Char(' ')) ++j;
                qsizetype k = j;
                while (k < n && para[k] != QLatin1Char(' ')) ++k;
                const QStringView blanks = QStringView(para).mid(i, j - i);
                const QStringView word = QStringView(para).mid(j, k - j);
                const double bw = this->width(blanks), ww = this->width(word);
                if (lw + bw + ww <= width) {
                    line += blanks;
                    line += word;
                    lw += bw + ww;
                } else if (ww <= width) {
                    if (!line.isEmpty()) out << line;
                    line = word.toString();
                    lw = ww;
                } else {
                    // a word wider than the column: as many characters a line as fit
                    if (!line.isEmpty()) {
                        out << line;
                        line.clear();
                        lw = 0;
                    }
                    for (const QChar c : word) {
                        const double cw = advance(c);
                        if (lw + cw > width && !line.isEmpty()) {
                            out << line;
                            line.clear();
                            lw = 0;
                        }
                        line += c;
                        lw += cw;
                    }
                }
                i = k;
            }
            out << line;
        }
        return out;
    }
    double lineStep = 10;

private:
    double advance(QChar c) {
        const char16_t u = c.unicode();
        if (u < 256) {
            double& a = m_latin[u];
            if (a < 0) a = m_fm.horizontalAdvance(c);
            return a;
        }
        auto it = m_other.constFind(u);
        if (it == m_other.constEnd()) it = m_other.insert(u, m_fm.horizontalAdvance(c));
        return *it;
    }
    QFontMetricsF m_fm;
    std::array<double, 256> m_latin;
    QHash<char16_t, double> m_other;
};

}  // namespace

struct Run::Impl {
    // Everything needed to lay out the report from the start of a page on.
    struct State {
        qint64 nextRow = 1;              // number of the next row, counted from 1 in the report's order
        bool anyRow = false;
        bool rowsDone = false;
        QVariantList prevRow;
        QVector<QVector<double>> sub;    // per group level, per column
        QVector<double> tot;
        QList<Band> pending;             // bands made from rows read, not yet placed
        QStringList openHeaders;         // headings of the groups open, outermost first
    };
    // Lays pages out one after another from a state.
    struct Walker {
        State s;
        std::unique_ptr<Cursor> rows;    // over the run's copy, positioned at s.nextRow
        int page = 0;                    // index of the next page it lays out
        bool done = false;               // the report ended on the page before
    };

    Database& db;
    Definition def;
    Parameters params;
    QSizeF size;
    bool queryOnlyWas = false;
    bool started = false;                // the run got past its checks: its rows are its own to drop
    bool queryOnlySet = false;           // the run has set the connection read-only
    std::optional<ReportError> failure;

    // The rows: taken from the report's statement as the pages need them
    // and, behind the pages shown, up to the last (continueReading); each
    // row taken is kept, so that a page can be laid out again. Rows 1 to
    // rowsKept are in the run's copy, a table of a scratch database of its
    // own (a keyed file beside the database, on a connection of its own, so
    // that writing it never disturbs the statement that reads the rows);
    // the rows after them, up to rowsRead, are still in memory.
    std::unique_ptr<Cursor> source;      // the report's statement, open until its last row
    bool sourceDone = false;
    qint64 rowsRead = 0;
    qint64 rowsKept = 0;
    QList<QVariantList> buffer;          // rows rowsKept + 1 to rowsRead
    int resultWidth = 0;                 // columns of the statement
    QVector<int> keptColumns;            // the columns that the pages show or name, in the copy's order
    QVariantList lastKept;               // the last row written to the copy
    std::unique_ptr<ScratchDatabase> scratch;   // the copy; none until rows are first written
    std::optional<Statement> insert;

    QHash<QString, int> resultIndex;     // result column name (lower case) -> position
    QVector<int> colIdx, groupIdx;
    QList<Band> pageHead;                // title, header lines and column titles
    double headBottom = 0;

    mutable std::map<Band::Kind, std::unique_ptr<Measure>> measures;
    QVector<State> checkpoints;          // the state at the start of page k * kCheckpointEvery
    Walker front;                        // lays out pages never laid out before
    Walker replay;                       // lays out again pages already seen
    bool replayValid = false;
    std::map<int, Page> kept;            // the last pages laid out
    std::deque<int> keptOrder;

    Impl(Database& d) : db(d) {}

    double bottom() const { return size.height() - def.margin - kPageFooter; }

    Measure& measure(Band::Kind k) const {
        auto& m = measures[k];
        if (!m) m = std::make_unique<Measure>(bandFont(k));
        return *m;
    }
    // The blank kept between the texts of two columns, half on each side of
    // a cell: the width of a digit of the band's font, so that a number
    // aligned to the right of its column never runs into the text that
    // starts the next one ("3 12626301" read as one number).
    double columnGap(Band::Kind k) const { return qMax(kCellPadding, measure(k).width(u"0")); }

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

    // The names between braces in a template.
    static QStringList placeholders(const QString& tpl) {
        static const QRegularExpression rx(QStringLiteral("\\{([^}]*)\\}"));
        QStringList names;
        for (auto it = rx.globalMatch(tpl); it.hasNext();) names << it.next().captured(1).trimmed();
        return names;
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

    // ---- the width of every text and the height of its band

    bool cellsBand(Band::Kind k) const {
        return k == Band::ColumnTitles || k == Band::Detail || k == Band::GroupFooter || k == Band::Total;
    }
    // The width a cell's text may take: a label of a footer or total runs on
    // over the next columns that carry no total.
    double cellWidth(Band::Kind k, int c) const {
        double w = def.columns[c].width;
        if ((k == Band::GroupFooter || k == Band::Total) && def.columns[c].total.isEmpty())
            for (int n = c + 1; n < def.columns.size() && def.columns[n].total.isEmpty(); ++n)
                w += def.columns[n].width;
        return w - columnGap(k);
    }
    double textWidth() const { return size.width() - 2 * def.margin; }

    // Wraps the band's texts that do not fit and sets its height.
    void shape(Band& b) {
        Measure& m = measure(b.kind);
        int most = 1;
        if (cellsBand(b.kind)) {
            for (int c = 0; c < b.cells.size() && c < def.columns.size(); ++c) {
                const QString& t = b.cells[c];
                if (t.isEmpty() || (def.columns[c].shrink && b.kind != Band::ColumnTitles)) continue;
                const double w = cellWidth(b.kind, c);
                if (m.fits(t, w)) continue;
                const QStringList l = m.wrap(t, w / kSafety);
                if (l.size() <= 1) continue;
                if (b.lines.isEmpty())
                    for (const QString& x : b.cells) b.lines << QStringList{x};
                b.lines[c] = l;
                most = qMax(most, int(l.size()));
            }
        } else if (b.kind != Band::PageFooter) {
            const double w = textWidth() - kCellPadding;
            if (!m.fits(b.text, w)) {
                const QStringList l = m.wrap(b.text, w / kSafety);
                if (l.size() > 1) {
                    b.lines = {l};
                    most = int(l.size());
                }
            }
        }
        b.height = bandHeight(b.kind) + (most - 1) * m.lineStep;
    }
    Band make(Band::Kind k, const QStringList& cells, const QString& text, int level = -1) {
        Band b{k, 0, 0, cells, text, level, {}};
        shape(b);
        return b;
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

    // ---- from rows to bands

    [[noreturn]] void fail(const QString& why) {
        failure = ReportError(kDatosNoDisponibles, why);
        dropRows();
        throw *failure;
    }
    // The run's copy of its rows failed. Damage or a disk error there says
    // nothing of the database itself: the engine's words for it ("el archivo
    // de la base de datos está dañado") would send the user to a backup for
    // nothing, while running the report again makes a new copy. Any other
    // failure (no room left for the copy) keeps the engine's words.
    [[noreturn]] void copyFailed(const DbError& e, bool writing) {
        const bool disk = e.code() == SQLITE_IOERR;
        const bool damaged = e.code() == SQLITE_CORRUPT || e.code() == SQLITE_NOTADB;
        if (writing && !disk && !damaged)
            fail(QStringLiteral("No se pueden guardar los datos del reporte: %1").arg(e.message()));
        const QString copy = QStringLiteral("la copia de trabajo del reporte (un archivo temporal, no la base de datos)");
        const QString why = !disk ? QStringLiteral("no se pudo leer ") + copy
                            : writing ? QStringLiteral("error del disco al escribir ") + copy
                                      : QStringLiteral("error del disco al leer ") + copy;
        fail(QStringLiteral("%1: %2. Puede ejecutar el reporte otra vez.")
                 .arg(writing ? QStringLiteral("No se pueden guardar los datos del reporte")
                              : QStringLiteral("No se pueden leer los datos del reporte"),
                      why));
    }
    void requireRows() const {
        if (failure) throw *failure;
    }

    std::unique_ptr<Cursor> openRows(qint64 from) {
        try {
            return std::make_unique<Cursor>(scratch->db(), "SELECT * FROM copia WHERE n >= ? ORDER BY n",
                                            QVariantList{from});
        } catch (const DbError& e) {
            copyFailed(e, false);
        }
    }

    // The walker's next row, false after the last: from the copy, from the
    // rows still in memory, or taken from the statement now.
    bool nextRow(Walker& w, QVariantList& row) {
        for (;;) {
            const qint64 n = w.s.nextRow;
            if (n <= rowsKept) {
                try {
                    if (!w.rows) w.rows = openRows(n);
                    if (!w.rows->next()) throw DbError(QStringLiteral("faltan filas"), DbError::Corrupt);
                    row = fromCopy(*w.rows, w.s.prevRow);
                } catch (const DbError& e) {
                    copyFailed(e, false);
                }
                return true;
            }
            w.rows.reset();
            const qint64 i = n - rowsKept - 1;
            if (i < buffer.size()) {
                row = buffer[i];
                return true;
            }
            if (sourceDone) return false;
            readRows(kRowsPerRead);
        }
    }

    // Takes up to `count` more rows from the statement; the statement is
    // released after its last row, and with it the database.
    void readRows(int count) {
        requireRows();
        try {
            for (int k = 0; k < count && !sourceDone; ++k) {
                if (!source->next()) {
                    source.reset();
                    sourceDone = true;
                    break;
                }
                // only the columns that the pages use: the others stay Null
                QVariantList row(resultWidth);
                for (int c : keptColumns) row[c] = source->value(c);
                buffer << row;
                ++rowsRead;
            }
        } catch (const DbError& e) {
            fail(QStringLiteral("No se pueden leer los datos del reporte: %1").arg(e.message()));
        }
        if (buffer.size() >= kRowsInMemory) keepBuffer();
    }

    // Writes the rows held in memory to the copy. A value equal to the one
    // of the row before (an establishment's name on each of its rows) is
    // written as Null with its mark in "m", so the copy holds it once.
    void keepBuffer() {
        if (buffer.isEmpty()) return;
        front.rows.reset();
        replay.rows.reset();
        try {
            if (!scratch) makeCopy();
            Transaction t(scratch->db());
            QVariantList values(keptColumns.size() + 2);
            for (const QVariantList& row : std::as_const(buffer)) {
                qint64 mask = 0;
                values[0] = rowsKept + 1;
                for (int j = 0; j < keptColumns.size(); ++j) {
                    const int c = keptColumns[j];
                    const QVariant& v = row[c];
                    if (j < 63 && !lastKept.isEmpty() && v.typeId() == lastKept[c].typeId() && v == lastKept[c]) {
                        mask |= qint64(1) << j;
                        values[j + 2] = QVariant();
                    } else {
                        values[j + 2] = v;
                    }
                }
                values[1] = mask;
                insert->run(values);
                lastKept = row;
                ++rowsKept;
            }
            t.commit();
        } catch (const DbError& e) {
            copyFailed(e, true);
        }
        buffer.clear();
    }

    // A row of the copy, its repeated values taken from the row before.
    QVariantList fromCopy(const Cursor& c, const QVariantList& before) const {
        QVariantList row(resultWidth);
        const qint64 mask = c.value(1).toLongLong();
        for (int j = 0; j < keptColumns.size(); ++j) {
            const int col = keptColumns[j];
            row[col] = j < 63 && (mask >> j & 1) ? before.value(col) : c.value(j + 2);
        }
        return row;
    }

    void makeCopy() {
        // A report of any size takes no more memory than its pages, and its
        // rows never reach the disk in the clear.
        scratch = std::make_unique<ScratchDatabase>(db);
        QStringList cols{QStringLiteral("n INTEGER PRIMARY KEY"), QStringLiteral("m")};
        for (int j = 0; j < keptColumns.size(); ++j) cols << QStringLiteral("c%1").arg(j);
        scratch->db().exec("CREATE TABLE copia (" + cols.join(", ") + ")");
        QStringList marks;
        for (int j = 0; j < cols.size(); ++j) marks << QStringLiteral("?");
        insert.emplace(scratch->db(), "INSERT INTO copia VALUES (" + marks.join(", ") + ")");
    }

    void footers(State& s, int fromLevel) {
        for (int g = int(def.groups.size()) - 1; g >= fromLevel; --g) {
            s.pending << make(Band::GroupFooter, totalsCells(s.sub[g], fill(def.groups[g].footer, &s.prevRow)), {}, g);
            s.sub[g].fill(0);
        }
    }

    // Reads the walker's next row into bands waiting to be placed; at the
    // end, the last footers and the total.
    void produce(Walker& w) {
        State& s = w.s;
        QVariantList row;
        if (!nextRow(w, row)) {
            s.rowsDone = true;
            w.rows.reset();
            if (s.anyRow) footers(s, 0);
            s.pending << make(Band::Total, totalsCells(s.tot, def.totalLabel), {});
            return;
        }
        ++s.nextRow;
        int changed = s.anyRow ? -1 : 0;
        if (s.anyRow)
            for (int g = 0; g < groupIdx.size(); ++g)
                if (at(row, groupIdx[g]) != at(s.prevRow, groupIdx[g])) {
                    changed = g;
                    break;
                }
        if (s.anyRow && changed >= 0) footers(s, changed);
        s.prevRow = row;
        if (changed >= 0)
            for (int g = changed; g < def.groups.size(); ++g)
                s.pending << make(Band::GroupHeader, {}, fill(def.groups[g].header, &row), g);
        s.anyRow = true;
        QStringList cells;
        for (int c = 0; c < def.columns.size(); ++c) {
            const Column& col = def.columns[c];
            const QVariant v = at(row, colIdx[c]);
            cells << cellText(col, v);
            if (col.total.isEmpty() || col.noSource) continue;
            const double x = col.total == "count" ? 1.0 : v.toDouble();
            s.tot[c] += x;
            for (auto& sub : s.sub) sub[c] += x;
        }
        s.pending << make(Band::Detail, cells, {});
    }

    // ---- from bands to pages

    // Lays out the walker's next page.
    Page layoutPage(Walker& w) {
        State& s = w.s;
        Page pg;
        pg.number = w.page + 1;
        pg.bands = pageHead;
        double y = headBottom;
        // the groups still open carry on from the page before
        for (int g = 0; g < s.openHeaders.size(); ++g) {
            Band b = make(Band::GroupHeader, {}, s.openHeaders[g] + QStringLiteral(" (continúa)"), g);
            b.y = y;
            y += b.height;
            pg.bands << b;
        }
        const qsizetype head = pg.bands.size();
        for (;;) {
            if (s.pending.isEmpty()) {
                if (s.rowsDone) {
                    w.done = true;
                    break;
                }
                produce(w);
                continue;
            }
            // a heading goes with the headings under it and the first detail line
            double need = s.pending.first().height;
            if (s.pending.first().kind == Band::GroupHeader) {
                qsizetype k = 1;
                for (; k < s.pending.size() && s.pending[k].kind == Band::GroupHeader; ++k) need += s.pending[k].height;
                if (k < s.pending.size() && s.pending[k].kind == Band::Detail) need += s.pending[k].height;
                else if (k == s.pending.size() && !s.rowsDone) {
                    produce(w);
                    continue;
                }
            }
            if (y + need > bottom() && pg.bands.size() > head) break;
            Band b = s.pending.takeFirst();
            b.y = y;
            y += b.height;
            if (b.kind == Band::GroupHeader) {
                s.openHeaders = s.openHeaders.mid(0, b.level);
                s.openHeaders << b.text;
            } else if (b.kind == Band::GroupFooter) {
                s.openHeaders = s.openHeaders.mid(0, b.level);
            }
            pg.bands << b;
        }
        pg.bands << Band{Band::PageFooter, size.height() - def.margin - kPageFooter, kPageFooter, {},
                         QStringLiteral("Página %1").arg(pg.number), -1, {}};
        ++w.page;
        return pg;
    }

    // Keeps a page laid out among the last few, the one asked for last.
    const Page& keep(Page&& p) {
        const int index = p.number - 1;
        kept.insert_or_assign(index, std::move(p));
        touch(index);
        while (keptOrder.size() > size_t(kPagesKept)) {
            kept.erase(keptOrder.front());
            keptOrder.pop_front();
        }
        return kept.at(index);
    }
    void touch(int index) {
        const auto it = std::find(keptOrder.begin(), keptOrder.end(), index);
        if (it != keptOrder.end()) keptOrder.erase(it);
        keptOrder.push_back(index);
    }

    // Lays out the next page never laid out; `show`: it is kept among the
    // last few, as a page asked for is (a page laid out behind the one shown
    // is not, so that the pages kept stay those the preview shows).
    void advanceFront(bool show = true) {
        if (front.page % kCheckpointEvery == 0 && checkpoints.size() == front.page / kCheckpointEvery)
            checkpoints << front.s;
        Page p = layoutPage(front);
        if (show) keep(std::move(p));
    }

    // A page already laid out once: kept, or laid out again from the
    // state noted at or before it.
    const Page& pageAt(int index) {
        requireRows();
        const auto it = kept.find(index);
        if (it != kept.end()) {
            touch(index);
            return it->second;
        }
        const int start = index / kCheckpointEvery * kCheckpointEvery;
        if (!replayValid || replay.page > index || replay.page < start) {
            replay = Walker();
            replay.s = checkpoints.at(index / kCheckpointEvery);
            replay.page = start;
            replayValid = true;
        }
        while (replay.page < index) layoutPage(replay);
        return keep(layoutPage(replay));
    }

    bool hasPage(int index) {
        requireRows();
        while (!front.done && front.page <= index) advanceFront();
        return index < front.page;
    }

    // Every row of the report taken from the statement (the database let
    // go), those still in memory written to the copy when many.
    void readAll() {
        while (!sourceDone) readRows(kRowsInMemory);
    }

    // The copy and the statement gone: nothing of the rows is kept.
    void dropRows() {
        front.rows.reset();
        replay.rows.reset();
        source.reset();
        insert.reset();
        buffer.clear();
        scratch.reset();
    }
};

namespace {
// Another connection holds the database: the rows cannot be read now. Told
// apart from a report whose data cannot be opened at all.
struct Locked {
    QString why;
};
bool locked(Database& db) {
    const int code = db.handle() ? sqlite3_errcode(db.handle()) & 0xff : 0;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// The statement and the expression of every field that the selection names
// must resolve over the report's tables: a column that is not there is the report's own error, told with the
// name it could not find, never a report without rows.
void checkSources(Database& db, const Definition& def, const Selection& sel) {
    try {
        Cursor bare(db, def.statement(QString()));
    } catch (const DbError& e) {
        if (locked(db)) throw Locked{e.message()};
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
            if (locked(db)) throw Locked{e.message()};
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
    const QString sql = def.statement(sel.sql);
    QStringList names;
    std::unique_ptr<Cursor> st;
    try {
        // preparing reads the schema again when it changed: that too waits
        // for another connection's lock
        checkSources(db, def, sel);
        try {
            st = std::make_unique<Cursor>(db, sql, sel.values);
        } catch (const DbError& e) {
            if (locked(db)) throw Locked{e.message()};
            unavailable(QStringLiteral("No se pueden abrir los datos del reporte: %1").arg(e.message()));
        }
        if (!st->readOnly()) unavailable(QStringLiteral("La consulta del reporte no es una lectura"));
        names = st->columns();
    } catch (const Locked& l) {
        d->failure = ReportError(kDatosNoDisponibles, QStringLiteral("No se pueden leer los datos del reporte: %1").arg(l.why));
        return;
    }
    for (int i = 0; i < names.size(); ++i) d->resultIndex.insert(names[i].toLower(), i);
    QSet<QString> withoutSource;         // columns declared without a source
    for (const Column& c : def.columns)
        if (c.noSource) withoutSource.insert(c.column.toLower());
    // the column's place in the row; -1 for a column without a source, which
    // is Null in every row
    auto index = [&](const QString& column) {
        if (withoutSource.contains(column.toLower())) return -1;
        const auto it = d->resultIndex.constFind(column.toLower());
        if (it == d->resultIndex.constEnd())
            unresolved(QStringLiteral("La consulta del reporte %1 no devuelve la columna %2")
                           .arg(def.fileName, column));
        return *it;
    };
    for (const Column& c : def.columns) d->colIdx << index(c.column);
    for (const Group& g : def.groups) d->groupIdx << index(g.column);
    // The run keeps only the columns that its pages show or name.
    QSet<int> used;
    for (int i : std::as_const(d->colIdx)) used.insert(i);
    for (int i : std::as_const(d->groupIdx)) used.insert(i);
    for (const Group& g : def.groups)
        for (const QString& tpl : {g.header, g.footer})
            for (const QString& name : Impl::placeholders(tpl))
                if (const auto it = d->resultIndex.constFind(name.toLower()); it != d->resultIndex.constEnd())
                    used.insert(*it);
    used.remove(-1);
    d->keptColumns = QVector<int>(used.begin(), used.end());
    std::sort(d->keptColumns.begin(), d->keptColumns.end());
    d->resultWidth = int(names.size());

    // Nothing the report does may write: the connection reads only while
    // the run lives (the run's copy of its rows has a connection of its own).
    // Setting that aborts every read the connection has under way (a grid
    // that reads its rows as it scrolls, a count behind a screen): then the
    // run relies on its statement, checked above to be a read.
    d->started = true;
    if (!db.readingPending()) {
        try {
            d->queryOnlyWas = db.scalar("PRAGMA query_only").toInt() != 0;
            db.exec("PRAGMA query_only = ON");
        } catch (const DbError& e) {
            unavailable(e.message());
        }
        d->queryOnlySet = true;
    }
    // The rows are taken from the statement as the pages ask for them, and
    // behind them up to the last (continueReading); the statement is then
    // released, and the database stays free for other connections however
    // long the preview stays open.
    d->source = std::move(st);

    Impl::State& s = d->front.s;
    s.sub = QVector<QVector<double>>(def.groups.size(), QVector<double>(def.columns.size(), 0.0));
    s.tot = QVector<double>(def.columns.size(), 0.0);
    double y = def.margin;
    auto put = [&](Band b) {
        b.y = y;
        y += b.height;
        d->pageHead << b;
    };
    put(d->make(Band::Title, {}, def.title));
    for (const QString& h : def.header) put(d->make(Band::HeaderLine, {}, d->fill(h, nullptr)));
    QStringList titles;
    for (const Column& c : def.columns) titles << c.title;
    put(d->make(Band::ColumnTitles, titles, {}));
    d->headBottom = y;
}

Run::~Run() {
    d->front.rows.reset();
    d->replay.rows.reset();
    d->source.reset();
    if (!d->started) return;
    d->dropRows();
    if (!d->queryOnlySet) return;
    try {
        if (d->db.isOpen()) d->db.exec(d->queryOnlyWas ? "PRAGMA query_only = ON" : "PRAGMA query_only = OFF");
    } catch (...) {
    }
}

const Definition& Run::definition() const { return d->def; }
QString Run::parameter(const QString& name) const { return d->params.value(name); }

bool Run::hasPage(int index) {
    if (index < 0) return false;
    return d->hasPage(index);
}

const Page& Run::page(int index) {
    if (!hasPage(index)) throw ReportError(kDatosNoDisponibles, QStringLiteral("El reporte no tiene la página %1").arg(index + 1));
    return d->pageAt(index);
}

int Run::pagesLaidOut() const { return d->front.page; }
bool Run::complete() const { return d->front.done; }
bool Run::allRowsRead() const { return d->sourceDone; }
qint64 Run::rowsRead() const { return d->rowsRead; }
bool Run::failed() const { return d->failure.has_value(); }

bool Run::continueReading(int milliseconds) {
    d->requireRows();
    QElapsedTimer clock;
    clock.start();
    // the rows first, so that the database is let go as soon as it can be
    while (!d->sourceDone && clock.elapsed() < milliseconds) d->readRows(256);
    if (!d->sourceDone) {
        d->keepBuffer();
        return false;
    }
    while (!d->front.done && clock.elapsed() < milliseconds) d->advanceFront(false);
    return d->front.done;
}

int Run::pageCount() {
    d->requireRows();
    d->readAll();
    while (!d->front.done) d->advanceFront();
    return d->front.page;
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
    // The band's lines of one text, each in its own line's place; a single
    // line keeps the alignment of the band.
    auto lines = [&](const Band& b, int i, const QString& text) {
        if (i < b.lines.size()) return b.lines[i];
        return QStringList{text};
    };
    auto drawLines = [&](const QRectF& r, int align, const QStringList& l, double step, double base) {
        if (l.size() == 1) {
            p.drawText(r, align, l.first());
            return;
        }
        for (int k = 0; k < l.size(); ++k)
            p.drawText(QRectF(r.x(), r.y() + k * step, r.width(), base), align, l[k]);
    };
    auto cells = [&](const Band& b) {
        p.setFont(bandFont(b.kind));
        const QFontMetricsF fm(p.font());
        const double step = d->measure(b.kind).lineStep, base = bandHeight(b.kind);
        double x = left;
        for (int c = 0; c < def.columns.size() && c < b.cells.size(); ++c) {
            const Column& col = def.columns[c];
            const QRectF r(x + d->columnGap(b.kind) / 2, b.y, d->cellWidth(b.kind, c),
                           b.lines.isEmpty() ? b.height : base);
            bool right = col.type == FieldType::Number || !col.total.isEmpty();
            if ((b.kind == Band::GroupFooter || b.kind == Band::Total) && col.total.isEmpty()) right = false;
            const int align = Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft);
            const QString& t = b.cells[c];
            const double tw = col.shrink && b.kind != Band::ColumnTitles ? fm.horizontalAdvance(t) : 0;
            if (tw > r.width()) {
                // a value kept on one line, drawn smaller to fit its width
                const double k = r.width() / tw;
                p.save();
                p.translate(r.x(), r.center().y());
                p.scale(k, k);
                p.drawText(QRectF(0, -r.height() / (2 * k), tw, r.height() / k), align, t);
                p.restore();
            } else {
                drawLines(r, align, lines(b, c, t), step, base);
            }
            x += col.width;
        }
    };
    auto text = [&](const Band& b, int align) {
        p.setFont(bandFont(b.kind));
        const double base = bandHeight(b.kind);
        const QRectF r(left, b.y, width, b.lines.isEmpty() ? b.height : base);
        drawLines(r, align, lines(b, 0, b.text), d->measure(b.kind).lineStep, base);
    };
    for (const Band& b : pg.bands) {
        switch (b.kind) {
        case Band::Title: text(b, Qt::AlignCenter); break;
        case Band::HeaderLine: text(b, Qt::AlignVCenter | Qt::AlignLeft); break;
        case Band::ColumnTitles:
            p.fillRect(QRectF(left, b.y + 2, width, b.height - 4), QColor(225, 230, 240));
            cells(b);
            p.drawLine(QPointF(left, b.y + b.height - 1), QPointF(left + width, b.y + b.height - 1));
            break;
        case Band::GroupHeader: text(b, Qt::AlignBottom | Qt::AlignLeft); break;
        case Band::Detail: cells(b); break;
        case Band::GroupFooter:
            p.drawLine(QPointF(left, b.y + 1), QPointF(left + width, b.y + 1));
            cells(b);
            break;
        case Band::Total:
            p.drawLine(QPointF(left, b.y + 1), QPointF(left + width, b.y + 1));
            p.drawLine(QPointF(left, b.y + 3), QPointF(left + width, b.y + 3));
            cells(b);
            break;
        case Band::PageFooter: text(b, Qt::AlignVCenter | Qt::AlignRight); break;
        }
    }
    p.restore();
}

namespace {
// Every page into the writer, one laid out and drawn at a time.
void writePages(Run& run, QPdfWriter& writer, const QString& name) {
    writer.setPageLayout(QPageLayout(run.definition().pageSize, run.definition().orientation, QMarginsF(0, 0, 0, 0)));
    writer.setResolution(288);
    writer.setTitle(run.definition().title);
    QPainter p;
    if (!p.begin(&writer)) throw ReportError(kErrorEscritura, QStringLiteral("No se puede escribir el archivo %1").arg(name));
    const double scale = writer.resolution() / 72.0;
    for (int i = 0; run.hasPage(i); ++i) {
        if (i > 0) writer.newPage();
        p.save();
        p.scale(scale, scale);
        run.draw(p, i);
        p.restore();
    }
    if (!p.end()) throw ReportError(kErrorEscritura, QStringLiteral("No se puede escribir el archivo %1").arg(name));
}
}  // namespace

void Run::writePdf(const QString& path) {
    // every row read before the first page is written: a PDF never holds
    // part of a report
    d->requireRows();
    d->readAll();
    QPdfWriter writer(path);
    writePages(*this, writer, path);
}

void Run::writePdf(QIODevice* device) {
    d->requireRows();
    d->readAll();
    QPdfWriter writer(device);
    writePages(*this, writer, QString());
}

void renderPdf(Database& db, const QString& reportFile, const QString& formula, const Parameters& params,
               const QString& pdfPath) {
    const Definition def = Definition::load(reportFile);
    Run run(db, def, formula, params);
    run.writePdf(pdfPath);
}

}  // namespace report
