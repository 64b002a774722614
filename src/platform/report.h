// report.h — the report engine: report files of our own, selection formulas,
// parameters, grouping with subtotals and totals, pages laid out as they are
// asked for, drawn with QPainter and written to PDF. No widget here: the
// preview window lives in platform/reportpreview.h.
//
// ---------------------------------------------------------------------------
// The report file (JSON, UTF-8; the file keeps the name the screens pass,
// e.g. "Rpt_Cumplimiento.rpt"):
//
// {
//   "title": "VACUNADOS POR DOSIS",
//   "header": ["DISA/DIRESA: {disa}", "Desde: {desde}   Hasta: {hasta}"],
//                    // lines under the title; {name} is a parameter's value
//   "parameters": ["desde", "hasta", "disa"],   // the names the report shows
//   "query": {       // one trusted SELECT of ours, assembled as
//                    //   SELECT <select> FROM <from> WHERE <where> AND <selection>
//                    //   GROUP BY <groupBy> ORDER BY <orderBy>
//     "select": "e.CNom_EST AS establecimiento, COUNT(*) AS total",
//     "from": "Registro r JOIN T_Establec e ON e.CCod_Est = r.CCod_Est",
//     "where": "",   // optional fixed condition
//     "groupBy": "r.CCod_Est", "orderBy": "e.CNom_EST"
//   },
//   "tables": {"T_Establec": "TEstablec"},     // other names of a formula's table
//   "fields": [      // what a selection formula may name, with its type:
//                    // "text", "number", "date" (stored 'yyyy-MM-dd') or "boolean"
//     {"name": "Registro.DFechaVac", "sql": "r.DFechaVac", "type": "date"},
//     {"name": "Registro.NJornada", "type": "number", "source": "none"}
//                    // "source": "none" (and no "sql"): the field has no source
//                    // in the current layout; it is Null in every row, so a
//                    // comparison with it selects no row
//   ],
//   "groups": [      // outermost first; rows must come ordered by them
//     {"column": "red", "header": "Red: {red}", "footer": "Total {red}"}
//   ],
//   "columns": [     // result columns shown, left to right; widths in points
//     {"column": "establecimiento", "title": "Establecimiento", "width": 260},
//     {"column": "total", "title": "Total", "width": 60, "total": "sum"}
//                    // "total": "sum" or "count" adds subtotals and totals;
//                    // "type": "number" / "date" / "text" formats the value
//     {"column": "dosis3", "title": "3ra", "width": 50, "source": "none"},
//                    // "source": "none": no source in the current layout; the
//                    // query need not return it, its cells and totals show empty
//     {"column": "codigo", "title": "Código", "width": 40, "shrink": true}
//                    // "shrink": true: the column's values stay on one line,
//                    // drawn smaller when they do not fit its width
//   ],
//   "totalLabel": "TOTAL GENERAL",
//   "page": {"size": "A4", "orientation": "portrait", "margin": 36}
// }
//
// No text is ever cut: a title, header line, column title, group heading or
// value that does not fit its width wraps at its blanks onto further lines
// and its band grows (a column marked "shrink" stays on one line instead).
// A group heading is kept on the same page as its first detail line, and
// the headings of the groups still open are repeated at the top of every
// continuation page, followed by "(continúa)".
//
// The file is checked when it is loaded: its JSON and its pieces (no ';', no
// comment; a name in double quotes is always a column, never a text); and
// when it runs, against the database: that the assembled
// statement prepares and only reads, that the expression of every field that
// the selection formula names resolves over "from", and that the query
// returns every column and group column that has a source.
//
// Selection formulas ({Registro.DFechaVac} >= #05/01/2010# and
// {TEstablec.CCod_RED} = '01') are lexed and parsed, never pasted into SQL:
// each field is resolved through "fields" (letter case ignored, table names
// through "tables"), each literal becomes a bound value converted to the
// field's type ('5' against a number compares 5). Operators: = <> >= <= > <
// like (with * and ?), and, or, parentheses; literals: integers, 'text' with
// doubled quotes, #MM/dd/yyyy# dates, True and False.
//
// Errors carry a number: kDatosNoDisponibles (20599) when the report file or
// its data cannot be opened, kCampoSinResolver (20513) when the file names a
// field or column that its data does not give (never an empty report in its
// place), the others below for a formula that cannot be read. A screen shows
// message(): the number and the text.
// ---------------------------------------------------------------------------
#pragma once

#include <QList>
#include <QMap>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>

class Database;
class QIODevice;
class QPainter;

namespace report {

inline constexpr int kDatosNoDisponibles = 20599;   // the file or its data cannot be opened
inline constexpr int kErrorSintaxis = 20510;         // the formula cannot be read
inline constexpr int kCampoDesconocido = 20511;      // the formula names a field the file lacks
inline constexpr int kTipoIncompatible = 20512;      // a literal that the field's type cannot take
inline constexpr int kCampoSinResolver = 20513;      // a field or column the report's data does not give
inline constexpr int kErrorEscritura = 20520;        // the PDF cannot be written

class ReportError : public std::runtime_error {
public:
    ReportError(int number, const QString& description);
    int number() const { return m_number; }
    QString description() const { return m_description; }
    // "Error <number>: <description>", as a screen shows it (also what()).
    QString message() const;
private:
    int m_number;
    QString m_description;
};

enum class FieldType { Text, Number, Date, Boolean };

struct Field {
    QString name;           // "Table.Column" as a formula writes it
    QString sql;            // the expression in the report's query
    FieldType type = FieldType::Text;
    bool noSource = false;  // "source": "none": Null in every row; sql is "NULL"
};

struct Group {
    QString column;         // result column whose change starts a group
    QString header;         // template; {column} or {parameter}
    QString footer;
};

struct Column {
    QString column;
    QString title;
    double width = 80;      // points
    FieldType type = FieldType::Text;
    QString total;          // "", "sum" or "count"
    bool noSource = false;  // "source": "none": shown empty, totals too
    bool shrink = false;    // "shrink": true: one line, drawn smaller when it does not fit
};

struct Definition {
    QString fileName;       // the report file's name, for messages
    QString title;
    QStringList header;
    QStringList parameters;
    QString select, from, where, groupBy, orderBy;
    QMap<QString, QString> tables;      // other table name (lower case) -> name in fields
    QList<Field> fields;
    QList<Group> groups;
    QList<Column> columns;
    QString totalLabel;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double margin = 36;

    // Reads and checks a report file; ReportError 20599 when it cannot.
    static Definition load(const QString& path);
    // The assembled statement for a selection already turned into SQL.
    QString statement(const QString& selectionSql) const;
};

// A selection formula turned into an SQL condition over the fields' expressions
// and the values it binds.
struct Selection {
    QString sql;            // empty: every row
    QVariantList values;
    QStringList fields;     // the fields' names as "fields" declares them, in order of use
};
Selection compileFormula(const QString& formula, const Definition& def);

// A formula literal holding a text: quoted, with its quotes doubled.
QString quoted(const QString& text);

// Parameter fields by index, each "name ; value; TRUE" as the screens write
// them. A run starts from an empty set; a name never set shows empty.
class Parameters {
public:
    void set(int index, const QString& field);
    QString value(const QString& name) const;
    QString field(int index) const { return m_fields.value(index); }
    int count() const { return int(m_fields.size()); }
    void clear() { m_fields.clear(); }
private:
    QMap<int, QString> m_fields;
};
// Splits one parameter field into its name and value.
std::pair<QString, QString> parseParameter(const QString& field);

// One laid-out band of a page, in points from the page's top-left corner.
struct Band {
    enum Kind { Title, HeaderLine, ColumnTitles, GroupHeader, Detail, GroupFooter, Total, PageFooter };
    Kind kind;
    double y = 0;
    double height = 0;
    QStringList cells;      // Detail, totals, column titles: one text per column
    QString text;           // title, header lines, group headers, page footer
    int level = -1;         // group headers and footers: the group's level, outermost 0
    // The lines of a band whose texts wrap: one list per cell (or one for
    // the text); empty when every text fits on one line.
    QList<QStringList> lines;
};
struct Page {
    int number = 0;
    QList<Band> bands;
};

// One run of a report over the program's connection, with PRAGMA query_only
// on for as long as the run lives. Rows are taken from the report's
// statement as the pages ask for them: the first page is laid out as soon
// as its rows are read. The rest are read behind it (continueReading, as
// the preview does from its event loop) or when a call needs them (the last
// page, the page count, the PDF); once the last row is read the statement is
// released, and the run holds no lock on the database however long it
// lives. Every row taken is kept in the run's copy (a keyed scratch file of
// its own beside the database, written on a connection of its own, holding
// only the columns its pages use, a value repeated from the row before held
// once), removed with the run.
// When the rows cannot be read, at the start or later, the run holds no
// pages: every call that needs them throws that ReportError (20599), so no
// page and no total ever shows rows that were not read. A copy that cannot
// be read back (damaged on the disk, a disk error) is told as the report's
// working copy, which running the report again makes anew, never in the
// words of a damaged database.
//
// Pages are laid out as they are asked for and only the last few are kept;
// a page asked for again is laid out again from the nearest of the states
// noted every few pages. Memory stays the same whatever the number of pages.
class Run {
public:
    Run(Database& db, const Definition& def, const QString& formula, const Parameters& params);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    const Definition& definition() const;
    QString parameter(const QString& name) const;
    // Lays pages out up to the one asked for; false when the report has fewer.
    bool hasPage(int index);
    // hasPage(index) must hold. The reference stays valid until a later call
    // lays out another page.
    const Page& page(int index);
    int pagesLaidOut() const;
    bool complete() const;           // every row read, every page laid out
    int pageCount();                 // reads and lays out the whole report
    // Reads the rows not read yet, then lays out the pages not laid out yet,
    // for about `milliseconds`: the work a preview does behind the page it
    // shows. True once the report is complete; ReportError when its rows
    // cannot be read.
    bool continueReading(int milliseconds);
    bool allRowsRead() const;        // the statement's last row read, the statement released
    qint64 rowsRead() const;         // rows taken from the statement so far
    bool failed() const;             // its rows could not be read: it shows nothing
    QSizeF pageSizePoints() const;

    // Draws a page with the painter's unit being one point.
    void draw(QPainter& painter, int index);
    // Writes every page to a PDF file, once every row is read, laying out
    // and drawing one page at a time; ReportError when the rows cannot be
    // read or the file written.
    void writePdf(const QString& path);
    // The same into an open device (a file of the caller's choosing).
    void writePdf(QIODevice* device);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The headless run: loads the file, runs it and writes its PDF.
void renderPdf(Database& db, const QString& reportFile, const QString& formula,
               const Parameters& params, const QString& pdfPath);

}  // namespace report
