// sheetwriter.h — a new workbook of one sheet written row by row from
// values the caller already holds (a grid's rows), with libxlsxwriter in
// constant-memory mode: a heading row in bold and a colour, then one row per
// call, numbers as numbers and texts as texts (codes keep their leading
// zeros), dates (a QDate) as date cells shown dd/mm/yyyy, so that a column
// of them sorts by date, Null as an empty cell. Column widths may be set
// until the end.
// The workbook is written through SafeFile: beside its target under a
// temporary name, checked, and it takes the target's name, owner-only, when
// it is complete.
#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <stdexcept>

class SheetWriter {
public:
    // Throws FileError (a std::runtime_error) when the target is refused or
    // the workbook cannot be started.
    SheetWriter(const QString& path, const QString& sheetName);
    ~SheetWriter();     // an unfinished workbook is discarded
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    void writeHeadings(const QStringList& headings, bool bold, const QColor& color);
    // The next row, from column 1. A date before 1900, which a sheet's dates
    // cannot hold, is written as its short-date text.
    void writeRow(const QVariantList& values);
    void setColumnWidth(int column, double width);  // 1-based, in characters
    // Saves the workbook under its path; throws FileError on failure, the
    // target then as it was.
    void finish();

    static constexpr int kMaxRows = 1048576;         // rows of a sheet, headings included
    static constexpr const char* kDateFormat = "dd/mm/yyyy";     // the number format of date cells

    // The whole workbook in one call, inside SafeFile::write: fill() writes
    // the sheet (its unnamed default) and the workbook is saved after it.
    // Besides the errors above, a failure of fill() passes unchanged, or as
    // a FileError when the disk is at fault; the target is then as it was.
    static void write(const QString& path, const std::function<void(SheetWriter&)>& fill);

    // Whether writeRow writes the value as a number (else as a text).
    static bool isNumber(const QVariant& v);

private:
    struct Impl;
    struct Temporary {};
    // Writes straight to temporary, a file that the caller's SafeFile holds.
    SheetWriter(Temporary, const QString& path, const QString& temporary);
    void open(const QString& path, const QString& temporary, const QString& sheetName);
    std::unique_ptr<Impl> d;
};
