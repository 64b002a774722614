/*
 * Reads the built-in width list once into a lookup keyed by lower-case "tabla.columna", then
 * judges values against it. De and Columnas read that lazily built list. Excede checks one value
 * in C++, and CabeSql builds the matching SQL test; both switch on the same Ancho kinds. Integer
 * values go through the helper entero, which accepts integer, whole double and numeric text
 * values.
 */
#include "exchange/anchos.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <limits>
#include <stdexcept>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the registration sits in this file-scope
// function, which lista() calls before opening the resource.
static void cargaRecursosDeIntercambio() { Q_INIT_RESOURCE(anchos); }

namespace anchos {

namespace {

struct Lista {
    QHash<QString, Ancho> porColumna;     // "tabla.columna" in lower case
    // Names as written in the file, in file order; a name given twice appears twice here, while
    // the hash keeps the later kind.
    QStringList orden;
};

// Maps the second word of a line to an Ancho: "text(25)" gives Texto with 25 characters, bare
// "text" gives Texto of any length, and the other known words give their kind with no count; any
// other word throws, quoting the whole line.
Ancho lee(const QString& tipo, const QString& linea) {
    static const QRegularExpression texto(QStringLiteral("^text\\((\\d+)\\)$"));
    if (const auto m = texto.match(tipo); m.hasMatch()) return {Ancho::Texto, m.captured(1).toInt()};
    if (tipo == QLatin1String("text")) return {Ancho::Texto, 0};
    if (tipo == QLatin1String("integer")) return {Ancho::Entero, 0};
    if (tipo == QLatin1String("long")) return {Ancho::Largo, 0};
    if (tipo == QLatin1String("number")) return {Ancho::Numero, 0};
    if (tipo == QLatin1String("date")) return {Ancho::Fecha, 0};
    if (tipo == QLatin1String("time")) return {Ancho::Hora, 0};
    throw std::logic_error(("anchos.txt: unknown kind in line: " + linea).toStdString());
}

const Lista& lista() {
    // Built on the first call; if the lambda throws, the static stays uninitialized and the next
    // call tries again. Blank lines and lines starting with # are skipped; every other line must
    // split on whitespace into exactly two words, the first holding a dot.
    static const Lista l = [] {
        cargaRecursosDeIntercambio();
        QFile f(QStringLiteral(":/intercambio/anchos.txt"));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) throw std::logic_error("anchos.txt is not built in");
        Lista out;
        for (const QString& bruta : QString::fromUtf8(f.readAll()).split('\n')) {
            const QString linea = bruta.trimmed();
            if (linea.isEmpty() || linea.startsWith('#')) continue;
            const QStringList partes = linea.split(QRegularExpression(QStringLiteral("\\s+")));
            if (partes.size() != 2 || !partes[0].contains('.'))
                throw std::logic_error(("anchos.txt: bad line: " + linea).toStdString());
            out.porColumna.insert(partes[0].toLower(), lee(partes[1], linea));
            out.orden << partes[0];
        }
        return out;
    }();
    return l;
}

// Reads v as a 64-bit whole number into *n and reports success. Unsigned 64-bit values above the
// qint64 maximum fail. A double must lie within the ±9.0e18 bounds, inside qint64's range, so the
// cast is defined, and must be whole: 7.0 gives 7, 3.5 fails, and NaN fails every comparison.
// Anything else is parsed as trimmed text, so " 12 " gives 12.
bool entero(const QVariant& v, qint64* n) {
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        *n = v.toLongLong();
        return v.typeId() != QMetaType::ULongLong || v.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (!(d >= -9.0e18 && d <= 9.0e18) || d != double(qint64(d))) return false;
        *n = qint64(d);
        return true;
    }
    default: {
        bool ok = false;
        *n = v.toString().trimmed().toLongLong(&ok);
        return ok;
    }
    }
}

QString rango(qint64 minimo, qint64 maximo) {
    return QStringLiteral("admite números enteros de %1 a %2").arg(minimo).arg(maximo);
}

}  // namespace

const Ancho* De(const QString& tabla, const QString& columna) {
    const auto& m = lista().porColumna;
    const auto it = m.constFind((tabla + '.' + columna).toLower());
    return it == m.constEnd() ? nullptr : &it.value();
}

QStringList Columnas() { return lista().orden; }

QString Excede(const Ancho& a, const QVariant& valor) {
    if (valor.isNull()) return {};
    switch (a.tipo) {
    case Ancho::Texto: {
        const qsizetype n = valor.toString().size();
        // Length is counted in QString units of the untrimmed text. A caracteres of 0 lets any
        // length through; text(25) with 30 characters gives "admite hasta 25 caracteres, tiene
        // 30".
        if (a.caracteres > 0 && n > a.caracteres)
            return QStringLiteral("admite hasta %1 caracteres, tiene %2").arg(a.caracteres).arg(n);
        return {};
    }
    case Ancho::Entero:
    case Ancho::Largo: {
        // Blank text in an integer column counts as absent, like Null.
        if (valor.typeId() == QMetaType::QString && valor.toString().trimmed().isEmpty()) return {};
        // Entero spans the qint16 range and Largo the qint32 range: 40000 fails Entero with
        // "admite números enteros de -32768 a 32767" but fits Largo.
        const qint64 minimo = a.tipo == Ancho::Entero ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint32>::min();
        const qint64 maximo = a.tipo == Ancho::Entero ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
        qint64 n = 0;
        if (!entero(valor, &n) || n < minimo || n > maximo) return rango(minimo, maximo);
        return {};
    }
    case Ancho::Numero:
    case Ancho::Fecha:
    case Ancho::Hora:
        return {};
    }
    return {};
}

QString CabeSql(const Ancho& a, const QString& expr) {
    switch (a.tipo) {
    case Ancho::Texto:
        if (a.caracteres <= 0) return {};
        return QStringLiteral("(%1 IS NULL OR length(%1) <= %2)").arg(expr).arg(a.caracteres);
    case Ancho::Entero:
    case Ancho::Largo: {
        // Only unsigned digit strings are vouched for: 4 digits top out at 9999, inside the 16-bit
        // range, and 9 digits at 999999999, inside the 32-bit range. Empty text, signs or other
        // characters make the expression false.
        const int digitos = a.tipo == Ancho::Entero ? 4 : 9;   // any number of that many digits fits
        return QStringLiteral("(%1 IS NULL OR (%1 <> '' AND %1 NOT GLOB '*[^0-9]*' AND length(%1) <= %2))")
            .arg(expr)
            .arg(digitos);
    }
    case Ancho::Numero:
    case Ancho::Fecha:
    case Ancho::Hora:
        return {};
    }
    return {};
}

}  // namespace anchos
