/*
 * Provides the cell rules of the registration grid and the deletion of a saved formulario. Valor
 * and EsNumero read numbers from cell text, and the rules below build on them. A key first goes
 * through AbreEditor to decide whether it opens the editor, then PoneDigitoCelda to get the
 * editor's first character. LargoEditor caps the editor's length, and TeclaCelda filters what is
 * typed. On Enter, ConfirmaCelda sends the text to its column's rule, which returns a Veredicto.
 * The document rule alone also looks up the Registro table.
 */
#include "registration/reglas_d1.h"

#include "platform/database.h"
#include "registration/formulario_guardado.h"

namespace eliminacion {

namespace {

bool esDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Accepting puts the same text in valor and editor, so the editor ends up showing what the cell
// takes.
Veredicto acepta(const QString& valor) {
    Veredicto v;
    v.valor = valor;
    v.editor = valor;
    return v;
}

// A refusal leaves valor empty, and editor is what the editor holds afterwards, which may differ
// from what was typed.
Veredicto rechaza(const QString& mensaje, const QString& editor) {
    Veredicto v;
    v.aceptado = false;
    v.mensaje = mensaje;
    v.editor = editor;
    return v;
}

// Another person row (1 to the last, `fila` skipped) whose person key is `clave`.
bool claveRepetida(const Grilla& g, int fila, const QString& clave) {
    for (int r = 1; r <= g.size(); ++r)
        if (r != fila && ClavePersona(g[r - 1]) == clave) return true;
    return false;
}

Veredicto documento(Database& db, const Grilla& g, int fila, const QString& texto) {
    const QString dni = texto.trimmed();
    // Text without leading digits, or with only zeros, is accepted trimmed with no length or
    // duplicate check; for example "ABC" becomes "ABC".
    if (Valor(texto) <= 0) return acepta(dni);
    if (dni.size() != 8) return rechaza(QString::fromUtf8("La longitud del DNI debe ser 8,verifique...!!!"), texto);
    const QString orden = g[fila - 1][3];
    // The key pairs the document with this row's order from column 3, so the same document under
    // another order is not a duplicate.
    const QString clave = dni + orden;
    // The grid is searched before the database, so a duplicate inside the unsaved grid is refused
    // without a query.
    if (claveRepetida(g, fila, clave))
        return rechaza(QString::fromUtf8("Este DNI y el Ordinal ya fueron ingresado, verifique...!!!"), texto);
    // The document is eight characters here, so a saved row of the same person
    // carries the same CNroDNI: the lookup goes through the person index.
    if (db.queryOne("SELECT 1 FROM Registro WHERE CNroDNI = ? AND CNroDNIOrd IS NOT NULL "
                    "AND CNroDNI || CNroDNIOrd = ? LIMIT 1",
                    {dni, clave}))
        return rechaza(QString::fromUtf8("Este DNI y el Ordinal ya fueron ingresados, verifique...!!!"), texto);
    return acepta(dni);
}

Veredicto orden(const Grilla& g, int fila, const QString& texto) {
    if (Valor(texto) <= 0) return acepta(texto.toUpper());
    // The order is padded or cut to two characters: "7" becomes "07" and "123" becomes "23".
    const QString editor = (QStringLiteral("00") + texto.trimmed()).right(2);
    const QString dni = g[fila - 1][2];
    if (dni.trimmed().isEmpty()) return rechaza(QString::fromUtf8("Falta ingresar el DNI, verifique...!!!"), editor);
    // A duplicate resets the editor to "00" rather than keeping the typed order.
    if (claveRepetida(g, fila, dni + editor.trimmed()))
        return rechaza(QString::fromUtf8("Este DNI y el Ordinal ya fueron ingresados, verifique...!!!"),
                       QStringLiteral("00"));
    return acepta(editor.toUpper());
}

Veredicto edad(int columna, const QString& texto) {
    if (texto.trimmed().isEmpty()) return acepta(texto.toUpper());
    // For example, "5a" becomes "005A", which gives numero 5 and tipo 'A'.
    const QString e = (QStringLiteral("0000") + texto.trimmed()).right(4).toUpper();
    const qint64 numero = Valor(e.left(3));
    const QChar tipo = e.at(3);
    const bool masculino = columna == 6;
    // "000A" is refused here. "0005" gets past this check because Valor reads 5, and is then
    // refused for lacking a type.
    if (numero == 0 && Valor(e) == 0) return rechaza(QString::fromUtf8("Falta ingresar la Edad...!!!"), e);
    if (esDigito(tipo)) return rechaza(QString::fromUtf8("Falta ingresar el tipo de Edad...!!!"), e);
    if (tipo != QLatin1Char('A') && tipo != QLatin1Char('M'))
        return rechaza(masculino ? QString::fromUtf8("El tipo de Edad no es correcto para el Masculino...!!!")
                                 : QString::fromUtf8("El tipo de Edad no es correcto Masculino...!!!"),
                       e);
    // Months run only up to 11. Column 6 also requires at least 6 months, so it takes 6 to 11.
    if (tipo == QLatin1Char('M') && numero > 11)
        return rechaza(QString::fromUtf8(
                           "El número de meses a excedido, verificar y todo caso registralo como años...!!!"),
                       e);
    if (masculino && tipo == QLatin1Char('M') && numero < 6)
        return rechaza(QString::fromUtf8("El número de meses es menor a lo permitido, verificar...!!!"), e);
    const QString tres = e.left(3);
    // This check catches a letter among the first three characters. For example, in column 7
    // "1A2M" reaches here because Valor("1A2") reads only 1.
    if (tres.contains(QLatin1Char('A')) || tres.contains(QLatin1Char('M')))
        return rechaza(masculino ? QString::fromUtf8("Existe más de un tipo de Edad..!!!")
                                 : QString::fromUtf8("Existe más un tipo de Edad..!!!"),
                       e);
    return acepta(e);
}

// Columns 10 and 11: a code from 1 to the table's largest.
Veredicto codigo(const QString& texto, int maximo, const char* falta, const char* invalido) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return rechaza(QString::fromUtf8(falta), texto);
    // Only an all-digit text is range-checked. With maximo 6, "0" and "7" are refused and "3" is
    // accepted.
    if (EsNumero(t) && (Valor(t) == 0 || Valor(t) > maximo)) return rechaza(QString::fromUtf8(invalido), texto);
    return acepta(texto.toUpper());
}

}  // namespace

// Skips leading spaces, then reads digits up to the first non-digit. "  12a" gives 12, while "",
// "-5" and "x1" give 0.
qint64 Valor(const QString& texto) {
    int i = 0;
    while (i < texto.size() && texto.at(i) == QLatin1Char(' ')) ++i;
    qint64 n = 0;
    for (; i < texto.size() && esDigito(texto.at(i)); ++i) {
        // Stopping once n passes 10^14 keeps n * 10 within qint64.
        if (n > 100000000000000LL) break;   // long runs of digits stay a large number
        n = n * 10 + (texto.at(i).unicode() - '0');
    }
    return n;
}

// Returns true only for a non-empty trimmed text made wholly of the digits 0 to 9.
bool EsNumero(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (!esDigito(c)) return false;
    return true;
}

QString ClavePersona(const Fila& f) { return f[2] + f[3].trimmed(); }

// Returns the editor's length limit per column; columns without a limit give 0.
int LargoEditor(int columna) {
    switch (columna) {
    case 2: return 8;
    case 3: return 2;
    case 6:
    case 7: return 4;
    case 8:
    case 9:
    case 10: return 1;
    case 11: return 2;
    default: return 0;
    }
}

// Decides from key code t whether a key opens the editor of a column. The ranges match
// PoneDigitoCelda, which maps 96 to 105 to '0' to '9', so column 8 opens on '4' to '9' from either
// range.
bool AbreEditor(int columna, int t) {
    auto entre = [t](int a, int b) { return t >= a && t <= b; };
    switch (columna) {
    case 2:
    case 3: return entre(48, 57) || entre(96, 105);
    case 6:
    case 7: return entre(49, 57) || entre(96, 105) || t == 65 || t == 77 || t == 109 || t == 8;
    case 8: return entre(52, 57) || entre(100, 105) || t == 8;
    case 9: return entre(49, 50) || entre(97, 98);
    case 10: return entre(49, 54) || entre(96, 105);
    case 11: return entre(49, 57) || entre(96, 105);
    default: return false;
    }
}

// For example, 101 gives "5", and any other code becomes that character upper-cased.
QString PoneDigitoCelda(int tecla) {
    if (tecla >= 96 && tecla <= 105) return QString(QChar('0' + (tecla - 96)));
    return QString(QChar(tecla)).toUpper();
}

// Unlike AbreEditor, this function checks characters rather than key codes. Column 9 lets '1' to
// '4' through while typing, and ConfirmaCelda later takes only 1 or 2.
bool TeclaCelda(int columna, QChar c) {
    switch (columna) {
    case 2:
    case 3:
    case 10:
    case 11: return esDigito(c);
    case 8: return c >= QLatin1Char('4') && c <= QLatin1Char('9');
    case 9: return c >= QLatin1Char('1') && c <= QLatin1Char('4');
    default: return true;   // the ages take any letter or digit
    }
}

// Dispatches on the column. Only the document rule uses db, and each refusal carries the editor
// text for the screen.
Veredicto ConfirmaCelda(Database& db, const Grilla& g, int fila, int columna, const QString& texto,
                        int maxGrupoRiesgo, int maxCoMorbilidad) {
    switch (columna) {
    case 2: return documento(db, g, fila, texto);
    case 3: return orden(g, fila, texto);
    case 6:
    case 7: return edad(columna, texto);
    case 8: {
        const QString t = texto.trimmed();
        // Gestation months must be 4 to 9, but only an all-digit text is range-checked.
        if (EsNumero(t) && (Valor(t) < 4 || Valor(t) > 9))
            return rechaza(QString::fromUtf8("El valor para los meses de gestación no es el correcto, verifique...!!!"),
                           texto);
        return acepta(texto.toUpper());
    }
    case 9: {
        const QString t = texto.trimmed();
        // A blank dose is refused, and an all-digit dose other than 1 or 2 (such as "3") is also
        // refused.
        if (t.isEmpty()) return rechaza(QString::fromUtf8("Debe ingresar un valor válido para la Dosis aplicada"), texto);
        if (EsNumero(t) && Valor(t) != 1 && Valor(t) != 2)
            return rechaza(QString::fromUtf8("El valor para la Dosis válido, verifique...!!!"), texto);
        return acepta(texto.toUpper());
    }
    case 10:
        return codigo(texto, maxGrupoRiesgo, "Debe ingresar un valor para el código de Población en Riesgo",
                      "El valor para el código de Población en Riesgo no es válido, verifique...!!!");
    case 11:
        return codigo(texto, maxCoMorbilidad, "Debe ingresar un valor para el código de Co-Morbilidad",
                      "El valor para el código de Co-Morbilidad no es válido, verifique...!!!");
    default: return acepta(texto.toUpper());
    }
}

// Deletes every Registro row under the formulario's saved key and records each distinct key in
// RegisEli first. It returns what exec reports for the DELETE, or 0 when no row matches.
int EliminaFormulario(Database& db, const Formulario& f) {
    // The number as the index holds it: one that no formulario can carry deletes nothing.
    const QVariantList clave = registro::ValoresClaveGuardada(f.codEst, f.fechaVac, double(Valor(f.nroFormula)));
    const QString donde =
        QStringLiteral(" FROM Registro WHERE %1").arg(QLatin1String(registro::kPorClaveGuardada));
    Transaction t(db);
    // The keys are read before the delete because the rows are gone afterwards.
    const ResultSet claves = db.query("SELECT DISTINCT CCod_Est, NroFormula, DFechaVac" + donde, clave);
    if (claves.isEmpty()) return 0;
    Statement anota = db.prepare("INSERT INTO RegisEli (CCod_Est, NroFormula, DFechaVac) VALUES (?, ?, ?)");
    // Each distinct key is recorded inside the same transaction as the delete, so both are
    // committed together.
    for (const Row& r : claves) anota.run({r["CCod_Est"], r["NroFormula"], r["DFechaVac"]});
    const int filas = db.exec("DELETE" + donde, clave);
    t.commit();
    return filas;
}

}  // namespace eliminacion
