#include "exchange/catalogo.h"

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
    for (const Campo& c : campos) t.campos << CampoDbf{c.campo, c.campo, 'C', 1, 0};
    return t;
}

const QList<Archivo>& Archivos() {
    static const QList<Archivo> archivos = {
        {"vrelesta.dbf", "vrelestab",
         {{"estcests", T::Entero32}, {"estcesthis", T::Leido}, {"estcestsis", T::Leido}, {"esttdscl", T::Texto},
          {"estctests", T::Texto}, {"estcdpto", T::CodigoOpcional}, {"estcprov", T::CodigoOpcional},
          {"estcdist", T::CodigoOpcional}, {"estcdisa", T::Entero16}, {"estcred", T::CodigoOpcional},
          {"estcmicred", T::CodigoOpcional}, {"esttdirec", T::Texto}, {"ESTCEST", T::Texto}}},
        {"vrelmicr.dbf", "vrelmicred",
         {{"mrecdisa", T::Entero16}, {"mrecred", T::Codigo}, {"mrecmicro", T::Codigo}, {"mretdscl", T::Texto},
          {"MRETDSCA", T::Texto}, {"MRETDIREC", T::Texto}, {"mrecdpto", T::CodigoOpcional},
          {"mrecprov", T::CodigoOpcional}, {"mrecdist", T::CodigoOpcional}, {"MRECEST", T::Texto},
          {"MRETRESPON", T::Texto}, {"MRENTELEF", T::Texto}, {"MRETMAIL", T::Texto}}},
        {"vrelRede.dbf", "vrelRedes",
         {{"redcdisa", T::Entero16}, {"redccodred", T::Codigo}, {"redtdscl", T::Texto}, {"REDTDSCA", T::Texto},
          {"REDTDIREC", T::Texto}, {"REDCDPTO", T::Texto}, {"REDCPROV", T::Texto}, {"REDCDIST", T::Texto},
          {"REDTRESPON", T::Texto}, {"REDNTELF", T::Texto}, {"REDTMAIL", T::Texto}, {"REDCEST", T::Texto}}},
        {"vreldpto.dbf", "vreldpto", {{"dptcdpto", T::Codigo}, {"dpttdscl", T::Texto}, {"DPTTDSCA", T::Texto}}},
        {"vrelprov.dbf", "vrelprov",
         {{"prvcdpto", T::Codigo}, {"prvcprov", T::Codigo}, {"prvtdscl", T::Texto}, {"PRVTDSCA", T::Texto},
          {"PRVQPOB02", T::Numero}, {"PRVTCOORD", T::Texto}, {"PRVCUMOD", T::Texto}, {"PRVFULTM", T::FechaTexto},
          {"PRVCUCREA", T::Texto}}},
        {"vreldist.dbf", "vreldist",
         {{"dstcdpto", T::Codigo}, {"dstcprov", T::Codigo}, {"dstcdist", T::Codigo}, {"dsttdscl", T::Texto}}},
    };
    return archivos;
}

const Archivo& PorTabla(const QString& tabla) {
    for (const Archivo& a : Archivos())
        if (a.tabla.compare(tabla, Qt::CaseInsensitive) == 0) return a;
    throw std::invalid_argument("tabla de catalogo desconocida");
}

QStringList NombresArchivos() {
    QStringList l;
    for (const Archivo& a : Archivos()) l << a.archivo;
    return l;
}

const ArchivoIntercambio& Paquete() {
    static const ArchivoIntercambio paquete = [] {
        ArchivoIntercambio p;
        for (const Archivo& a : Archivos()) {
            p.importacion << a.dbf();
            p.verificacion << a.archivo;
            p.borrado << a.archivo;
            p.eliminacion << a.tabla;
        }
        p.finEstado = ".zip";
        return p;
    }();
    return paquete;
}

ValorInvalido::ValorInvalido(const QString& archivo_, qint64 fila_, const QString& campo_, const QString& motivo)
    : std::runtime_error(QStringLiteral("El archivo %1 tiene un valor no válido en la fila %2, campo %3: %4")
                             .arg(archivo_)
                             .arg(fila_)
                             .arg(campo_, motivo)
                             .toStdString()),
      archivo(archivo_), campo(campo_), fila(fila_) {}

void VerificaValor(const Archivo& a, qint64 fila, const Campo& c, const QVariant& valor) {
    const QString texto = valor.isNull() ? QString() : valor.toString();
    const QString limpio = texto.trimmed();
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
        return;
    case Toma::Codigo:
        if (texto.size() != 2 || limpio.size() != 2)
            falla(QStringLiteral("el código \"%1\" debe tener dos caracteres.").arg(texto));
        return;
    case Toma::CodigoOpcional:
        if (!texto.isEmpty() && (texto.size() != 2 || limpio.size() != 2))
            falla(QStringLiteral("el código \"%1\" debe tener dos caracteres.").arg(texto));
        return;
    case Toma::Entero16:
        entero(-32768, 32767, "un código válido");
        return;
    case Toma::Entero32:
        entero(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), "un código válido");
        return;
    case Toma::Numero: {
        if (limpio.isEmpty()) return;
        bool ok = false;
        const double n = limpio.toDouble(&ok);
        if (!ok || !std::isfinite(n) || std::abs(n) > 9.0e15)
            falla(QStringLiteral("\"%1\" no es un número.").arg(texto));
        return;
    }
    }
}

}  // namespace catalogo
