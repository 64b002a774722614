// filtroreporte.cpp — the two renderings of a report screen's choices.
#include "reporting/filtroreporte.h"

#include "platform/formats.h"

#include <stdexcept>

namespace {

using Nivel = FiltraNivel::Nivel;

// An establishment's code as the follow-up writes and binds it.
qlonglong numeroEstablecimiento(const QString& codigo) { return codigo.trimmed().toLongLong(); }

void soloNinos(Nivel n) {
    // the children's list is read by network, micro-network, establishment
    // or hospital: a level the follow-up never offers has no rendering there
    if (n == Nivel::Hospitales || n == Nivel::Otros)
        throw std::logic_error("the follow-up reads no level of all hospitals or of institutions");
}

// A network's code repeats across directorates: the follow-up names the
// directorate before a network or micro-network, when there is one to name.
// Without it the formula and the listing both take that network's code in
// every directorate.
bool conDisa(const FiltroReporte& f) { return !f.disa.toString().trimmed().isEmpty(); }

QString formulaNinos(const FiltroReporte& f) {
    const FiltraNivel::Eleccion& e = f.nivel;
    soloNinos(e.nivel);
    const QString disa =
        conDisa(f) ? "{TEstablec.CCOD_DISA}=" + QString::number(f.disa.toLongLong()) + " and " : QString();
    QString nivel;
    switch (e.nivel) {
    case Nivel::Red: nivel = disa + "{TEstablec.CCOD_RED}=" + TextoFormula(e.red) + " and "; break;
    case Nivel::MicroRed:
        nivel = disa + "{TEstablec.CCOD_MRED}=" + TextoFormula(e.microred) + " and  {TEstablec.CCOD_RED}=" +
                TextoFormula(e.red) + " and ";
        break;
    case Nivel::Establecimiento:
    case Nivel::Hospital:
        nivel = "{Registro.CCod_Est}=" + QString::number(numeroEstablecimiento(e.establecimiento)) + " and ";
        break;
    default: break;
    }
    return nivel + f.formulaBase;
}

QString condicionNinos(const FiltroReporte& f, QVariantList& valores) {
    const FiltraNivel::Eleccion& e = f.nivel;
    soloNinos(e.nivel);
    // the view's columns, bare or as the listing qualifies them
    const bool calificada = !f.vista.isEmpty();
    const auto columna = [&](const char* bare, const char* calificado) {
        return calificada ? f.vista + "." + calificado : QString::fromLatin1(bare);
    };
    QStringList terminos;
    switch (e.nivel) {
    case Nivel::MicroRed:
    case Nivel::Red:
        if (conDisa(f)) {
            terminos << columna("CCod_DISA", "CCod_DISA");
            valores << f.disa;
        }
        terminos << columna("CCod_RED", "CCOD_RED");
        valores << e.red;
        if (e.nivel == Nivel::MicroRed) {
            terminos << columna("CCod_MREC", "CCod_MREC");
            valores << e.microred;
        }
        break;
    case Nivel::Establecimiento:
    case Nivel::Hospital:
        terminos << columna("CCod_Est", "CCod_Est");
        valores << numeroEstablecimiento(e.establecimiento);
        break;
    default: break;
    }
    if (terminos.isEmpty()) return {};
    return " WHERE " + terminos.join(" = ? AND ") + " = ?";
}

}  // namespace

QString FormulaFiltro(const FiltroReporte& f) {
    if (f.forma == FiltroReporte::Forma::Ninos) return formulaNinos(f);
    return "{Registro.DFechaVac} >= " + FechaFormula(f.desde) + " and {Registro.DFechaVac} <= " +
           FechaFormula(f.hasta) + " and {TEstablec.CCod_Disa} = " + QString::number(f.disa.toLongLong()) +
           FiltraNivel::piezaFormula(f.nivel) + FiltraUbigeo::piezaFormula(f.lugar);
}

QString CondicionFiltro(const FiltroReporte& f, QVariantList& valores) {
    if (f.forma == FiltroReporte::Forma::Ninos) return condicionNinos(f, valores);
    valores << formats::dbDate(f.desde) << formats::dbDate(f.hasta);
    QString c = " WHERE CRegistro.DFechaVac >= ? AND CRegistro.DFechaVac <= ?";
    c += FiltraUbigeo::condicionListado(f.lugar, f.relacion, valores);
    c += FiltraNivel::condicionListado(f.nivel, f.disa, valores);
    return c;
}
