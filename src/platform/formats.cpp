/*
 * Turns dates, times and numbers into the program's fixed text forms and reads stored or typed
 * dates back, with Spanish day and month names from the tables below. Database text is read by
 * hand in its yyyy-MM-dd form, and a Qt format parser is tried only when that fails.
 */
#include "platform/formats.h"

namespace {
const char* const kDays[] = {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"};
const char* const kMonths[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                               "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
}

namespace formats {

QString shortDate(const QDate& d) {
    if (!d.isValid()) return QString();
    // "dd/MM/yyyy" put together without a format parser: a report writes one
    // date on each of its rows
    if (d.year() < 1000 || d.year() > 9999) return d.toString(kShortDate);
    const QLatin1Char cero('0');
    return QStringLiteral("%1/%2/%3").arg(d.day(), 2, 10, cero).arg(d.month(), 2, 10, cero).arg(d.year());
}

QDate parseShortDate(const QString& text) {
    QDate d = QDate::fromString(text.trimmed(), kShortDate);
    // The strict two-digit form is tried first; the fallback also takes "5/3/2026".
    if (!d.isValid()) d = QDate::fromString(text.trimmed(), "d/M/yyyy");
    return d;
}

QString longDate(const QDate& d) {
    if (!d.isValid()) return QString();
    // dayOfWeek runs from 1 (Monday) to 7 and month from 1 to 12, hence the minus one for each
    // table index.
    return QStringLiteral("%1, %2 de %3 de %4")
        .arg(QString::fromUtf8(kDays[d.dayOfWeek() - 1]))
        .arg(d.day())
        .arg(QString::fromUtf8(kMonths[d.month() - 1]))
        .arg(d.year());
}

QString time(const QTime& t) { return t.isValid() ? t.toString(kTime) : QString(); }

QString number(double value, int decimals) {
    const bool negative = value < 0;
    // The number is formatted without its sign so that only digits are grouped: 1234567.891 with 2
    // decimals gives "1234567.89", commas go in at 4 and then at 1, and the result is
    // "1,234,567.89".
    QString plain = QString::number(negative ? -value : value, 'f', decimals);
    QString whole = plain.section('.', 0, 0);
    const QString frac = decimals > 0 ? plain.section('.', 1, 1) : QString();
    for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, ',');
    QString out = (negative ? "-" : "") + whole;
    if (decimals > 0) out += "." + frac;
    return out;
}

QString currency(double value) { return "$" + number(value, 2); }

QString dbDate(const QDate& d) { return d.isValid() ? d.toString("yyyy-MM-dd") : QString(); }

QDate dateFromDb(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QDate();
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    const QString t = v.toString().trimmed();
    // "yyyy-MM-dd" as the database stores it, read without a format parser
    auto digitos = [&t](int from, int n) {
        int x = 0;
        for (int i = from; i < from + n; ++i) {
            // isDigit also accepts digits of other scripts, which the check against '9' turns
            // away, so only ASCII digits count.
            if (!t[i].isDigit() || t[i].unicode() > '9') return -1;
            x = x * 10 + (t[i].unicode() - '0');
        }
        return x;
    };
    if (t.size() >= 10 && t[4] == QLatin1Char('-') && t[7] == QLatin1Char('-')) {
        const int y = digitos(0, 4), m = digitos(5, 2), dd = digitos(8, 2);
        if (y >= 0 && m >= 0 && dd >= 0 && QDate::isValid(y, m, dd)) return QDate(y, m, dd);
    }
    QDate d = QDate::fromString(t.left(10), "yyyy-MM-dd");
    if (!d.isValid()) d = parseShortDate(t.left(10));
    return d;
}

QString shortDateFromDb(const QVariant& v) { return shortDate(dateFromDb(v)); }

QString hashDate(const QDate& d) { return "#" + d.toString("MM/dd/yyyy") + "#"; }

}  // namespace formats
