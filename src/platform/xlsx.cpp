/*
 * Holds a spreadsheet workbook (an OOXML zip package) in memory as a list of named parts, edits
 * its active sheet and styles as pugixml trees, and writes every part back into a new zip that
 * replaces the target. open() and blank() fill Impl::parts and call init(), which finds the
 * workbook through the package relationships and the active sheet through the workbook's
 * relationships, then parses the sheet and styles and indexes the rows. Cell, row and column edits
 * go through rowNode, cellNode and colFor, which keep rows, cells and col ranges in address order;
 * Impl::rows points into the sheet tree and must match it. save() drops the calculation chain,
 * asks for a full recalculation, refreshes the dimension, and serializes the workbook, sheet and
 * styles back into their parts before zipping; every other part is written back unchanged.
 */
#include "platform/xlsx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

// The message is kept as UTF-8 in std::runtime_error, so callers get it back through what().
XlsxError::XlsxError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

// Checked in open() against each entry's declared uncompressed size before a buffer of that size
// is allocated: 256 × 1024 × 1024 = 268435456 bytes.
constexpr qint64 kMaxEntrySize = 256LL * 1024 * 1024;   // a part larger than this is not a workbook of ours
// Applied by limpiaTexto after characters are dropped, counted in QChar (UTF-16) units.
constexpr int kMaxTextLength = 32767;                     // the spreadsheet's limit for one cell
// parse_ws_pcdata_single keeps a text that is only whitespace when it is an element's sole child,
// so a cell text such as a single space is not lost on load; declarations are parsed as nodes of
// the document.
constexpr unsigned kParse = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

// Compared whole with each package relationship's Type in init() to find the workbook part.
const char* const kRelOffice = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";

QString qs(const char* s) { return QString::fromUtf8(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// Characters that XML 1.0 cannot carry are dropped from cell texts.
QString limpiaTexto(const QString& text) {
    // Builds a copy, leaving the caller's text alone; for example "a", U+0001, "b" becomes "ab",
    // while tab, line feed and carriage return stay.
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        // Control characters below 0x20 other than tab, LF and CR cannot appear in XML 1.0, even
        // escaped.
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) continue;
        // U+FFFE and U+FFFF are noncharacters that XML 1.0 excludes as well.
        if (u == 0xFFFE || u == 0xFFFF) continue;
        out.append(c);
    }
    // Truncation comes after the filtering, so the limit counts only characters that are kept.
    if (out.size() > kMaxTextLength) out.truncate(kMaxTextLength);
    return out;
}

// The path of a part named by a relationship target, relative to the folder
// of the part that holds the relationships.
QString resuelve(const QString& baseFolder, const QString& target) {
    // Parts are stored without a leading slash, so an absolute target "/xl/workbook.xml" becomes
    // "xl/workbook.xml" and the base folder is ignored.
    if (target.startsWith('/')) return target.mid(1);
    QString path = baseFolder.isEmpty() ? target : baseFolder + "/" + target;
    // cleanPath folds "." and "..": base "xl" with target "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml", and with "../docProps/app.xml" gives "docProps/app.xml".
    return QDir::cleanPath(path);
}

// The folder of a part: "xl/workbook.xml" gives "xl"; a part at the package's root, such as
// "a.xml", gives an empty string.
QString carpetaDe(const QString& part) {
    const int i = part.lastIndexOf('/');
    return i < 0 ? QString() : part.left(i);
}

// The relationships part that belongs to a part: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels"; a root part "a.xml" gives "_rels/a.xml.rels".
QString relsDe(const QString& part) {
    const QString folder = carpetaDe(part);
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + "/") + "_rels/" + name + ".rels";
}

// The r:id attribute of an element, whatever prefix the file gives that namespace.
pugi::xml_attribute atributoId(pugi::xml_node node) {
    // Only the local name is tested, not the namespace URI; the first attribute ending in ":id" in
    // document order wins, and a null attribute (empty value) comes back when there is none.
    for (pugi::xml_attribute a : node.attributes()) {
        const QString n = qs(a.name());
        if (n.endsWith(":id")) return a;
    }
    return {};
}

// An existing attribute keeps its position and only gets a new value; a missing one is appended at
// the end.
void fijaAtributo(pugi::xml_node node, const char* name, const QString& value) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) a = node.append_attribute(name);
    a.set_value(ss(value).c_str());
}

// Collects pugixml's output in memory, so a tree can be put back into Impl::parts without a file.
struct Escritor : pugi::xml_writer {
    QByteArray data;
    void write(const void* p, size_t n) override { data.append(static_cast<const char*>(p), qsizetype(n)); }
};

// format_raw writes with no indentation or line breaks added, so the text content of cells is not
// padded with whitespace.
QByteArray serializa(const pugi::xml_document& doc) {
    Escritor w;
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return w.data;
}

// Throws XlsxError naming the part and pugixml's reason, so a damaged part stops opening or saving
// instead of yielding an empty tree.
void carga(pugi::xml_document& doc, const QByteArray& data, const QString& part) {
    const pugi::xml_parse_result r = doc.load_buffer(data.constData(), size_t(data.size()), kParse);
    if (!r) throw XlsxError(QString::fromUtf8("El libro está dañado: la parte %1 no se puede leer (%2).")
                                .arg(part, qs(r.description())));
}

// Skeleton of a new workbook: one sheet, the default style.
const char* const kTipos =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(</Types>)";
// The package relationship that init() follows to the workbook part, through kRelOffice.
const char* const kRelsRaiz =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
// Its sheet's r:id "rId1" matches the worksheet relationship in kRelsLibro, and fullCalcOnLoad is
// already set as save() would set it.
const char* const kLibro =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<bookViews><workbookView activeTab="0"/></bookViews>)"
    R"(<sheets><sheet name="Hoja1" sheetId="1" r:id="rId1"/></sheets>)"
    R"(<calcPr calcId="124519" fullCalcOnLoad="1"/>)"
    R"(</workbook>)";
// rId1 gives the sheet and rId2 the styles, so init() finds sheetPath and stylesPath and hasStyles
// becomes true for a blank workbook.
const char* const kRelsLibro =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";
// An empty sheetData with a dimension of "A1", which updateDimension rewrites on save.
const char* const kHoja =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<dimension ref="A1"/><sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>)"
    R"(<sheetFormatPr defaultRowHeight="15"/><sheetData/>)"
    R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
    R"(</worksheet>)";
// One font and one cellXfs entry, so the first xf that derivedXf adds gets index 1.
const char* const kEstilos =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

}  // namespace

// The parsed workbook, sheet and styles are edited in place and copied back into parts only by
// save(); every other part (shared strings, themes, drawings) travels as the bytes that were read.
struct XlsxWorkbook::Impl {
    // Kept in the package's order, and save() writes them in that order; blank() puts
    // "[Content_Types].xml" first.
    QList<QPair<QString, QByteArray>> parts;     // every part, in the file's order
    QString workbookPath, sheetPath, stylesPath, sharedStringsPath, sheetName;
    pugi::xml_document workbook, sheet, styles;
    bool hasStyles = false;
    // The sheetData element of the sheet tree; rows maps each row number to its row element, and
    // every node stays valid as long as the sheet document lives.
    pugi::xml_node sheetData;
    std::map<int, pugi::xml_node> rows;
    // Read lazily by readSharedStrings, only for reading cells of type "s"; writes use inline
    // strings and never touch this table or its part.
    QList<QString> sharedStrings;
    bool sharedStringsRead = false;
    // Key is (base xf, bold, colour as QRgb, or 0 when no colour was asked for) and value the new
    // cellXfs index, so repeated requests for the same combination reuse one xf; black is
    // 0xFF000000 with its alpha, so it differs from "no colour".
    std::map<std::tuple<int, bool, QRgb>, int> derivedXfs;

    // Linear search by exact name; the pointer points into parts and holds only until parts
    // changes.
    QByteArray* part(const QString& name) {
        for (auto& p : parts)
            if (p.first == name) return &p.second;
        return nullptr;
    }
    // Removes the first part with that name; does nothing when there is none.
    void removePart(const QString& name) {
        for (qsizetype i = 0; i < parts.size(); ++i)
            if (parts[i].first == name) { parts.removeAt(i); return; }
    }
    // Returns a copy of the bytes, or throws XlsxError naming the part when the package lacks it.
    QByteArray required(const QString& name) {
        QByteArray* p = part(name);
        if (!p) throw XlsxError(QString::fromUtf8("El libro está incompleto: le falta la parte %1.").arg(name));
        return *p;
    }

    void init();
    void indexRows();
    pugi::xml_node rowNode(int row, bool create);
    pugi::xml_node cellNode(int row, int column, bool create);
    int newCellStyle(pugi::xml_node rowNode, int column);
    void readSharedStrings();
    QString cellText(pugi::xml_node c);
    int derivedXf(int xf, bool bold, const QColor& color);
    pugi::xml_node colsNode(bool create);
    pugi::xml_node colFor(int column, bool split);
    void dropCalcChain();
    void requestFullCalc();
    void updateDimension();
};

// ---------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------

void XlsxWorkbook::Impl::init() {
    // The workbook part, from the package's relationships.
    pugi::xml_document rels;
    // The package relationships are the entry point: without "_rels/.rels" the file is rejected as
    // incomplete.
    carga(rels, required("_rels/.rels"), "_rels/.rels");
    // No break, so when several relationships have the office document type the last one wins.
    for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
        if (qs(r.attribute("Type").value()) == qs(kRelOffice)) workbookPath = resuelve(QString(), qs(r.attribute("Target").value()));
    // No office-document relationship means the zip is not a workbook.
    if (workbookPath.isEmpty()) throw XlsxError(QString::fromUtf8("El archivo no es un libro de Excel."));
    carga(workbook, required(workbookPath), workbookPath);

    // The active sheet: the workbook view's active tab among the sheets.
    pugi::xml_node wb = workbook.child("workbook");
    // A missing activeTab reads as 0, the first sheet.
    const int activa = wb.child("bookViews").child("workbookView").attribute("activeTab").as_int(0);
    QList<pugi::xml_node> hojas;
    for (pugi::xml_node s : wb.child("sheets").children("sheet")) hojas.append(s);
    if (hojas.isEmpty()) throw XlsxError(QString::fromUtf8("El libro no tiene hojas."));
    // An activeTab outside the list falls back to the first sheet: with 2 sheets, activeTab 5
    // picks sheet 0.
    pugi::xml_node hoja = hojas.value(activa >= 0 && activa < hojas.size() ? activa : 0);
    sheetName = qs(hoja.attribute("name").value());
    // The sheet's relationship id, found whatever prefix the file binds to the relationships
    // namespace.
    const QString id = qs(atributoId(hoja).value());

    const QString relsPath = relsDe(workbookPath);
    pugi::xml_document wbRels;
    carga(wbRels, required(relsPath), relsPath);
    const QString base = carpetaDe(workbookPath);
    // Every relationship is checked: the sheet by its Id, styles and shared strings by the end of
    // their Type; for the last two, the last match wins.
    for (pugi::xml_node r : wbRels.child("Relationships").children("Relationship")) {
        const QString type = qs(r.attribute("Type").value());
        const QString target = resuelve(base, qs(r.attribute("Target").value()));
        if (qs(r.attribute("Id").value()) == id) sheetPath = target;
        if (type.endsWith("/styles")) stylesPath = target;
        if (type.endsWith("/sharedStrings")) sharedStringsPath = target;
    }
    // An id missing from the workbook's relationships leaves sheetPath empty and the workbook is
    // rejected.
    if (sheetPath.isEmpty()) throw XlsxError(QString::fromUtf8("El libro no indica dónde está su hoja activa."));
    carga(sheet, required(sheetPath), sheetPath);
    // Rows are added under this element, so a sheet without one gets it before indexRows runs.
    sheetData = sheet.child("worksheet").child("sheetData");
    if (!sheetData) {
        pugi::xml_node ws = sheet.child("worksheet");
        if (!ws) throw XlsxError(QString::fromUtf8("La hoja activa del libro está dañada."));
        // Placed after cols, else after sheetFormatPr; when neither exists the anchor is null, the
        // insertion fails and the prepend below is used.
        sheetData = ws.insert_child_after("sheetData", ws.child("cols") ? ws.child("cols") : ws.child("sheetFormatPr"));
        if (!sheetData) sheetData = ws.prepend_child("sheetData");
    }
    // Styles are optional: without the part, hasStyles stays false and setRowFont refuses to work.
    if (!stylesPath.isEmpty() && part(stylesPath)) {
        carga(styles, *part(stylesPath), stylesPath);
        hasStyles = true;
    }
    // Must run last, when sheetData is final, because rows holds nodes of that element.
    indexRows();
}

// Gives each row and cell an address that strictly increases in document order, which rowNode,
// cellNode and updateDimension rely on, and writes the addresses back so that columnaDe can read
// every cell.
void XlsxWorkbook::Impl::indexRows() {
    rows.clear();
    int anterior = 0;
    for (pugi::xml_node r : sheetData.children("row")) {
        // A missing or unreadable row number reads as 0 and so takes the number after the previous
        // row.
        int n = r.attribute("r").as_int(0);
        // For example, rows numbered 3, none and 2 become 3, 4 and 5, since a number not above the
        // previous one is replaced.
        if (n <= anterior) n = anterior + 1;    // rows without a number follow the previous one
        fijaAtributo(r, "r", QString::number(n));
        anterior = n;
        // Strictly increasing numbers make the map's order match the document's order.
        rows[n] = r;
        int col = 0;
        for (pugi::xml_node c : r.children("c")) {
            int fila = 0, columna = 0;
            // A cell without a valid address, or one not right of the previous cell, takes the
            // next column: cells "B5" then "A5" become B5 and C5.
            if (!XlsxWorkbook::parseAddress(qs(c.attribute("r").value()), fila, columna) || columna <= col)
                columna = col + 1;
            // The cell's row part is rewritten with the row's own number, so a cell "A9" under row
            // 4 becomes "A4".
            fijaAtributo(c, "r", XlsxWorkbook::columnName(columna) + QString::number(n));
            col = columna;
        }
    }
}

// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
XlsxWorkbook::XlsxWorkbook(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
XlsxWorkbook::XlsxWorkbook(XlsxWorkbook&&) noexcept = default;
XlsxWorkbook& XlsxWorkbook::operator=(XlsxWorkbook&&) noexcept = default;
XlsxWorkbook::~XlsxWorkbook() = default;

XlsxWorkbook XlsxWorkbook::open(const QString& path) {
    // Checked first, so a missing path gets its own message instead of the zip library's failure.
    if (!QFileInfo(path).isFile())
        throw XlsxError(QString::fromUtf8("No se encuentra el archivo %1").arg(QDir::toNativeSeparators(path)));
    int error = 0;
    // Opened read-only; the file is read whole into memory and closed before parsing, so the
    // source is never held open.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        throw XlsxError(QString::fromUtf8("El archivo %1 no es un libro de Excel.").arg(QDir::toNativeSeparators(path)));
    auto impl = std::make_unique<Impl>();
    // Entries are read by index, which keeps the package's order in parts.
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry whose name or size is unknown, or whose size is above kMaxEntrySize, rejects
        // the whole file.
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE) ||
            st.size > zip_uint64_t(kMaxEntrySize)) {
            // zip_discard frees the archive without writing anything, as is wanted for a read-only
            // file.
            zip_discard(z);
            throw XlsxError(QString::fromUtf8("El archivo %1 no es un libro de Excel válido.").arg(QDir::toNativeSeparators(path)));
        }
        const QString name = QString::fromUtf8(st.name);
        // Directory entries carry no data and are not parts.
        if (name.endsWith('/')) continue;
        // The buffer is sized from the declared size, so the read below must fill it exactly.
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        // -1 stands for an entry that cannot be opened, so the check below treats it as a failed
        // read.
        const zip_int64_t leidos = f ? zip_fread(f, data.data(), st.size) : -1;
        if (f) zip_fclose(f);
        // A short read or an error both make the bytes unusable, and the file is rejected.
        if (leidos != zip_int64_t(st.size)) {
            zip_discard(z);
            throw XlsxError(QString::fromUtf8("No se puede leer el archivo %1.").arg(QDir::toNativeSeparators(path)));
        }
        impl->parts.append({name, data});
    }
    zip_discard(z);
    // If init() throws, impl is freed by its unique_ptr and no workbook is returned.
    impl->init();
    return XlsxWorkbook(std::move(impl));
}

XlsxWorkbook XlsxWorkbook::blank(const QString& sheetName) {
    auto impl = std::make_unique<Impl>();
    // The skeleton parts, each turned from its C string into a QByteArray.
    impl->parts = {{"[Content_Types].xml", kTipos},
                   {"_rels/.rels", kRelsRaiz},
                   {"xl/workbook.xml", kLibro},
                   {"xl/_rels/workbook.xml.rels", kRelsLibro},
                   {"xl/worksheets/sheet1.xml", kHoja},
                   {"xl/styles.xml", kEstilos}};
    // Goes through the same relationship lookups as a file that was opened, so a blank workbook
    // and an opened one share every later step.
    impl->init();
    // A sheet name has at most 31 characters and none of : \ / ? * [ ].
    QString nombre = sheetName;
    // Removes each character that a sheet name cannot contain.
    nombre.remove(QRegularExpression(R"([:\\/?*\[\]])"));
    // Cut after the removal, so the 31 count applies to the characters that stay.
    nombre = nombre.left(31);
    // A name left empty or only spaces, such as "[]", becomes "Hoja1".
    if (nombre.trimmed().isEmpty()) nombre = "Hoja1";
    // The skeleton has a single sheet element, so the first one is the active sheet.
    fijaAtributo(impl->workbook.child("workbook").child("sheets").child("sheet"), "name", nombre);
    impl->sheetName = nombre;
    return XlsxWorkbook(std::move(impl));
}

QString XlsxWorkbook::activeSheetName() const { return d->sheetName; }

// ---------------------------------------------------------------------------
// Addresses
// ---------------------------------------------------------------------------

QString XlsxWorkbook::columnName(int column) {
    // Bijective base 26: 28 gives r = 27 % 26 = 1, "B", and column = 27 / 26 = 1, then r = 0, "A",
    // so "AB"; 0 or less gives an empty string.
    QString name;
    while (column > 0) {
        const int r = (column - 1) % 26;
        name.prepend(QChar('A' + r));
        column = (column - 1) / 26;
    }
    return name;
}

bool XlsxWorkbook::parseAddress(const QString& address, int& row, int& column) {
    // Optional "$" signs, 1 to 3 letters and 1 to 7 digits, after trimming; "$b$7" matches as
    // column 2, row 7.
    static const QRegularExpression re(R"(^\$?([A-Za-z]{1,3})\$?([0-9]{1,7})$)");
    const auto m = re.match(address.trimmed());
    if (!m.hasMatch()) return false;
    column = 0;
    // Letters read as base 26: "AB" gives 1 × 26 + 2 = 28.
    for (QChar c : m.captured(1).toUpper()) column = column * 26 + (c.unicode() - 'A' + 1);
    row = m.captured(2).toInt();
    // The sheet's limits are 1048576 rows and 16384 columns ("XFD"); "ZZZ" parses to 18278 and
    // returns false, though row and column have already been written.
    return row >= 1 && row <= 1048576 && column >= 1 && column <= 16384;
}

// Throws XlsxError for an address that does not parse or lies outside the sheet.
static void direccion(const QString& cell, int& row, int& column) {
    if (!XlsxWorkbook::parseAddress(cell, row, column))
        throw XlsxError(QString::fromUtf8("Dirección de celda no válida: %1").arg(cell));
}

// The same limits as parseAddress, for callers that give numbers.
static void compruebaCelda(int row, int column) {
    if (row < 1 || row > 1048576 || column < 1 || column > 16384)
        throw XlsxError(QString::fromUtf8("Celda fuera de la hoja: fila %1, columna %2").arg(row).arg(column));
}

// ---------------------------------------------------------------------------
// Rows and cells, kept in order
// ---------------------------------------------------------------------------

pugi::xml_node XlsxWorkbook::Impl::rowNode(int row, bool create) {
    // An existing row is returned whether or not create is set.
    auto it = rows.find(row);
    if (it != rows.end()) return it->second;
    // Reading never adds rows, so lookups by cell() do not change the sheet.
    if (!create) return {};
    // The new row goes before the first row numbered above it: with rows 2 and 5, row 3 is placed
    // before row 5; with none above, it is appended.
    auto siguiente = rows.upper_bound(row);
    pugi::xml_node r = siguiente == rows.end() ? sheetData.append_child("row")
                                               : sheetData.insert_child_before("row", siguiente->second);
    fijaAtributo(r, "r", QString::number(row));
    rows[row] = r;
    return r;
}

// Gives 0 when the address does not parse.
static int columnaDe(pugi::xml_node c) {
    int row = 0, column = 0;
    XlsxWorkbook::parseAddress(QString::fromUtf8(c.attribute("r").value()), row, column);
    return column;
}

pugi::xml_node XlsxWorkbook::Impl::cellNode(int row, int column, bool create) {
    pugi::xml_node r = rowNode(row, create);
    if (!r) return {};
    // Cells are mostly written left to right: look from the end.
    pugi::xml_node despues;
    // The scan stops at the first cell left of the wanted column; despues ends as the nearest cell
    // to its right.
    for (pugi::xml_node c = r.last_child(); c; c = c.previous_sibling()) {
        // Only c elements are cells; other children of a row are skipped.
        if (qstrcmp(c.name(), "c") != 0) continue;
        const int col = columnaDe(c);
        if (col == column) return c;
        // With cells A, C and E and column D: E becomes despues, then C is left of D and ends the
        // scan, so the new cell goes before E.
        if (col < column) break;
        despues = c;
    }
    if (!create) return {};
    pugi::xml_node c = despues ? r.insert_child_before("c", despues) : r.append_child("c");
    fijaAtributo(c, "r", XlsxWorkbook::columnName(column) + QString::number(row));
    // A new cell takes the row's or the column's style, as the spreadsheet shows an empty cell
    // there.
    const int estilo = newCellStyle(r, column);
    if (estilo > 0) fijaAtributo(c, "s", QString::number(estilo));
    // The row's span hint no longer holds once a cell is added.
    r.remove_attribute("spans");
    return c;
}

// A row style counts only when customFormat is set and it has an s; otherwise the column's col
// style, else 0, the default style.
int XlsxWorkbook::Impl::newCellStyle(pugi::xml_node r, int column) {
    if (r.attribute("customFormat").as_bool() && r.attribute("s")) return r.attribute("s").as_int();
    pugi::xml_node col = colFor(column, false);
    return col ? col.attribute("style").as_int(0) : 0;
}

// A cell emptied of its value, keeping its address and style.
static void vacia(pugi::xml_node c) {
    while (c.first_child()) c.remove_child(c.first_child());
    // Removing t makes the cell numeric by default; the s attribute is kept, so the style stays.
    c.remove_attribute("t");
}

// Every setter creates the cell if missing and empties it first, so a value never mixes with an
// earlier formula or text.
void XlsxWorkbook::setText(int row, int column, const QString& text) {
    compruebaCelda(row, column);
    pugi::xml_node c = d->cellNode(row, column, true);
    vacia(c);
    // Inline strings keep the text in the cell itself, so the shared strings part needs no change.
    fijaAtributo(c, "t", "inlineStr");
    const QString limpio = limpiaTexto(text);
    pugi::xml_node t = c.append_child("is").append_child("t");
    // Without xml:space="preserve", a reader may strip leading or trailing spaces from the text.
    if (!limpio.isEmpty() && (limpio.front().isSpace() || limpio.back().isSpace()))
        t.append_attribute("xml:space") = "preserve";
    t.text().set(ss(limpio).c_str());
}

void XlsxWorkbook::setNumber(int row, int column, double value) {
    compruebaCelda(row, column);
    // NaN and infinities cannot be written as a number in the sheet, so they throw instead.
    if (!std::isfinite(value)) throw XlsxError(QString::fromUtf8("Valor numérico no válido en la celda %1%2")
                                                   .arg(columnName(column)).arg(row));
    pugi::xml_node c = d->cellNode(row, column, true);
    vacia(c);
    // 17 significant digits let the double be read back exactly: 0.1 is written as
    // "0.10000000000000001".
    c.append_child("v").text().set(ss(QString::number(value, 'g', 17)).c_str());
}

void XlsxWorkbook::setFormula(int row, int column, const QString& formula) {
    compruebaCelda(row, column);
    // The f element holds the formula without "=", so "=SUM(A1:A3)" is stored as "SUM(A1:A3)";
    // cell() puts the "=" back.
    QString f = formula.trimmed();
    if (f.startsWith('=')) f.remove(0, 1);
    pugi::xml_node c = d->cellNode(row, column, true);
    vacia(c);
    // No cached v is written, so the value appears once the reader recalculates, which save()
    // requests.
    c.append_child("f").text().set(ss(limpiaTexto(f)).c_str());
}

void XlsxWorkbook::setValue(int row, int column, const QVariant& value) {
    // An invalid or null value leaves the cell as it is, without emptying it.
    if (!value.isValid() || value.isNull()) return;
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::Short:
        setNumber(row, column, value.toDouble());
        break;
    default:
        setText(row, column, value.toString());
    }
}

void XlsxWorkbook::setText(const QString& cell, const QString& text) {
    int r, c; direccion(cell, r, c); setText(r, c, text);
}
void XlsxWorkbook::setNumber(const QString& cell, double value) {
    int r, c; direccion(cell, r, c); setNumber(r, c, value);
}
void XlsxWorkbook::setFormula(const QString& cell, const QString& formula) {
    int r, c; direccion(cell, r, c); setFormula(r, c, formula);
}

// The table is parsed on the first read of an "s" cell only, and never more than once.
void XlsxWorkbook::Impl::readSharedStrings() {
    if (sharedStringsRead) return;
    sharedStringsRead = true;
    if (sharedStringsPath.isEmpty() || !part(sharedStringsPath)) return;
    pugi::xml_document doc;
    carga(doc, *part(sharedStringsPath), sharedStringsPath);
    for (pugi::xml_node si : doc.child("sst").children("si")) {
        QString texto;
        // Concatenates every t below the si, so a rich-text entry split in runs reads as one
        // string.
        for (pugi::xpath_node x : si.select_nodes(".//t")) texto += qs(x.node().text().get());
        sharedStrings.append(texto);
    }
}

// Inline text is read the same way as a shared string: all t elements under is, joined.
QString XlsxWorkbook::Impl::cellText(pugi::xml_node c) {
    QString texto;
    for (pugi::xpath_node x : c.child("is").select_nodes(".//t")) texto += qs(x.node().text().get());
    return texto;
}

QVariant XlsxWorkbook::cell(int row, int column) const {
    pugi::xml_node c = d->cellNode(row, column, false);
    if (!c) return {};
    // A formula comes back as "=" and its text, even when the cell also caches a value.
    if (c.child("f")) return QString("=") + qs(c.child("f").text().get());
    const QString t = qs(c.attribute("t").value());
    if (t == "inlineStr") return d->cellText(c);
    // A cell without a v, such as an empty styled cell, reads as an invalid QVariant.
    if (!c.child("v")) return {};
    const QString v = qs(c.child("v").text().get());
    if (t == "s") {
        d->readSharedStrings();
        // The v of an "s" cell is an index into the table; an index outside it gives an empty
        // string.
        return d->sharedStrings.value(v.toInt());
    }
    if (t == "str" || t == "e") return v;
    if (t == "b") return v == "1";
    // Numbers, and cells without t, come back as double; dates stored as serial numbers come back
    // as numbers too.
    return v.toDouble();
}

QVariant XlsxWorkbook::cell(const QString& address) const {
    int r, c; direccion(address, r, c); return cell(r, c);
}

// The highest row that has a row element, even one without cells; 0 when the sheet has none.
int XlsxWorkbook::lastRow() const { return d->rows.empty() ? 0 : d->rows.rbegin()->first; }

// ---------------------------------------------------------------------------
// Styles
// ---------------------------------------------------------------------------

static int cuenta(pugi::xml_node lista) {
    int n = 0;
    for (pugi::xml_node x = lista.first_child(); x; x = x.next_sibling()) ++n;
    fijaAtributo(lista, "count", QString::number(n));
    return n;
}

int XlsxWorkbook::Impl::derivedXf(int xf, bool bold, const QColor& color) {
    // A colour that is not valid keys as 0 and leaves the copied font's own colour untouched.
    const auto clave = std::make_tuple(xf, bold, color.isValid() ? color.rgb() : QRgb(0));
    auto it = derivedXfs.find(clave);
    // Reusing the cached xf keeps the styles part from growing with each call for the same style.
    if (it != derivedXfs.end()) return it->second;

    pugi::xml_node ss_ = styles.child("styleSheet");
    pugi::xml_node fonts = ss_.child("fonts"), xfs = ss_.child("cellXfs");
    if (!fonts || !xfs) throw XlsxError(QString::fromUtf8("El libro no tiene tabla de estilos."));
    QList<pugi::xml_node> listaXf, listaFuentes;
    for (pugi::xml_node x : xfs.children("xf")) listaXf.append(x);
    for (pugi::xml_node f : fonts.children("font")) listaFuentes.append(f);
    // A base xf outside the list falls back to xf 0, and the same for its font below.
    pugi::xml_node base = listaXf.value(xf >= 0 && xf < listaXf.size() ? xf : 0);
    const int fontId = base ? base.attribute("fontId").as_int(0) : 0;
    pugi::xml_node fuenteBase = listaFuentes.value(fontId >= 0 && fontId < listaFuentes.size() ? fontId : 0);

    // The new font: the cell's font, bold or not, in the colour asked for.
    pugi::xml_node fuente = fuenteBase ? fonts.append_copy(fuenteBase) : fonts.append_child("font");
    fuente.remove_child("b");
    // Any b from the copy is removed first, so bold false really makes it regular; b goes first
    // among the font's children.
    if (bold) fuente.prepend_child("b");
    if (color.isValid()) {
        pugi::xml_node c = fuente.child("color");
        if (!c) {
            pugi::xml_node antes;
            for (const char* n : {"name", "family", "charset", "scheme"})
                if ((antes = fuente.child(n))) break;
            // A new color goes before name, family, charset or scheme, whichever comes first, to
            // keep the order the schema gives a font's children.
            c = antes ? fuente.insert_child_before("color", antes) : fuente.append_child("color");
        }
        // A colour has one source, so theme, tint, indexed and auto are removed before rgb is set.
        for (const char* a : {"theme", "tint", "indexed", "auto", "rgb"}) c.remove_attribute(a);
        // ARGB with full alpha: red (255, 0, 0) becomes "FFFF0000".
        fijaAtributo(c, "rgb", QString::asprintf("FF%02X%02X%02X", color.red(), color.green(), color.blue()));
    }
    const int nuevaFuente = cuenta(fonts) - 1;

    // Copying the base xf keeps its number format, fill, border and alignment; only the font
    // changes.
    pugi::xml_node nuevo = base ? xfs.append_copy(base) : xfs.append_child("xf");
    fijaAtributo(nuevo, "fontId", QString::number(nuevaFuente));
    fijaAtributo(nuevo, "applyFont", "1");
    // The new index is also the key's value for later calls.
    const int indice = cuenta(xfs) - 1;
    derivedXfs[clave] = indice;
    return indice;
}

void XlsxWorkbook::setRowFont(int row, bool bold, const QColor& color) {
    // Column 1 stands in for the check, which only the row needs.
    compruebaCelda(row, 1);
    // Checked before any row is created, so a workbook without styles is left unchanged.
    if (!d->hasStyles) throw XlsxError(QString::fromUtf8("El libro no tiene tabla de estilos."));
    pugi::xml_node r = d->rowNode(row, true);
    // The row's own style is the base only when customFormat marks it as applied.
    const int base = r.attribute("customFormat").as_bool() ? r.attribute("s").as_int(0) : 0;
    fijaAtributo(r, "s", QString::number(d->derivedXf(base, bold, color)));
    // With customFormat set, cells made later in this row take the new style through newCellStyle.
    fijaAtributo(r, "customFormat", "1");
    // Each existing cell keeps its own number format, fill and border and gets the new font,
    // through an xf derived from its own style.
    for (pugi::xml_node c : r.children("c"))
        fijaAtributo(c, "s", QString::number(d->derivedXf(c.attribute("s").as_int(0), bold, color)));
}

// ---------------------------------------------------------------------------
// Columns
// ---------------------------------------------------------------------------

pugi::xml_node XlsxWorkbook::Impl::colsNode(bool create) {
    // With create false, a sheet without cols gets none added.
    pugi::xml_node ws = sheet.child("worksheet");
    pugi::xml_node cols = ws.child("cols");
    if (cols || !create) return cols;
    // Placed right before sheetData because the schema puts cols before it; sheetData exists since
    // init().
    return ws.insert_child_before("cols", sheetData);    // cols stand right before the sheet's data
}

// The col element of one column; with split, a range is cut so that the
// column has an element of its own.
pugi::xml_node XlsxWorkbook::Impl::colFor(int column, bool split) {
    // Reading (split false) never creates cols.
    pugi::xml_node cols = colsNode(split);
    if (!cols) return {};
    for (pugi::xml_node c : cols.children("col")) {
        const int lo = c.attribute("min").as_int(), hi = c.attribute("max").as_int();
        // A col covers the columns from min to max, both included.
        if (column < lo || column > hi) continue;
        if (!split || (lo == column && hi == column)) return c;
        if (lo < column) {
            // Copies before and after keep the range's width and style on either side: a range 2–6
            // split at column 4 becomes 2–3, 4–4 and 5–6.
            pugi::xml_node izq = cols.insert_copy_before(c, c);
            fijaAtributo(izq, "max", QString::number(column - 1));
        }
        if (hi > column) {
            pugi::xml_node der = cols.insert_copy_after(c, c);
            fijaAtributo(der, "min", QString::number(column + 1));
        }
        fijaAtributo(c, "min", QString::number(column));
        fijaAtributo(c, "max", QString::number(column));
        return c;
    }
    // For reading, a column with no col element has no style or width of its own.
    if (!split) return {};
    pugi::xml_node despues;
    // The new element goes before the first col that starts right of the column, keeping cols in
    // ascending order.
    for (pugi::xml_node c : cols.children("col"))
        if (c.attribute("min").as_int() > column) { despues = c; break; }
    pugi::xml_node c = despues ? cols.insert_child_before("col", despues) : cols.append_child("col");
    fijaAtributo(c, "min", QString::number(column));
    fijaAtributo(c, "max", QString::number(column));
    return c;
}

void XlsxWorkbook::setColumnWidth(int column, double width) {
    // Row 1 stands in for the check, which only the column needs.
    compruebaCelda(1, column);
    // Widths are kept between 0 and 255 character widths.
    width = std::clamp(width, 0.0, 255.0);
    // The column gets a col of its own, so a shared range keeps its width for the other columns.
    pugi::xml_node c = d->colFor(column, true);
    fijaAtributo(c, "width", QString::number(width, 'f', 2));
    fijaAtributo(c, "customWidth", "1");
}

void XlsxWorkbook::autoFitColumns(int firstColumn, int lastColumn) {
    // The longest line of each column, in characters of the text that cell() returns, so a formula
    // counts with its formula text.
    std::map<int, int> largo;
    for (auto& [n, r] : d->rows) {
        for (pugi::xml_node c : r.children("c")) {
            const int col = columnaDe(c);
            if (col < firstColumn || col > lastColumn) continue;
            int len = 0;
            // A multi-line text is measured by its longest line.
            for (const QString& linea : cell(n, col).toString().split('\n')) len = std::max(len, int(linea.size()));
            largo[col] = std::max(largo[col], len);
        }
    }
    for (auto [col, len] : largo) {
        if (len == 0) continue;
        pugi::xml_node actual = d->colFor(col, false);
        // Width is the line length × 1.1 + 2, but never below the current width: 10 characters
        // give 13.0, and a column already at 20 stays at 20.
        const double ancho = std::max(actual ? actual.attribute("width").as_double(0) : 0.0, len * 1.1 + 2.0);
        setColumnWidth(col, ancho);
    }
}

// ---------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------

// A calculation chain lists the formula cells of the template; the cells now
// differ, and the reader rebuilds it on the full recalculation.
void XlsxWorkbook::Impl::dropCalcChain() {
    const QString relsPath = relsDe(workbookPath);
    pugi::xml_document rels;
    carga(rels, required(relsPath), relsPath);
    bool cambiado = false;
    pugi::xml_node raiz = rels.child("Relationships");
    // The next sibling is taken before a removal, so the walk goes on past the removed node.
    for (pugi::xml_node r = raiz.first_child(); r;) {
        pugi::xml_node sig = r.next_sibling();
        if (qs(r.attribute("Type").value()).endsWith("/calcChain")) {
            // The part named by the relationship goes with it, so no part remains without a
            // relationship.
            removePart(resuelve(carpetaDe(workbookPath), qs(r.attribute("Target").value())));
            raiz.remove_child(r);
            cambiado = true;
        }
        r = sig;
    }
    // Without a calcChain, the relationships and content types parts are left as they were read.
    if (!cambiado) return;
    *part(relsPath) = serializa(rels);
    // The content types part is optional here; when present, its override for the removed part is
    // dropped.
    if (QByteArray* tipos = part("[Content_Types].xml")) {
        pugi::xml_document doc;
        carga(doc, *tipos, "[Content_Types].xml");
        pugi::xml_node t = doc.child("Types");
        for (pugi::xml_node o = t.first_child(); o;) {
            pugi::xml_node sig = o.next_sibling();
            // Matched by the end of PartName, so a calculation chain override in any folder is
            // dropped.
            if (qs(o.attribute("PartName").value()).endsWith("/calcChain.xml")) t.remove_child(o);
            o = sig;
        }
        *tipos = serializa(doc);
    }
}

void XlsxWorkbook::Impl::requestFullCalc() {
    pugi::xml_node wb = workbook.child("workbook");
    pugi::xml_node calc = wb.child("calcPr");
    if (!calc) {
        // calcPr follows the sheets and the names in the workbook's order.
        pugi::xml_node antes;
        // The last of these that exists is the anchor; a workbook with none of them gets calcPr at
        // the end.
        for (const char* n : {"sheets", "functionGroups", "externalReferences", "definedNames"})
            if (pugi::xml_node x = wb.child(n)) antes = x;
        calc = antes ? wb.insert_child_after("calcPr", antes) : wb.append_child("calcPr");
    }
    // Any other calcPr attributes are kept; only fullCalcOnLoad is set.
    fijaAtributo(calc, "fullCalcOnLoad", "1");
}

void XlsxWorkbook::Impl::updateDimension() {
    pugi::xml_node dim = sheet.child("worksheet").child("dimension");
    // A sheet without a dimension element gets none added.
    if (!dim) return;
    int minF = 0, maxF = 0, minC = 0, maxC = 0;
    // Rows come in ascending order, so the first row with a cell is the smallest and the last one
    // the largest; cells at B2, A5 and D7 give "A2:D7".
    for (auto& [n, r] : rows) {
        for (pugi::xml_node c : r.children("c")) {
            const int col = columnaDe(c);
            if (!minF) minF = n;
            maxF = n;
            minC = minC ? std::min(minC, col) : col;
            maxC = std::max(maxC, col);
        }
    }
    // A sheet without cells gets "A1".
    const QString ref = !minF ? QStringLiteral("A1")
                              : XlsxWorkbook::columnName(minC) + QString::number(minF) + ":" +
                                    XlsxWorkbook::columnName(maxC) + QString::number(maxF);
    fijaAtributo(dim, "ref", ref);
}

void XlsxWorkbook::save(const QString& path) {
    // All three changes edit the trees, so they run before the trees are serialized into parts.
    d->dropCalcChain();
    d->requestFullCalc();
    d->updateDimension();
    *d->part(d->workbookPath) = serializa(d->workbook);
    *d->part(d->sheetPath) = serializa(d->sheet);
    // Styles are written only when they were loaded; otherwise their part, if any, stays as read.
    if (d->hasStyles) *d->part(d->stylesPath) = serializa(d->styles);

    const QFileInfo destino(path);
    // A hidden temporary name in the target's folder, such as ".informe.xlsx.1a2b3c4d.tmp", keeps
    // the rename within one file system.
    const QString temporal = destino.absoluteDir().filePath(
        "." + destino.fileName() + "." + QUuid::createUuid().toString(QUuid::Id128).left(8) + ".tmp");
    const QString nativo = QDir::toNativeSeparators(path);
    int error = 0;
    // ZIP_TRUNCATE empties a file that already bears the temporary name.
    zip_t* z = zip_open(QFile::encodeName(temporal).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) throw XlsxError(QString::fromUtf8("No se puede escribir el archivo %1").arg(nativo));
    for (const auto& [nombre, datos] : d->parts) {
        // With freep 0 the source does not take ownership of the bytes, which must last until
        // zip_close; they do, because they live in d->parts.
        zip_source_t* src = zip_source_buffer(z, datos.constData(), zip_uint64_t(datos.size()), 0);
        // ZIP_FL_OVERWRITE replaces an entry added earlier under the same name instead of failing.
        const zip_int64_t i = src ? zip_file_add(z, ss(nombre).c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (i < 0) {
            // A source not taken by zip_file_add is still the caller's to free.
            if (src) zip_source_free(src);
            zip_discard(z);
            QFile::remove(temporal);
            throw XlsxError(QString::fromUtf8("No se puede escribir el archivo %1").arg(nativo));
        }
        // Deflate at level 6 for each entry, applied when zip_close writes the archive.
        zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 6);
    }
    // The archive is written only here; on failure it is still open, so it is discarded and the
    // partial temporary file removed.
    if (zip_close(z) != 0) {
        const QString motivo = qs(zip_strerror(z));
        zip_discard(z);
        QFile::remove(temporal);
        throw XlsxError(QString::fromUtf8("No se puede escribir el archivo %1: %2").arg(nativo, motivo));
    }
    // rename() replaces an existing file in one step, so a reader never sees half a workbook.
    if (std::rename(QFile::encodeName(temporal).constData(), QFile::encodeName(path).constData()) != 0) {
        // The temporary file is removed so that a failed save leaves nothing next to the target.
        QFile::remove(temporal);
        throw XlsxError(QString::fromUtf8("No se puede escribir el archivo %1").arg(nativo));
    }
}
