#include "platform/listing.h"

#include "platform/cursor.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/sheetwriter.h"

#include <QColor>

namespace listing {

namespace {

void writeRows(Database& db, const Request& r, qint64 n, SheetWriter& sheet) {
    Cursor rows(db, r.sql, r.values);
    const int columns = qMin(rows.columnCount(), int(r.headings.isEmpty() ? rows.columnCount() : r.headings.size()));
    // The cells as they are written: the date column as the short date (a
    // text), every other value as read; only the listed columns.
    auto cells = [&](const QVariantList& values) {
        QVariantList out = values.mid(0, columns);
        const int d = r.dateColumn - 1;
        if (d >= 0 && d < out.size() && out[d].isValid() && !out[d].isNull())
            out[d] = formats::shortDateFromDb(out[d]);
        return out;
    };

    // Constant-memory rows cannot be revisited, so the columns are fitted to
    // the headings and to the first rows, read ahead before anything is written.
    QList<QVariantList> ahead;
    while (ahead.size() < 200 && rows.next()) ahead << cells(rows.row());
    for (int c = 0; c < columns; ++c) {
        int chars = int(r.headings.value(c).size());
        for (const QVariantList& v : ahead)
            if (c < v.size() && !v[c].isNull()) chars = qMax(chars, int(v[c].toString().size()));
        sheet.setColumnWidth(c + 1, qBound(6, chars + 2, 60));
    }
    sheet.writeHeadings(r.headings, true, QColor(0, 0, 255));    // &HFF0000 (blue, in BGR order)

    qint64 written = 0;
    int shown = -1;
    auto writeRow = [&](const QVariantList& values) {
        sheet.writeRow(values);
        ++written;
        if (r.progress && n > 0) {
            const int percent = int(written * 100 / n);
            if (percent != shown) {
                shown = percent;
                r.progress(percent);
            }
        }
    };
    for (const QVariantList& v : ahead) writeRow(v);
    ahead.clear();
    while (rows.next()) writeRow(cells(rows.row()));
    rows.close();
}

}  // namespace

Outcome write(Database& db, const Request& r, qint64* records) {
    const qint64 n = db.scalar("SELECT COUNT(*) FROM (" + r.sql + ")", r.values).toLongLong();
    if (records) *records = n;
    if (r.progress) r.progress(1);
    if (n > r.maxRecords) return Outcome::TooMany;

    // The workbook is written under a temporary name beside the target and
    // takes its name only when complete (an older listing is kept until then).
    SheetWriter::write(r.path, [&](SheetWriter& sheet) { writeRows(db, r, n, sheet); });
    return Outcome::Written;
}

}  // namespace listing
