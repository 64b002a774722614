// textnumber.h — the two readings of a text as a number that the forms rely on.
#pragma once
#include <QString>

namespace textnumber {
// The number that the text begins with: blanks are skipped, a sign, digits,
// one decimal point and an exponent are read; 0 when it begins with anything else.
double Val(const QString& text);
// True when the whole text, trimmed, reads as a number.
bool IsNumeric(const QString& text);
}  // namespace textnumber
