#include "queries/seguimiento.h"

#include "core/descripcion.h"
#include "platform/database.h"

namespace seguimiento {

namespace {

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
    // a network's code repeats across directorates: the grid takes the
    // installation's, and so does the report
    const QString disa = e.disa.toString().trimmed().isEmpty()
                             ? QString()
                             : "{TEstablec.CCOD_DISA}=" + QString::number(e.disa.toLongLong()) + " and ";
    switch (CasoDe(e)) {
    case Caso::Todos:
        return base;
    case Caso::Red:
        return disa + "{TEstablec.CCOD_RED}=" + report::quoted(e.red) + " and " + base;
    case Caso::Establecimiento:
    case Caso::Hospital:
        return "{Registro.CCod_Est}=" + QString::number(codigoNumero(e.establecimiento)) + " and " + base;
    case Caso::MicroRed:
        return disa + "{TEstablec.CCOD_MRED}=" + report::quoted(e.microred) + " and  {TEstablec.CCOD_RED}=" +
               report::quoted(e.red) + " and " + base;
    case Caso::HospitalSinElegir:
        break;
    }
    throw std::logic_error("a hospital must be chosen before the follow-up report");
}

report::Parameters ParametrosSeguimiento(const Eleccion& e, const QString& nombreDisa) {
    const Caso caso = CasoDe(e);
    const bool conRed = caso == Caso::Red || caso == Caso::MicroRed || caso == Caso::Establecimiento;
    const bool conMicroRed = caso == Caso::MicroRed || caso == Caso::Establecimiento;
    const bool conEstablecimiento = caso == Caso::Establecimiento || caso == Caso::Hospital;
    const QString todas = QStringLiteral("TODAS"), todos = QStringLiteral("TODOS");
    auto texto = [](bool elegido, const QString& valor, const QString& todo) {
        return elegido && !valor.trimmed().isEmpty() ? valor : todo;
    };
    report::Parameters p;
    p.set(0, parametro("descrireporte", DescripcionPrograma()));
    p.set(1, parametro("descridisa", nombreDisa));
    p.set(2, parametro("descrired", texto(conRed, e.textoRed, todas)));
    p.set(3, parametro("descrimicrored", texto(conMicroRed, e.textoMicroRed, todas)));
    p.set(4, parametro("descestabled", texto(conEstablecimiento, e.textoEstablecimiento, todos)));
    // the list has no choice of place: every department, province and district
    p.set(7, parametro("descDepartamento", todos));
    p.set(8, parametro("descProvincia", todos));
    p.set(9, parametro("descDistrito", todos));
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
        return {base + " WHERE CNINOS.CCod_DISA = ? AND CNINOS.CCOD_RED = ?", {e.disa, e.red}};
    case Caso::Establecimiento:
    case Caso::Hospital:
        return {base + " WHERE CNINOS.CCod_Est = ?", {codigoNumero(e.establecimiento)}};
    case Caso::MicroRed:
        return {base + " WHERE CNINOS.CCod_DISA = ? AND CNINOS.CCOD_RED = ? AND CNINOS.CCod_MREC = ?",
                {e.disa, e.red, e.microred}};
    case Caso::HospitalSinElegir:
        break;
    }
    throw std::logic_error("a hospital must be chosen before the follow-up listing");
}

ListadoLeido::ListadoLeido(Database& db, const Sentencia& listado, qint64 maximo) : m_db(db) {
    m_tabla = db.scratchSchema() + QStringLiteral(".listado_seguimiento");
    const int columnas = int(db.prepare(listado.sql).columns().size());
    // Columns without a declared type keep each value exactly as read.
    QStringList nombres;
    for (int c = 1; c <= columnas; ++c) nombres << QStringLiteral("c%1").arg(c);
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(m_tabla));
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(m_tabla, nombres.join(QStringLiteral(", "))));
    QVariantList valores = listado.valores;
    valores << maximo + 1;
    db.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM (%2) LIMIT ?").arg(m_tabla, listado.sql), valores);
}

ListadoLeido::~ListadoLeido() {
    try {
        m_db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(m_tabla));
    } catch (const std::exception&) {
        // the scratch schema goes with the connection anyway
    }
}

Sentencia ListadoLeido::sentencia() const {
    return {QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(m_tabla), {}};
}

QString TextoTotal(qint64 filas) { return "Total " + QString::number(filas) + " registros"; }

}  // namespace seguimiento
