/*
 * Builds the selection formula, parameter list and report file name of the pre-printed formulario
 * print and of the district consolidation from one screen's choices, and reads a campaign day's
 * dates. Both builders first resolve the level with nivel::Resuelve and, when it refuses, return
 * at once with only the message set. Otherwise they append clauses to one string in a fixed order:
 * dose, campaign day, format and directorate, level, number range, dates, vaccinator. Every clause
 * after the first begins with " and ", so the order of the appends decides whether the formula
 * reads well. Parameters are nivel::Parametro strings, and their place in the list is their index
 * in the report.
 */
#include "reports/impresos.h"

#include "core/descripcion.h"
#include "platform/formats.h"
#include "platform/report.h"
#include "platform/textnumber.h"

namespace impresos {

using nivel::Alcance;
using nivel::Como;
using nivel::Igual;
using nivel::Parametro;

namespace {

// The type clause of Alcance::Hospitales. It starts with " and " because it always follows the
// directorate comparison.
const char* kHospitales = " and ({TEstablec.CCodTEst} = '01' or {TEstablec.CCodTEst} = '04')";

// Both bounds are inclusive, so inicio equal to fin selects that single day. The leading " and "
// means this clause never opens a formula.
QString ClausulaFechas(const QDate& inicio, const QDate& fin) {
    return " and {Registro.Fecha} >= " + formats::hashDate(inicio) + " and {Registro.Fecha} <= " +
           formats::hashDate(fin);
}

}  // namespace

// Pads the text on the left and keeps the last six characters. " 42 " becomes "00000042" and then
// "000042", "1234567" becomes "234567", and blank text gives "000000".
QString FormateaNroFormulario(const QString& texto) { return (QStringLiteral("000000") + texto.trimmed()).right(6); }

bool SinRango(const QString& desde, const QString& hasta) {
    const QString d = desde.trimmed(), h = hasta.trimmed();
    // Two blank boxes mean no range without asking textnumber::Val.
    if (d.isEmpty() && h.isEmpty()) return true;
    return textnumber::Val(d) == 0 && textnumber::Val(h) == 0;
}

Seleccion ArmaSeleccion(const Eleccion& e) {
    Seleccion s;
    // On a refusal the formula, parameters and file stay empty, so a caller must test mensaje
    // before it runs anything.
    const nivel::Resultado r = nivel::Resuelve(e.nivel);
    if (!r.mensaje.isEmpty()) {
        s.mensaje = r.mensaje;
        return s;
    }
    // Each dose clause ends with " and  " so that the campaign-day clause can follow it directly.
    // Todas leaves the formula empty, and the formula then starts with NJornada.
    switch (e.dosis) {
    case Dosis::Primera: s.formula = "{Registro.NroDosis} ='1' and  "; break;
    case Dosis::Segunda: s.formula = "{Registro.NroDosis} ='2' and  "; break;
    case Dosis::Tercera: s.formula = "{Registro.NroDosis} ='3' and  "; break;
    case Dosis::Todas: break;
    }
    // The directorate is always compared with Igual here, whatever the level.
    s.formula += "{Registro.NJornada} = " + QString::number(e.jornada) + " and {Registro.CFormato} = " +
                 QString::number(e.formato) + " and " + Igual("Registro.CCod_DISA", e.disa);
    const nivel::Eleccion& n = e.nivel;
    // Disa adds nothing beyond the directorate clause above. Establecimiento and Hospital both
    // narrow on the same establishment field.
    switch (r.alcance) {
    case Alcance::Disa: break;
    case Alcance::Red: s.formula += " and " + Igual("TEstablec.CCod_RED", n.red); break;
    case Alcance::MicroRed:
        s.formula += " and " + Igual("TEstablec.CCod_RED", n.red) + " and " + Igual("TEstablec.CCod_MRED", n.microred);
        break;
    case Alcance::Establecimiento:
    case Alcance::Hospital: s.formula += " and " + Igual("TEstablec.CCod_Est", n.establecimiento); break;
    case Alcance::Hospitales: s.formula += kHospitales; break;
    case Alcance::Instituciones: s.formula += " and {Institucion.CCod_INS}<>'01'"; break;
    case Alcance::Institucion:
        s.formula += " and {Institucion.CCod_INS}<>'01' and " + Como("Institucion.CUnionIns", n.establecimiento);
        break;
    }
    // Both bounds are padded to six characters, so they compare as fixed-width text. desde "5" and
    // hasta "120" give '000005' to '000120'.
    if (!SinRango(e.desde, e.hasta))
        s.formula += " and " + QString("{Registro.NroFormula} >= ") + report::quoted(FormateaNroFormulario(e.desde)) +
                     " and {Registro.NroFormula} <= " + report::quoted(FormateaNroFormulario(e.hasta));
    s.formula += ClausulaFechas(e.inicio, e.fin);
    // An empty vaccinator adds no clause, and the print then covers everyone.
    if (!e.vacunador.isEmpty()) s.formula += " and " + Igual("Registro.VacuDNI", e.vacunador);

    // The order sets the indices 0 to 3. A jornada of 1 marks njornada2, and any other value, 2 or
    // 3, marks njornada3.
    s.parametros << Parametro("descrireporte", DescripcionPrograma())
                 << Parametro("descridisa", e.descripcionDisa)
                 << Parametro("njornada2", e.jornada == 1 ? "X" : "")
                 << Parametro("njornada3", e.jornada == 1 ? "" : "X");
    const bool otros = e.nivel.opcion == nivel::Opcion::Otros;
    // Any formato other than 1 takes A2. For example, formato 2 under Otros gives
    // "ReporteA2O.rpt".
    s.archivo = QString("Reporte") + (e.formato == 1 ? "A1" : "A2") + (otros ? "O" : "") + ".rpt";
    return s;
}

Seleccion ArmaConsolidadoDistrito(const Eleccion& e) {
    Seleccion s;
    // This builder refuses in the same way as ArmaSeleccion, leaving everything but mensaje empty.
    const nivel::Resultado r = nivel::Resuelve(e.nivel);
    if (!r.mensaje.isEmpty()) {
        s.mensaje = r.mensaje;
        return s;
    }
    const nivel::Eleccion& n = e.nivel;
    const bool a1 = e.formato == 1;
    // format A1 compares with " = ", format A2 with " like "; the institution
    // is compared with " like " under both
    const auto compara = [a1](const QString& campo, const QString& valor) {
        return a1 ? Igual(campo, valor) : Como(campo, valor);
    };
    // Only 1 or 2 is written: any formato other than 1 is filtered as format 2.
    s.formula = QString("{Registro.CFormato}=") + (a1 ? "1" : "2") + " and ";
    const QString disa = compara("T_Establec.CCod_DISA", e.disa);
    switch (r.alcance) {
    case Alcance::Disa: s.formula += disa; break;
    case Alcance::Red: s.formula += disa + " and " + compara("T_Establec.CCod_RED", n.red); break;
    case Alcance::MicroRed:
        s.formula += disa + " and " + compara("T_Establec.CCod_RED", n.red) + " and " +
                     compara("T_Establec.CCod_MRED", n.microred);
        break;
    case Alcance::Establecimiento:
    case Alcance::Hospital: s.formula += disa + " and " + compara("T_Establec.CCod_Est", n.establecimiento); break;
    case Alcance::Hospitales:
        s.formula += disa + " and ({T_Establec.CCodTEst} = '01' or {T_Establec.CCodTEst} = '04')";
        break;
    // Both institution cases add no directorate clause. Institucion uses Como under both formats.
    case Alcance::Instituciones: s.formula += "{Institucion.CCod_INS}<>'01'"; break;
    case Alcance::Institucion: s.formula += Como("Institucion.CUnionIns", n.establecimiento); break;
    }
    s.formula += ClausulaFechas(e.inicio, e.fin);
    const bool otros = n.opcion == nivel::Opcion::Otros;
    // Format A1 always keeps the active age groups. A2 keeps the inactive ones, except under
    // Otros, where no age-group clause is added.
    if (a1) s.formula += " and {T_GrpoEdad.BACTIVO}=True";
    else if (!otros) s.formula += " and {T_GrpoEdad.BACTIVO}=False";

    const QString inicio = formats::shortDate(e.inicio), fin = formats::shortDate(e.fin);
    // Under Otros a different parameter set and file are used, and network and micro-network are
    // shown as the fixed text "OTRO".
    if (otros) {
        s.parametros << Parametro("ESTB", n.textoEstablecimiento) << Parametro("MRED", "OTRO")
                     << Parametro("RED", "OTRO") << Parametro("fechaini", inicio) << Parametro("fechafin", fin);
        s.archivo = a1 ? "ConsolidaDistrito1O.rpt" : "ConsolidaDistrito2O.rpt";
        return s;
    }
    const bool hospital = n.opcion == nivel::Opcion::Hospital;
    const bool conRed = r.alcance != Alcance::Disa;
    const bool conMicroRed = conRed && r.alcance != Alcance::Red;
    const bool conEstablecimiento = r.alcance == Alcance::Establecimiento;
    s.parametros << Parametro("descrireporte", DescripcionPrograma())
                 << Parametro("descridisa", e.descripcionDisa)
                 << Parametro("descrired", hospital ? " Ninguna " : conRed ? n.textoRed : "Todos")
                 << Parametro("descrimicrored", hospital ? " Ninguna " : conMicroRed ? n.textoMicroRed : "Todos")
                 << Parametro("descriestable",
                              hospital || conEstablecimiento ? n.textoEstablecimiento : QString("Todos"))
                 << Parametro("fechaini", inicio) << Parametro("fechafin", fin);
    // Outside Otros, one file serves both formats; the formula alone tells them apart.
    s.archivo = "ConsolidadoB1.rpt";
    return s;
}

ResultSet FechasJornada(Database& db, const QString& codigo) {
    // The code is bound, not spliced in. An unknown code gives an empty result.
    return db.query("SELECT DFInicio, DFTermino FROM T_Jornada WHERE CCod_Jor = ?", {codigo});
}

}  // namespace impresos
