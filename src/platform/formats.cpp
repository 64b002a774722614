#include "platform/formats.h"

namespace {
const char* const kDays[] = {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"};
const char* const kMonths[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                               "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
}

namespace formats {

QString shortDate(const QDate& d) { return d.isValid() ? d.toString(kShortDate) : QString(); }

QDate parseShortDate(const QString& text) {
    QDate d = QDate::fromString(text.trimmed(), kShortDate);
    if (!d.isValid()) d = QDate::fromString(text.trimmed(), "d/M/yyyy");
    return d;
}

QString longDate(const QDate& d) {
    if (!d.isValid()) return QString();
    return QStringLiteral("%1, %2 de %3 de %4")
        .arg(QString::fromUtf8(kDays[d.dayOfWeek() - 1]))
        .arg(d.day())
        .arg(QString::fromUtf8(kMonths[d.month() - 1]))
        .arg(d.year());
}

QString time(const QTime& t) { return t.isValid() ? t.toString(kTime) : QString(); }

QString number(double value, int decimals) {
    const bool negative = value < 0;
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
    QDate d = QDate::fromString(t.left(10), "yyyy-MM-dd");
    if (!d.isValid()) d = parseShortDate(t.left(10));
    return d;
}

QString shortDateFromDb(const QVariant& v) { return shortDate(dateFromDb(v)); }

QString hashDate(const QDate& d) { return "#" + d.toString("MM/dd/yyyy") + "#"; }

}  // namespace formats
