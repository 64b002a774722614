/*
 * Turns the Vacunados screen's choices into what a report run needs. Filtro maps the scope onto
 * the level filter. From that filter, ArmaSeleccion renders both the selection formula and the
 * listing's condition with its bound values, and adds seven named parameters. ArchivoReporte picks
 * the report file for each breakdown. SentenciaListado and EncabezadosListado give the listing
 * statement and its headings, matched column for column.
 */
#include "reports/cumplimiento.h"

#include "platform/formats.h"

namespace cumplimiento {

namespace {
QString parametro(const QString& nombre, const QString& valor) { return nombre + " ; " + valor + "; TRUE"; }
}  // namespace

FiltroReporte Filtro(const Eleccion& e) {
    FiltroReporte f;
    f.desde = e.desde;
    f.hasta = e.hasta;
    f.disa = e.disa;
    switch (e.alcance) {
    case Alcance::Todos: f.nivel.nivel = FiltraNivel::Nivel::Directorate; break;
    case Alcance::Red: f.nivel.nivel = FiltraNivel::Nivel::Red; break;
    case Alcance::MicroRed: f.nivel.nivel = FiltraNivel::Nivel::MicroRed; break;
    }
    // The network code is set for Red and MicroRed, the micro-network code only for MicroRed; both
    // stay empty otherwise.
    if (e.alcance != Alcance::Todos) f.nivel.red = e.red;
    if (e.alcance == Alcance::MicroRed) f.nivel.microred = e.microred;
    return f;
}

Seleccion ArmaSeleccion(const Eleccion& e) {
    Seleccion s;
    const FiltroReporte f = Filtro(e);
    // The formula and the condition come from the same filter, so the preview and the listing
    // select the same rows; CondicionFiltro also fills s.valores.
    s.formula = FormulaFiltro(f);
    s.condicion = CondicionFiltro(f, s.valores);
    const QString mred = e.alcance == Alcance::Todos      ? QStringLiteral("TODOS")
                         : e.alcance == Alcance::MicroRed ? e.textoMicroRed
                                                          : e.textoRed;
    // This order fixes the parameter positions 0 to 6.
    s.parametros << parametro("desde", formats::shortDate(e.desde)) << parametro("hasta", formats::shortDate(e.hasta))
                 << parametro("disa", e.nomDisa) << parametro("mred", mred) << parametro("dpto", e.dpto)
                 << parametro("prov", e.prov) << parametro("dist", e.dist);
    return s;
}

QString ArchivoReporte(Detalle d) {
    switch (d) {
    case Detalle::Dosis: return "Rpt_Cumplimiento.rpt";
    case Detalle::Sexo: return "Rpt_CumplimientoS.rpt";
    case Detalle::Todo: return "Rpt_CumplimientoT.rpt";
    case Detalle::Riesgo: return "Rpt_CumRiesgo.rpt";
    case Detalle::CoMorbilidad: return "Rpt_CumCoMorbilidad.rpt";
    }
    // Only a value outside the five listed breakdowns reaches this line, and it gets an empty file
    // name.
    return {};
}

// The statement has no WHERE of its own; ArmaSeleccion's condition is appended to it. The inner
// joins keep only registrations whose establishment and directorate rows exist.
QString SentenciaListado() {
    return "SELECT CRegistro.CCod_Est, CRegistro.CNom_EST, CRegistro.CCodTEst, CRegistro.NroFormula, "
           "CRegistro.DFechaVac, CRegistro.NCod_Reg, CRegistro.CNroDNI, CRegistro.CNroDNIOrd, CRegistro.CCod_INS, "
           "CRegistro.CDes_INS, CRegistro.CCod_Ubi, CRegistro.NroDosis, CRegistro.Edad, CRegistro.TipoEdad, "
           "CRegistro.Sexo, CRegistro.MesGes, CRegistro.CCod_GRi, CRegistro.Desc_CoMor, CRegistro.CVacuDNI, "
           "CRegistro.\"T_Vacunador.CNombre\", CRegistro.CSuperDNI, CRegistro.\"Integrante.CNombre\" "
           "FROM (CRegistro INNER JOIN T_Establec ON CRegistro.CCod_Est = T_Establec.CCod_Est) "
           "INNER JOIN T_DISAS ON T_Establec.CCOD_DISA = T_DISAS.CCod_DISA";
}

// The 22 headings follow the order of the 22 selected columns.
QStringList EncabezadosListado() {
    return {QString::fromUtf8("código establecimiento"), "establecimiento",
            QString::fromUtf8("código Tipo de Establecimiento"), QString::fromUtf8("Número formulario"),
            QString::fromUtf8("Fecha de Vacunación"), "Num. Reg.", "DNI del Vacunado", "Orden (hijo)",
            QString::fromUtf8("Código Inst."), "Sub-Sector", "UBIGEO de procedencia", "Dosis", "Edad",
            "Tipo de edad", "Sexo", QString::fromUtf8("Mes Gestión"), QString::fromUtf8("Código Grupo Riesgo"),
            "Grupo Riesgo", "DNI Vacunador", "Vacunador", "DNI Supervisor", "Supervisor"};
}

}  // namespace cumplimiento
