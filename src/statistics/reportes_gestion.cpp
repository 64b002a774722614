#include "statistics/reportes_gestion.h"

#include "platform/database.h"
#include "platform/formats.h"
#include "platform/xlsx.h"
#include "statistics/plantillas.h"

#include <QFileInfo>
#include <QHash>

namespace gestion {

namespace {

// The seven age groups; an age in months under 6, or another kind of age,
// falls into none (Null).
const char* const kGrupoEdad =
    "CASE"
    " WHEN (Registro.TipoEdad = 'M' AND Registro.Edad >= 6) OR (Registro.TipoEdad = 'A' AND Registro.Edad < 4) THEN 1"
    " WHEN Registro.TipoEdad = 'A' AND Registro.Edad >= 4 AND Registro.Edad < 10 THEN 2"
    " WHEN Registro.TipoEdad = 'A' AND Registro.Edad >= 10 AND Registro.Edad < 19 THEN 3"
    " WHEN Registro.TipoEdad = 'A' AND Registro.Edad >= 19 AND Registro.Edad <= 29 THEN 4"
    " WHEN Registro.TipoEdad = 'A' AND Registro.Edad >= 30 AND Registro.Edad <= 39 THEN 5"
    " WHEN Registro.TipoEdad = 'A' AND Registro.Edad >= 40 AND Registro.Edad <= 49 THEN 6"
    " WHEN Registro.TipoEdad = 'A' AND Registro.Edad >= 50 THEN 7"
    " END";

// Months of pregnancy 4 to 6 and 7 to 9, both bounds included.
const char* const kBanda =
    "CASE WHEN Registro.MesGes >= 4 AND Registro.MesGes <= 6 THEN 1"
    " WHEN Registro.MesGes >= 7 AND Registro.MesGes <= 9 THEN 2 END";

QString condicionFiltro(Filtro filtro) {
    switch (filtro) {
    case Filtro::Comorbilidad: return " AND Registro.CCod_CoMor <> 1";
    case Filtro::Indigena: return " AND Registro.CCod_GRi = 4";
    case Filtro::Todos: break;
    }
    return {};
}

// The directorate's establishments whose district, micro-network, network
// and type are in the catalogs, active or not, with or without registrations.
// conDisa: the age-group reports also require the directorate's own row.
ResultSet listaEstablecimientos(Database& db, qint64 disa, bool conDisa) {
    return db.query(QString(
        "SELECT T_Establec.CCod_Est AS CCod_Est, T_Red.CDes_RED AS CDes_RED, T_Ubigeo.CDesUbi AS CDesUbi,"
        " T_MicroRed.CDes_MRed AS CDes_MRed, T_TipoEst.CDesTEst AS CDesTEst, T_Establec.CNom_EST AS CNom_EST"
        " FROM T_Establec"
        "%1"
        " JOIN T_Ubigeo ON T_Ubigeo.CCod_Dpto = T_Establec.CCOD_DPTO AND T_Ubigeo.CCod_Prov = T_Establec.CCOD_PROV"
        "  AND T_Ubigeo.CCod_Dist = T_Establec.CCOD_DIST"
        " JOIN T_MicroRed ON T_MicroRed.CCod_DISA = T_Establec.CCOD_DISA AND T_MicroRed.CCod_RED = T_Establec.CCOD_RED"
        "  AND T_MicroRed.CCod_MREC = T_Establec.CCOD_MRED"
        " JOIN T_Red ON T_Red.CCod_DISA = T_MicroRed.CCod_DISA AND T_Red.CCod_RED = T_MicroRed.CCod_RED"
        " JOIN T_TipoEst ON T_TipoEst.CCodTEst = T_Establec.CCodTEst"
        " WHERE T_Establec.CCOD_DISA = ?"
        " GROUP BY T_Establec.CCod_Est, T_Red.CDes_RED, T_Ubigeo.CDesUbi, T_MicroRed.CDes_MRed, T_TipoEst.CDesTEst,"
        "  T_Establec.CNom_EST"
        " ORDER BY T_Red.CDes_RED, T_MicroRed.CDes_MRed, T_Establec.CNom_EST, T_Establec.CCod_Est")
                        .arg(conDisa ? " JOIN T_DISAS ON T_DISAS.CCod_DISA = T_Establec.CCOD_DISA" : ""),
                    {disa});
}

// The districts of T_Ubigeo where someone lives who was vaccinated, at any
// date, at an establishment of the directorate, within the extra condition.
// Each district looks for its first such row in the district counting index.
ResultSet listaDistritos(Database& db, qint64 disa, const QString& condicion = {}) {
    return db.query(
        "SELECT T_Ubigeo.CCod_Ubi AS CCod_Ubi, T_Ubigeo.CNomUbi AS CNomUbi FROM T_Ubigeo"
        " WHERE EXISTS (SELECT 1 FROM Registro"
        "  JOIN T_Establec ON T_Establec.CCod_Est = +Registro.CCod_Est"
        "  WHERE Registro.CCod_Ubi = T_Ubigeo.CCod_Ubi AND T_Establec.CCOD_DISA = ?" + condicion + ")"
        " GROUP BY T_Ubigeo.CCod_Ubi, T_Ubigeo.CNomUbi"
        " ORDER BY T_Ubigeo.CNomUbi, T_Ubigeo.CCod_Ubi",
        {disa});
}

// Keys of the count maps: establishment codes and district codes as text.
QString clave(const QVariant& v) { return v.toString().toUpper(); }

// Places grouped counts into the rows: columna(row) gives the count column
// (0-based) of a result row, or -1 when it belongs to none.
void reparte(Filas& filas, const QList<QString>& claves, const ResultSet& conteos,
             const std::function<int(const Row&)>& columna) {
    QHash<QString, int> indice;
    for (int i = 0; i < claves.size(); ++i) indice.insert(claves[i], i);
    for (const Row& r : conteos) {
        const auto it = indice.constFind(clave(r[0]));
        if (it == indice.constEnd()) continue;
        const int c = columna(r);
        if (c < 0) continue;
        filas[*it].conteos[c] = r.number("total");
    }
}

int columnaEdadSexo(const Row& r) {
    const qint64 grupo = r.number("grupo");
    const QString sexo = r.text("Sexo").toUpper();
    if (grupo < 1 || grupo > 7 || (sexo != "M" && sexo != "F")) return -1;    // counted, written nowhere
    return int(grupo - 1) * 2 + (sexo == "F" ? 1 : 0);
}

int columnaBanda(const Row& r) {
    const qint64 banda = r.number("banda");
    return banda == 1 || banda == 2 ? int(banda - 1) : -1;
}

int columnaInstitucion(const Row& r) {
    const QString ins = r.text("CCod_INS");
    static const QStringList codigos = {"01", "02", "03", "04"};
    return int(codigos.indexOf(ins));
}

const char* const kCondicionGestante =
    " AND Registro.Sexo = 'F' AND Registro.MesGes >= 4 AND Registro.MesGes <= 9";
const char* const kCondicionTrabajador =
    " AND Registro.CCod_GRi = 1 AND Registro.CCod_INS IN ('01', '02', '03', '04')";

// One count of the table below: whose rows it lists, how many counts each
// row has and what they start at, the grouped statement that gives them
// (its %1: the filter's condition) with its values, and which count column
// a result row goes to. The statement's first column is the row's key.
struct Conteo {
    Familia familia;
    Lugar lugar;
    bool conDisa;                  // establishments: the directorate's own row is required
    const char* condicionLista;    // districts: who must live there
    int columnas;
    QVariant inicial;
    QString sql;
    QVariantList (*valores)(qint64 disa, const QString& corte);
    int (*columna)(const Row&);
};

const QList<Conteo>& Conteos() {
    const QString grupo = kGrupoEdad, banda = kBanda;
    const QString gestante = kCondicionGestante, trabajador = kCondicionTrabajador;
    auto corteDisa = [](qint64 disa, const QString& corte) { return QVariantList{corte, disa}; };
    auto soloCorte = [](qint64, const QString& corte) { return QVariantList{corte}; };
    auto disaCorte = [](qint64 disa, const QString& corte) { return QVariantList{disa, corte}; };
    static const QList<Conteo> conteos = {
        {Familia::Vacunados, Lugar::Establecimiento, true, "", 14, QVariant(),
         "SELECT Registro.CCod_Est, " + grupo + " AS grupo, Registro.Sexo AS Sexo, SUM(n) AS total FROM ("
         "SELECT Registro.CCod_Est AS CCod_Est, Registro.Sexo AS Sexo, Registro.TipoEdad AS TipoEdad,"
         " Registro.Edad AS Edad, COUNT(*) AS n FROM Registro"
         " WHERE +Registro.DFechaVac <= ?%1"
         " AND +Registro.CCod_Est IN (SELECT CCod_Est FROM T_Establec WHERE CCOD_DISA = ?)"
         " GROUP BY Registro.CCod_Est, Registro.Sexo, Registro.TipoEdad, Registro.Edad) AS Registro"
         " GROUP BY Registro.CCod_Est, grupo, Registro.Sexo",
         corteDisa, columnaEdadSexo},
        // A listed district counts all its residents, wherever they were vaccinated.
        {Familia::Vacunados, Lugar::Distrito, false, "", 14, QVariant(),
         "SELECT Registro.CCod_Ubi, " + grupo + " AS grupo, Registro.Sexo AS Sexo, SUM(n) AS total FROM ("
         "SELECT Registro.CCod_Ubi AS CCod_Ubi, Registro.Sexo AS Sexo, Registro.TipoEdad AS TipoEdad,"
         " Registro.Edad AS Edad, COUNT(*) AS n FROM Registro"
         " WHERE +Registro.DFechaVac <= ?%1"
         " GROUP BY Registro.CCod_Ubi, Registro.Sexo, Registro.TipoEdad, Registro.Edad) AS Registro"
         " GROUP BY Registro.CCod_Ubi, grupo, Registro.Sexo",
         soloCorte, columnaEdadSexo},
        // Only women whose district of residence is in the catalog count here.
        {Familia::Gestantes, Lugar::Establecimiento, false, "", 2, qint64(0),
         "SELECT Registro.CCod_Est, " + banda + " AS banda, COUNT(*) AS total FROM Registro"
         " JOIN T_Establec ON T_Establec.CCod_Est = +Registro.CCod_Est"
         " WHERE T_Establec.CCOD_DISA = ? AND +Registro.DFechaVac <= ?" + gestante +
         " AND Registro.CCod_Ubi IN (SELECT CCod_Ubi FROM T_Ubigeo)"
         " GROUP BY Registro.CCod_Est, banda",
         disaCorte, columnaBanda},
        {Familia::Gestantes, Lugar::Distrito, false, " AND Registro.MesGes >= 3 AND Registro.Sexo = 'F'", 2,
         qint64(0),
         "SELECT Registro.CCod_Ubi, " + banda + " AS banda, COUNT(*) AS total FROM Registro"
         " JOIN T_Establec ON T_Establec.CCod_Est = +Registro.CCod_Est"
         " WHERE T_Establec.CCOD_DISA = ? AND +Registro.DFechaVac <= ?" + gestante +
         " GROUP BY Registro.CCod_Ubi, banda",
         disaCorte, columnaBanda},
        {Familia::Trabajadores, Lugar::Establecimiento, false, "", 4, qint64(0),
         "SELECT Registro.CCod_Est, Registro.CCod_INS AS CCod_INS, COUNT(*) AS total FROM Registro"
         " JOIN T_Establec ON T_Establec.CCod_Est = +Registro.CCod_Est"
         " WHERE T_Establec.CCOD_DISA = ? AND +Registro.DFechaVac <= ?" + trabajador +
         " GROUP BY Registro.CCod_Est, Registro.CCod_INS",
         disaCorte, columnaInstitucion},
        {Familia::Trabajadores, Lugar::Distrito, false, "", 4, qint64(0),
         "SELECT Registro.CCod_Ubi, Registro.CCod_INS AS CCod_INS, COUNT(*) AS total FROM Registro"
         " JOIN T_Establec ON T_Establec.CCod_Est = +Registro.CCod_Est"
         " WHERE T_Establec.CCOD_DISA = ? AND +Registro.DFechaVac <= ?" + trabajador +
         " GROUP BY Registro.CCod_Ubi, Registro.CCod_INS",
         disaCorte, columnaInstitucion},
    };
    return conteos;
}

}  // namespace

int GrupoEdad(const QString& tipoEdad, qint64 edad) {
    const QString t = tipoEdad.toUpper();
    if ((t == "M" && edad >= 6) || (t == "A" && edad < 4)) return 1;
    if (t != "A") return 0;
    if (edad < 10) return 2;
    if (edad < 19) return 3;
    if (edad <= 29) return 4;
    if (edad <= 39) return 5;
    if (edad <= 49) return 6;
    return 7;
}

// ---------------------------------------------------------------------------
// The counts. Each family reads its list, then one grouped statement gives
// every count of the report, spread over the list's rows in memory.
//
// A report reads most of Registro: the unary + keeps the engine off the
// date and formulario indexes, whose row-by-row lookups cost far more than
// one pass once the cut-off covers most of the campaign. That pass reads a
// counting index instead of the table (IX_Registro_ConteoEst by
// establishment, IX_Registro_ConteoUbi by district: each holds every column
// counted here). The age-group counts first count each establishment's or
// district's sexes and ages in the index's own order, with no sort, and
// then group those few rows by age group.
// ---------------------------------------------------------------------------

Filas Cuenta(Database& db, Familia familia, Lugar lugar, qint64 disa, const QDate& corte, Filtro filtro) {
    const Conteo* conteo = nullptr;
    for (const Conteo& c : Conteos())
        if (c.familia == familia && c.lugar == lugar) conteo = &c;
    Q_ASSERT(conteo);
    Filas filas;
    QList<QString> claves;
    const ResultSet lista = lugar == Lugar::Establecimiento ? listaEstablecimientos(db, disa, conteo->conDisa)
                                                            : listaDistritos(db, disa, conteo->condicionLista);
    for (const Row& r : lista) {
        FilaReporte f;
        if (lugar == Lugar::Establecimiento) {
            f.nombres = {r["CDes_RED"], r["CDesUbi"], r["CDes_MRed"], r["CDesTEst"], r["CNom_EST"]};
            claves.append(clave(r["CCod_Est"]));
        } else {
            f.nombres = {r["CNomUbi"]};
            claves.append(clave(r["CCod_Ubi"]));
        }
        for (int i = 0; i < conteo->columnas; ++i) f.conteos.append(conteo->inicial);
        filas.append(f);
    }
    if (filas.isEmpty()) return filas;
    // the filter applies to the age-group counts only
    const QString sql = familia == Familia::Vacunados ? conteo->sql.arg(condicionFiltro(filtro)) : conteo->sql;
    const ResultSet conteos = db.query(sql, conteo->valores(disa, formats::dbDate(corte)));
    reparte(filas, claves, conteos, conteo->columna);
    return filas;
}

// ---------------------------------------------------------------------------
// The ten reports and the sheet
// ---------------------------------------------------------------------------

const QList<Reporte>& Reportes() {
    using namespace plantillas;
    auto cuenta = [](Familia familia, Lugar lugar, Filtro f = Filtro::Todos) {
        return [=](Database& db, qint64 disa, const QDate& corte) { return Cuenta(db, familia, lugar, disa, corte, f); };
    };
    auto edad = [cuenta](bool lugar, Filtro f) {
        return cuenta(Familia::Vacunados, lugar ? Lugar::Establecimiento : Lugar::Distrito, f);
    };
    static const QList<Reporte> reportes = {
        {QString::fromUtf8("Vacunados X Grupo de Edad x Sexo X Lugar vacunación"), "GeneraVacunadosLugar",
         kVacunadosLugar, "Vacunados_sexo_GEDAD_LUGAR", "A6", "H6", true, 6, 14, 12, true, edad(true, Filtro::Todos)},
        {"Vacunados X Grupo de Edad x Sexo X Procedencia", "GeneraVacunadosProcedencia", kVacunadosProcedencia,
         "Vacunados_sexo_GEDAD_PROCEDENCIA", "A6", "H6", true, 2, 14, 12, true, edad(false, Filtro::Todos)},
        {QString::fromUtf8("Co-Morbilidad X Grupo de Edad x Sexo X Lugar vacunación"), "GeneraComorbilidadLugar",
         kComorbilidadLugar, "CoMorbilidad_sexo_GEDAD_LUGAR", "A6", "H6", true, 6, 14, 12, true,
         edad(true, Filtro::Comorbilidad)},
        {"Co-Morbilidad X Grupo de Edad x Sexo X Procedencia", "GeneraComorbilidadProcedencia",
         kComorbilidadProcedencia, "COMORBILIDAD_sexo_GEDAD_PROCEDENCIA", "A6", "H6", true, 2, 14, 12, true,
         edad(false, Filtro::Comorbilidad)},
        {QString::fromUtf8("Indigena X Grupo de Edad x Sexo X Lugar vacunación"), "GeneraIndigenaLugar",
         kIndigenaLugar, "INDIGENA_sexo_GEDAD_LUGAR", "A6", "H6", true, 6, 14, 11, false,
         edad(true, Filtro::Indigena)},
        {"Indigena X Grupo de Edad x Sexo X Procedencia", "GeneraIndigenaProcedencia", kIndigenaProcedencia,
         "INDIGENA_sexo_GEDAD_PROCEDENCIA", "A6", "H6", true, 2, 14, 12, false, edad(false, Filtro::Indigena)},
        {QString::fromUtf8("Gestantes X Grupo de Edad x Sexo X Lugar vacunación"), "GeneraGestantesLugar",
         kGestantesLugar, "gestantes_lugar", "C6", "C7", false, 6, 2, 12, true, cuenta(Familia::Gestantes, Lugar::Establecimiento)},
        {"Gestantes X Grupo de Edad x Sexo X Procedencia", "GeneraGestantesProcedencia", kGestantesProcedencia,
         "gestantes_procedencia ", "B6", "B7", false, 2, 2, 11, true, cuenta(Familia::Gestantes, Lugar::Distrito)},
        {QString::fromUtf8("Trabajadores  X Grupo de Edad x Sexo X Lugar vacunación"), "GeneraTrabajadoresLugar",
         kTrabajadoresLugar, "trabajadores_lugar", "B7", "B8", false, 6, 4, 12, true, cuenta(Familia::Trabajadores, Lugar::Establecimiento)},
        {"Trabajadores X Grupo de Edad x Sexo X Procedencia", "GeneraTrabajadoresProcedencia",
         kTrabajadoresProcedencia, "trabajadores_procendencia", "B7", "B8", false, 2, 4, 12, true,
         cuenta(Familia::Trabajadores, Lugar::Distrito)},
    };
    return reportes;
}

void LlenaReporte(XlsxWorkbook& libro, const Reporte& reporte, const QString& nombreDisa, const QDate& corte,
                  const Filas& filas, const std::function<void(double)>& avance) {
    const QString fecha = corte.toString("dd/MM/yyyy");
    if (reporte.prefijos) {
        libro.setText(reporte.celdaNombre, "DISA/DIRESA/GERESA: " + nombreDisa);
        libro.setText(reporte.celdaFecha, " AL : " + fecha);
    } else {
        if (!nombreDisa.isEmpty()) libro.setText(reporte.celdaNombre, nombreDisa);
        libro.setText(reporte.celdaFecha, fecha);
    }
    const qint64 n = filas.size();
    int fila = kPrimeraFila;
    for (const FilaReporte& f : filas) {
        for (int c = 0; c < f.nombres.size(); ++c) libro.setValue(fila, c + 1, f.nombres[c]);
        for (int c = 0; c < f.conteos.size(); ++c) libro.setValue(fila, reporte.primeraColumnaConteo + c, f.conteos[c]);
        if (avance) avance(double(fila - reporte.desplazamiento) * 100.0 / double(n));
        ++fila;
    }
    if (filas.isEmpty()) return;
    libro.setText(kFilaTotal, 1, "TOTAL");
    for (int c = 0; c < reporte.columnasConteo; ++c) {
        const QString letra = XlsxWorkbook::columnName(reporte.primeraColumnaConteo + c);
        libro.setFormula(kFilaTotal, reporte.primeraColumnaConteo + c,
                         QString("=SUM(%1%2:%1%3)").arg(letra).arg(kPrimeraFila).arg(65536));
    }
}

QString NombreArchivoExcel(const QString& elegido) {
    const QFileInfo fi(elegido);
    const QString sufijo = fi.suffix().toLower();
    if (sufijo == "xlsx") return elegido;
    if (sufijo == "xls") return elegido.left(elegido.size() - 3) + "xlsx";
    return elegido + ".xlsx";
}

}  // namespace gestion
