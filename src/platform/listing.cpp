#include "platform/listing.h"

#include "platform/cursor.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <stdexcept>
#include <xlsxwriter.h>

namespace listing {

namespace {

[[noreturn]] void fails(const QString& what, lxw_error e) {
    throw std::runtime_error(
        QStringLiteral("%1: %2").arg(what, QString::fromUtf8(lxw_strerror(e))).toStdString());
}

// Closes the workbook on every path; an unclosed one would leave its
// temporary files behind.
struct Workbook {
    lxw_workbook* wb = nullptr;
    ~Workbook() {
        if (wb) workbook_close(wb);
    }
    lxw_error close() {
        const lxw_error e = workbook_close(wb);
        wb = nullptr;
        return e;
    }
};

void writeRows(Database& db, const Request& r, qint64 n, const QString& temp) {
    // libxlsxwriter's own scratch files go to a private folder of ours
    QTemporaryDir scratch(SafeFile::scratchTemplate(QFileInfo(temp).absolutePath(), QStringLiteral("listado")));
    if (!scratch.isValid()) throw FileError(r.path, QString::fromUtf8("no se puede crear la carpeta temporal del listado"));

    const QByteArray tempName = QFile::encodeName(temp);
    const QByteArray scratchName = QFile::encodeName(scratch.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(scratchName.constData());
    Workbook book;
    book.wb = workbook_new_opt(tempName.constData(), &options);
    if (!book.wb) throw FileError(r.path, QString::fromUtf8("no se puede crear el libro"));
    lxw_worksheet* sheet = workbook_add_worksheet(book.wb, nullptr);
    lxw_format* heading = workbook_add_format(book.wb);
    format_set_bold(heading);
    format_set_font_color(heading, 0x0000FF);    // &HFF0000 (blue, in VB's BGR order)

    Cursor rows(db, r.sql, r.values);
    const int columns = qMin(rows.columnCount(), int(r.headings.isEmpty() ? rows.columnCount() : r.headings.size()));
    auto cellText = [&](int c, const QVariant& v) {
        return c + 1 == r.dateColumn ? formats::shortDateFromDb(v) : v.toString();
    };

    // Constant-memory rows cannot be revisited, so the columns are fitted to
    // the headings and to the first rows, read ahead before anything is written.
    QList<QVariantList> ahead;
    while (ahead.size() < 200 && rows.next()) ahead << rows.row();
    for (int c = 0; c < columns; ++c) {
        int chars = int(r.headings.value(c).size());
        for (const QVariantList& v : ahead)
            if (c < v.size() && !v[c].isNull()) chars = qMax(chars, int(cellText(c, v[c]).size()));
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qBound(6, chars + 2, 60), nullptr);
    }
    for (int c = 0; c < r.headings.size(); ++c) {
        const lxw_error e = worksheet_write_string(sheet, 0, lxw_col_t(c), r.headings[c].toUtf8().constData(), heading);
        if (e != LXW_NO_ERROR) fails(QStringLiteral("No se puede escribir el encabezado"), e);
    }

    lxw_row_t row = 1;
    int shown = -1;
    QByteArray text;
    auto writeRow = [&](const QVariantList& values) {
        for (int c = 0; c < columns; ++c) {
            const QVariant& v = values[c];
            if (!v.isValid() || v.isNull()) continue;
            lxw_error e;
            if (c + 1 != r.dateColumn && (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)) {
                e = worksheet_write_number(sheet, row, lxw_col_t(c), v.toDouble(), nullptr);
            } else {
                text = cellText(c, v).toUtf8();
                e = worksheet_write_string(sheet, row, lxw_col_t(c), text.constData(), nullptr);
            }
            if (e != LXW_NO_ERROR) fails(QStringLiteral("No se puede escribir la fila %1").arg(row + 1), e);
        }
        ++row;
        if (r.progress && n > 0) {
            const int percent = int(qint64(row - 1) * 100 / n);
            if (percent != shown) {
                shown = percent;
                r.progress(percent);
            }
        }
    };
    for (const QVariantList& v : ahead) writeRow(v);
    ahead.clear();
    while (rows.next()) writeRow(rows.row());
    rows.close();
    const lxw_error e = book.close();
    if (e != LXW_NO_ERROR) fails(QStringLiteral("No se puede guardar el libro %1").arg(QDir::toNativeSeparators(r.path)), e);
}

}  // namespace

Outcome write(Database& db, const Request& r, qint64* records) {
    const qint64 n = db.scalar("SELECT COUNT(*) FROM (" + r.sql + ")", r.values).toLongLong();
    if (records) *records = n;
    if (r.progress) r.progress(1);
    if (n > r.maxRecords) return Outcome::TooMany;

    // The workbook is written under a temporary name beside the target and
    // takes its name only when complete (an older listing is kept until then).
    SafeFile::write(r.path, [&](const QString& temp) { writeRows(db, r, n, temp); }, SafeFile::Check::Xlsx);
    return Outcome::Written;
}

}  // namespace listing
