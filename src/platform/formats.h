// formats.h — the program's own regional formats: every date, time and number
// that becomes text, or is read back from text, passes through here.
#pragma once
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

namespace formats {
inline constexpr const char* kShortDate = "dd/MM/yyyy";
inline constexpr const char* kTime = "HH:mm:ss";

QString shortDate(const QDate& d);             // "14/12/2026"
QDate parseShortDate(const QString& text);     // invalid QDate when not a date
QString longDate(const QDate& d);              // "lunes, 14 de diciembre de 2026"
QString time(const QTime& t);                  // "08:05:09"
QString number(double value, int decimals);    // "1,234.50"
QString currency(double value);                // "$1,234.50"

// Storage forms of the database.
QString dbDate(const QDate& d);                // "2026-12-14"
QDate dateFromDb(const QVariant& v);           // accepts "yyyy-MM-dd", "dd/MM/yyyy" and dates
// A stored date shown as the short date; "" for Null.
QString shortDateFromDb(const QVariant& v);
// Dates inside report selection formulas and date literals: #mm/dd/yyyy#.
QString hashDate(const QDate& d);
}  // namespace formats
