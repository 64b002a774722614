/*
 * Reads and writes dBase tables through shapelib, with its file hooks replaced so that the
 * caller's real path is opened and records pass through one large stdio buffer. DbfTable checks
 * the 32-byte header itself before shapelib opens the file. It then steps through records with
 * next(), skipping those marked deleted, and converts fields to QVariant or text through the code
 * page chosen by the header's driver byte. DbfTableWriter lays out a fixed-width record buffer,
 * fills it for each row from QVariants or engine RawValues, and writes the rows in order. close()
 * must be called to add the end-of-file mark and verify the header; otherwise the destructor
 * deletes the file.
 */
#include "platform/dbf.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstdio>
#include <limits>
#include <cstring>
#include <shapefil.h>

DbfError::DbfError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

// ---- code pages: the characters of bytes 0x80 to 0xFF ----

const char16_t kWindows1252[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

const char16_t kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

const char16_t kCp437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The driver byte that close() expects at offset 29 of a header this writer produced; any other
// value makes close() delete the file and throw.
constexpr quint8 kDriverWindows1252 = 0x57;

// The code page of a language driver byte; nullptr for one we cannot read.
const char16_t* codePageOf(quint8 driver) {
    switch (driver) {
    case 0x00:                                    // none: the Windows text of its time
    case 0x03: case 0x57: case 0x58: case 0x59:   // Windows ANSI, Western European, Spanish
        return kWindows1252;
    case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14:
    case 0x16: case 0x1A: case 0x1D: case 0x25: case 0x37:   // DOS Multilingual 850
        return kCp850;
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11:
    case 0x15: case 0x18: case 0x19: case 0x1B:              // DOS 437
        return kCp437;
    default:
        return nullptr;
    }
}

bool versionAccepted(quint8 v) {
    switch (v) {
    case 0x03:  // dBase III / IV without memo
    case 0x83:  // dBase III with memo
    case 0x8B:  // dBase IV with memo
    case 0x8E:  // dBase IV with SQL table
    case 0xF5:  // FoxPro 2 with memo
    case 0xFB:  // FoxBASE
    case 0x30: case 0x31: case 0x32:   // Visual FoxPro
        return true;
    default:
        return false;
    }
}

// Each byte becomes one QChar, so the result has exactly length characters. Bytes below 0x80 stand
// for themselves, and the rest index the 128-entry table at b - 0x80; for example, byte 0x81 reads
// upper[1].
QString decode(const char* bytes, int length, const char16_t* upper) {
    QString out(length, Qt::Uninitialized);
    QChar* d = out.data();
    for (int i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = b < 0x80 ? QChar(b) : QChar(upper[b - 0x80]);
    }
    return out;
}

// shapelib derives the file's name from the one it is given (".dbf" in
// small letters) and its hooks carry no state; the name that we mean is
// handed to the open hook here, for the one call that opens or creates.
thread_local const QByteArray* tTarget = nullptr;

// A file behind shapelib's hooks. shapelib seeks before every record it
// reads or writes; a seek to where the file already stands is skipped, so
// that records go through the stream's buffer instead of one system call each.
struct HookFile {
    std::FILE* fp = nullptr;
    // The position the stream is known to stand at, kept by every hook, so that tell and repeated
    // seeks need no system call.
    unsigned long pos = 0;
    int last = 0;     // 1 read, 2 write: switching between them needs a real seek
};

HookFile* asFile(SAFile f) { return reinterpret_cast<HookFile*>(f); }

SAFile openTarget(const char* filename, const char* access) {
    const size_t n = std::strlen(filename);
    // shapelib asks for the .dbf name it built itself. Only that request is served, and it opens
    // the name parked in tTarget rather than this one, so paths whose extension has a different
    // case still open.
    const bool isDbf = n >= 4 && (std::strcmp(filename + n - 4, ".dbf") == 0 || std::strcmp(filename + n - 4, ".DBF") == 0);
    if (!isDbf || !tTarget) return nullptr;       // no code page side files
    std::FILE* fp = std::fopen(tTarget->constData(), access);
    if (!fp) return nullptr;
    // A full buffer of 1 << 18 = 262144 bytes lets many consecutive records share one read or
    // write system call.
    std::setvbuf(fp, nullptr, _IOFBF, 1 << 18);
    return reinterpret_cast<SAFile>(new HookFile{fp});
}

bool realSeek(HookFile* f) { return std::fseek(f->fp, long(f->pos), SEEK_SET) == 0; }

SAOffset readHook(void* p, SAOffset size, SAOffset count, SAFile file) {
    HookFile* f = asFile(file);
    // C streams need a real seek between a write and a following read. pos already holds where the
    // write ended, so seeking there leaves the position unchanged.
    if (f->last == 2 && !realSeek(f)) return 0;
    f->last = 1;
    const size_t got = std::fread(p, size, count, f->fp);
    f->pos += got * size;
    return got;
}

SAOffset writeHook(void* p, SAOffset size, SAOffset count, SAFile file) {
    HookFile* f = asFile(file);
    // The same rule applies in the other direction: a real seek is needed between a read and a
    // following write.
    if (f->last == 1 && !realSeek(f)) return 0;
    f->last = 2;
    const size_t put = std::fwrite(p, size, count, f->fp);
    f->pos += put * size;
    return put;
}

SAOffset seekHook(SAFile file, SAOffset offset, int whence) {
    HookFile* f = asFile(file);
    // shapelib seeks to each record's offset even when the file already stands there. That seek
    // returns at once and leaves the buffer and the read/write mode untouched.
    if (whence == SEEK_SET && offset == f->pos) return 0;
    if (std::fseek(f->fp, long(offset), whence) != 0) return SAOffset(-1);
    // The position is taken from the stream after the seek, so SEEK_CUR and SEEK_END also leave
    // pos correct. last is reset because after a real seek either a read or a write may follow.
    f->pos = std::ftell(f->fp);
    f->last = 0;
    return 0;
}

// Answers from pos, which the read, write and seek hooks keep in step with the stream.
SAOffset tellHook(SAFile file) { return asFile(file)->pos; }
int flushHook(SAFile file) { return std::fflush(asFile(file)->fp); }
int closeHook(SAFile file) {
    HookFile* f = asFile(file);
    const int rc = std::fclose(f->fp);
    // Frees the HookFile that openTarget allocated.
    delete f;
    return rc;
}

// shapelib may not delete any file, and its error messages are dropped; failures reach this file
// through null handles or failed return values, which it turns into DbfError.
int removeNothing(const char*) { return 0; }
void quietError(const char*) {}

SAHooks hooks() {
    SAHooks h;
    // The defaults are filled in first so that any hook not replaced below keeps shapelib's own
    // behavior.
    SASetupDefaultHooks(&h);
    h.FOpen = openTarget;
    h.FRead = readHook;
    h.FWrite = writeHook;
    h.FSeek = seekHook;
    h.FTell = tellHook;
    h.FFlush = flushHook;
    h.FClose = closeHook;
    h.Remove = removeNothing;
    h.Error = quietError;
    return h;
}

QString fileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

// Digits at a place of a text; -1 when any of them is not a digit.
int code(QChar c) { return c.unicode(); }
int code(char c) { return static_cast<unsigned char>(c); }

// Works on QString, QByteArrayView or a char pointer through the code overloads above. For
// example, digits("07", 0, 2) gives 7 and digits("0x", 0, 2) gives -1. The caller must keep from +
// count inside the text.
template <typename Text>
int digits(const Text& t, int from, int count) {
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const int c = code(t[i]);
        // A -1 makes any QDate built from it invalid, which is how callers detect a bad digit.
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// "yyyy-MM-dd" (the database's form) or "dd/MM/yyyy"; read by hand, as
// QDate::fromString costs more than the rest of a record.
QDate parseDate(const QVariant& v, bool* ok) {
    *ok = true;
    // Date values pass through as they are; only other types are read as text.
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    const QString t = v.toString().trimmed();
    QDate d;
    // yyyy-MM-dd is tried first, then dd/MM/yyyy. Any other shape, including an empty string,
    // leaves d invalid and sets *ok to false.
    if (t.size() == 10 && t[4] == '-' && t[7] == '-') d = QDate(digits(t, 0, 4), digits(t, 5, 2), digits(t, 8, 2));
    else if (t.size() == 10 && t[2] == '/' && t[5] == '/') d = QDate(digits(t, 6, 4), digits(t, 3, 2), digits(t, 0, 2));
    if (!d.isValid()) *ok = false;
    return d;
}

// Lets appendRaw copy text bytes straight into a field only when no byte needs conversion to
// Windows-1252.
bool isAscii(QByteArrayView t) {
    for (const char c : t)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool isBlankValue(const QVariant& v, char type) {
    if (!v.isValid() || v.isNull()) return true;
    // For numbers and dates, a whitespace-only string counts as blank and is written as spaces
    // instead of failing to parse. For 'C' fields it is written as given.
    return type != 'C' && v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

}  // namespace

// ---------------------------------------------------------------- writing

DbfTableWriter::DbfTableWriter(const QString& path, const QList<DbfField>& fields)
    : m_path(path), m_fields(fields) {
    // Byte 0 of each record is left for the deletion mark. For example, fields C(10) and N(5) get
    // offsets 1 and 11, and the record length is 16.
    int length = 1;    // the deletion mark
    for (auto& f : m_fields) {
        f.name = f.name.left(XBASE_FLDNAME_LEN_WRITE);
        // A 'D' field is always forced to width 8 by the comma expression. An 'N' field must keep
        // at least one position that is not a decimal.
        const bool ok = (f.type == 'C' && f.width >= 1 && f.width <= 254) ||
                        (f.type == 'N' && f.width >= 1 && f.width <= 20 && f.decimals >= 0 && f.decimals < f.width) ||
                        (f.type == 'D' && (f.width = 8, true));
        if (!ok || f.name.isEmpty())
            throw DbfError(QStringLiteral("El campo %1 del archivo %2 no tiene un tipo o ancho válido.")
                               .arg(f.name, fileNameOf(path)));
        if (f.type != 'N') f.decimals = 0;
        m_offsets << length;
        length += f.width;
    }
    // The reader takes the record length from two header bytes, so 65535 is the largest length a
    // header can hold.
    if (length > 65535) throw DbfError(QStringLiteral("Los registros del archivo %1 son demasiado largos.").arg(fileNameOf(path)));
    m_record = QByteArray(length, ' ');

    QFile::remove(path);
    const QByteArray target = QFile::encodeName(path);
    SAHooks h = hooks();
    // tTarget is set only around the create call, while the local target it points to is still
    // alive.
    tTarget = &target;
    DBFHandle dbf = DBFCreateLL(target.constData(), "LDID/87", &h);
    tTarget = nullptr;
    if (!dbf) throw DbfError(QStringLiteral("No se puede crear el archivo %1.").arg(fileNameOf(path)));
    m_handle = dbf;
    // The end-of-file mark would follow each record as it is written and
    // force a seek back before the next one; it is written once, at close.
    DBFSetWriteEndOfFileChar(dbf, 0);
    const QDate today = QDate::currentDate();
    // shapelib takes the year counted from 1900.
    DBFSetLastModifiedDate(dbf, today.year() - 1900, today.month(), today.day());
    for (const auto& f : m_fields) {
        // Field names go into the header as Latin-1.
        if (DBFAddNativeFieldType(dbf, f.name.toLatin1().constData(), f.type, f.width, f.decimals) < 0)
            fail(QStringLiteral("No se puede crear el campo %1 del archivo %2.").arg(f.name, fileNameOf(path)));
    }
}

// A writer destroyed with its handle still open, because close() was never reached or an append
// threw, closes the shapelib file and deletes it. close() clears the handle before its own checks,
// so a completed file is left alone.
DbfTableWriter::~DbfTableWriter() {
    if (m_handle) {
        DBFClose(static_cast<DBFHandle>(m_handle));
        QFile::remove(m_path);
    }
}

void DbfTableWriter::fail(const QString& why) const { throw DbfError(why); }

void DbfTableWriter::append(const QVariantList& values) {
    if (!m_handle) fail(QStringLiteral("El archivo %1 ya está cerrado.").arg(fileNameOf(m_path)));
    char* rec = m_record.data();
    // The buffer is reset to spaces on each row, so a blank, null or skipped value leaves its
    // field as spaces.
    std::memset(rec, ' ', m_record.size());
    // values.value(i) gives an invalid QVariant past the end of the list, which is written as
    // blanks.
    for (int i = 0; i < m_fields.size(); ++i) writeField(rec + m_offsets[i], m_fields[i], values.value(i));
    writeRecord();
}

void DbfTableWriter::appendRaw(const QList<RawValue>& values) {
    if (!m_handle) fail(QStringLiteral("El archivo %1 ya está cerrado.").arg(fileNameOf(m_path)));
    char* rec = m_record.data();
    std::memset(rec, ' ', m_record.size());
    for (int i = 0; i < m_fields.size(); ++i) {
        const DbfField& f = m_fields[i];
        const RawValue v = i < values.size() ? values[i] : RawValue();
        char* at = rec + m_offsets[i];
        // The usual values are written straight from the engine's bytes; any
        // other goes the way of a QVariant, which writes the same and reports
        // the same faults.
        if (v.kind == RawValue::Null) continue;
        if (f.type == 'C' && v.kind == RawValue::Text && isAscii(v.bytes)) {
            QByteArrayView bytes = v.bytes;
            while (bytes.size() > f.width && bytes.endsWith(' ')) bytes.chop(1);
            if (bytes.size() <= f.width) {
                std::memcpy(at, bytes.data(), bytes.size());
                continue;
            }
        } else if (f.type == 'N' && f.decimals == 0 && v.kind == RawValue::Integer) {
            char texto[24];
            // 24 bytes hold any long long in decimal. The number is right-aligned: 42 in width 5
            // is copied to at + 3, giving "   42".
            const int n = std::snprintf(texto, sizeof texto, "%lld", static_cast<long long>(v.integer));
            if (n <= f.width) {
                std::memcpy(at + f.width - n, texto, n);
                continue;
            }
        } else if (f.type == 'D' && v.kind == RawValue::Text && v.bytes.size() == 10 && v.bytes[4] == '-' &&
                   v.bytes[7] == '-') {
            // A non-digit makes digits return -1 and the date invalid, so such text falls through
            // to writeField. A valid yyyy-MM-dd is copied without its dashes as yyyyMMdd.
            const QDate d(digits(v.bytes, 0, 4), digits(v.bytes, 5, 2), digits(v.bytes, 8, 2));
            if (d.isValid() && d.year() >= 1) {
                std::memcpy(at, v.bytes.data(), 4);
                std::memcpy(at + 4, v.bytes.data() + 5, 2);
                std::memcpy(at + 6, v.bytes.data() + 8, 2);
                continue;
            }
        }
        // Values that the fast paths could not place take the QVariant path, so too-wide or
        // malformed values raise the same errors as append().
        writeField(at, f, v.toVariant());
    }
    writeRecord();
}

void DbfTableWriter::writeField(char* at, const DbfField& f, const QVariant& v) const {
    if (isBlankValue(v, f.type)) return;
    QByteArray bytes;
    if (f.type == 'C') {
        // Characters with no Windows-1252 byte are written as '?'.
        bytes = dbf::toWindows1252(v.toString());
        // blanks at the end are what the field is padded with anyway
        while (bytes.size() > f.width && bytes.endsWith(' ')) bytes.chop(1);
        if (bytes.size() > f.width)
            fail(QStringLiteral("El valor del campo %1 no cabe en el archivo %2 (ancho %3).")
                     .arg(f.name, fileNameOf(m_path)).arg(f.width));
        std::memcpy(at, bytes.constData(), bytes.size());
    } else if (f.type == 'N') {
        bool ok = true;
        if (f.decimals == 0) {
            qlonglong n = 0;
            // Doubles and numeric strings are rounded with qRound64; for example, "12.6" becomes
            // 13 and 2.5 becomes 3.
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) n = qRound64(v.toDouble());
            else if (v.typeId() == QMetaType::QString) {
                const double d = v.toString().trimmed().toDouble(&ok);
                n = qRound64(d);
            } else n = v.toLongLong(&ok);
            bytes = QByteArray::number(n);
        } else {
            const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
            // Always prints exactly f.decimals decimals; for example, 3.14159 with 2 decimals
            // becomes "3.14".
            bytes = QByteArray::number(d, 'f', f.decimals);
        }
        if (!ok) fail(QStringLiteral("El valor del campo %1 del archivo %2 no es un número.").arg(f.name, fileNameOf(m_path)));
        if (bytes.size() > f.width)
            fail(QStringLiteral("El valor del campo %1 no cabe en el archivo %2 (ancho %3).")
                     .arg(f.name, fileNameOf(m_path)).arg(f.width));
        // Numbers are right-aligned in the field: "3.14" in width 6 starts at at + 2.
        std::memcpy(at + f.width - bytes.size(), bytes.constData(), bytes.size());
    } else {   // 'D'
        bool ok = false;
        const QDate d = parseDate(v, &ok);
        // The year range keeps the date within the eight characters written below.
        if (!ok || d.year() < 1 || d.year() > 9999)
            fail(QStringLiteral("El valor del campo %1 del archivo %2 no es una fecha.").arg(f.name, fileNameOf(m_path)));
        char texto[16];
        std::snprintf(texto, sizeof texto, "%04d%02d%02d", d.year(), d.month(), d.day());
        std::memcpy(at, texto, 8);
    }
}

void DbfTableWriter::writeRecord() {
    // m_count is both the index of the next record and the number written so far, so rows land in
    // call order. It advances only after a successful write.
    if (!DBFWriteTuple(static_cast<DBFHandle>(m_handle), m_count, m_record.data()))
        fail(QStringLiteral("No se puede escribir en el archivo %1.").arg(fileNameOf(m_path)));
    ++m_count;
}

void DbfTableWriter::close() {
    if (!m_handle) return;
    auto* dbf = static_cast<DBFHandle>(m_handle);
    // The handle is cleared before anything can throw, so the destructor never closes it a second
    // time.
    m_handle = nullptr;
    // shapelib reports no failure of its last writes; the header is checked
    // by reading it back.
    DBFClose(dbf);
    QFile f(m_path);
    QByteArray head;
    if (f.open(QIODevice::ReadWrite | QIODevice::Append)) {
        // The mark is appended once here because per-record end-of-file writing was turned off at
        // creation.
        f.write("\x1A", 1);      // the end-of-file mark
        f.close();
    }
    if (f.open(QIODevice::ReadOnly)) head = f.read(32);
    // A short or unreadable header gives -1 from recordCountFromHeader, which never equals
    // m_count, so byte 29 is only read from a full header. The size check, for 2 fields, records
    // of 16 bytes and 3 rows, needs at least 32 + 64 + 1 + 48 = 145 bytes.
    if (dbf::recordCountFromHeader(head) != m_count || quint8(head.at(29)) != kDriverWindows1252 ||
        f.size() < 32 + 32 * m_fields.size() + 1 + qint64(m_count) * m_record.size()) {
        f.close();
        QFile::remove(m_path);
        throw DbfError(QStringLiteral("No se pudo completar el archivo %1.").arg(fileNameOf(m_path)));
    }
}

// ---------------------------------------------------------------- reading

DbfTable::DbfTable(const QString& path) : m_path(path) {
    const QString name = fileNameOf(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbfError(QStringLiteral("No se puede abrir el archivo %1: %2").arg(name, file.errorString()));
    // The header is read and checked with QFile before shapelib sees the file, so that bad files
    // produce specific messages.
    const QByteArray head = file.read(32);
    const qint64 size = file.size();
    file.close();
    if (head.size() < 32) throw DbfError(QStringLiteral("El archivo %1 no es una tabla dBase.").arg(name));
    m_version = quint8(head.at(0));
    // The version is shown as two upper-case hex digits; for example, 0x5 is shown as 05.
    if (!versionAccepted(m_version))
        throw DbfError(QStringLiteral("El archivo %1 no es una tabla dBase III, dBase IV o FoxPro (versión 0x%2).")
                           .arg(name, QString::number(m_version, 16).toUpper().rightJustified(2, '0')));
    m_driver = quint8(head.at(29));
    m_codepage = codePageOf(m_driver);
    if (!m_codepage)
        throw DbfError(QStringLiteral("El archivo %1 usa un juego de caracteres que no se puede leer (0x%2).")
                           .arg(name, QString::number(m_driver, 16).toUpper().rightJustified(2, '0')));
    const auto u8 = [&](int i) { return quint32(quint8(head.at(i))); };
    // The header fields are little-endian: the record count is in bytes 4 to 7, the header length
    // in bytes 8 and 9, and the record length in bytes 10 and 11.
    const quint32 records = u8(4) | u8(5) << 8 | u8(6) << 16 | u8(7) << 24;
    const quint32 headerLength = u8(8) | u8(9) << 8;
    const quint32 recordLength = u8(10) | u8(11) << 8;
    // A header of 97 bytes with 10 records of 16 bytes needs a file of at least 97 + 160 = 257
    // bytes. The count must also fit in an int, because records are indexed by int.
    if (headerLength < 33 || recordLength < 1 || records > quint32(std::numeric_limits<int>::max()) ||
        qint64(headerLength) + qint64(records) * recordLength > size)
        throw DbfError(QStringLiteral("El archivo %1 está incompleto o dañado.").arg(name));
    m_records = int(records);

    const QByteArray target = QFile::encodeName(path);
    SAHooks h = hooks();
    // tTarget is set only around the open call, as in the writer.
    tTarget = &target;
    DBFHandle dbf = DBFOpenLL(target.constData(), "rb", &h);
    tTarget = nullptr;
    if (!dbf) throw DbfError(QStringLiteral("El archivo %1 está incompleto o dañado.").arg(name));
    m_handle = dbf;
    const int count = DBFGetFieldCount(dbf);
    for (int i = 0; i < count; ++i) {
        // The zeroed buffer has one extra byte, so the name is always terminated.
        char fieldName[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(dbf, i, fieldName, &width, &decimals);
        DbfField f;
        f.name = QString::fromLatin1(fieldName).trimmed();
        f.type = DBFGetNativeFieldType(dbf, i);
        f.width = width;
        f.decimals = decimals;
        const int offset = dbf->panFieldOffset[i];
        // Byte 0 of each record is the deletion mark, and a field must lie wholly inside the
        // record, so value() and text() never read outside it.
        if (width < 1 || offset < 1 || offset + width > dbf->nRecordLength) {
            // The handle is closed here because a constructor that throws does not run its
            // destructor.
            DBFClose(dbf);
            m_handle = nullptr;
            throw DbfError(QStringLiteral("El archivo %1 está incompleto o dañado.").arg(name));
        }
        m_fields << f;
        m_offsets << offset;
    }
}

DbfTable::~DbfTable() {
    if (m_handle) DBFClose(static_cast<DBFHandle>(m_handle));
}

// Returns the first field whose name matches without regard to case, or -1; value(-1) and text(-1)
// give empty results.
int DbfTable::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool DbfTable::next() {
    auto* dbf = static_cast<DBFHandle>(m_handle);
    // Records whose byte 0 is '*' are deleted and skipped. A record that shapelib cannot read
    // stops iteration with an error instead of ending it silently.
    while (++m_current < m_records) {
        m_record = DBFReadTuple(dbf, m_current);
        if (!m_record)
            throw DbfError(QStringLiteral("El archivo %1 está incompleto o dañado.").arg(fileNameOf(m_path)));
        if (m_record[0] != '*') return true;
    }
    // Clearing m_record makes value() and text() return empty results after the last record.
    m_record = nullptr;
    return false;
}

QVariant DbfTable::value(int field) const {
    if (!m_record || field < 0 || field >= m_fields.size()) return {};
    const DbfField& f = m_fields[field];
    const char* at = m_record + m_offsets[field];
    int length = f.width;
    // An 'I' field is a 4-byte little-endian binary integer. It is read before any trimming,
    // because its bytes may include spaces or zero bytes.
    if (f.type == 'I') {
        if (length < 4) return {};
        qint32 n;
        std::memcpy(&n, at, 4);
        return qlonglong(qFromLittleEndian(n));
    }
    int start = 0;
    while (length > 0 && (at[length - 1] == ' ' || at[length - 1] == '\0')) --length;
    if (f.type != 'C')
        while (start < length && at[start] == ' ') ++start;
    // A field that is entirely blank gives a null QVariant.
    if (start >= length) return {};
    switch (f.type) {
    case 'C':
        return decode(at, length, m_codepage);
    case 'N':
    case 'F': {
        const QByteArray text(at + start, length - start);
        // A numeric field starting with '*' gives a null QVariant.
        if (text.startsWith('*')) return {};
        bool ok = false;
        // Text with no decimal point or exponent becomes a qlonglong, and other text becomes a
        // double: "  12" gives 12, and "12.50" gives 12.5.
        if (!text.contains('.') && !text.contains('e') && !text.contains('E')) {
            const qlonglong n = text.toLongLong(&ok);
            if (ok) return n;
        }
        const double d = text.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case 'D': {
        // A date must be exactly eight digits, yyyyMMdd; anything else, or an impossible day,
        // gives a null QVariant.
        if (length - start != 8) return {};
        const QDate d(digits(at + start, 0, 4), digits(at + start, 4, 2), digits(at + start, 6, 2));
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case 'L': {
        const char c = at[start];
        if (std::strchr("TtYy", c)) return true;
        if (std::strchr("FfNn", c)) return false;
        return {};
    }
    // Any other field type gives a null QVariant.
    default:
        return {};
    }
}

QVariant DbfTable::value(const QString& name) const { return value(fieldIndex(name)); }

QString DbfTable::text(int field) const {
    if (!m_record || field < 0 || field >= m_fields.size()) return {};
    const char* at = m_record + m_offsets[field];
    int length = m_fields[field].width;
    // 'I' fields are binary, so their text comes from the integer that value() reads.
    if (m_fields[field].type == 'I') return value(field).toString();
    int start = 0;
    while (length > 0 && (at[length - 1] == ' ' || at[length - 1] == '\0')) --length;
    while (start < length && at[start] == ' ') ++start;
    // Unlike value(), this decodes the raw characters of any field type and trims blanks on both
    // sides, even for 'C'.
    return decode(at + start, length - start, m_codepage);
}

QVariantList DbfTable::values() const {
    QVariantList out;
    out.reserve(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i) out << value(i);
    return out;
}

// ---------------------------------------------------------------- helpers

namespace dbf {

int recordCountFromHeader(const QByteArray& head) {
    // Returns -1 for a header shorter than 32 bytes, an unaccepted version, or a record count that
    // does not fit in an int.
    if (head.size() < 32 || !versionAccepted(quint8(head.at(0)))) return -1;
    const auto u8 = [&](int i) { return quint32(quint8(head.at(i))); };
    const quint32 n = u8(4) | u8(5) << 8 | u8(6) << 16 | u8(7) << 24;
    return n > quint32(std::numeric_limits<int>::max()) ? -1 : int(n);
}

QByteArray toWindows1252(const QString& text) {
    // Each UTF-16 unit becomes exactly one byte, so the output has the same length as the input.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* d = out.data();
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Characters below 0x80 and from 0xA0 to 0xFF keep their own value as the byte.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            d[i] = char(c);
            continue;
        }
        char b = '?';
        // Only the first 32 entries are searched, the ones for bytes 0x80 to 0x9F. Anything not
        // found, including each half of a surrogate pair, becomes '?'.
        for (int k = 0; k < 32; ++k)
            if (kWindows1252[k] == c) {
                b = char(0x80 + k);
                break;
            }
        d[i] = b;
    }
    return out;
}

}  // namespace dbf
