// valores_grilla.h — the last word on what a formulario's rows may store:
// whatever reached a cell (typed, loaded, or written by a key that writes the
// editor's text without its rules), each value that is written into Registro
// must have its column's form, and each code must stand in its table.
#pragma once
#include "registration/reglas.h"

#include <optional>

class Database;

namespace registro {

// The first cell of a filled row whose value may not be stored: a document
// that is not empty or eight digits, an order that is not one or two digits,
// an age that is not up to three digits and "A" or "M", a month of pregnancy
// that is not one digit, a dose other than 1 or 2, a district, risk
// population or co-morbidity code that its table does not hold. Digits are
// the ASCII ones only.
std::optional<Rechazo> RevisaValoresGrabables(Database& db, const Grilla& g);
std::optional<Rechazo> RevisaValoresGrabables(Sentencias& s, const Grilla& g);

}  // namespace registro
