/*
 * Two readings of a text as a number. Val reads the longest numeric beginning, skips blanks
 * anywhere inside it, and gives 0 when there is no digit or the result is not finite. IsNumeric
 * requires the whole trimmed text to be one number with no blanks inside. Both count only ASCII
 * digits.
 */
#include "platform/textnumber.h"

#include <cmath>

namespace {
bool isBlank(QChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}

namespace textnumber {

double Val(const QString& text) {
    QString digits;
    int i = 0;
    const int n = int(text.size());
    auto skip = [&] { while (i < n && isBlank(text[i])) ++i; };
    skip();
    if (i < n && (text[i] == '-' || text[i] == '+')) { digits += text[i]; ++i; }
    bool point = false, any = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        // Blanks inside the number are skipped: " 1 2.5" reads as 12.5.
        if (isBlank(c)) continue;
        if (c.isDigit() && c.unicode() < 128) { digits += c; any = true; continue; }
        // A second point ends the number: "1.2.3" gives 1.2.
        if (c == '.' && !point) { digits += c; point = true; continue; }
        break;
    }
    if (!any) return 0.0;
    // "d" and "D" mark an exponent as "e" does, and the exponent is kept only when it has a digit:
    // "2d3" gives 2000 and "2e" gives 2.
    if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        QString exp = "e";
        int j = i + 1;
        if (j < n && (text[j] == '-' || text[j] == '+')) exp += text[j++];
        bool expDigits = false;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128) { exp += text[j++]; expDigits = true; }
        if (expDigits) digits += exp;
    }
    bool ok = false;
    const double d = digits.toDouble(&ok);
    // An overflow such as "1e999" gives 0.
    return ok && std::isfinite(d) ? d : 0.0;
}

bool IsNumeric(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    int i = 0;
    const int n = int(t.size());
    if (t[i] == '-' || t[i] == '+') ++i;
    bool digits = false, point = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) digits = true;
        else if (c == '.' && !point) point = true;
        else break;
    }
    if (!digits) return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '-' || t[i] == '+')) ++i;
        bool exp = false;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) { ++i; exp = true; }
        // "1e" or "1e+" is not numeric here, although Val reads it as 1.
        if (!exp) return false;
    }
    // Anything left over fails: "12abc" is false, while " 12 " is true after trimming.
    return i == n;
}

}  // namespace textnumber
