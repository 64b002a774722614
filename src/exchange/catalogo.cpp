/*
 * Describes the catalog archive and checks its values. Archivos holds the fixed list of files,
 * their tables and their fields. dbf() turns each entry into an import description that reads
 * every field as text, and Paquete folds the list into the ArchivoIntercambio shared with the
 * unpacking. VerificaValor then judges each imported value by its Toma and by the width anchos
 * gives its destination column, throwing ValorInvalido with the file, row and field.
 */
#include "exchange/catalogo.h"

#include "exchange/anchos.h"

#include <cmath>
#include <limits>

namespace catalogo {

namespace {
using T = Toma;
}  // namespace

TablaDbf Archivo::dbf() const {
    TablaDbf t;
    t.tabla = tabla;
    t.archivo = archivo;
    t.temporal = true;
    // Every field becomes a character field named the same on both sides, so values arrive as text
    // and are judged only later by VerificaValor.
    for (const Campo& c : campos) t.campos << CampoDbf{c.campo, c.campo, 'C', 1, 0};
    return t;
}

const QList<Archivo>& Archivos() {
    // Built once on first use; this order is the order of check, import, deletion and dropping
    // through Paquete. Fields marked Leido carry no destination, so they never reach the width
    // check.
    static const QList<Archivo> archivos = {
        {"vrelesta.dbf", "vrelestab",
         {{"estcests", T::Entero32, "T_Establec.CCod_Est"}, {"estcesthis", T::Leido}, {"estcestsis", T::Leido},
          {"esttdscl", T::Texto, "T_Establec.CNom_EST"}, {"estctests", T::Texto, "T_Establec.CCodTEst"},
          {"estcdpto", T::CodigoOpcional, "T_Establec.CCOD_DPTO"}, {"estcprov", T::CodigoOpcional, "T_Establec.CCOD_PROV"},
          {"estcdist", T::CodigoOpcional, "T_Establec.CCOD_DIST"}, {"estcdisa", T::Entero16, "T_Establec.CCOD_DISA"},
          {"estcred", T::CodigoOpcional, "T_Establec.CCOD_RED"}, {"estcmicred", T::CodigoOpcional, "T_Establec.CCOD_MRED"},
          {"esttdirec", T::Texto, "T_Establec.CDir_est"}, {"ESTCEST", T::Texto, "T_Establec.ESTCEST"}}},
        {"vrelmicr.dbf", "vrelmicred",
         {{"mrecdisa", T::Entero16, "T_MicroRed.CCod_DISA"}, {"mrecred", T::Codigo, "T_MicroRed.CCod_RED"},
          {"mrecmicro", T::Codigo, "T_MicroRed.CCod_MREC"}, {"mretdscl", T::Texto, "T_MicroRed.CDes_MRed"},
          {"MRETDSCA", T::Texto, "T_MicroRed.MRETDSCA"}, {"MRETDIREC", T::Texto, "T_MicroRed.MRETDIREC"},
          {"mrecdpto", T::CodigoOpcional, "T_MicroRed.CCod_Dpto"}, {"mrecprov", T::CodigoOpcional, "T_MicroRed.CCod_Prov"},
          {"mrecdist", T::CodigoOpcional, "T_MicroRed.CCod_Dist"}, {"MRECEST", T::Texto, "T_MicroRed.MRECEST"},
          {"MRETRESPON", T::Texto, "T_MicroRed.MRETRESPON"}, {"MRENTELEF", T::Texto, "T_MicroRed.MRENTELEF"},
          {"MRETMAIL", T::Texto, "T_MicroRed.MRETMAIL"}}},
        {"vrelRede.dbf", "vrelRedes",
         {{"redcdisa", T::Entero16, "T_Red.CCod_DISA"}, {"redccodred", T::Codigo, "T_Red.CCod_RED"},
          {"redtdscl", T::Texto, "T_Red.CDes_RED"}, {"REDTDSCA", T::Texto, "T_Red.REDTDSCA"},
          {"REDTDIREC", T::Texto, "T_Red.REDTDIREC"}, {"REDCDPTO", T::Texto, "T_Red.REDCDPTO"},
          {"REDCPROV", T::Texto, "T_Red.REDCPROV"}, {"REDCDIST", T::Texto, "T_Red.REDCDIST"},
          {"REDTRESPON", T::Texto, "T_Red.REDTRESPON"}, {"REDNTELF", T::Texto, "T_Red.REDNTELF"},
          {"REDTMAIL", T::Texto, "T_Red.REDTMAIL"}, {"REDCEST", T::Texto, "T_Red.REDCEST"}}},
        {"vreldpto.dbf", "vreldpto",
         {{"dptcdpto", T::Codigo, "T_Departamento.CCod_Dpto"}, {"dpttdscl", T::Texto, "T_Departamento.CDes_Dpto"},
          {"DPTTDSCA", T::Texto, "T_Departamento.DPTTDSCA"}}},
        {"vrelprov.dbf", "vrelprov",
         {{"prvcdpto", T::Codigo, "T_Provincia.CCod_Dpto"}, {"prvcprov", T::Codigo, "T_Provincia.CCod_Prov"},
          {"prvtdscl", T::Texto, "T_Provincia.CDes_Prov"}, {"PRVTDSCA", T::Texto, "T_Provincia.PRVTDSCA"},
          {"PRVQPOB02", T::Numero, "T_Provincia.PRVQPOB02"}, {"PRVTCOORD", T::Texto, "T_Provincia.PRVTCOORD"},
          {"PRVCUMOD", T::Texto, "T_Provincia.PRVCUMOD"}, {"PRVFULTM", T::FechaTexto, "T_Provincia.PRVFULTM"},
          {"PRVCUCREA", T::Texto, "T_Provincia.PRVCUCREA"}}},
        {"vreldist.dbf", "vreldist",
         {{"dstcdpto", T::Codigo, "T_Ubigeo.CCod_Dpto"}, {"dstcprov", T::Codigo, "T_Ubigeo.CCod_Prov"},
          {"dstcdist", T::Codigo, "T_Ubigeo.CCod_Dist"}, {"dsttdscl", T::Texto, "T_Ubigeo.CDesUbi"}}},
    };
    return archivos;
}

// A linear search over the six entries; an unknown name throws std::invalid_argument instead of
// returning a default.
const Archivo& PorTabla(const QString& tabla) {
    for (const Archivo& a : Archivos())
        if (a.tabla.compare(tabla, Qt::CaseInsensitive) == 0) return a;
    throw std::invalid_argument("tabla de catalogo desconocida");
}

const ArchivoIntercambio& Paquete() {
    static const ArchivoIntercambio paquete = [] {
        ArchivoIntercambio p;
        // Each file name goes into both verificacion and borrado, and each table into eliminacion,
        // so every stage walks the same six items in the same order.
        for (const Archivo& a : Archivos()) {
            p.importacion << a.dbf();
            p.verificacion << a.archivo;
            p.borrado << a.archivo;
            p.eliminacion << a.tabla;
        }
        p.finEstado = ".zip";
        p.corrida = "actualizacion";
        return p;
    }();
    return paquete;
}

// The two-argument arg fills %3 and %4 in one pass, so a motivo that itself contains a marker such
// as "%1" is not substituted again.
ValorInvalido::ValorInvalido(const QString& archivo_, qint64 fila_, const QString& campo_, const QString& motivo)
    : std::runtime_error(QStringLiteral("El archivo %1 tiene un valor no válido en la fila %2, campo %3: %4")
                             .arg(archivo_)
                             .arg(fila_)
                             .arg(campo_, motivo)
                             .toStdString()),
      archivo(archivo_), campo(campo_), fila(fila_) {}

void VerificaValor(const Archivo& a, qint64 fila, const Campo& c, const QVariant& valor) {
    // Null becomes empty text. limpio is the trimmed form used for the integer and number parses,
    // while texto keeps the original for messages and the two-character test.
    const QString texto = valor.isNull() ? QString() : valor.toString();
    const QString limpio = texto.trimmed();
    // falla throws, so nothing after a failing check runs.
    auto falla = [&](const QString& motivo) { throw ValorInvalido(a.archivo, fila, c.campo, motivo); };
    auto entero = [&](qint64 minimo, qint64 maximo, const char* que) {
        bool ok = false;
        const qint64 n = limpio.toLongLong(&ok);
        if (!ok || n < minimo || n > maximo)
            falla(QStringLiteral("\"%1\" no es %2 (número entero de %3 a %4).").arg(texto, QString::fromUtf8(que))
                      .arg(minimo)
                      .arg(maximo));
    };
    switch (c.toma) {
    case Toma::Texto:
    case Toma::FechaTexto:
    case Toma::Leido:
        break;
    case Toma::Codigo:
        // Both the raw and the trimmed text must be two characters: "01" passes, while " 1" fails
        // because trimming leaves one.
        if (texto.size() != 2 || limpio.size() != 2)
            falla(QStringLiteral("el código \"%1\" debe tener dos caracteres.").arg(texto));
        break;
    case Toma::CodigoOpcional:
        // Empty text passes, but two spaces fail because they trim to nothing.
        if (!texto.isEmpty() && (texto.size() != 2 || limpio.size() != 2))
            falla(QStringLiteral("el código \"%1\" debe tener dos caracteres.").arg(texto));
        break;
    case Toma::Entero16:
        // Empty text fails here, since toLongLong reports no success on it.
        entero(-32768, 32767, "un código válido");
        break;
    case Toma::Entero32:
        entero(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), "un código válido");
        break;
    case Toma::Numero: {
        // Empty text returns at once, which skips the width check below as well.
        if (limpio.isEmpty()) return;
        bool ok = false;
        const double n = limpio.toDouble(&ok);
        if (!ok || !std::isfinite(n) || std::abs(n) > 9.0e15)
            falla(QStringLiteral("\"%1\" no es un número.").arg(texto));
        break;
    }
    }
    // A destination such as "T_Establec.CCodTEst" splits at its first dot into table and column; a
    // column absent from the width list is not checked. Excede receives the untrimmed value.
    if (const anchos::Ancho* ancho = c.destino.isEmpty() ? nullptr : anchos::De(c.destino.section('.', 0, 0), c.destino.section('.', 1))) {
        const QString por = anchos::Excede(*ancho, valor);
        if (!por.isEmpty()) falla(QStringLiteral("\"%1\" no cabe en %2 (%3).").arg(texto, c.destino, por));
    }
}

}  // namespace catalogo
