// anchos.h — the widths and ranges of the columns that the exchange writes,
// as the data model holds them (data/anchos.txt, beside the schema). The
// receive and the catalog update check every value against them before
// anything is written: a value that does not fit refuses the whole package or
// archive, and no value is ever cut to fit. No widget.
//
//     if (const anchos::Ancho* a = anchos::De("Registro", "CNroDNI"))
//         if (const QString por = anchos::Excede(*a, valor); !por.isEmpty()) refuse(por);
#pragma once
#include <QString>
#include <QVariant>

namespace anchos {

struct Ancho {
    enum Tipo { Texto, Entero, Largo, Numero, Fecha, Hora } tipo = Texto;
    int caracteres = 0;     // Texto: the most characters; 0 for any length
};

// The column's width or range; nullptr when the list does not name it.
// Table and column names ignore letter case. The list is read once.
const Ancho* De(const QString& tabla, const QString& columna);

// Every "tabla.columna" the list names, in its order.
QStringList Columnas();

// "" when the value fits the column (an absent value fits); otherwise what
// the column admits, for the refusal ("admite hasta 25 caracteres"). A text
// is measured as it will be stored; an Entero or Largo must be a whole
// number within 16 or 32 bits.
QString Excede(const Ancho& a, const QVariant& valor);

// SQL that is true when the value of `expr` surely fits (Texto by its
// length, Entero and Largo as plain digits within range); "" when the column
// has no width that SQL can vouch for.
QString CabeSql(const Ancho& a, const QString& expr);

}  // namespace anchos
