// The report engine: report files, selection formulas over a small set of
// registrations in the real database, parameters, pages laid out as asked,
// the connection kept read-only while a report runs, and the PDF.
#include "core/globales.h"
#include "platform/report.h"
#include "platform/settings.h"
#include "support/entorno.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QtTest>

namespace {

// The registrations of the current layout (V*) and of the older card layout
// (A*), each marked by its document.
void siembraRegistros() {
    const char* vivos =
        "INSERT INTO Registro (CNroDNI, CCod_Est, DFechaVac, NroDosis, Edad, TipoEdad, Sexo, CCod_Ubi) VALUES "
        "('V1', 1102, '2010-05-03', 1,  8, 'M', 'F', '010101'),"
        "('V2', 1104, '2010-05-04', 2, 30, 'A', 'M', '010102'),"
        "('V3', 1201, '2010-05-05', 1,  5, 'A', 'M', '010201'),"
        "('V4', 1301, '2010-05-20', 1, 70, 'A', 'F', '030101'),"
        "('V5', 2401, '2010-05-05', 1,  3, 'A', 'F', '020101'),"
        "('V6', 1102, '2010-04-30', 1,  2, 'A', 'M', '010101')";
    // Runs the six-row insert as one statement; the expectations below read these rows as V6 dated
    // 30 April, just outside May, and V5 at establishment 2401, which no row with directorate 11
    // returns.
    gConexion.exec(vivos);
    // The older rows fill Fecha, NJornada, CFormato and the other card columns instead of
    // DFechaVac, so no May formula on the current fields selects them. A3 stores the text
    // 'ESS0001' as its establishment, which the report file's Institucion join matches on
    // CUnionIns.
    const char* antiguos =
        "INSERT INTO Registro (CNroDNI, CCod_Est, Fecha, NJornada, CFormato, NroDosis, CCod_GpoE, VacuDNI, "
        "CUsuario, NroFormula, FecReg, CCod_Ubi, CCod_DisaPunto) VALUES "
        "('A1', 1102, '2010-06-05', 1, 1, '3', '02', '40000001', 'DIGITA', '000010', '2010-03-05', '010101', 11),"
        "('A2', 1104, '2010-06-10', 1, 2, 'P', '05', '40000002', 'OTRO',   '000120', '2010-03-15', '010102', 11),"
        "('A3', 'ESS0001', '2010-06-15', 2, 1, 'P', '01', '40000001', 'OTRO', '000005', '2010-03-16', '010201', 11),"
        "('A4', 1201, '2010-07-01', 1, 1, '3', '03', '40000003', 'OTRO',   '000007', '2010-04-01', '010201', 11),"
        "('A5', 2401, '2010-06-20', 1, 1, '3', '02', '40000004', 'OTRO',   '000008', '2010-04-01', '020101', 24)";
    gConexion.exec(antiguos);
}

// The fields a formula may name; the current layout and the older one bind
// some names differently, as two report files would.
const char* kCamposVivos = R"([
  {"name": "Registro.DFechaVac", "sql": "r.DFechaVac", "type": "date"},
  {"name": "Registro.CCod_Est", "sql": "r.CCod_Est", "type": "number"},
  {"name": "Registro.NroDosis", "sql": "r.NroDosis", "type": "number"},
  {"name": "Registro.Edad", "sql": "r.Edad", "type": "number"},
  {"name": "Registro.TipoEdad", "sql": "r.TipoEdad", "type": "text"},
  {"name": "TEstablec.CCod_Disa", "sql": "e.CCOD_DISA", "type": "number"},
  {"name": "TEstablec.CCod_RED", "sql": "e.CCOD_RED", "type": "text"},
  {"name": "TEstablec.CCod_MRED", "sql": "e.CCOD_MRED", "type": "text"},
  {"name": "TEstablec.CCod_Est", "sql": "e.CCod_Est", "type": "number"},
  {"name": "T_Ubigeo.CCod_Dpto", "sql": "u.CCod_Dpto", "type": "text"},
  {"name": "T_Ubigeo.CCod_Prov", "sql": "u.CCod_Prov", "type": "text"},
  {"name": "T_Ubigeo.CCod_Dist", "sql": "u.CCod_Dist", "type": "text"}
])";
// Binds some names differently from kCamposVivos: Registro.NroDosis is text here, so '3' and 'P'
// compare as texts. Registro.CCod_DISA reads r.CCod_DisaPunto instead of the establishment's
// directorate.
const char* kCamposAntiguos = R"([
  {"name": "Registro.Fecha", "sql": "r.Fecha", "type": "date"},
  {"name": "Registro.FecReg", "sql": "r.FecReg", "type": "date"},
  {"name": "Registro.NJornada", "sql": "r.NJornada", "type": "number"},
  {"name": "Registro.CFormato", "sql": "r.CFormato", "type": "number"},
  {"name": "Registro.VacuDNI", "sql": "r.VacuDNI", "type": "text"},
  {"name": "Registro.CUsuario", "sql": "r.CUsuario", "type": "text"},
  {"name": "Registro.CCod_DISA", "sql": "r.CCod_DisaPunto", "type": "number"},
  {"name": "Registro.NroFormula", "sql": "r.NroFormula", "type": "text"},
  {"name": "Registro.NroDosis", "sql": "r.NroDosis", "type": "text"},
  {"name": "TEstablec.CCod_DISA", "sql": "e.CCOD_DISA", "type": "number"},
  {"name": "TEstablec.CCod_RED", "sql": "e.CCOD_RED", "type": "text"},
  {"name": "TEstablec.CCod_MRED", "sql": "e.CCOD_MRED", "type": "text"},
  {"name": "TEstablec.CCod_Est", "sql": "e.CCod_Est", "type": "number"},
  {"name": "Institucion.CCod_INS", "sql": "i.CCod_INS", "type": "text"},
  {"name": "Institucion.CUnionIns", "sql": "i.CUnionIns", "type": "text"},
  {"name": "T_GrpoEdad.BACTIVO", "sql": "g.BActivo", "type": "boolean"},
  {"name": "T_Ubigeo.CCod_Dpto", "sql": "u.CCod_Dpto", "type": "text"},
  {"name": "T_Ubigeo.CCod_Prov", "sql": "u.CCod_Prov", "type": "text"},
  {"name": "T_Ubigeo.CCod_Dist", "sql": "u.CCod_Dist", "type": "text"}
])";

// Writes a report file into the folder and returns its path; the open and write results are not
// checked. %1 takes the fields array, and %2 is pasted after "columns", so any extra must start
// with a comma. The LEFT JOINs keep rows with no establishment, institution, age group or ubigeo
// match, which is how an empty formula returns all eleven seeded rows.
QString archivoPrueba(const QString& carpeta, const QString& nombre, const QString& campos,
                      const QString& extra = QString()) {
    const QString texto = QStringLiteral(R"({
  "title": "PRUEBA",
  "parameters": ["desde"],
  "header": ["Desde: {desde}"],
  "query": {
    "select": "r.CNroDNI AS id, e.CNom_EST AS establecimiento",
    "from": "Registro r LEFT JOIN T_Establec e ON e.CCod_Est = r.CCod_Est LEFT JOIN Institucion i ON i.CUnionIns = r.CCod_Est LEFT JOIN T_GrpoEdad g ON g.CCod_GpoE = r.CCod_GpoE LEFT JOIN T_Ubigeo u ON u.CCodUbi = r.CCod_Ubi",
    "orderBy": "r.CNroDNI"
  },
  "tables": {"T_Establec": "TEstablec"},
  "fields": %1,
  "columns": [{"column": "id", "title": "Id", "width": 60}, {"column": "establecimiento", "title": "Establecimiento", "width": 200}]
  %2
})").arg(campos, extra);
    // The same name in the same folder is overwritten, because the file is opened with Truncate.
    const QString ruta = QDir(carpeta).filePath(nombre);
    QFile f(ruta);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(texto.toUtf8());
    return ruta;
}

// The first cell of every detail row, page after page.
QStringList filas(report::Run& run) {
    QStringList ids;
    for (int i = 0; run.hasPage(i); ++i)
        for (const report::Band& b : run.page(i).bands)
            if (b.kind == report::Band::Detail) ids << b.cells.value(0);
    return ids;
}

// Dates are written month first, so #05/31/2010# is 31 May. The trailing " and " lets each test
// append its own condition.
const QString kMayo = "{Registro.DFechaVac} >= #05/01/2010# and {Registro.DFechaVac} <= #05/31/2010# and ";
// Traced over the seeds: V1 (dose 1, 8, 'M') passes the first branch, and V3, V5 and V6 (dose 1,
// under 10, 'A') pass the second. V2 has dose 2 and V4 is 70 'A', so the result is V1, V3, V5 and
// V6.
const QString kBase =
    "{Registro.NroDosis}=1 and (({Registro.Edad}>5 and {Registro.TipoEdad}='M') or ({Registro.Edad}<10 and "
    "{Registro.TipoEdad}='A'))";
// Every older-layout seed has dose '3' or 'P', so this prefix alone keeps all of A1 to A5. The
// narrowing comes from what each test appends.
const QString kCobertura = "({Registro.NroDosis}='3' or {Registro.NroDosis}='P')";
// Unlike kMayo it has no trailing "and", so callers add the joining words themselves.
const QString kJunio = "{Registro.Fecha} >= #06/01/2010# and {Registro.Fecha} <= #06/30/2010#";

}  // namespace

// Each slot named with a _data suffix feeds the slot of the same name with table rows. The rest
// are single-case tests that seed their own rows and report files.
class tst_reporte : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formulas_data();
    void formulas();
    void formulaConError_data();
    void formulaConError();
    void formulaNoLlegaAlSql();
    void parametros_data();
    void parametros();
    void archivoQueNoAbre_data();
    void archivoQueNoAbre();
    void campoSinResolver_data();
    void campoSinResolver();
    void nombresEntreComillas_data();
    void nombresEntreComillas();
    void campoSinOrigen_data();
    void campoSinOrigen();
    void campoSinOrigenEnPdf();
    void soloLecturaMientrasCorre();
    void primeraPaginaSinMaquetarTodo();
    void gruposSubtotalesYTotales();
    void pdfConEncabezadoGrupoYTotales();
    void otraConexionEscribeMientrasCorre();
    void lecturaQueFallaTrasLaPrimeraPagina_data();
    void lecturaQueFallaTrasLaPrimeraPagina();
    void copiaDeLasFilasPequenaYSeVaConLaCorrida();
    void seguimientoLeidoEnteroTrasLaPrimeraPagina();
    void paginasRehechasIguales();
    void encabezadoNoQuedaSoloAlPie();
    void textoLargoSeParteYNoSeCorta();
    void pdfNombraSuGrupoEnCadaPagina();
    void archivosEntregadosSinCortes_data();
    void archivosEntregadosSinCortes();
};

// Each row names the field layout (true for the older card fields), a selection formula, and the
// ids expected in the query's CNroDNI order.
void tst_reporte::formulas_data() {
    QTest::addColumn<bool>("antiguo");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("esperado");

    // "Vacunados": every scope
    QTest::newRow("vacunados todos") << false << kMayo + "{TEstablec.CCod_Disa} = 11"
                                     << QStringList{"V1", "V2", "V3", "V4"};
    // Network '01' keeps V1 and V2 at 1102 and 1104; V3 at 1201 belongs to another network in the
    // expected results.
    QTest::newRow("vacunados red") << false << kMayo + "{TEstablec.CCod_Disa} = 11 and {TEstablec.CCod_RED} = '01'"
                                   << QStringList{"V1", "V2"};
    QTest::newRow("vacunados microred")
        << false << kMayo + "{TEstablec.CCod_Disa} = 11 and {TEstablec.CCod_RED} = '01' and {TEstablec.CCod_MRED} = '02'"
        << QStringList{"V2"};
    // An empty network text matches no row; it is not read as "no filter".
    QTest::newRow("vacunados red vacía") << false << kMayo + "{TEstablec.CCod_Disa} = 11 and {TEstablec.CCod_RED} = ''"
                                         << QStringList{};
    // consolidated: level and geography pieces
    QTest::newRow("consolidado establecimiento")
        << false
        << kMayo + "{TEstablec.CCod_Disa} = 11 and {TEstablec.CCod_RED} = '01' and {TEstablec.CCod_MRED} = '01'  and "
                   "{TEstablec.CCod_Est} = 1102"
        << QStringList{"V1"};
    // Filters on the establishment code alone, without network or micro-network, and keeps V3.
    QTest::newRow("consolidado hospital") << false << kMayo + "{TEstablec.CCod_Disa} = 11 and {TEstablec.CCod_Est} = 1201"
                                          << QStringList{"V3"};
    // The department comes from T_Ubigeo through r.CCod_Ubi, so V4 with ubigeo '030101' drops out
    // while V1, V2 and V3 stay.
    QTest::newRow("ubigeo departamento")
        << false << kMayo + "{TEstablec.CCod_Disa} = 11 and {T_Ubigeo.CCod_Dpto} = '01'" << QStringList{"V1", "V2", "V3"};
    QTest::newRow("ubigeo provincia")
        << false << kMayo + "{TEstablec.CCod_Disa} = 11 and {T_Ubigeo.CCod_Dpto} = '01' and {T_Ubigeo.CCod_Prov} = '02'"
        << QStringList{"V3"};
    QTest::newRow("ubigeo distrito")
        << false
        << kMayo + "{TEstablec.CCod_Disa} = 11 and {T_Ubigeo.CCod_Dpto} = '01' and {T_Ubigeo.CCod_Prov} = '01' and "
                   "{T_Ubigeo.CCod_Dist} = '02'"
        << QStringList{"V2"};
    // follow-up preview
    QTest::newRow("seguimiento base") << false << kBase << QStringList{"V1", "V3", "V5", "V6"};
    // the follow-up names no directorate: network 01 of both directorates
    QTest::newRow("seguimiento red") << false << "{TEstablec.CCOD_RED}='01' and " + kBase << QStringList{"V1", "V5", "V6"};
    // The double blank after the first "and" must still parse.
    QTest::newRow("seguimiento microred")
        << false << "{TEstablec.CCOD_MRED}='01' and  {TEstablec.CCOD_RED}='01' and " + kBase
        << QStringList{"V1", "V5", "V6"};
    // Filters on the registration's own establishment column rather than the catalog's.
    QTest::newRow("seguimiento establecimiento") << false << "{Registro.CCod_Est}=1201 and " + kBase << QStringList{"V3"};
    // coercion, case, quotes
    QTest::newRow("texto contra número") << false << kMayo + "{TEstablec.CCod_Disa} = '11'"
                                         << QStringList{"V1", "V2", "V3", "V4"};
    // The number 1 against the text network '01' selects nothing, so a number is not padded to
    // match a text code. The reverse case, text '11' against the numeric directorate, does match.
    QTest::newRow("número contra texto") << false << "{TEstablec.CCod_RED} = 1" << QStringList{};
    // A doubled single quote inside a text is one quote. Neither value exists, so the expected
    // list is empty while the formula still parses.
    QTest::newRow("comilla en el valor") << false << "{TEstablec.CCod_RED} = 'O''Brien' or {Registro.TipoEdad} = 'x''y'"
                                         << QStringList{};
    // Table and field names match whatever their case, and the date literal is compared against
    // the date field.
    QTest::newRow("campo en minúsculas") << false << "{registro.dfechavac} = #05/04/2010#" << QStringList{"V2"};
    // Text comparison ignores case: 'm' selects V1, whose TipoEdad is 'M'.
    QTest::newRow("texto sin mayúsculas") << false << "{Registro.TipoEdad}='m'" << QStringList{"V1"};
    // "like" works on the numeric directorate, with no wildcard. With no lower date bound, V6 of
    // 30 April joins V1 to V4; V5 stays out by its directorate.
    QTest::newRow("like contra número") << false << "{TEstablec.CCod_Disa} like '11' and {Registro.DFechaVac} <= #05/31/2010#"
                                        << QStringList{"V1", "V2", "V3", "V4", "V6"};
    // A literal on the left keeps the comparison's direction: dates after 4 May are V3 and V5 (5
    // May) and V4 (20 May).
    QTest::newRow("valor a la izquierda") << false << "#05/04/2010# < {Registro.DFechaVac}"
                                          << QStringList{"V3", "V4", "V5"};
    // An empty formula adds no condition, so all eleven rows come back. Ordered by CNroDNI, the A
    // ids sort before the V ids.
    QTest::newRow("sin fórmula") << false << "" << QStringList{"A1", "A2", "A3", "A4", "A5", "V1", "V2", "V3", "V4", "V5", "V6"};

    // pre-printed formularios
    QTest::newRow("formularios red microred")
        << true
        << "{Registro.NJornada} = 1 and {Registro.CFormato} = 1 and {Registro.CCod_DISA} = '11' and "
           "{TEstablec.CCod_RED} = '01' and {TEstablec.CCod_MRED} = '01' and " + kJunio
        << QStringList{"A1"};
    // NroFormula is text, so the range compares zero-padded strings: A1's '000010' lies inside it.
    // A2's '000120' is excluded by its dose 'P' and its vaccinator anyway.
    QTest::newRow("formularios dosis rango vacunador")
        << true
        << "{Registro.NroDosis} ='3' and  {Registro.NJornada} = 1 and {Registro.CFormato} = 1 and {Registro.CCod_DISA} = "
           "'11' and {Registro.NroFormula} >= '000000' and {Registro.NroFormula} <= '000120' and " + kJunio +
               " and {Registro.VacuDNI} = '40000001'"
        << QStringList{"A1"};
    // Only A3 has campaign day 2 with format 1, and it must also pass the institution condition
    // reached through the 'ESS0001' join.
    QTest::newRow("formularios no dorva")
        << true << "{Registro.NJornada} = 2 and {Registro.CFormato} = 1 and {Registro.CCod_DISA} = '11' and "
                   "{Institucion.CCod_INS}<>'01' and " + kJunio
        << QStringList{"A3"};
    // coverage
    QTest::newRow("cobertura objetivo") << true << kCobertura + " and {TEstablec.CCod_DISA} = '11' and {T_GrpoEdad.BACTIVO}=True "
                                        << QStringList{"A1", "A4"};
    // Of the 'P' and '3' rows in micro-network '02', only A2 has an age group marked inactive in
    // the expected result.
    QTest::newRow("cobertura microred riesgo")
        << true
        << kCobertura + " and {TEstablec.CCod_DISA} = '11' and {TEstablec.CCod_RED} = '01' and {TEstablec.CCod_MRED} like "
                        "'02' and {T_GrpoEdad.BACTIVO}=False"
        << QStringList{"A2"};
    // "like '1102'" compares a text pattern with the numeric establishment code and keeps A1.
    QTest::newRow("cobertura hospital")
        << true << kCobertura + " and {TEstablec.CCod_DISA} like '11' and {TEstablec.CCod_Est} like '1102' and "
                                "{T_GrpoEdad.BACTIVO}=True "
        << QStringList{"A1"};
    // Reaches the institution through its union code, the text A3 stores in place of an
    // establishment number.
    QTest::newRow("cobertura institución") << true << kCobertura + " and {Institucion.CUnionIns} like 'ESS0001'"
                                           << QStringList{"A3"};
    // Department and province '01' with an inactive age group leave A2, whose ubigeo is '010102'.
    QTest::newRow("cobertura lugar de vacunación")
        << true << kCobertura + " and {T_Ubigeo.CCod_Dpto} = '01' and {T_Ubigeo.CCod_Prov} = '01' and {T_GrpoEdad.BACTIVO}=False"
        << QStringList{"A2"};
    // production
    QTest::newRow("producción vacunador")
        << true
        << "{Registro.VacuDNI} = '40000001' and {Registro.NJornada} = 1 and {T_Establec.CCod_DISA} like '11' and "
           "{T_Establec.CCod_RED} like '01' and " + kJunio
        << QStringList{"A1"};
    // The trailing blank after kJunio must be accepted.
    QTest::newRow("producción no dorva") << true << "{Registro.NJornada} = 2 and {Institucion.CCod_INS}<>'01' and " + kJunio + " "
                                         << QStringList{"A3"};
    // Both date bounds are inclusive: A2 registered on 15 March is kept, and A1 on 5 March. A3 is
    // dropped by its campaign day 2.
    QTest::newRow("producción digitador")
        << true << "{Registro.NJornada} = 1 and {Registro.FecReg} >= #03/01/2010# and {Registro.FecReg} <= #03/15/2010#"
        << QStringList{"A1", "A2"};
    // Adding the user 'DIGITA' keeps only A1 from the previous row's pair.
    QTest::newRow("producción digitador usuario")
        << true
        << "{Registro.CUsuario} = 'DIGITA' and {Registro.NJornada} = 1 and {Registro.FecReg} >= #03/01/2010# and "
           "{Registro.FecReg} <= #03/15/2010#"
        << QStringList{"A1"};
    // district consolidation
    QTest::newRow("totales establecimiento")
        << true << "{T_Establec.CCod_DISA} = '11' and {T_Establec.CCod_Est} = '1104' and " + kJunio << QStringList{"A2"};
    // {T_Establec...} is the table's own name; the report file's "tables" map lets it resolve to
    // the TEstablec fields.
    QTest::newRow("consolidado formato A1")
        << true << "{Registro.CFormato}=1 and {T_Establec.CCod_DISA} = '11' and " + kJunio + " and {T_GrpoEdad.BACTIVO}=True"
        << QStringList{"A1"};
    // In "like", '*' is a wildcard: 'ESS*' matches A3's 'ESS0001'.
    QTest::newRow("consolidado institución comodín")
        << true << "{Registro.CFormato}=1 and {Institucion.CUnionIns} like 'ESS*' and " + kJunio << QStringList{"A3"};
}

void tst_reporte::formulas() {
    QFETCH(bool, antiguo);
    QFETCH(QString, formula);
    QFETCH(QStringList, esperado);
    Entorno e;
    siembraRegistros();
    // The older layout swaps only the fields list; query, columns and header stay the same, so one
    // file shape serves both kinds of row.
    const QString ruta = archivoPrueba(e.temporal(), "prueba.rpt", antiguo ? kCamposAntiguos : kCamposVivos);
    // The run is built with the formula and no parameters. Building it compiles the formula, and
    // filas then pulls every page.
    report::Run run(gConexion, report::Definition::load(ruta), formula, {});
    // Joining with commas compares the rows and their order as a single string.
    QCOMPARE(filas(run).join(","), esperado.join(","));
}

// Each row pairs a formula with the error number Run's constructor must throw. No rows are seeded,
// since refusal happens on the formula alone.
void tst_reporte::formulaConError_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("numero");
    // The table exists but the field is not among the report file's fields.
    QTest::newRow("campo desconocido") << "{Registro.Nada} = 1" << report::kCampoDesconocido;
    QTest::newRow("tabla desconocida") << "{Otra.DFechaVac} = 1" << report::kCampoDesconocido;
    // Month 13 and day 45 cannot be a date, so this is a syntax error rather than a type error.
    QTest::newRow("fecha imposible") << "{Registro.DFechaVac} >= #13/45/2010#" << report::kErrorSintaxis;
    QTest::newRow("termina antes") << "{Registro.DFechaVac} = " << report::kErrorSintaxis;
    QTest::newRow("texto sin cerrar") << "{Registro.TipoEdad} = 'M" << report::kErrorSintaxis;
    // A semicolon ends parsing with an error; nothing after it is run.
    QTest::newRow("punto y coma") << "{Registro.Edad} = 1; DROP TABLE Registro" << report::kErrorSintaxis;
    // An unbalanced closing parenthesis is rejected even though the text would balance once read
    // as SQL.
    QTest::newRow("paréntesis de más") << "{Registro.Edad} = 1) or (1=1" << report::kErrorSintaxis;
    // A formula needs at least one field; comparing two literals is refused.
    QTest::newRow("sin campo") << "'a' = 'a'" << report::kErrorSintaxis;
    QTest::newRow("texto contra número") << "{Registro.Edad} = 'abc'" << report::kTipoIncompatible;
    // An empty text against a numeric field is a type error. Against a text field, as in
    // "vacunados red vacía", it just selects nothing.
    QTest::newRow("vacío contra número") << "{TEstablec.CCod_Est} = ''" << report::kTipoIncompatible;
    QTest::newRow("número contra fecha") << "{Registro.DFechaVac} = 5" << report::kTipoIncompatible;
}

void tst_reporte::formulaConError() {
    QFETCH(QString, formula);
    QFETCH(int, numero);
    Entorno e;
    const QString ruta = archivoPrueba(e.temporal(), "prueba.rpt", kCamposVivos);
    try {
        report::Run run(gConexion, report::Definition::load(ruta), formula, {});
        // Reaching this line means the constructor returned, so the formula was accepted when it
        // should not have been.
        QFAIL("the formula was accepted");
    } catch (const report::ReportError& err) {
        QCOMPARE(err.number(), numero);
        // Besides the number, every refusal carries a text for the user.
        QVERIFY(!err.description().isEmpty());
    }
    // a refused formula leaves the connection writable
    QCOMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 0);
}

// compileFormula alone turns a formula into SQL plus a list of bound values, without running
// anything.
void tst_reporte::formulaNoLlegaAlSql() {
    Entorno e;
    const report::Definition def = report::Definition::load(archivoPrueba(e.temporal(), "p.rpt", kCamposVivos));
    // The doubled quote keeps "OR 1=1 --" inside the text literal, so it must never reach the SQL
    // as code.
    const report::Selection s = report::compileFormula(
        "{TEstablec.CCod_RED} = 'x'' OR 1=1 --' and {Registro.DFechaVac} <= #05/31/2010#", def);
    QVERIFY(!s.sql.contains("1=1"));
    // Literals come out in order as bound values: the doubled quote collapses to one, and
    // #05/31/2010# becomes "2010-05-31".
    QCOMPARE(s.values, (QVariantList{"x' OR 1=1 --", "2010-05-31"}));
    // quoted wraps a text in single quotes and doubles the ones inside.
    QCOMPARE(report::quoted("O'Brien"), QString("'O''Brien'"));
}

// A field reads "name ; value ; flag". Traced on the rows: the name loses its blanks, exactly one
// blank after the first semicolon is dropped, and the value runs to the last semicolon. So "
// Ninguna " becomes " Ninguna ", and "RED A; B - [Activo]" keeps its inner semicolon.
void tst_reporte::parametros_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("valor");
    QTest::newRow("fecha") << "desde ; 01/05/2010; TRUE" << "desde" << "01/05/2010";
    QTest::newRow("vacío") << "dpto ; ; TRUE" << "dpto" << "";
    QTest::newRow("blancos del valor") << "descrired ;  Ninguna ; TRUE" << "descrired" << " Ninguna ";
    QTest::newRow("sin blanco antes del punto y coma") << "descDepartamento; LIMA; TRUE" << "descDepartamento" << "LIMA";
    QTest::newRow("con punto y coma") << "mred ; RED A; B - [Activo]; TRUE" << "mred" << "RED A; B - [Activo]";
}

void tst_reporte::parametros() {
    QFETCH(QString, campo);
    QFETCH(QString, nombre);
    QFETCH(QString, valor);
    // parseParameter returns the name and the value as a pair, unpacked here.
    const auto [n, v] = report::parseParameter(campo);
    QCOMPARE(n, nombre);
    QCOMPARE(v, valor);
    report::Parameters p;
    // The slot number 5 plays no part in lookup; the value is found by name.
    p.set(5, campo);
    // Looking up the upper-cased name still finds it, so names match whatever their case.
    QCOMPARE(p.value(nombre.toUpper()), valor);
    QCOMPARE(p.value("otro"), QString());     // never set: empty
}

// Every row is a report file that must fail with kDatosNoDisponibles. A null string stands for "no
// file at all", not an empty file.
void tst_reporte::archivoQueNoAbre_data() {
    QTest::addColumn<QString>("contenido");
    QTest::newRow("no existe") << QString();
    QTest::newRow("no es JSON") << "{ esto no es";
    // An empty columns list makes a file that cannot open.
    QTest::newRow("sin columnas")
        << R"({"query": {"select": "1 AS a", "from": "Registro"}, "columns": []})";
    QTest::newRow("tabla que no existe")
        << R"({"query": {"select": "x AS a", "from": "NoExiste"}, "columns": [{"column": "a"}]})";
    // A second statement in "from" makes the file fail instead of running the DELETE; the catalog
    // check after the run shows the database kept its rows.
    QTest::newRow("dos sentencias")
        << R"({"query": {"select": "1 AS a", "from": "Registro; DELETE FROM Registro"}, "columns": [{"column": "a"}]})";
    // A field marked "source": "none" cannot also give an SQL expression.
    QTest::newRow("sin origen y con expresión")
        << R"({"query": {"select": "1 AS a", "from": "Registro"}, "columns": [{"column": "a"}],
              "fields": [{"name": "Registro.NJornada", "sql": "NJornada", "source": "none"}]})";
    // Only a known source value is accepted; "otro" makes the file fail to load.
    QTest::newRow("origen desconocido")
        << R"({"query": {"select": "1 AS a", "from": "Registro"}, "columns": [{"column": "a", "source": "otro"}]})";
}

void tst_reporte::archivoQueNoAbre() {
    QFETCH(QString, contenido);
    Entorno e;
    const QString ruta = QDir(e.temporal()).filePath("Rpt_Malo.rpt");
    // isNull, not isEmpty, tells the "no existe" row apart, so only that row leaves the path
    // unwritten.
    if (!contenido.isNull()) {
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contenido.toUtf8());
    }
    try {
        // Load and Run sit inside the same try, so the error may come from either step and must
        // have the same number.
        report::Run run(gConexion, report::Definition::load(ruta), QString(), {});
        QFAIL("the report ran");
    } catch (const report::ReportError& err) {
        QCOMPARE(err.number(), report::kDatosNoDisponibles);
    }
    // The network catalog still has rows, whatever the malformed file contained.
    QCOMPARE(gConexion.scalar("SELECT COUNT(*) FROM T_Red").toInt() > 0, true);
}

// A report file that names something its data does not give is its own
// error, with the name it could not find: never a report without rows, and
// never the "cannot open" that hands the screens over to the Excel listing.
void tst_reporte::campoSinResolver_data() {
    // Each row gives a whole report file, a formula, and the name the error description must
    // contain.
    QTest::addColumn<QString>("contenido");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("nombre");
    // Placeholders: %1 header lines, %2 the select list, %3 extra fields after DFechaVac, %4
    // groups, %5 extra columns after id. %3 and %5 must begin with a comma when used.
    const QString base = R"({"parameters": ["desde"], "header": [%1],
      "query": {"select": "%2", "from": "Registro r LEFT JOIN T_Establec e ON e.CCod_Est = r.CCod_Est"},
      "fields": [{"name": "Registro.DFechaVac", "sql": "r.DFechaVac", "type": "date"} %3],
      "groups": [%4], "columns": [{"column": "id"} %5]})";
    auto archivo = [&](const QString& header, const QString& select, const QString& campo, const QString& grupo,
                       const QString& columna) { return base.arg(header, select, campo, grupo, columna); };
    const QString sel = "r.CNroDNI AS id, e.CCOD_RED AS red";
    const QString mayo = "{Registro.DFechaVac} >= #05/01/2010#";
    // The field's SQL names a column Registro lacks, and the error must name the formula field,
    // not the SQL column.
    QTest::newRow("campo que ninguna tabla tiene")
        << archivo("", sel, R"(, {"name": "Registro.NJornada", "sql": "r.NoExiste", "type": "number"})", "", "")
        << mayo + " and {Registro.NJornada} = 1" << "Registro.NJornada";
    // Alias g is never joined in this file's "from". The field sits inside an "or" next to a valid
    // date test, and must still be reported.
    QTest::newRow("campo de una tabla que no está")
        << archivo("", sel, R"(, {"name": "T_GrpoEdad.BACTIVO", "sql": "g.BActivo", "type": "boolean"})", "", "")
        << "({T_GrpoEdad.BACTIVO} = True or " + mayo + ")" << "T_GrpoEdad.BACTIVO";
    // The report's own select list names a missing column, so the error comes from the query, not
    // the formula.
    QTest::newRow("consulta con columna que no existe")
        << archivo("", sel + ", r.NoExiste AS viejo", "", "", "") << mayo << "NoExiste";
    // The column list asks for "b", which the select never gives; the description must say
    // "columna b".
    QTest::newRow("columna que la consulta no da")
        << archivo("", sel, "", "", R"(, {"column": "b"})") << mayo << "columna b";
    // Grouping on a column the query does not give has the same error number.
    QTest::newRow("grupo que la consulta no da")
        << archivo("", sel, "", R"({"column": "microred"})", "") << mayo << "microred";
}

void tst_reporte::campoSinResolver() {
    QFETCH(QString, contenido);
    QFETCH(QString, formula);
    QFETCH(QString, nombre);
    Entorno e;
    siembraRegistros();
    // The description must name this file, so its name is checked below.
    const QString ruta = QDir(e.temporal()).filePath("Rpt_Viejo.rpt");
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contenido.toUtf8());
    f.close();
    const report::Definition def = report::Definition::load(ruta);
    try {
        report::Run run(gConexion, def, formula, {});
        QFAIL("the report ran");
    } catch (const report::ReportError& err) {
        QCOMPARE(err.number(), report::kCampoSinResolver);
        QVERIFY2(err.description().contains(nombre), qPrintable(err.description()));
        QVERIFY2(err.description().contains("Rpt_Viejo.rpt"), qPrintable(err.description()));
        // The message begins with the error number's prefix, and what() returns that same message
        // as UTF-8.
        QVERIFY(err.message().startsWith("Error 20513: "));
        QCOMPARE(QString::fromUtf8(err.what()), err.message());
    }
    // A file that fails this way also leaves the connection writable.
    QCOMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 0);
}

// A name in double quotes is a column or an error, never a text standing in
// for a column that is not there; texts in single quotes stay texts.
void tst_reporte::nombresEntreComillas_data() {
    // The escaped quotes in each row become plain double quotes once pasted into the JSON below.
    // Rows with an existing column expect ids; the others expect the missing name.
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("esperado");      // the rows' ids, or the error's missing name
    // A quoted existing column works like an unquoted one and selects V2, whose dose is 2 on 4
    // May.
    QTest::newRow("columna entre comillas")
        << R"(r.\"CNroDNI\" AS id)" << R"(r.\"DFechaVac\")" << "{Registro.DFechaVac} = #05/04/2010#" << "V2";
    // The single-quoted '"x"' stays a text joined to the id, so V2 comes out as V2"x".
    QTest::newRow("comillas dobladas y texto con comillas")
        << R"(r.CNroDNI || '\"x\"' AS id)" << R"(r.\"NroDosis\")" << "{Registro.NroDosis} = 2" << "V2\"x\"";
    // A field bound to a quoted name no table has must fail and name it, rather than being read as
    // a text constant.
    QTest::newRow("campo entre comillas que no existe")
        << "r.CNroDNI AS id" << R"(\"NJornadaVieja\")" << "{Registro.NroDosis} = 2" << "NJornadaVieja";
    // Same rule inside the select list: a quoted missing column fails with its name.
    QTest::newRow("columna entre comillas que no existe")
        << R"(r.CNroDNI AS id, \"CFormatoViejo\" AS formato)" << "r.NroDosis" << "{Registro.NroDosis} = 2"
        << "CFormatoViejo";
}

// The try covers both kinds of row: rows that run are compared by ids, and rows that throw must
// name the missing column.
void tst_reporte::nombresEntreComillas() {
    QFETCH(QString, select);
    QFETCH(QString, campo);
    QFETCH(QString, formula);
    QFETCH(QString, esperado);
    Entorno e;
    siembraRegistros();
    const QString ruta = QDir(e.temporal()).filePath("Rpt_Comillas.rpt");
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral(R"({"query": {"select": "%1", "from": "Registro r"},
      "fields": [{"name": "Registro.DFechaVac", "sql": "r.DFechaVac", "type": "date"},
                 {"name": "Registro.NroDosis", "sql": "%2", "type": "number"}],
      "columns": [{"column": "id"}]})").arg(select, campo).toUtf8());
    f.close();
    try {
        report::Run run(gConexion, report::Definition::load(ruta), formula, {});
        QCOMPARE(filas(run).join(","), esperado);
    } catch (const report::ReportError& err) {
        QCOMPARE(err.number(), report::kCampoSinResolver);
        QVERIFY2(err.description().contains(esperado), qPrintable(err.description()));
    }
}

namespace {
// A report of the older layout over the current one: the third dose and the
// campaign day have no source; the first dose has.
const char* kSinOrigen = R"({"title": "DOSIS", "parameters": ["desde"], "header": ["Desde: {desde}"],
  "query": {"select": "r.CNroDNI AS id, r.NroDosis AS dosis1",
            "from": "Registro r JOIN T_Establec e ON e.CCod_Est = r.CCod_Est",
            "where": "r.DFechaVac IS NOT NULL", "orderBy": "r.CNroDNI"},
  "fields": [{"name": "Registro.DFechaVac", "sql": "r.DFechaVac", "type": "date"},
             {"name": "Registro.NJornada", "type": "number", "source": "none"},
             {"name": "Registro.NroDosis", "type": "text", "source": "NONE"}],
  "groups": [{"column": "jornada", "header": "Jornada: {jornada}", "footer": "Subtotal {jornada}"}],
  "columns": [{"column": "id", "title": "Vacunado", "width": 120},
              {"column": "dosis1", "title": "1ra Dosis", "width": 60, "type": "number", "total": "sum"},
              {"column": "dosis3", "title": "3ra Dosis", "width": 60, "type": "number", "total": "sum", "source": "none"},
              {"column": "jornada", "title": "Jornada", "width": 60, "source": "none"}],
  "totalLabel": "TOTAL GENERAL"})";

// Writes kSinOrigen to a fixed file name and returns the path; the open result is not checked.
QString escribeSinOrigen(const Entorno& e) {
    const QString ruta = QDir(e.temporal()).filePath("Rpt_SinOrigen.rpt");
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write(kSinOrigen);
    return ruta;
}
}  // namespace

// Expected lines per band: group headings as text, and detail, subtotal and total bands as cells
// joined by '|'. Columns with "source": "none" show as empty cells.
void tst_reporte::campoSinOrigen_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("lineas");
    // every row in one group (the day has no source), the columns without a
    // source empty, their totals too
    QTest::newRow("sin nombrarlos")
        << "{Registro.DFechaVac} >= #05/04/2010# and {Registro.DFechaVac} <= #05/05/2010#"
        << QStringList{"Jornada: ", "V2|2||", "V3|1||", "V5|1||", "Subtotal |4||", "TOTAL GENERAL|4||"};
    // a comparison with a field without a source selects no row
    QTest::newRow("la fórmula nombra uno")
        << "{Registro.DFechaVac} >= #05/01/2010# and {Registro.NJornada} = 1" << QStringList{"TOTAL GENERAL|0||"};
    // Even "not equal" with a no-source field selects no row, so "<> '3'" does not turn into
    // "every row".
    QTest::newRow("distinto de un valor")
        << "{Registro.NroDosis} <> '3'" << QStringList{"TOTAL GENERAL|0||"};
    // Inside an "or", the no-source side is false, and the date side alone keeps V4 of 20 May.
    QTest::newRow("en un or") << "{Registro.NroDosis} = 'P' or {Registro.DFechaVac} = #05/20/2010#"
                              << QStringList{"Jornada: ", "V4|1||", "Subtotal |1||", "TOTAL GENERAL|1||"};
}

// One page is enough for every row of this table, so only page 0 is read.
void tst_reporte::campoSinOrigen() {
    QFETCH(QString, formula);
    QFETCH(QStringList, lineas);
    Entorno e;
    siembraRegistros();
    report::Run run(gConexion, report::Definition::load(escribeSinOrigen(e)), formula, {});
    QCOMPARE(run.pageCount(), 1);
    QStringList vistas;
    for (const report::Band& b : run.page(0).bands) {
        if (b.kind == report::Band::GroupHeader) vistas << b.text;
        if (b.kind == report::Band::Detail || b.kind == report::Band::GroupFooter || b.kind == report::Band::Total)
            vistas << b.cells.join("|");
    }
    QCOMPARE(vistas, lineas);
}

// Unlike the later PDF tests, this one fails instead of skipping when pdftotext is absent.
void tst_reporte::campoSinOrigenEnPdf() {
    QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(),
             "pdftotext is missing (poppler-utils, scripts/dependencias.sh)");
    Entorno e;
    siembraRegistros();
    report::Parameters p;
    p.set(0, "desde ; 04/05/2010; TRUE");
    const QString pdf = QDir(e.temporal()).filePath("sinorigen.pdf");
    // renderPdf loads the file, runs it and writes the PDF in one call. Only 4 May matches, so V2
    // with dose 2 is the only row.
    report::renderPdf(gConexion, escribeSinOrigen(e), "{Registro.DFechaVac} = #05/04/2010#", p, pdf);
    QProcess pt;
    pt.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(pt.waitForFinished(30000));
    const QString txt = QString::fromUtf8(pt.readAllStandardOutput());
    QVERIFY2(txt.contains(QRegularExpression("Vacunado\\s+1ra Dosis\\s+3ra Dosis\\s+Jornada")), qPrintable(txt));
    // Nothing but blanks may follow the "2" on V2's line, so the no-source columns print empty
    // rather than zero.
    QVERIFY2(txt.contains(QRegularExpression("V2\\s+2\\s*\\n")), qPrintable(txt));
    QVERIFY2(txt.contains(QRegularExpression("TOTAL GENERAL\\s+2\\s*\\n")), qPrintable(txt));
}

// A live run keeps the connection query-only; once it is destroyed, writes work again.
void tst_reporte::soloLecturaMientrasCorre() {
    Entorno e;
    siembraRegistros();
    const QString ruta = archivoPrueba(e.temporal(), "prueba.rpt", kCamposVivos);
    {
        report::Run run(gConexion, report::Definition::load(ruta), QString(), {});
        QVERIFY(run.hasPage(0));
        QCOMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 1);
        // The DELETE must throw while query_only is on.
        QVERIFY_THROWS_EXCEPTION(DbError, gConexion.exec("DELETE FROM Registro"));
    }
    QCOMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 0);
    // exec returns the count of changed rows, here V6 alone.
    QCOMPARE(gConexion.exec("DELETE FROM Registro WHERE CNroDNI = 'V6'"), 1);
}

// Seeds 3000 rows in one transaction; ids are padded to six digits, so 42 becomes "000042".
void tst_reporte::primeraPaginaSinMaquetarTodo() {
    Entorno e;
    {
        Transaction t(gConexion);
        Statement ins(gConexion, "INSERT INTO Registro (CNroDNI, CCod_Est, DFechaVac) VALUES (?, 1102, '2010-05-03')");
        for (int i = 0; i < 3000; ++i) ins.run({QString("%1").arg(i, 6, 10, QChar('0'))});
        t.commit();
    }
    const QString ruta = archivoPrueba(e.temporal(), "prueba.rpt", kCamposVivos);
    report::Run run(gConexion, report::Definition::load(ruta), QString(), {});
    QVERIFY(run.hasPage(0));
    // Asking for page 0 lays out only that page.
    QCOMPARE(run.pagesLaidOut(), 1);
    QVERIFY(!run.complete());
    // only the rows that the first page shows were read, and one more to
    // know that the page ends there
    QVERIFY2(run.rowsRead() < 80, qPrintable(QString::number(run.rowsRead())));
    // Rows past the first page and the one look-ahead row are still unread.
    QVERIFY(!run.allRowsRead());
    QCOMPARE(run.page(0).bands.first().text, QString("PRUEBA"));
    // pageCount lays out and reads everything, which is why complete() turns true right after.
    const int n = run.pageCount();
    QVERIFY(run.complete());
    QVERIFY(n > 10);
    // Page numbers run from 0 to n−1, so hasPage(n) is the first false one.
    QVERIFY(!run.hasPage(n));
    // The last band of a page is its footer text "Página" followed by its number, counted from 1.
    QCOMPARE(run.page(n - 1).bands.last().text, QString("Página %1").arg(n));
    QCOMPARE(filas(run).size(), 3000);
}

// Expected, traced over the May rows with directorate 11: network 01 has V2 at 1104 (dose 2) and
// V1 and V6 at 1102 (dose 1); network 02 has V3; network 03 has V4. The totals are 2+1+1 = 4 first
// doses and 3+1+1 = 5 rows.
void tst_reporte::gruposSubtotalesYTotales() {
    Entorno e;
    siembraRegistros();
    const QString extra = R"(,
  "groups": [{"column": "red", "header": "Red {red}", "footer": "Total red {red}"}],
  "totalLabel": "TOTAL GENERAL")";
    // SUM(r.NroDosis = 1) counts first doses, because the comparison yields 1 or 0 for each row.
    // The "where" drops the older rows, whose DFechaVac is empty.
    QString texto = R"({"title": "DOSIS", "query": {"select": "e.CCOD_RED AS red, e.CNom_EST AS est, SUM(r.NroDosis = 1) AS d1, COUNT(*) AS n",
      "from": "Registro r JOIN T_Establec e ON e.CCod_Est = r.CCod_Est", "where": "r.DFechaVac IS NOT NULL",
      "groupBy": "e.CCOD_RED, r.CCod_Est", "orderBy": "e.CCOD_RED, e.CNom_EST"},
      "fields": [{"name": "TEstablec.CCod_Disa", "sql": "e.CCOD_DISA", "type": "number"}],
      "columns": [{"column": "est", "title": "Establecimiento", "width": 200},
                  {"column": "d1", "title": "1ra", "width": 50, "type": "number", "total": "sum"},
                  {"column": "n", "title": "Total", "width": 50, "type": "number", "total": "sum"}])";
    // The groups and total label are appended after the columns, and the closing brace ends the
    // object.
    texto += extra + "}";
    const QString ruta = QDir(e.temporal()).filePath("dosis.rpt");
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(texto.toUtf8());
    f.close();
    // The group column "red" is selected but not listed among the columns, so it shows only in
    // headings and footers.
    report::Run run(gConexion, report::Definition::load(ruta), "{TEstablec.CCod_Disa} = 11", {});
    QStringList lineas;
    for (const report::Band& b : run.page(0).bands) {
        if (b.kind == report::Band::GroupHeader) lineas << b.text;
        if (b.kind == report::Band::Detail || b.kind == report::Band::GroupFooter || b.kind == report::Band::Total)
            lineas << b.cells.join("|");
    }
    QCOMPARE(lineas, (QStringList{"Red 01", "SAN ISIDRO DEL VALLE|0|1", "VALLEVERDE CENTRO|2|2", "Total red 01|2|3",
                                  "Red 02", "DE APOYO RIO CLARO|1|1", "Total red 02|1|1",
                                  "Red 03", "PUERTO DORADO|1|1", "Total red 03|1|1", "TOTAL GENERAL|4|5"}));
}

// Groups by establishment name and counts ids. May with directorate 11 gives four rows, so the
// grand total is 4 and some group shows a subtotal of 1.
void tst_reporte::pdfConEncabezadoGrupoYTotales() {
    QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(),
             "pdftotext is missing (poppler-utils, scripts/dependencias.sh)");
    Entorno e;
    siembraRegistros();
    const QString texto = QStringLiteral(R"({"title": "PRUEBA", "header": ["Desde: {desde}"],
      "query": {"select": "r.CNroDNI AS id, e.CNom_EST AS establecimiento",
                "from": "Registro r JOIN T_Establec e ON e.CCod_Est = r.CCod_Est", "orderBy": "e.CNom_EST, r.CNroDNI"},
      "fields": %1,
      "groups": [{"column": "establecimiento", "header": "Establecimiento: {establecimiento}", "footer": "Subtotal"}],
      "columns": [{"column": "establecimiento", "title": "Establecimiento", "width": 220},
                  {"column": "id", "title": "Vacunados", "width": 80, "total": "count"}],
      "totalLabel": "TOTAL GENERAL"})").arg(kCamposVivos);
    const QString ruta = QDir(e.temporal()).filePath("grupos.rpt");
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(texto.toUtf8());
    f.close();

    report::Parameters p;
    // Slot 0 supplies {desde} for the header line "Desde: {desde}".
    p.set(0, "desde ; 01/05/2010; TRUE");
    const QString pdf = QDir(e.temporal()).filePath("salida.pdf");
    report::renderPdf(gConexion, ruta, kMayo + "{TEstablec.CCod_Disa} = 11", p, pdf);
    QProcess pt;
    pt.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(pt.waitForFinished(30000));
    const QString txt = QString::fromUtf8(pt.readAllStandardOutput());
    QVERIFY2(txt.contains("PRUEBA"), qPrintable(txt));
    QVERIFY2(txt.contains("Desde: 01/05/2010"), qPrintable(txt));
    QVERIFY2(txt.contains("Establecimiento: VALLEVERDE CENTRO"), qPrintable(txt));
    QVERIFY2(txt.contains(QRegularExpression("Subtotal\\s+1")), qPrintable(txt));
    QVERIFY2(txt.contains(QRegularExpression("TOTAL GENERAL\\s+4")), qPrintable(txt));
    QVERIFY2(txt.contains("Página 1"), qPrintable(txt));
    // renderPdf leaves the connection writable once it returns.
    QCOMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 0);
}

namespace {
// Three establishments with the longest names a catalog may give, and rows
// enough for each to fill several pages.
const QString kNombreLargo = QStringLiteral(
    "CENTRO DE SALUD MATERNO INFANTIL SAN JUAN BAUTISTA DE LAS PAMPAS DEL NORTE CHICO ÑAÑA ALTA");

// Each call renames the three establishments to the long name plus their own code, so repeating it
// gives the same names. Count k goes to est[k % 3], with ids like "D0000005" for k = 0 and i = 5;
// one row in seven gets ubigeo '010101'.
void siembraLargos(const QList<int>& filasPorEstablecimiento) {
    const QList<qint64> est{1102, 1104, 1201};
    gConexion.exec("UPDATE T_Establec SET CNom_EST = ? || ' ' || CCod_Est WHERE CCod_Est IN (1102, 1104, 1201)",
                   {kNombreLargo});
    Transaction t(gConexion);
    Statement ins(gConexion, "INSERT INTO Registro (CNroDNI, CCod_Est, DFechaVac, NroDosis, CCod_Ubi) "
                             "VALUES (?, ?, '2010-05-03', 1, ?)");
    for (int k = 0; k < filasPorEstablecimiento.size(); ++k)
        for (int i = 0; i < filasPorEstablecimiento[k]; ++i)
            ins.run({QStringLiteral("D%1%2").arg(k).arg(i, 6, 10, QChar('0')), est[k % est.size()],
                     i % 7 == 0 ? "010101" : "010102"});
    t.commit();
}

// A list grouped by establishment, with narrow columns and a header line
// that cannot fit on one line.
QString archivoLargo(const QString& carpeta, const QString& columnaExtra = QString()) {
    // columnaExtra is pasted inside the "detalle" column object, so it must begin with a comma, as
    // in ', "shrink": true'.
    const QString texto = QStringLiteral(R"({"title": "LISTA DE VACUNADOS POR ESTABLECIMIENTO",
      "parameters": ["descrired", "descrimicrored", "descestabled"],
      "header": ["Red: {descrired}     Micro Red: {descrimicrored}     Establecimiento: {descestabled}"],
      "query": {"select": "r.CCod_Est AS cod_est, e.CNom_EST AS establecimiento, r.CNroDNI AS dni, r.CNroDNI || '-' || e.CNom_EST AS detalle, r.NroDosis AS dosis",
                "from": "Registro r JOIN T_Establec e ON e.CCod_Est = r.CCod_Est", "orderBy": "r.CCod_Est, r.CNroDNI"},
      "fields": [{"name": "Registro.CCod_Est", "sql": "r.CCod_Est", "type": "number"}],
      "groups": [{"column": "cod_est", "header": "Establecimiento {cod_est}: {establecimiento}", "footer": "Total del establecimiento {establecimiento}"}],
      "columns": [{"column": "dni", "title": "Documento de identidad del vacunado", "width": 60},
                  {"column": "detalle", "title": "Detalle", "width": 150 %1},
                  {"column": "dosis", "title": "Dosis", "width": 40, "type": "number", "total": "count"}],
      "totalLabel": "TOTAL GENERAL DE VACUNADOS EN TODOS LOS ESTABLECIMIENTOS DE LA MICRO RED"})")
                              .arg(columnaExtra);
    const QString ruta = QDir(carpeta).filePath("largo.rpt");
    QFile f(ruta);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(texto.toUtf8());
    return ruta;
}

// Slots 0 to 2 fill the three header placeholders. The establishment text ends in " FINAL", so the
// PDF tests can check that it was printed whole.
report::Parameters parametrosLargos() {
    report::Parameters p;
    p.set(0, "descrired ; RED DE SALUD VALLE DEL RIO GRANDE Y CUENCAS ALTAS; TRUE");
    p.set(1, "descrimicrored ; MICRO RED SAN ISIDRO DEL VALLE Y ANEXOS; TRUE");
    p.set(2, "descestabled ; " + kNombreLargo + " FINAL; TRUE");
    return p;
}

// Every text of every band of every page, in order, with the page's number.
QStringList todoElTexto(report::Run& run, bool alReves) {
    const int n = run.pageCount();
    QStringList paginas;
    for (int k = 0; k < n; ++k) {
        const int i = alReves ? n - 1 - k : k;
        QStringList t;
        for (const report::Band& b : run.page(i).bands)
            t << QString::number(b.kind) + ":" + QString::number(b.y) + ":" + b.text + "|" + b.cells.join("|");
        paginas << t.join("\n");
    }
    if (alReves) std::reverse(paginas.begin(), paginas.end());
    return paginas;
}

// Gives an empty text if pdftotext does not finish within 60 seconds.
QString pdfATexto(const QString& pdf) {
    QProcess pt;
    pt.start("pdftotext", {"-layout", pdf, "-"});
    if (!pt.waitForFinished(60000)) return {};
    return QString::fromUtf8(pt.readAllStandardOutput());
}
}  // namespace

// Once the run has read its rows (behind the first page) it lets go of the
// database: another connection writes while the run is alive, and the run
// shows what it read.
void tst_reporte::otraConexionEscribeMientrasCorre() {
    Entorno e;
    // 300 rows, all ids starting "D0", all at establishment 1102.
    siembraLargos({300});
    report::Run run(gConexion, report::Definition::load(archivoLargo(e.temporal())), QString(), parametrosLargos());
    QVERIFY(run.hasPage(0));
    QVERIFY(!run.allRowsRead());
    // continueReading(20) returns true once every row is read, so the loop pulls the rest in
    // steps.
    while (!run.continueReading(20)) {
    }
    QVERIFY(run.allRowsRead());
    QVERIFY(run.complete());
    Database otra;
    otra.open(gConexion.path(), InstallationSettings::current().databasePassword);
    // A lock held by the run would make the DELETE wait at most 200 ms and then fail.
    otra.exec("PRAGMA busy_timeout = 200");
    // All 300 rows are gone from the database, yet the pages below still list them from the run's
    // own copy.
    QCOMPARE(otra.exec("DELETE FROM Registro WHERE CNroDNI LIKE 'D0%'"), 300);
    const int n = run.pageCount();
    QStringList docs;
    for (int i = 0; i < n; ++i)
        for (const report::Band& b : run.page(i).bands)
            if (b.kind == report::Band::Detail) docs << b.cells.value(0);
    QCOMPARE(docs.size(), 300);
}

namespace {
// A list of 1000 documents in the order they were written, whose rows after
// the 250th cannot be read: the engine stops on them with an error.
QString archivoQueFalla(const QString& carpeta) {
    {
        // Adds 1000 rows with ids 20000000 to 20000999, ordered by rowid so they come back in the
        // order they were written.
        Transaction t(gConexion);
        Statement ins(gConexion, "INSERT INTO Registro (CNroDNI, CCod_Est) VALUES (?, 1102)");
        for (int i = 0; i < 1000; ++i) ins.run({QString::number(20000000 + i)});
        t.commit();
    }
    const QString ruta = QDir(carpeta).filePath("falla.rpt");
    QFile f(ruta);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Rows with rowid above 250 take the CASE's other branch, which the comment above says cannot
    // be read; the first rows fill page 1 without reaching it.
    f.write(R"({"title": "LISTA", "query": {"select": "r.CNroDNI AS dni, CASE WHEN r.rowid > 250 THEN abs(r.rowid * 0 - 9223372036854775807 - 1) ELSE 'A' END AS marca",
      "from": "Registro r", "orderBy": "r.rowid"},
      "fields": [{"name": "Registro.CNroDNI", "sql": "r.CNroDNI", "type": "text"}],
      "columns": [{"column": "dni", "title": "DNI", "width": 100}, {"column": "marca", "title": "Marca", "width": 100, "total": "count"}],
      "totalLabel": "TOTAL"})");
    return ruta;
}

// The run's copy of its rows: the scratch files beside the database.
QStringList copias() {
    // Matches hidden files beside the database whose names fit the copy pattern, including
    // anything with extra text after ".db".
    return QDir(QFileInfo(gConexion.path()).absolutePath())
        .entryList({QStringLiteral(".kelto-*-copia.db*")}, QDir::Files | QDir::Hidden);
}
}  // namespace

// Rows that cannot be read after the first page showed: whichever call
// meets them, the run then shows nothing and writes no PDF, the connection
// stays read-only while it lives and its copy is gone.
void tst_reporte::lecturaQueFallaTrasLaPrimeraPagina_data() {
    // Each row names the call that meets the bad rows: reading behind in steps, counting pages, or
    // writing the PDF.
    QTest::addColumn<QString>("como");
    QTest::newRow("leyendo detrás") << "detras";
    QTest::newRow("última página") << "ultima";
    QTest::newRow("pdf") << "pdf";
}

void tst_reporte::lecturaQueFallaTrasLaPrimeraPagina() {
    QFETCH(QString, como);
    Entorno e;
    const QString ruta = archivoQueFalla(e.temporal());
    const QString pdf = QDir(e.temporal()).filePath("falla.pdf");
    {
        report::Run run(gConexion, report::Definition::load(ruta), QString(), {});
        QVERIFY(run.hasPage(0));
        QVERIFY(!run.failed());
        try {
            if (como == "detras")
                while (!run.continueReading(20)) {
                }
            else if (como == "ultima")
                run.pageCount();
            else
                run.writePdf(pdf);
            // Reaching this line means every row was read without an error.
            QFAIL("the rows after the 250th were read");
        } catch (const report::ReportError& err) {
            QCOMPARE(err.number(), report::kDatosNoDisponibles);
            QVERIFY2(err.description().startsWith("No se pueden leer los datos del reporte"),
                     qPrintable(err.description()));
        }
        // After the error, the run stays failed: every later call throws, and no PDF file is left
        // behind.
        QVERIFY(run.failed());
        QVERIFY(!QFile::exists(pdf));
        QVERIFY_THROWS_EXCEPTION(report::ReportError, run.hasPage(0));
        QVERIFY_THROWS_EXCEPTION(report::ReportError, run.pageCount());
        QVERIFY_THROWS_EXCEPTION(report::ReportError, run.writePdf(pdf));
        QVERIFY(!QFile::exists(pdf));
        // The copy of the rows is removed as soon as the run fails, not only when it is destroyed.
        QVERIFY(copias().isEmpty());
        // Still query-only while the failed run lives; writable again once it goes out of scope.
        QCOMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 1);
    }
    QCOMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 0);
    // The first inserted row can be deleted, so nothing was left locked.
    QCOMPARE(gConexion.exec("DELETE FROM Registro WHERE CNroDNI = '20000000'"), 1);
}

// The run's copy holds what its pages use, a name repeated on every row of
// its establishment once; it lies beside the database while the run lives
// and goes with it.
void tst_reporte::copiaDeLasFilasPequenaYSeVaConLaCorrida() {
    Entorno e;
    // 3000 rows for each of the three establishments.
    const int filas = 9000;
    siembraLargos({filas / 3, filas / 3, filas / 3});
    const QString ruta = QDir(e.temporal()).filePath("copia.rpt");
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"({"title": "LISTA", "query": {"select": "r.CCod_Est AS cod_est, e.CNom_EST AS establecimiento, r.CNroDNI AS dni, r.CCod_Ubi AS ubigeo, r.NroDosis AS dosis",
      "from": "Registro r JOIN T_Establec e ON e.CCod_Est = r.CCod_Est", "orderBy": "r.CCod_Est, r.CNroDNI"},
      "groups": [{"column": "cod_est", "header": "{establecimiento}", "footer": "Total {establecimiento}"}],
      "columns": [{"column": "dni", "title": "DNI", "width": 100}, {"column": "dosis", "title": "Dosis", "width": 60, "total": "count"}]})");
    f.close();
    const QString carpeta = QFileInfo(gConexion.path()).absolutePath();
    {
        report::Run run(gConexion, report::Definition::load(ruta), QString(), {});
        QVERIFY(run.hasPage(0));
        // Until rows past the first page are read, no copy file exists.
        QVERIFY(copias().isEmpty());      // the first page's rows are still in memory
        while (!run.continueReading(50)) {
        }
        // After reading in steps of 50, the run has read all 9000 rows.
        QCOMPARE(run.rowsRead(), qint64(filas));
        const QStringList c = copias();
        QCOMPARE(c.size(), 1);
        const QFileInfo copia(QDir(carpeta).filePath(c[0]));
        // a row of the statement holds a name of 90 characters and two codes
        // besides the document and the dose; the copy keeps the document and
        // the dose, and the name once per establishment
        QVERIFY2(copia.size() < filas * 40, qPrintable(QString::number(copia.size())));
        // The copy gives no read or write access to group or others.
        QCOMPARE(copia.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                        QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        int detalle = 0;
        for (int i = 0; run.hasPage(i); ++i)
            for (const report::Band& b : run.page(i).bands)
                if (b.kind == report::Band::Detail) ++detalle;
        QCOMPARE(detalle, filas);
        const QList<report::Band> ultima = run.page(run.pageCount() - 1).bands;
        // The last band is the page number, so the grand total is the one before it. Its count
        // cell shows 9000 with a thousands separator.
        QCOMPARE(ultima.at(ultima.size() - 2).kind, report::Band::Total);
        QCOMPARE(ultima.at(ultima.size() - 2).cells.value(1), QString("9,000"));
    }
    QVERIFY(copias().isEmpty());
}

// The follow-up report, whose statement sorts each formulario's rows as it
// reads them, read whole behind its first page while its copy is written:
// every child listed, as its statement gives them.
void tst_reporte::seguimientoLeidoEnteroTrasLaPrimeraPagina() {
    // Seeds 12000 rows over five establishments. The formulario number changes every 100 rows, the
    // day runs from 01 to 12, NCod_Reg counts down from 20 to 1, and ids are spread by 7919 modulo
    // 9999991. Every row has dose 1 and age 5 'A', so kBase admits them all.
    Entorno e;
    {
        Transaction t(gConexion);
        Statement ins(gConexion, "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, "
                                 "NroDosis, Edad, TipoEdad, Sexo, CCod_Ubi) VALUES (?, ?, ?, ?, ?, '00', 1, 5, 'A', 'F', "
                                 "'010101')");
        const QList<qint64> est{1102, 1104, 1201, 1301, 2401};
        for (int i = 0; i < 12000; ++i)
            ins.run({est[i % est.size()], QString("%1").arg(i / 100, 6, 10, QChar('0')),
                     QString("2010-05-%1").arg(1 + i / 1000, 2, 10, QChar('0')), 20 - i % 20,
                     QString::number(30000000 + (i * 7919) % 9999991)});
        t.commit();
    }
    // Uses a delivered report file instead of one written by the test.
    const report::Definition def = report::Definition::load(QDir(KELTO_ASSETS_DIR).filePath("Rpt_Listado.rpt"));
    const report::Selection sel = report::compileFormula(kBase, def);
    // def.statement builds the file's full query around the compiled selection. Counting it with
    // the same bound values gives the expected row count without the engine's paging.
    const qint64 esperadas =
        gConexion.scalar("SELECT count(*) FROM (" + def.statement(sel.sql) + ")", sel.values).toLongLong();
    QVERIFY(esperadas > 10000);
    report::Run run(gConexion, def, kBase, {});
    QVERIFY(run.hasPage(0));
    while (!run.continueReading(20)) {
    }
    // Reading behind the first page must reach exactly that count.
    QCOMPARE(run.rowsRead(), esperadas);
    qint64 detalle = 0;
    for (int i = 0; run.hasPage(i); ++i)
        for (const report::Band& b : run.page(i).bands)
            if (b.kind == report::Band::Detail) ++detalle;
    QCOMPARE(detalle, esperadas);
}

// A page asked for again, after many others, is laid out exactly as it was,
// from the rows in memory and from those of the run's copy.
void tst_reporte::paginasRehechasIguales() {
    Entorno e;
    // 2100 + 1350 + 2700 = 6150 rows over three establishments, enough for well over 150 pages.
    siembraLargos({2100, 1350, 2700});
    report::Run run(gConexion, report::Definition::load(archivoLargo(e.temporal())), QString(), parametrosLargos());
    const QStringList adelante = todoElTexto(run, false);
    QVERIFY(adelante.size() > 150);
    // Laying the pages out again from last to first must reproduce every band's kind, position and
    // text.
    QCOMPARE(todoElTexto(run, true), adelante);
    // Page numbers count from 1, so index 37 is page 38.
    QCOMPARE(run.page(37).number, 38);
    QCOMPARE(run.page(3).number, 4);
}

// Whatever the size of the groups, a heading is never the last thing on a
// page: it goes over with its first detail line.
void tst_reporte::encabezadoNoQuedaSoloAlPie() {
    Entorno e;
    // This first call only applies the long names before the loop.
    siembraLargos({1, 1, 1});
    const QString ruta = archivoLargo(e.temporal());
    int empujados = 0;
    // Tries every group size from 20 to 69, so one of them puts a heading at the foot of a page.
    for (int n = 20; n < 70; ++n) {
        // Each pass starts from an empty Registro, seeding the first establishment with n rows and
        // the other two with 3 and 2.
        gConexion.exec("DELETE FROM Registro");
        siembraLargos({n, 3, 2});
        report::Run run(gConexion, report::Definition::load(ruta), QString(), parametrosLargos());
        for (int i = 0; i < run.pageCount(); ++i) {
            const QList<report::Band>& b = run.page(i).bands;
            const report::Band& ultima = b.at(b.size() - 2);       // the last before the page's number
            QVERIFY2(ultima.kind != report::Band::GroupHeader,
                     qPrintable(QString("%1 rows: page %2 ends on %3").arg(n).arg(i + 1).arg(ultima.text)));
            // a page that starts with a group's own heading right under the
            // column titles: the heading was moved over from the page before
            if (i > 0 && b.at(3).kind == report::Band::GroupHeader && !b.at(3).text.endsWith("(continúa)")) ++empujados;
        }
    }
    // At least one n must actually move a heading, or the check above proves nothing.
    QVERIFY(empujados > 0);
}

// Texts that do not fit their width go onto further lines and the band
// grows; a column marked to shrink stays on one line.
void tst_reporte::textoLargoSeParteYNoSeCorta() {
    Entorno e;
    // Two rows at establishment 1102 are enough for page 0.
    siembraLargos({2});
    for (const bool encoge : {false, true}) {
        // The second pass marks the detalle column to shrink; each pass rewrites largo.rpt.
        const QString ruta = archivoLargo(e.temporal(), encoge ? QStringLiteral(R"(, "shrink": true)") : QString());
        report::Run run(gConexion, report::Definition::load(ruta), QString(), parametrosLargos());
        const report::Page& p = run.page(0);
        const report::Band& encabezado = p.bands.at(1);
        QCOMPARE(encabezado.kind, report::Band::HeaderLine);
        // The header line is split into several lines whose words, joined again, give back the
        // text unchanged.
        QVERIFY(encabezado.lines.value(0).size() > 1);
        QCOMPARE(encabezado.lines.value(0).join(" ").simplified(), encabezado.text.simplified());
        // 13 × 1.5 = 19.5, so the band is taller than one and a half lines.
        QVERIFY(encabezado.height > 13 * 1.5);
        // The column titles start right where the taller header ends.
        QCOMPARE(p.bands.at(2).y, encabezado.y + encabezado.height);
        const report::Band& titulos = p.bands.at(2);
        QCOMPARE(titulos.kind, report::Band::ColumnTitles);
        QVERIFY(titulos.lines.value(0).size() > 1);     // "Documento de identidad del vacunado" in 60 points
        for (const report::Band& b : p.bands) {
            if (b.kind != report::Band::Detail) continue;
            if (encoge) {
                // A shrinking column keeps no wrapped lines, and its band stays at one line height
                // of 12.5.
                QVERIFY(b.lines.isEmpty());
                QCOMPARE(b.height, 12.5);
            } else {
                // Without shrinking, cell 1 (detalle) wraps and the band grows past two lines.
                QVERIFY(b.lines.value(1).size() > 1);
                QCOMPARE(b.lines.value(1).join(" ").simplified(), b.cells.value(1).simplified());
                QVERIFY(b.height > 12.5 * 2);
            }
        }
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) continue;
        const QString pdf = QDir(e.temporal()).filePath(encoge ? "encoge.pdf" : "parte.pdf");
        run.writePdf(pdf);
        const QString txt = pdfATexto(pdf);
        // U+2026 (the ellipsis) must not appear, so no text was cut short.
        QVERIFY2(!txt.contains(QChar(0x2026)), qPrintable(txt));
        QVERIFY2(txt.simplified().contains(kNombreLargo + " FINAL"), qPrintable(txt));
        // With shrink, the second row's whole detail text, "D0000001-" + long name + " 1102", is
        // on one line.
        if (encoge) QVERIFY2(txt.simplified().contains("D0000001-" + kNombreLargo + " 1102"), qPrintable(txt));
    }
}

// Read back from the PDF: nothing cut, the chosen establishment named on
// page 1, every page names the group its rows belong to, and no heading is
// left alone at a page's foot.
void tst_reporte::pdfNombraSuGrupoEnCadaPagina() {
    // Seeds 260, 47 and 190 rows, one count for each establishment.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    Entorno e;
    siembraLargos({260, 47, 190});
    const QString pdf = QDir(e.temporal()).filePath("grupos.pdf");
    report::renderPdf(gConexion, archivoLargo(e.temporal()), QString(), parametrosLargos(), pdf);
    // pdftotext separates pages with form feeds.
    const QStringList paginas = pdfATexto(pdf).split(QChar('\f'), Qt::SkipEmptyParts);
    QVERIFY(paginas.size() > 8);
    QVERIFY2(paginas[0].simplified().contains("Establecimiento: " + kNombreLargo + " FINAL"), qPrintable(paginas[0]));
    // Needs digits after "Establecimiento ", so the header line "Establecimiento: …" does not
    // count as a group heading.
    static const QRegularExpression encabezado("^\\s*Establecimiento (\\d+):");
    // The digit after "D" is the seeding index k, which gives the row's establishment as est[k].
    static const QRegularExpression fila("^\\s*D(\\d)\\d{6}\\s");
    static const QRegularExpression cierre("^\\s*(Total del establecimiento|TOTAL GENERAL)");
    const QList<qint64> est{1102, 1104, 1201};
    int continuadas = 0;
    for (int i = 0; i < paginas.size(); ++i) {
        const QString& pagina = paginas[i];
        QVERIFY2(!pagina.contains(QChar(0x2026)), qPrintable(pagina));
        if (pagina.contains("(continúa)")) ++continuadas;
        QString grupo;                   // the establishment last named on the page
        // Turns false at each heading and true at the next row or closing line, so a page ending
        // on a heading leaves it false.
        bool tras = true;                // something besides a heading after the last heading
        for (const QString& l : pagina.split('\n')) {
            if (const auto m = encabezado.match(l); m.hasMatch()) {
                grupo = m.captured(1);
                tras = false;
            } else if (const auto m = fila.match(l); m.hasMatch()) {
                QVERIFY2(grupo == QString::number(est[m.captured(1).toInt()]),
                         qPrintable(QString("page %1: row of %2 under '%3'\n%4").arg(i + 1).arg(l, grupo, pagina)));
                tras = true;
            } else if (cierre.match(l).hasMatch()) {
                tras = true;
            }
        }
        QVERIFY2(tras, qPrintable(QString("page %1 ends on a heading\n%2").arg(i + 1).arg(pagina)));
    }
    // All pages but at most four must show a continued group heading.
    QVERIFY(continuadas >= paginas.size() - 4);
}

// Every report file delivered, run over every row: no text cut on any page.
void tst_reporte::archivosEntregadosSinCortes_data() {
    // One data row per delivered report file, in name order.
    QTest::addColumn<QString>("archivo");
    for (const QString& a : QDir(KELTO_ASSETS_DIR).entryList({"*.rpt"}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(a)) << a;
}

void tst_reporte::archivosEntregadosSinCortes() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    QFETCH(QString, archivo);
    Entorno e;
    siembraRegistros();
    // Seeds both the short rows and the long-name rows, so every delivered file has data with long
    // texts.
    siembraLargos({90, 4, 3});
    const QString pdf = QDir(e.temporal()).filePath(archivo + ".pdf");
    report::Parameters p = parametrosLargos();
    // Slot 3 adds a long report title for files that print one.
    p.set(3, "descrireporte ; SISTEMA DE REGISTRO DE VACUNADOS DE LA CAMPAÑA NACIONAL DE VACUNACIÓN CONTRA LA "
             "RUBÉOLA Y EL SARAMPIÓN; TRUE");
    report::renderPdf(gConexion, QDir(KELTO_ASSETS_DIR).filePath(archivo), QString(), p, pdf);
    const QString txt = pdfATexto(pdf);
    QVERIFY(!txt.isEmpty());
    // No ellipsis anywhere, so no text was cut in any delivered report.
    QVERIFY2(!txt.contains(QChar(0x2026)), qPrintable(txt));
}

// Creates the application and runs every test slot of tst_reporte.
QTEST_MAIN(tst_reporte)
#include "tst_reporte.moc"
