/*
 * Writes a one-sheet xlsx workbook with libxlsxwriter into a temporary file that a SafeFile
 * renames over the target. The public constructor owns that SafeFile. The private Temporary
 * constructor writes into a file held by the caller's SafeFile::write, and finish() then leaves
 * the commit to that caller. open() gives the library a private scratch folder, and finish()
 * closes the workbook, removes the scratch folder and then commits or abandons.
 */
#include "platform/sheetwriter.h"

#include "platform/formats.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>
#include <xlsxwriter.h>

namespace {

// Longer texts are cut to this many characters.
constexpr int kMaxTextLength = 32767;     // characters of one cell

[[noreturn]] void fails(const QString& what, lxw_error e) {
    throw std::runtime_error(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(lxw_strerror(e))).toStdString());
}

}  // namespace

struct SheetWriter::Impl {
    std::optional<SafeFile> file;     // absent when the caller's SafeFile holds the target
    QString target;
    std::optional<QTemporaryDir> scratch;
    QByteArray scratchName;
    lxw_workbook* wb = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_row_t row = 0;
    // Holds the encoded text while the write call that takes its const char* runs.
    QByteArray text;
    lxw_format* date = nullptr;       // made with the first date cell

    // Clearing wb keeps the destructor from closing the workbook a second time.
    lxw_error close() {
        const lxw_error e = workbook_close(wb);
        wb = nullptr;
        return e;
    }
};

SheetWriter::SheetWriter(const QString& path, const QString& sheetName) : d(std::make_unique<Impl>()) {
    d->file.emplace(path, SafeFile::Check::Xlsx);
    open(path, d->file->temporaryPath(), sheetName);
}

SheetWriter::SheetWriter(Temporary, const QString& path, const QString& temporary) : d(std::make_unique<Impl>()) {
    open(path, temporary, QString());
}

void SheetWriter::open(const QString& path, const QString& temporary, const QString& sheetName) {
    d->target = path;
    // libxlsxwriter's own scratch files go to a private folder beside the target
    d->scratch.emplace(SafeFile::scratchTemplate(QFileInfo(temporary).absolutePath(), QStringLiteral("libro")));
    if (!d->scratch->isValid())
        throw FileError(path, QString::fromUtf8("no se puede crear la carpeta temporal del libro"));
    d->scratchName = QFile::encodeName(d->scratch->path());
    lxw_workbook_options options{};
    // In constant-memory mode rows go to disk as they are written and must come in increasing
    // order, which the only-increasing d->row keeps.
    options.constant_memory = LXW_TRUE;
    // Points into scratchName, which lives as long as Impl.
    options.tmpdir = d->scratchName.data();
    const QByteArray tempName = QFile::encodeName(temporary);
    d->wb = workbook_new_opt(tempName.constData(), &options);
    if (!d->wb) throw FileError(path, QString::fromUtf8("no se puede crear el libro"));
    const QByteArray name = sheetName.toUtf8();
    d->sheet = workbook_add_worksheet(d->wb, name.isEmpty() ? nullptr : name.constData());
    // A refused name falls back to the default sheet name instead of failing.
    if (!d->sheet) d->sheet = workbook_add_worksheet(d->wb, nullptr);     // a name the format refuses
    if (!d->sheet) throw std::runtime_error(("No se puede crear la hoja del libro " + QDir::toNativeSeparators(path)).toStdString());
}

SheetWriter::~SheetWriter() {
    if (d->wb) d->close();     // the uncommitted temporary file goes with d->file
}

void SheetWriter::writeHeadings(const QStringList& headings, bool bold, const QColor& color) {
    lxw_format* f = workbook_add_format(d->wb);
    if (bold) format_set_bold(f);
    // Packs the channels as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000.
    if (color.isValid()) format_set_font_color(f, lxw_color_t((color.red() << 16) | (color.green() << 8) | color.blue()));
    for (int c = 0; c < headings.size(); ++c) {
        d->text = headings[c].left(kMaxTextLength).toUtf8();
        const lxw_error e = worksheet_write_string(d->sheet, d->row, lxw_col_t(c), d->text.constData(), f);
        if (e != LXW_NO_ERROR) fails(QStringLiteral("No se puede escribir el encabezado"), e);
    }
    // Headings take a row of their own and count toward kMaxRows.
    ++d->row;
}

void SheetWriter::writeRow(const QVariantList& values) {
    // Rows are 0-based, so rows 0 to 1048575 are allowed, kMaxRows in all.
    if (d->row >= lxw_row_t(kMaxRows))
        throw std::runtime_error("El libro no admite más filas que las de una hoja");
    for (int c = 0; c < values.size(); ++c) {
        const QVariant& v = values[c];
        // Null leaves the cell empty, and later values keep their columns.
        if (!v.isValid() || v.isNull()) continue;
        lxw_error e;
        if (SheetWriter::isNumber(v)) {
            e = worksheet_write_number(d->sheet, d->row, lxw_col_t(c), v.toDouble(), nullptr);
        } else if (v.typeId() == QMetaType::QDate && v.toDate().year() >= 1900) {
            if (!d->date) {
                d->date = workbook_add_format(d->wb);
                format_set_num_format(d->date, kDateFormat);
            }
            const QDate day = v.toDate();
            // The time part is zero, so the cell holds the whole day.
            lxw_datetime when{day.year(), day.month(), day.day(), 0, 0, 0.0};
            e = worksheet_write_datetime(d->sheet, d->row, lxw_col_t(c), &when, d->date);
        } else {
            const QString s = v.typeId() == QMetaType::QDate ? formats::shortDate(v.toDate()) : v.toString();
            // An empty text leaves the cell empty, as Null does.
            if (s.isEmpty()) continue;
            d->text = (s.size() > kMaxTextLength ? s.left(kMaxTextLength) : s).toUtf8();
            e = worksheet_write_string(d->sheet, d->row, lxw_col_t(c), d->text.constData(), nullptr);
        }
        // d->row + 1 is the row number the user sees in the sheet.
        if (e != LXW_NO_ERROR) fails(QStringLiteral("No se puede escribir la fila %1").arg(d->row + 1), e);
    }
    ++d->row;
}

void SheetWriter::setColumnWidth(int column, double width) {
    // Turns the 1-based column into the library's 0-based one and clamps the width to 0–255.
    worksheet_set_column(d->sheet, lxw_col_t(column - 1), lxw_col_t(column - 1), qBound(0.0, width, 255.0), nullptr);
}

void SheetWriter::finish() {
    const lxw_error e = d->close();
    // The scratch folder goes whether or not the close succeeded.
    d->scratch->remove();
    // Without its own SafeFile, a failure is thrown, and the caller's SafeFile::write removes the
    // temporary file.
    if (!d->file) {
        if (e != LXW_NO_ERROR)
            fails(QStringLiteral("No se puede guardar el libro %1").arg(QDir::toNativeSeparators(d->target)), e);
        return;     // the caller's SafeFile commits
    }
    // abandon throws, so commit runs only after a clean close.
    if (e != LXW_NO_ERROR) d->file->abandon(QString::fromUtf8(lxw_strerror(e)));
    d->file->commit();
}

void SheetWriter::write(const QString& path, const std::function<void(SheetWriter&)>& fill) {
    SafeFile::write(
        path,
        [&](const QString& temporary) {
            // If fill throws, w's destructor closes the workbook before SafeFile::write removes
            // the temporary file.
            SheetWriter w(Temporary{}, path, temporary);
            fill(w);
            w.finish();
        },
        SafeFile::Check::Xlsx);
}

// Only these integer and floating types count as numbers. A QString such as "00123" is written as
// text and keeps its zeros.
bool SheetWriter::isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::Short:
        return true;
    default:
        return false;
    }
}
