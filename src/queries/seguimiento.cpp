/*
 * Turns an Eleccion into the SQL, report formula, report parameters and Excel listing for the
 * follow-up of vaccinated children. CasoDe reduces the choice to one case, and Filtro maps that
 * case to a report filter level. ConsultaSeguimiento, FormulaSeguimiento and ListadoSeguimiento
 * all build on that filter, so the grid, the report and the listing select the same children.
 * ListadoLeido copies a listing into a scratch table that lasts as long as the object does.
 */
#include "queries/seguimiento.h"

#include "core/descripcion.h"
#include "platform/database.h"

#include <stdexcept>

namespace seguimiento {

namespace {

// For example, parametro("descrired", "TODAS") gives "descrired ; TODAS; TRUE".
QString parametro(const QString& nombre, const QString& valor) { return nombre + " ; " + valor + "; TRUE"; }

}  // namespace

Caso CasoDe(const Eleccion& e) {
    if (e.nivel == Nivel::Hospital) return e.establecimiento.isEmpty() ? Caso::HospitalSinElegir : Caso::Hospital;
    if (e.red.isEmpty()) return Caso::Todos;
    if (e.microred.isEmpty()) return Caso::Red;
    if (!e.establecimiento.isEmpty()) return Caso::Establecimiento;
    return Caso::MicroRed;
}

FiltroReporte Filtro(const Eleccion& e) {
    using N = FiltraNivel::Nivel;
    FiltroReporte f;
    f.forma = FiltroReporte::Forma::Ninos;
    f.disa = e.disa;
    f.formulaBase = QString::fromUtf8(kFormulaBase);
    switch (CasoDe(e)) {
    case Caso::Todos: f.nivel.nivel = N::Directorate; break;
    case Caso::Red: f.nivel.nivel = N::Red; break;
    case Caso::MicroRed: f.nivel.nivel = N::MicroRed; break;
    case Caso::Establecimiento: f.nivel.nivel = N::Establecimiento; break;
    case Caso::Hospital: f.nivel.nivel = N::Hospital; break;
    case Caso::HospitalSinElegir:
        // Callers must rule out HospitalSinElegir before asking for a filter.
        throw std::logic_error("a hospital must be chosen before the follow-up");
    }
    // Only the fields the level needs are copied. For example, Establecimiento gets the
    // establishment but neither red nor microred.
    if (f.nivel.nivel == N::Red || f.nivel.nivel == N::MicroRed) f.nivel.red = e.red;
    if (f.nivel.nivel == N::MicroRed) f.nivel.microred = e.microred;
    if (f.nivel.nivel == N::Establecimiento || f.nivel.nivel == N::Hospital)
        f.nivel.establecimiento = e.establecimiento;
    return f;
}

Sentencia ConsultaSeguimiento(const Eleccion& e) {
    Sentencia s{"SELECT * FROM cninos", {}};
    s.sql += CondicionFiltro(Filtro(e), s.valores);
    return s;
}

// Wraps the statement as a subquery that yields one row per original row, with the same bound
// values, so the two have the same row count.
Sentencia ConteoDe(const Sentencia& s) { return {"SELECT 1 FROM (" + s.sql + ")", s.valores}; }

QString FormulaSeguimiento(const Eleccion& e) { return FormulaFiltro(Filtro(e)); }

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
    Sentencia s{"SELECT CNINOS.CCod_DISA, CNINOS.CNom_DISA, CNINOS.CCod_RED, CNINOS.CDes_RED, CNINOS.CCod_MREC, "
                "CNINOS.CDes_MRed, CNINOS.CCod_Est, CNINOS.CNom_Est1, CNINOS.NroFormula, CNINOS.DFechaVac, "
                "CNINOS.CNomUbi, CNINOS.TipoEdad, CNINOS.Edad, CNINOS.Sexo, CNINOS.NroDosis FROM CNINOS",
                {}};
    FiltroReporte f = Filtro(e);
    f.vista = QStringLiteral("CNINOS");
    s.sql += CondicionFiltro(f, s.valores);
    return s;
}

ListadoLeido::ListadoLeido(Database& db, const Sentencia& listado, qint64 maximo) : m_db(db) {
    // A name of its own each time: a table that had to stay (below) never
    // stands in the way of the next listing.
    static int serie = 0;
    // serie is shared by every ListadoLeido, so each table gets a new number for as long as the
    // process runs.
    m_tabla = db.scratchSchema() + QStringLiteral(".listado_seguimiento_%1").arg(++serie);
    // The column count comes from preparing the listing, not from running it.
    const int columnas = int(db.prepare(listado.sql).columns().size());
    // Columns without a declared type keep each value exactly as read.
    QStringList nombres;
    for (int c = 1; c <= columnas; ++c) nombres << QStringLiteral("c%1").arg(c);
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(m_tabla, nombres.join(QStringLiteral(", "))));
    QVariantList valores = listado.valores;
    // The limit is maximo + 1, so copying more than maximo rows shows the listing is too long. For
    // example, with maximo 1000 at most 1001 rows are copied.
    valores << maximo + 1;
    db.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM (%2) LIMIT ?").arg(m_tabla, listado.sql), valores);
}

ListadoLeido::~ListadoLeido() {
    try {
        // While the grid still reads its rows (or counts them) the table is
        // only emptied: a table dropped then would abort those reads. The
        // empty table goes with the scratch schema when the connection closes.
        const char* sentencia = m_db.readingPending() ? "DELETE FROM %1" : "DROP TABLE IF EXISTS %1";
        m_db.exec(QString::fromLatin1(sentencia).arg(m_tabla));
    } catch (const std::exception&) {
        // the scratch schema goes with the connection anyway
    }
}

Sentencia ListadoLeido::sentencia() const {
    // Ordering by rowid returns the rows in the order they were inserted, which is the order the
    // listing's SELECT produced them.
    return {QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(m_tabla), {}};
}

// For example, TextoTotal(42) gives "Total 42 registros".
QString TextoTotal(qint64 filas) { return "Total " + QString::number(filas) + " registros"; }

QString TextoTotalPorContar() { return QString::fromUtf8("Total … registros"); }

}  // namespace seguimiento
