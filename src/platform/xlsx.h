// xlsx.h — fills Excel workbooks (.xlsx) without Excel: opens a template or
// starts a blank workbook, writes cells on the active sheet, styles rows,
// sets column widths and saves a new file. The template file is only read.
//
// Cells are written as inline strings, numbers or formulas, with rows and
// cells kept in sheet order; a new cell takes its row's style when the row
// has one, else its column's. The saved workbook asks the reader to
// recalculate every formula when it opens.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>

// A workbook that cannot be opened, read or saved; what() says why, in Spanish.
class XlsxError : public std::runtime_error {
public:
    explicit XlsxError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

class XlsxWorkbook {
public:
    // Opens a template; throws XlsxError when it is missing or not a workbook.
    static XlsxWorkbook open(const QString& path);
    // A new workbook of one empty sheet named sheetName.
    static XlsxWorkbook blank(const QString& sheetName = QStringLiteral("Hoja1"));

    XlsxWorkbook(XlsxWorkbook&&) noexcept;
    XlsxWorkbook& operator=(XlsxWorkbook&&) noexcept;
    ~XlsxWorkbook();

    // The name of the active sheet, which every call below addresses.
    QString activeSheetName() const;

    // Rows and columns count from 1.
    void setText(int row, int column, const QString& text);
    void setNumber(int row, int column, double value);
    // A formula with or without its leading "=" ("=SUM(F12:F65536)").
    void setFormula(int row, int column, const QString& formula);
    // A text, a number or (invalid QVariant) nothing, as the value's type says.
    void setValue(int row, int column, const QVariant& value);
    // Address forms: "a11", "F12" (letters case-insensitive).
    void setText(const QString& cell, const QString& text);
    void setNumber(const QString& cell, double value);
    void setFormula(const QString& cell, const QString& formula);

    // What a cell holds: its text, its number, or its formula with "=";
    // an invalid QVariant for an empty or absent cell.
    QVariant cell(int row, int column) const;
    QVariant cell(const QString& address) const;
    int lastRow() const;     // 0 when the sheet has no rows

    // Font of every cell of the row, present and future: bold and colour.
    void setRowFont(int row, bool bold, const QColor& color = QColor());
    // Width in characters, as the spreadsheet measures it.
    void setColumnWidth(int column, double width);
    // Widens the columns to their longest content (at least their current width).
    void autoFitColumns(int firstColumn, int lastColumn);

    // Writes the workbook to a temporary file beside path and renames it over
    // path; an existing file at path is replaced only when the write succeeded.
    void save(const QString& path);

    // "A".."Z", "AA".. for column numbers; 0 for an invalid address part.
    static QString columnName(int column);
    static bool parseAddress(const QString& address, int& row, int& column);

private:
    struct Impl;
    explicit XlsxWorkbook(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
