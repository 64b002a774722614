/*
 * Turns a coverage screen's choices into what a report run needs: the selection formula, the
 * positional parameters and the report file, or only a message when the level cannot be resolved.
 * ArmaSeleccion takes one of two paths. By place of vaccination it skips the level altogether;
 * otherwise nivel::Resuelve picks the scope, and each scope writes its own formula and names.
 * ArmaTotales does the same for the district totals and appends a date range to every scope. The
 * geography piece and the place names arrive ready from the caller and are only appended.
 */
#include "reports/cobertura.h"

#include "core/descripcion.h"
#include "platform/formats.h"

namespace cobertura {

using nivel::Alcance;
using nivel::Como;
using nivel::Igual;
using nivel::Parametro;

namespace {

// The dose condition that opens every coverage formula; the parentheses keep its or apart from the
// and terms that follow.
const char* kDosis = "({Registro.NroDosis}='3' or {Registro.NroDosis}='P')";

// The population's ending; "conBlanco" keeps the trailing blank that some
// of the formulas carry.
QString FinPoblacion(Poblacion p, bool conBlanco) {
    const QString blanco = conBlanco ? " " : "";
    switch (p) {
    case Poblacion::Objetivo: return " and {T_GrpoEdad.BACTIVO}=True" + blanco;
    case Poblacion::EnRiesgo: return " and {T_GrpoEdad.BACTIVO}=False" + blanco;
    case Poblacion::Todos: return {};
    }
    return {};
}

const char* kTodosUbigeo = " TODOS ";

}  // namespace

Seleccion ArmaSeleccion(const Eleccion& e) {
    Seleccion s;
    const QString geo = e.geografia.pieza;
    const QStringList& lugares = e.geografia.nombres;
    const QStringList ubigeo{Parametro("departamento", lugares.value(0, kTodosUbigeo)),
                             Parametro("provincia", lugares.value(1, kTodosUbigeo)),
                             Parametro("distrito", lugares.value(2, kTodosUbigeo))};
    const QString desc = Parametro("descrireporte", DescripcionPrograma());
    const QString disa = Parametro("descridisa", e.descripcionDisa);
    const QString fecha = Parametro("fechaini", formats::shortDate(e.fecha));
    // Nine parameters in a fixed order, because they are set by index: description, directorate,
    // network, micro-network, establishment, date, then department, province and district.
    const auto niveles = [&](const QString& red, const QString& mred, const QString& est) {
        return QStringList{desc, disa, Parametro("descrired", red), Parametro("descrimicrored", mred),
                           Parametro("descriestable", est), fecha} +
               ubigeo;
    };

    // This path never calls nivel::Resuelve and writes no directorate, so a level that cannot be
    // resolved does not stop it.
    if (e.vacunacion) {
        // the place of vaccination: neither the directorate nor the level
        s.formula = kDosis + geo + FinPoblacion(e.poblacion, false);
        s.parametros = niveles(kTodosUbigeo, kTodosUbigeo, kTodosUbigeo);
        s.archivo = "CoberturaLV.rpt";
        return s;
    }
    // With a message only mensaje is set, and formula and archivo stay empty.
    const nivel::Resultado r = nivel::Resuelve(e.nivel);
    if (!r.mensaje.isEmpty()) {
        s.mensaje = r.mensaje;
        return s;
    }
    const nivel::Eleccion& n = e.nivel;
    // p1 keeps the trailing blank and p2 drops it; each scope below uses the one its formula
    // carries, and geo always comes last.
    const QString p1 = FinPoblacion(e.poblacion, true), p2 = FinPoblacion(e.poblacion, false);
    const QString cabeza = QString(kDosis) + " and " + Igual("TEstablec.CCod_DISA", e.disa);
    s.archivo = "Cobertura.rpt";
    switch (r.alcance) {
    case Alcance::Disa:
        s.formula = cabeza + p1 + geo;
        s.parametros = niveles("Todos", "Todos", "Todos");
        break;
    case Alcance::Red:
        s.formula = cabeza + " and " + Igual("TEstablec.CCod_RED", n.red) + p2 + geo;
        s.parametros = niveles(n.textoRed, "Todos", "Todos");
        break;
    case Alcance::MicroRed:
        s.formula = cabeza + " and " + Igual("TEstablec.CCod_RED", n.red) + " and " +
                    Como("TEstablec.CCod_MRED", n.microred) + p2 + geo;
        s.parametros = niveles(n.textoRed, n.textoMicroRed, "Todos");
        break;
    case Alcance::Establecimiento:
        s.formula = cabeza + " and " + Igual("TEstablec.CCod_Est", n.establecimiento) + p1 + geo;
        s.parametros = niveles(n.textoRed, n.textoMicroRed, n.textoEstablecimiento);
        break;
    // Hospital and Hospitales open with Como for the directorate instead of cabeza's Igual, and
    // both name the network and the micro-network " Ninguna ".
    case Alcance::Hospital:
        s.formula = QString(kDosis) + " and " + Como("TEstablec.CCod_DISA", e.disa) + " and " +
                    Como("TEstablec.CCod_Est", n.establecimiento) + p1 + geo;
        s.parametros = niveles(" Ninguna ", " Ninguna ", n.textoEstablecimiento);
        break;
    case Alcance::Hospitales:
        s.formula = QString(kDosis) + " and " + Como("TEstablec.CCod_DISA", e.disa) +
                    " and ({TEstablec.CCodTEst} = '01' or {TEstablec.CCodTEst} = '04')" + p1 + geo;
        s.parametros = niveles(" Ninguna ", " Ninguna ", n.textoEstablecimiento);
        break;
    // Neither institution scope writes a directorate, and both switch the file to
    // CoberturaOtros.rpt.
    case Alcance::Instituciones:
        s.formula = QString(kDosis) + " and {Institucion.CCod_INS}<>'01'" + p1 + geo;
        s.parametros = niveles(" OTRO ", " OTRO ", n.textoEstablecimiento);
        s.archivo = "CoberturaOtros.rpt";
        break;
    case Alcance::Institucion:
        s.formula = QString(kDosis) + " and " + Como("Institucion.CUnionIns", n.establecimiento) + p2 + geo;
        s.parametros = niveles(" OTRO ", " OTRO ", n.textoEstablecimiento);
        s.archivo = "CoberturaOtros.rpt";
        break;
    }
    return s;
}

Seleccion ArmaTotales(const nivel::Eleccion& n, const QString& disa, const QDate& inicio, const QDate& fin) {
    Seleccion s;
    const nivel::Resultado r = nivel::Resuelve(n);
    if (!r.mensaje.isEmpty()) {
        s.mensaje = r.mensaje;
        return s;
    }
    const QString fechas = " and {Registro.Fecha} >= " + formats::hashDate(inicio) +
                           " and {Registro.Fecha} <= " + formats::hashDate(fin);
    const QString cabeza = Como("T_Establec.CCod_DISA", disa);
    switch (r.alcance) {
    case Alcance::Disa: s.formula = cabeza; break;
    case Alcance::Red: s.formula = cabeza + " and " + Como("T_Establec.CCod_RED", n.red); break;
    case Alcance::MicroRed:
        s.formula = cabeza + " and " + Como("T_Establec.CCod_RED", n.red) + " and " +
                    Como("T_Establec.CCod_MRED", n.microred);
        break;
    case Alcance::Establecimiento:
    case Alcance::Hospital: s.formula = cabeza + " and " + Como("T_Establec.CCod_Est", n.establecimiento); break;
    case Alcance::Hospitales:
        s.formula = cabeza + " and ({T_Establec.CCodTEst} = '01' or {T_Establec.CCodTEst} = '04')";
        break;
    case Alcance::Instituciones: s.formula = "{Institucion.CCod_INS}<>'01'"; break;
    case Alcance::Institucion: s.formula = Como("Institucion.CUnionIns", n.establecimiento); break;
    }
    // The date range is appended after the switch, so every scope is bounded by date, the
    // institution scopes included.
    s.formula += fechas;
    // The level option, not the resolved scope, decides the names. With Hospital both MRED and RED
    // read HOSPITAL, with Otros both read OTRO, and otherwise they take the micro-network and
    // network names.
    const QString nivelTexto = n.opcion == nivel::Opcion::Hospital ? "HOSPITAL"
                               : n.opcion == nivel::Opcion::Otros  ? "OTRO"
                                                                   : QString();
    // The order ESTB, MRED, RED, fechaini, fechafin is the order in which they are set by index.
    s.parametros << Parametro("ESTB", n.textoEstablecimiento)
                 << Parametro("MRED", nivelTexto.isEmpty() ? n.textoMicroRed : nivelTexto)
                 << Parametro("RED", nivelTexto.isEmpty() ? n.textoRed : nivelTexto)
                 << Parametro("fechaini", formats::shortDate(inicio)) << Parametro("fechafin", formats::shortDate(fin));
    s.archivo = "ConsolidaDistritoTotal.rpt";
    return s;
}

}  // namespace cobertura
