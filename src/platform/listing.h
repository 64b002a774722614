// listing.h — a query written row by row into a new workbook: headings in
// row 1 (bold, blue), one row per record from row 2, texts kept as texts (so
// codes keep their leading zeros) and numbers as numbers. libxlsxwriter in
// constant-memory mode writes it through SafeFile: a temporary file beside
// the target, checked, which then takes the target's name owner-only.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class Database;

namespace listing {

struct Request {
    QString sql;                  // one SELECT of the program's own
    QVariantList values;          // its bound values
    QStringList headings;         // one per column, in order
    int dateColumn = 0;           // 1-based column written as the short date; 0: none
    QString path;                 // the workbook to write (replaced)
    qint64 maxRecords = 1000000;  // more records than this: nothing is written
    std::function<void(int percent)> progress;   // 1 before the first row, then 0..100
};

enum class Outcome { Written, TooMany };

// Counts the records, then writes them. Throws DbError when the query fails,
// FileError when the target is refused or the disk fails, and
// std::runtime_error when the workbook cannot be written otherwise; an older
// file of that name is then as it was.
Outcome write(Database& db, const Request& request, qint64* records = nullptr);

}  // namespace listing
