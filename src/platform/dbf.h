// dbf.h — dBase tables over shapelib's DBF functions.
//
// Writing: a dBase IV table (version byte 0x03) whose text is Windows-1252,
// marked with the language driver 0x57. Fields are character (C), numeric
// (N) and date (D); a name is cut to its first ten characters. A Null value
// is written as blanks, whatever the field's type.
//
// Reading: the dBase III, dBase IV and FoxPro variants that other programs
// write (version bytes 0x03, 0x83, 0x8B, 0x8E, 0xF5, 0xFB, 0x30, 0x31, 0x32);
// any other file is refused with an error that names it. The text is decoded
// by the file's language driver byte (Windows-1252, code pages 850 and 437),
// and taken as Windows-1252 when the byte is 0. A blank field reads as Null
// (dBase cannot tell Null from an empty text); records marked deleted are
// skipped. Fields are found by name without regard to letter case.
//
//     DbfTableWriter w(ruta, {{"CCod_Est", 'N', 11}, {"NroFormula", 'C', 6}, {"DFechaVac", 'D', 8}});
//     w.append({4321, "000012", QDate(2010, 6, 9)});
//     w.close();
//
//     DbfTable t(ruta);
//     while (t.next()) use(t.value("nroformula"));
//
// No widget, no database: the exchange layer maps tables onto these files.
#pragma once

#include "platform/rawvalue.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <stdexcept>

// A file that cannot be read or written as a dBase table; the text names the
// file and says what is wrong, in words that can be shown to the user.
class DbfError : public std::runtime_error {
public:
    explicit DbfError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

struct DbfField {
    QString name;        // at most ten characters are written
    char type = 'C';     // 'C' text, 'N' number, 'D' date (when reading also 'F', 'L', 'I', others)
    int width = 1;       // C: 1-254, N: 1-20, D: always 8
    int decimals = 0;    // N only
};

// Writes a new table, replacing a file of that name. Values by field order
// (values beyond the last field are not written):
//   C: any value's text (QString, numbers), encoded as Windows-1252; longer
//      than the field is an error, never a silent cut;
//   N: a number, right-aligned; one that does not fit the width is an error;
//   D: a QDate, or a text "yyyy-MM-dd" or "dd/MM/yyyy";
//   an invalid QVariant (Null) or, for N and D, an empty text: blanks.
// The file is complete only after close(); a writer destroyed without it
// removes the unfinished file.
class DbfTableWriter {
public:
    DbfTableWriter(const QString& path, const QList<DbfField>& fields);
    ~DbfTableWriter();
    DbfTableWriter(const DbfTableWriter&) = delete;
    DbfTableWriter& operator=(const DbfTableWriter&) = delete;

    void append(const QVariantList& values);
    // The same from a row as the engine holds it (see Statement::forEachRawRow).
    void appendRaw(const QList<RawValue>& values);
    void close();
    int count() const { return m_count; }
    const QList<DbfField>& fields() const { return m_fields; }

private:
    void fail(const QString& why) const;
    void writeField(char* at, const DbfField& f, const QVariant& v) const;
    void writeRecord();
    QString m_path;
    QList<DbfField> m_fields;
    QList<int> m_offsets;
    QByteArray m_record;
    void* m_handle = nullptr;     // shapelib's DBFHandle
    int m_count = 0;
};

// Reads a table record by record.
class DbfTable {
public:
    explicit DbfTable(const QString& path);
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    QString path() const { return m_path; }
    const QList<DbfField>& fields() const { return m_fields; }
    int fieldIndex(const QString& name) const;      // -1 when absent; letter case ignored
    int recordCount() const { return m_records; }   // as the header says, deleted records included
    quint8 version() const { return m_version; }
    quint8 languageDriver() const { return m_driver; }

    // Moves to the next record that is not marked deleted; false at the end.
    bool next();
    // The current record's values. C: QString without trailing blanks; N and
    // F: qlonglong without decimals, double with them; D: QDate; L: bool;
    // I: qlonglong; a blank field, a bad date or a field type not listed: Null.
    QVariant value(int field) const;
    QVariant value(const QString& name) const;      // Null when no such field
    // The current record's field as the file holds it, blanks around
    // removed: what value() could not take ("20100231", "X9") is shown as read.
    QString text(int field) const;
    QVariantList values() const;

private:
    QString m_path;
    QList<DbfField> m_fields;
    QList<int> m_offsets;
    const char16_t* m_codepage = nullptr;   // the upper half of the file's code page
    void* m_handle = nullptr;
    const char* m_record = nullptr;
    int m_records = 0;
    int m_current = -1;
    quint8 m_version = 0;
    quint8 m_driver = 0;
};

namespace dbf {
// The record count of a dBase header (its first 32 bytes); -1 when the bytes
// are not one. Lets a packed table be checked without unpacking it.
int recordCountFromHeader(const QByteArray& head);
// Windows-1252 as the files carry it; a character it lacks becomes "?".
QByteArray toWindows1252(const QString& text);
}  // namespace dbf
