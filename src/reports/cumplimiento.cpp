#include "reports/cumplimiento.h"

#include "platform/formats.h"
#include "platform/report.h"

namespace cumplimiento {

namespace {
QString parametro(const QString& nombre, const QString& valor) { return nombre + " ; " + valor + "; TRUE"; }
}  // namespace

Seleccion ArmaSeleccion(const Eleccion& e) {
    Seleccion s;
    s.parametros << parametro("desde", formats::shortDate(e.desde)) << parametro("hasta", formats::shortDate(e.hasta))
                 << parametro("disa", e.nomDisa);
    s.formula = "{Registro.DFechaVac} >= " + formats::hashDate(e.desde) + " and {Registro.DFechaVac} <= " +
                formats::hashDate(e.hasta) + " and {TEstablec.CCod_Disa} = " + QString::number(e.disa);
    s.condicion = " WHERE CRegistro.DFechaVac >= ? AND CRegistro.DFechaVac <= ? AND T_Establec.CCOD_DISA = ?";
    s.valores << formats::dbDate(e.desde) << formats::dbDate(e.hasta) << e.disa;
    switch (e.alcance) {
    case Alcance::Todos:
        s.parametros << parametro("mred", "TODOS");
        break;
    case Alcance::MicroRed:
        s.parametros << parametro("mred", e.textoMicroRed);
        s.formula += " and {TEstablec.CCod_RED} = " + report::quoted(e.red) +
                     " and {TEstablec.CCod_MRED} = " + report::quoted(e.microred);
        s.condicion += " AND T_Establec.CCOD_RED = ? AND T_Establec.CCOD_MRED = ?";
        s.valores << e.red << e.microred;
        break;
    case Alcance::Red:
        s.parametros << parametro("mred", e.textoRed);
        s.formula += " and {TEstablec.CCod_RED} = " + report::quoted(e.red);
        s.condicion += " AND T_Establec.CCOD_RED = ?";
        s.valores << e.red;
        break;
    }
    s.parametros << parametro("dpto", e.dpto) << parametro("prov", e.prov) << parametro("dist", e.dist);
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
    return {};
}

QString SentenciaListado() {
    return "SELECT CRegistro.CCod_Est, CRegistro.CNom_EST, CRegistro.CCodTEst, CRegistro.NroFormula, "
           "CRegistro.DFechaVac, CRegistro.NCod_Reg, CRegistro.CNroDNI, CRegistro.CNroDNIOrd, CRegistro.CCod_INS, "
           "CRegistro.CDes_INS, CRegistro.CCod_Ubi, CRegistro.NroDosis, CRegistro.Edad, CRegistro.TipoEdad, "
           "CRegistro.Sexo, CRegistro.MesGes, CRegistro.CCod_GRi, CRegistro.Desc_CoMor, CRegistro.CVacuDNI, "
           "CRegistro.\"T_Vacunador.CNombre\", CRegistro.CSuperDNI, CRegistro.\"Integrante.CNombre\" "
           "FROM (CRegistro INNER JOIN T_Establec ON CRegistro.CCod_Est = T_Establec.CCod_Est) "
           "INNER JOIN T_DISAS ON T_Establec.CCOD_DISA = T_DISAS.CCod_DISA";
}

QStringList EncabezadosListado() {
    return {QString::fromUtf8("código establecimiento"), "establecimiento",
            QString::fromUtf8("código Tipo de Establecimiento"), QString::fromUtf8("Número formulario"),
            QString::fromUtf8("Fecha de Vacunación"), "Num. Reg.", "DNI del Vacunado", "Orden (hijo)",
            QString::fromUtf8("Código Inst."), "Sub-Sector", "UBIGEO de procedencia", "Dosis", "Edad",
            "Tipo de edad", "Sexo", QString::fromUtf8("Mes Gestión"), QString::fromUtf8("Código Grupo Riesgo"),
            "Grupo Riesgo", "DNI Vacunador", "Vacunador", "DNI Supervisor", "Supervisor"};
}

}  // namespace cumplimiento
