// reglas_d1.h — the rules of the formulario deletion screen, without widgets:
// the older and shorter cell rules of its grid (twelve columns, no loaded-row
// marker), the keys that open its cell editor, and the deletion of a whole
// formulario with its entry in RegisEli.
#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <array>

class Database;

namespace eliminacion {

// Columns of the deletion screen's grid: 0 row number, 1 hidden, 2 document,
// 3 child order, 4 district code, 5 district name, 6 age (male), 7 age
// (female), 8 month of pregnancy, 9 dose, 10 risk population, 11 co-morbidity.
inline constexpr int kColumnasGrilla = 12;
inline constexpr int kUltimaColumna = kColumnasGrilla - 1;

using Fila = std::array<QString, kColumnasGrilla>;
// The person rows: grilla[0] is grid row 1; rows are 1-based in the functions below.
using Grilla = QList<Fila>;

// ---- readings of a text ----
// The number formed by the digits at the start of the text, leading blanks skipped.
qint64 Valor(const QString& texto);
// Digits only, with blanks around them.
bool EsNumero(const QString& texto);
// Column 2 followed by the trimmed column 3.
QString ClavePersona(const Fila& f);

// ---- the grid's first key and the editor's keys ----
// The editor's maximum length on a column; 0 when the column opens no editor.
int LargoEditor(int columna);
// Whether a Windows virtual-key code pressed on the grid opens the editor on the column.
bool AbreEditor(int columna, int tecla);
// The character that a key code puts into the editor: keypad digits 96..105
// give "0".."9", any other code the upper case of the character with that code.
QString PoneDigitoCelda(int tecla);
// Letters and digits let through while typing (true = let through).
bool TeclaCelda(int columna, QChar c);

// ---- the rule of a confirmed cell ----
struct Veredicto {
    bool aceptado = true;
    QString mensaje;     // refused: the message for the cell
    QString valor;       // accepted: the text written into the cell
    QString editor;      // what the editor holds after the check
    explicit operator bool() const { return aceptado; }
};
// `db` is read only by the document rule (the person key among the saved rows).
Veredicto ConfirmaCelda(Database& db, const Grilla& g, int fila, int columna, const QString& textoEditor,
                        int maxGrupoRiesgo, int maxCoMorbilidad);

// ---- the deletion ----
// The formulario shown on the screen, remembered when its rows were loaded.
struct Formulario {
    qint64 codEst = 0;
    QString nroFormula;   // as stored: six digits
    QDate fechaVac;
};
// Logs every key of the formulario's rows in RegisEli and deletes the rows,
// all or nothing. Returns the number of rows deleted; 0 when none matched
// (then nothing is logged). Throws DbError, with nothing changed.
int EliminaFormulario(Database& db, const Formulario& f);

}  // namespace eliminacion
