// rawvalue.h — a value of a result row as the engine holds it.
//
// Writers that copy many rows (the dBase files of a send) read a row's values
// through this view instead of making a QVariant of each one. The text points
// into the engine's own row and is valid only while the reader is called.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

struct RawValue {
    enum Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView bytes;     // Text (UTF-8) and Blob

    // The value that a Row of the same statement holds.
    QVariant toVariant() const {
        switch (kind) {
        case Null: return {};
        case Integer: return QVariant(qlonglong(integer));
        case Real: return QVariant(real);
        case Blob: return QByteArray(bytes.data(), bytes.size());
        case Text: return QString::fromUtf8(bytes);
        }
        return {};
    }
};
