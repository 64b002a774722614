#include "queries/seguimiento.h"

namespace seguimiento {

namespace {

const char* kTodos = "Todos";

QString parametro(const QString& nombre, const QString& valor) { return nombre + " ; " + valor + "; TRUE"; }

qlonglong codigoNumero(const QString& codigo) { return codigo.trimmed().toLongLong(); }

}  // namespace

Caso CasoDe(const Eleccion& e) {
    if (e.nivel == Nivel::Hospital) return e.establecimiento.isEmpty() ? Caso::HospitalSinElegir : Caso::Hospital;
    if (e.red.isEmpty()) return Caso::Todos;
    if (e.microred.isEmpty()) return Caso::Red;
    if (!e.establecimiento.isEmpty()) return Caso::Establecimiento;
    return Caso::MicroRed;
}

Sentencia ConsultaSeguimiento(const Eleccion& e) {
    const QString base = "SELECT * FROM cninos";
    switch (CasoDe(e)) {
    case Caso::Todos:
        return {base, {}};
    case Caso::Red:
        return {base + " WHERE CCod_DISA = ? AND CCod_RED = ?", {e.disa, e.red}};
    case Caso::Establecimiento:
    case Caso::Hospital:
        return {base + " WHERE CCod_Est = ?", {codigoNumero(e.establecimiento)}};
    case Caso::MicroRed:
        return {base + " WHERE CCod_DISA = ? AND CCod_RED = ? AND CCod_MREC = ?", {e.disa, e.red, e.microred}};
    case Caso::HospitalSinElegir:
        break;
    }
    throw std::logic_error("a hospital must be chosen before the follow-up query");
}

QString FormulaSeguimiento(const Eleccion& e) {
    const QString base = QString::fromUtf8(kFormulaBase);
    switch (CasoDe(e)) {
    case Caso::Todos:
        return base;
    case Caso::Red:
        return "{TEstablec.CCOD_RED}=" + report::quoted(e.red) + " and " + base;
    case Caso::Establecimiento:
    case Caso::Hospital:
        return "{Registro.CCod_Est}=" + QString::number(codigoNumero(e.establecimiento)) + " and " + base;
    case Caso::MicroRed:
        return "{TEstablec.CCOD_MRED}=" + report::quoted(e.microred) + " and  {TEstablec.CCOD_RED}=" +
               report::quoted(e.red) + " and " + base;
    case Caso::HospitalSinElegir:
        break;
    }
    throw std::logic_error("a hospital must be chosen before the follow-up report");
}

report::Parameters ParametrosSeguimiento(const Eleccion& e, const QString& descripcionReporte,
                                         const QString& nombreDisa) {
    report::Parameters p;
    auto resto = [&p](int desde) {
        for (int slot : {4, 7, 8, 9})
            if (slot >= desde) p.set(slot, parametro(slot == 4   ? "descestabled"
                                                     : slot == 7 ? "descDepartamento"
                                                     : slot == 8 ? "descProvincia"
                                                                 : "descDistrito",
                                                     kTodos));
    };
    switch (CasoDe(e)) {
    case Caso::Todos:
    case Caso::Red:
        p.set(0, parametro("descrireporte", descripcionReporte));
        p.set(1, parametro("descridisa", nombreDisa));
        p.set(2, parametro("descrired", CasoDe(e) == Caso::Red ? e.textoRed : QString(kTodos)));
        p.set(3, parametro("descrimicrored", kTodos));
        resto(4);
        break;
    case Caso::MicroRed:
        p.set(2, parametro("descrired", e.textoRed));
        p.set(3, parametro("descrimicrored", e.textoMicroRed));
        p.set(4, parametro("descestabled", kTodos));
        break;
    case Caso::Establecimiento:
    case Caso::Hospital:
    case Caso::HospitalSinElegir:
        break;
    }
    return p;
}

QStringList EncabezadosListado() {
    return {QString::fromUtf8("Código DISA"),
            "DISA/DIRESA",
            QString::fromUtf8("Código Red"),
            "Red",
            QString::fromUtf8("Código Microrred"),
            "Microrred",
            QString::fromUtf8("código de Establecimiento"),
            "Nombre del Establecimiento",
            "Nro. Formulario",
            QString::fromUtf8("Fecha de Vacunación"),
            "UBIGEO",
            "Tipo Edad",
            "Edad",
            "Sexo",
            "Nro. Dosis"};
}

Sentencia ListadoSeguimiento(const Eleccion& e) {
    const QString base =
        "SELECT CNINOS.CCod_DISA, CNINOS.CNom_DISA, CNINOS.CCod_RED, CNINOS.CDes_RED, CNINOS.CCod_MREC, "
        "CNINOS.CDes_MRed, CNINOS.CCod_Est, CNINOS.CNom_Est1, CNINOS.NroFormula, CNINOS.DFechaVac, "
        "CNINOS.CNomUbi, CNINOS.TipoEdad, CNINOS.Edad, CNINOS.Sexo, CNINOS.NroDosis FROM CNINOS";
    switch (CasoDe(e)) {
    case Caso::Todos:
        return {base, {}};
    case Caso::Red:
        return {base + " WHERE CNINOS.CCOD_RED = ?", {e.red}};
    case Caso::Establecimiento:
    case Caso::Hospital:
        return {base + " WHERE CNINOS.CCod_Est = ?", {codigoNumero(e.establecimiento)}};
    case Caso::MicroRed:
        return {base + " WHERE CNINOS.CCOD_RED = ? AND CNINOS.CCod_MREC = ?", {e.red, e.microred}};
    case Caso::HospitalSinElegir:
        break;
    }
    throw std::logic_error("a hospital must be chosen before the follow-up listing");
}

QString TextoTotal(qint64 filas) { return "Total " + QString::number(filas) + " registros"; }

}  // namespace seguimiento
