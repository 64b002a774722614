// The management reports: their counts on a small fixture over the delivered
// catalogs (directorate 11 with eleven establishments), the filled sheet read
// back by an outside reader, and the screen driven through its controls.
#include "../platform/lector_xlsx.h"
#include "core/globales.h"
#include "platform/appfolder.h"
#include "platform/xlsx.h"
#include "statistics/frmReportes_Varios.h"
#include "statistics/plantillas.h"
#include "statistics/reportes_gestion.h"
#include "support/entorno.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <random>

using namespace gestion;

namespace {

// Cut-off day for every report call. Reg's default date falls before it, so a default row counts;
// the filled sheets print it as 10/05/2010.
const QDate kCorte(2010, 5, 10);

// One Registro row, built with designated initializers that override only what a test cares about.
// Those initializers must follow the field order below, so reordering fields breaks every
// inserta({...}) call. The defaults are establishment 1101, a 30-year-old man, district 010101,
// comorbidity 1 (counted as none by the comorbidity reports) and institution "01".
struct Reg {
    qint64 est = 1101;
    QString fecha = "2010-05-01";
    QString tipo = "A";
    int edad = 30;
    QString sexo = "M";
    QString ubi = "010101";
    // A QVariant so that a row can store NULL: QVariant() becomes a Null comorbidity.
    QVariant comor = 1;
    int gri = 0;
    int mesges = 0;
    QString ins = "01";
};

// Inserts one row. The fields bind in the placeholders' order, and NroFormula, NCod_Reg,
// CNroDNIOrd and NroDosis are fixed.
void inserta(const Reg& r) {
    // The counter is static, so it outlives each test's Entorno and keeps growing. Each row still
    // gets a distinct 8-digit DNI; the third call in the process gives "00000003".
    static int n = 0;
    ++n;
    gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS,"
                   " CCod_Ubi, NroDosis, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor)"
                   " VALUES (?, '000001', ?, 1, ?, '00', ?, ?, 1, ?, ?, ?, ?, ?, ?)",
                   {r.est, r.fecha, QString("%1").arg(n, 8, 10, QChar('0')), r.ins, r.ubi, r.edad, r.tipo, r.sexo,
                    r.mesges, r.gri, r.comor});
}

// The row of an establishment (by name) or of a district (by its full name).
const FilaReporte* fila(const Filas& filas, const QString& nombre) {
    // Establishment rows carry their name last and district rows carry their full name first, so
    // one lookup serves both lists. The pointer lives only as long as the Filas it came from.
    // Chaining this on a temporary works only inside one full expression.
    for (const FilaReporte& f : filas)
        if (f.nombres.last().toString() == nombre || f.nombres.first().toString() == nombre) return &f;
    // No match gives null. textos turns that into an empty list, so a missing row fails the
    // comparison instead of crashing.
    return nullptr;
}

// Sums every count of every row. An empty cell is an invalid QVariant and adds 0.
qint64 suma(const Filas& filas) {
    qint64 s = 0;
    for (const FilaReporte& f : filas)
        for (const QVariant& v : f.conteos) s += v.toLongLong();
    return s;
}

// Counts of one row as text: "" for a cell left empty.
QStringList textos(const FilaReporte* f) {
    // An empty list stands for a missing row.
    QStringList t;
    if (!f) return t;
    // Keeps empty cells apart from zeros. The vacunados reports leave uncounted cells empty (""),
    // while the gestantes and trabajadores reports write "0".
    for (const QVariant& v : f->conteos) t << (v.isValid() ? v.toString() : QString());
    return t;
}

// SHA-256 of a file's bytes, or an empty array if it cannot be opened. Used to prove that filling
// a report never rewrites its template.
QByteArray huella(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Default Reg rows inserted with .est = 1102 land in this establishment's row.
const QString kVallerverdeCentro = "VALLEVERDE CENTRO";      // establishment 1102
// The full name of district 010101, Reg's default district, as the district reports list it.
const QString kDistrito010101 = "VALLEVERDE - VALLEVERDE - VALLEVERDE";

}  // namespace

// QtTest calls init before and cleanup after every slot, so each test gets its own Entorno.
class tst_reportes_gestion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void gruposDeEdad_data();
    void gruposDeEdad();
    void corteYFiltros_data();
    void corteYFiltros();
    void listasDeEstablecimientosYDistritos();
    void gestantesPorMesDeGestacion();
    void trabajadoresPorInstitucion();
    void cifrasIgualesConYSinIndiceDeConteo();
    void hojaLlenadaLeidaPorOtroLector();
    void listaVaciaSinFilaTotal();
    void nombreDeArchivo_data();
    void nombreDeArchivo();
    void pantallaCargaYSinEleccion();
    void pantallaGeneraYGuarda();
    void pantallaCancelarNoEscribe();
    void pantallaPreguntaAntesDeReemplazar();
    void pantallaPlantillaFaltante();
    void pantallaErrorDeBaseNoGuarda();

private:
    // Owned per test: built in init, destroyed in cleanup.
    std::unique_ptr<Entorno> m_e;
};

void tst_reportes_gestion::init() {
    m_e = std::make_unique<Entorno>();
    // Directorate 11 is the one every report call below asks for.
    m_e->configuraPunto(1, 11);
}

void tst_reportes_gestion::cleanup() {
    // Screen instances are dropped before the environment goes, so the next test's abre() never
    // reuses a screen loaded against this one.
    pantallas::olvidaInstancias();
    m_e.reset();
}

// Each age lands in one group (or none), in the men's or the women's column,
// both per establishment and per district; the screen's rule agrees.
void tst_reportes_gestion::gruposDeEdad_data() {
    // Group 0 means too young to count and -1 means an unknown sex. Otherwise groups 1 to 7 are
    // those the rows below bound: 6 months to 3 years, 4–9, 10–18, 19–29, 30–39, 40–49, and 50 or
    // more.
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("edad");
    QTest::addColumn<QString>("sexo");
    QTest::addColumn<int>("grupo");
    // Ages with type "M" are in months: 5 months counts nowhere, 6 months starts group 1.
    QTest::newRow("5 meses") << "M" << 5 << "M" << 0;
    QTest::newRow("6 meses") << "M" << 6 << "M" << 1;
    QTest::newRow("11 meses mujer") << "M" << 11 << "F" << 1;
    QTest::newRow("0 años") << "A" << 0 << "M" << 1;
    QTest::newRow("3 años") << "A" << 3 << "F" << 1;
    QTest::newRow("4 años") << "A" << 4 << "M" << 2;
    QTest::newRow("9 años") << "A" << 9 << "F" << 2;
    QTest::newRow("10 años") << "A" << 10 << "M" << 3;
    QTest::newRow("18 años") << "A" << 18 << "F" << 3;
    QTest::newRow("19 años") << "A" << 19 << "M" << 4;
    QTest::newRow("29 años") << "A" << 29 << "F" << 4;
    QTest::newRow("30 años") << "A" << 30 << "M" << 5;
    QTest::newRow("39 años") << "A" << 39 << "F" << 5;
    QTest::newRow("40 años") << "A" << 40 << "M" << 6;
    QTest::newRow("49 años") << "A" << 49 << "F" << 6;
    QTest::newRow("50 años") << "A" << 50 << "M" << 7;
    QTest::newRow("99 años mujer") << "A" << 99 << "F" << 7;
    // A sex other than M or F is counted in neither column.
    QTest::newRow("sexo desconocido") << "A" << 30 << "X" << -1;
}

void tst_reportes_gestion::gruposDeEdad() {
    QFETCH(QString, tipo);
    QFETCH(int, edad);
    QFETCH(QString, sexo);
    QFETCH(int, grupo);
    Reg r;
    r.est = 1102;
    r.tipo = tipo;
    r.edad = edad;
    r.sexo = sexo;
    inserta(r);
    // Fourteen cells: seven groups by two sexes, men first. For example, 4 años F gives group 2,
    // so cell (2-1)*2+1 = 3 holds "1".
    QStringList esperado(14, QString());
    // Groups 0 and -1 expect the row to be listed but every cell left empty.
    if (grupo > 0) esperado[(grupo - 1) * 2 + (sexo == "F" ? 1 : 0)] = "1";
    // The same row must land identically in the establishment list (1102) and the district list
    // (010101).
    QCOMPARE(textos(fila(VacunadosPorEstablecimiento(gConexion, 11, kCorte, Filtro::Todos), kVallerverdeCentro)),
             esperado);
    QCOMPARE(textos(fila(VacunadosPorDistrito(gConexion, 11, kCorte, Filtro::Todos), kDistrito010101)), esperado);
    // GrupoEdad is only checked when the age decides the outcome, not for the unknown-sex row.
    if (grupo >= 0) QCOMPARE(GrupoEdad(tipo, edad), grupo);
}

// The cut-off day counts and the next day does not, in every report; each
// report counts only its own population (a Null comorbidity is no comorbidity).
void tst_reportes_gestion::corteYFiltros_data() {
    // The index into Reportes(): pairs by place of vaccination (even) and by residence (odd), as
    // the loop builds with i.
    QTest::addColumn<int>("reporte");
    QTest::addColumn<QVariant>("comor");
    QTest::addColumn<int>("gri");
    QTest::addColumn<int>("mesges");
    QTest::addColumn<QString>("sexo");
    QTest::addColumn<int>("esperado");     // rows counted: the one of the cut-off day, or none
    // For each population, one row that qualifies and one that does not. Each qualifying row sets
    // just the field its report filters on: comorbidity 2, gri 4, month of pregnancy 5 for a
    // woman, or gri 1.
    for (int i : {0, 1}) {
        const char* lugar = i == 0 ? "lugar" : "procedencia";
        QTest::addRow("vacunados %s", lugar) << i << QVariant(1) << 3 << 0 << "M" << 1;
        QTest::addRow("comorbilidad %s", lugar) << 2 + i << QVariant(2) << 3 << 0 << "M" << 1;
        QTest::addRow("sin comorbilidad %s", lugar) << 2 + i << QVariant(1) << 3 << 0 << "M" << 0;
        QTest::addRow("comorbilidad nula %s", lugar) << 2 + i << QVariant() << 3 << 0 << "M" << 0;
        QTest::addRow("indígena %s", lugar) << 4 + i << QVariant(1) << 4 << 0 << "M" << 1;
        QTest::addRow("no indígena %s", lugar) << 4 + i << QVariant(1) << 3 << 0 << "M" << 0;
        QTest::addRow("gestante %s", lugar) << 6 + i << QVariant(1) << 2 << 5 << "F" << 1;
        QTest::addRow("no gestante %s", lugar) << 6 + i << QVariant(1) << 2 << 0 << "F" << 0;
        QTest::addRow("trabajador %s", lugar) << 8 + i << QVariant(1) << 1 << 0 << "M" << 1;
        QTest::addRow("no trabajador %s", lugar) << 8 + i << QVariant(1) << 3 << 0 << "M" << 0;
    }
}

void tst_reportes_gestion::corteYFiltros() {
    QFETCH(int, reporte);
    QFETCH(QVariant, comor);
    QFETCH(int, gri);
    QFETCH(int, mesges);
    QFETCH(QString, sexo);
    QFETCH(int, esperado);
    // Two identical rows, one on the cut-off day and one on the day after. Only the first may
    // count.
    for (const char* fecha : {"2010-05-10", "2010-05-11"}) {
        Reg r;
        r.fecha = fecha;
        r.comor = comor;
        r.gri = gri;
        r.mesges = mesges;
        r.sexo = sexo;
        inserta(r);
    }
    const Filas filas = Reportes()[reporte].datos(gConexion, 11, kCorte);
    // A qualifying population must also produce a listed row, not only the right sum.
    if (esperado) QVERIFY(!filas.isEmpty());
    QCOMPARE(suma(filas), qint64(esperado));
    // The day after the cut-off counts once the cut-off moves to it.
    if (esperado) QCOMPARE(suma(Reportes()[reporte].datos(gConexion, 11, kCorte.addDays(1))), qint64(2));
}

void tst_reportes_gestion::listasDeEstablecimientosYDistritos() {
    inserta({.est = 1102, .ubi = "010102"});
    inserta({.est = 2401, .ubi = "010102"});     // another directorate's establishment, a resident of 010102
    inserta({.est = 2401, .ubi = "020101"});     // a district whose residents were vaccinated elsewhere only
    inserta({.est = 1102, .fecha = "2010-06-01", .ubi = "010103"});    // only after the cut-off
    inserta({.est = 9999, .ubi = "010201"});     // an establishment code absent from the catalog

    // Of the five rows, only the first counts here. 2401 belongs to another directorate, 9999 is
    // in no catalog and the June row is after the cut-off.
    const Filas est = VacunadosPorEstablecimiento(gConexion, 11, kCorte, Filtro::Todos);
    // Rows come from the catalog, not from the data, so establishments with no vaccinations are
    // listed too.
    QCOMPARE(est.size(), 11);    // every establishment of directorate 11, the inactive one included
    QVERIFY(fila(est, "EL MIRADOR"));
    QCOMPARE(fila(est, kVallerverdeCentro)->nombres,
             (QVariantList{"RED DE SALUD VALLEVERDE", "VALLEVERDE", "MICRORED VALLEVERDE CENTRO", "CENTRO DE SALUD",
                           kVallerverdeCentro}));
    QCOMPARE(suma(est), qint64(1));
    // An establishment with no rows keeps all fourteen cells empty, not zero.
    QCOMPARE(textos(fila(est, "REGIONAL DE VALLEVERDE")), QStringList(14, QString()));

    const Filas dis = VacunadosPorDistrito(gConexion, 11, kCorte, Filtro::Todos);
    QStringList nombres;
    for (const FilaReporte& f : dis) nombres << f.nombres.first().toString();
    // Exactly two districts are listed. 010101 is absent because no row here lives there, and
    // 020101's and 010201's residents do not appear.
    QCOMPARE(nombres, (QStringList{"VALLEVERDE - VALLEVERDE - LOS SAUCES", "VALLEVERDE - VALLEVERDE - SAN ISIDRO DEL VALLE"}));
    // A listed district counts its residents vaccinated in another directorate too.
    QCOMPARE(fila(dis, "VALLEVERDE - VALLEVERDE - SAN ISIDRO DEL VALLE")->conteos[8].toLongLong(), qint64(2));
    QCOMPARE(textos(fila(dis, "VALLEVERDE - VALLEVERDE - LOS SAUCES")), QStringList(14, QString()));

    // A directorate without establishments gives no rows.
    QVERIFY(VacunadosPorEstablecimiento(gConexion, 99, kCorte, Filtro::Todos).isEmpty());
    QVERIFY(VacunadosPorDistrito(gConexion, 99, kCorte, Filtro::Todos).isEmpty());
}

void tst_reportes_gestion::gestantesPorMesDeGestacion() {
    // Six months at 1102, of which four are counted, two in each column. The other two months fall
    // outside both.
    for (int mes : {3, 4, 6, 7, 9, 10}) inserta({.est = 1102, .sexo = "F", .ubi = "010101", .mesges = mes});
    inserta({.est = 1102, .sexo = "F", .ubi = "777777", .mesges = 5});    // district not in the catalog
    inserta({.est = 1104, .sexo = "F", .ubi = "010102", .mesges = 3});    // month 3 only: a row of zeros
    inserta({.est = 1104, .fecha = "2010-07-01", .sexo = "F", .ubi = "010103", .mesges = 8});   // after the cut-off

    const Filas est = GestantesPorEstablecimiento(gConexion, 11, kCorte);
    QCOMPARE(est.size(), 11);
    // Unlike the vacunados reports, these counts write "0" rather than leaving a cell empty.
    QCOMPARE(textos(fila(est, kVallerverdeCentro)), (QStringList{"2", "2"}));
    QCOMPARE(textos(fila(est, "SAN ISIDRO DEL VALLE")), (QStringList{"0", "0"}));

    const Filas dis = GestantesPorDistrito(gConexion, 11, kCorte);
    // Three districts, and LOS SAUCES is listed with zeros.
    QCOMPARE(dis.size(), 3);
    QCOMPARE(textos(fila(dis, kDistrito010101)), (QStringList{"2", "2"}));
    QCOMPARE(textos(fila(dis, "VALLEVERDE - VALLEVERDE - SAN ISIDRO DEL VALLE")), (QStringList{"0", "0"}));
    QCOMPARE(textos(fila(dis, "VALLEVERDE - VALLEVERDE - LOS SAUCES")), (QStringList{"0", "0"}));
}

void tst_reportes_gestion::trabajadoresPorInstitucion() {
    // Eight workers with varied institution codes: "02", inserted twice, gives the 2. Five of the
    // eight are counted.
    for (const char* ins : {"00", "01", "02", "02", "03", "04", "05", ""})
        inserta({.est = 1102, .sexo = "F", .ubi = "010101", .gri = 1, .ins = ins});
    // gri 2 is not a worker, yet its district 010102 is listed, with zeros.
    inserta({.est = 1102, .ubi = "010102", .gri = 2, .ins = "01"});     // another risk population
    inserta({.est = 2401, .ubi = "010101", .gri = 1, .ins = "01"});     // vaccinated in another directorate

    const Filas est = TrabajadoresPorEstablecimiento(gConexion, 11, kCorte);
    QCOMPARE(textos(fila(est, kVallerverdeCentro)), (QStringList{"1", "2", "1", "1"}));
    QCOMPARE(textos(fila(est, "EL MIRADOR")), (QStringList{"0", "0", "0", "0"}));
    const Filas dis = TrabajadoresPorDistrito(gConexion, 11, kCorte);
    QCOMPARE(dis.size(), 2);
    // The district row equals the establishment row, so the resident of 010101 vaccinated at 2401
    // is not counted here.
    QCOMPARE(textos(fila(dis, kDistrito010101)), (QStringList{"1", "2", "1", "1"}));
    QCOMPARE(textos(fila(dis, "VALLEVERDE - VALLEVERDE - SAN ISIDRO DEL VALLE")), (QStringList{"0", "0", "0", "0"}));
}

void tst_reportes_gestion::hojaLlenadaLeidaPorOtroLector() {
    inserta({.est = 1102, .edad = 4, .sexo = "F"});
    inserta({.est = 1102, .edad = 4, .sexo = "F"});
    inserta({.est = 1201, .tipo = "M", .edad = 8});
    // Report 0 counts vaccinations per establishment in fourteen columns, F to S.
    const Reporte& rep = Reportes()[0];
    const QString plantilla = appfolder::file(rep.plantilla);
    // The template is fingerprinted before opening. Filling works on the loaded workbook, and only
    // save() writes, to another path.
    const QByteArray antes = huella(plantilla);
    XlsxWorkbook libro = XlsxWorkbook::open(plantilla);
    QList<double> avance;
    const Filas filas = rep.datos(gConexion, 11, kCorte);
    // The callback receives the progress before each of the 11 establishment rows. Row i of 11
    // reports i*100/11, so the first is 0 and the last is 1000/11.
    LlenaReporte(libro, rep, "DIRECCION REGIONAL DE SALUD VALLEVERDE", kCorte, filas,
                 [&](double v) { avance << v; });
    const QString salida = m_e->temporal() + "/salida.xlsx";
    libro.save(salida);
    QCOMPARE(huella(plantilla), antes);
    QCOMPARE(avance.size(), 11);
    QCOMPARE(avance.first(), 0.0);
    QCOMPARE(avance.last(), 1000.0 / 11);

    const QJsonObject x = lector::lee(salida);
    QVERIFY2(!x.isEmpty(), "openpyxl could not read the report");
    QCOMPARE(lector::valor(x, "A6").toString(), QString("DISA/DIRESA/GERESA: DIRECCION REGIONAL DE SALUD VALLEVERDE"));
    // The date cell carries its own " AL : " prefix and day/month/year order.
    QCOMPARE(lector::valor(x, "H6").toString(), QString(" AL : 10/05/2010"));
    QCOMPARE(lector::valor(x, "A11").toString(), QString("TOTAL"));
    // TOTAL formulas sum each count column from row 12 to 65536. There are none past S, which is
    // why T11 stays empty.
    QCOMPARE(lector::valor(x, "F11").toString(), QString("=SUM(F12:F65536)"));
    QCOMPARE(lector::valor(x, "S11").toString(), QString("=SUM(S12:S65536)"));
    QVERIFY(!x["celdas"].toObject().contains("T11"));
    // The reader reports that the workbook asks for recalculation, so the SUM formulas show values
    // when opened.
    QVERIFY(x["recalculo"].toBool());
    // Rows by network, micro-network and name: VALLEVERDE CENTRO sits in the first micro-network.
    int filaCentro = 0, filaRio = 0;
    // The 11 establishments fill rows 12 to 22. The loop finds the two rows checked below by name
    // in column E.
    for (int r = 12; r < 23; ++r) {
        if (lector::valor(x, QString("E%1").arg(r)).toString() == kVallerverdeCentro) filaCentro = r;
        if (lector::valor(x, QString("E%1").arg(r)).toString() == "DE APOYO RIO CLARO") filaRio = r;
    }
    QVERIFY(filaCentro && filaRio);
    QCOMPARE(lector::valor(x, QString("I%1").arg(filaCentro)).toDouble(), 2.0);
    QCOMPARE(lector::celda(x, QString("I%1").arg(filaCentro))["tipo"].toString(), QString("n"));
    // Column H, group 2 men, had nothing to count, so the cell is left out entirely rather than
    // set to 0.
    QVERIFY(!x["celdas"].toObject().contains(QString("H%1").arg(filaCentro)));
    // Column F is group 1 men: the 8-month-old boy from 1201.
    QCOMPARE(lector::valor(x, QString("F%1").arg(filaRio)).toDouble(), 1.0);
    QCOMPARE(lector::valor(x, QString("D%1").arg(filaRio)).toString(), QString("HOSPITAL"));
    // Nothing is written past the last establishment row.
    QVERIFY(!x["celdas"].toObject().contains("A23"));
}

void tst_reportes_gestion::listaVaciaSinFilaTotal() {
    // One report of each kind of heading: 0 with prefixed cells, then 6 and 9.
    for (int i : {0, 6, 9}) {
        const Reporte& rep = Reportes()[i];
        XlsxWorkbook libro = XlsxWorkbook::open(appfolder::file(rep.plantilla));
        const Filas filas = rep.datos(gConexion, 99, kCorte);
        QVERIFY(filas.isEmpty());
        LlenaReporte(libro, rep, "", kCorte, filas);
        // An empty list writes no TOTAL row.
        QVERIFY(!libro.cell("A11").isValid());
        // Reports with prefixes still write their name cell, with an empty name after the prefix.
        QVERIFY(!libro.cell(rep.celdaNombre).isValid() || rep.prefijos);
        QCOMPARE(libro.cell(rep.celdaFecha).toString(), QString(rep.prefijos ? " AL : 10/05/2010" : "10/05/2010"));
        // Only the headings are touched; no data row appears.
        QVERIFY(libro.lastRow() < 12);
    }
}

void tst_reportes_gestion::nombreDeArchivo_data() {
    QTest::addColumn<QString>("elegido");
    QTest::addColumn<QString>("archivo");
    // A missing extension is added, and .xls in any case is replaced by .xlsx.
    QTest::newRow("sin extensión") << "/t/informe" << "/t/informe.xlsx";
    QTest::newRow("xls") << "/t/informe.xls" << "/t/informe.xlsx";
    QTest::newRow("XLS") << "/t/informe.XLS" << "/t/informe.xlsx";
    QTest::newRow("xlsx") << "/t/informe.xlsx" << "/t/informe.xlsx";
    // The dot is not an extension here, so ".xlsx" is added after the whole name.
    QTest::newRow("otro punto") << "/t/gestantes_procedencia 20100510" << "/t/gestantes_procedencia 20100510.xlsx";
    // An extension other than xls or xlsx is kept and .xlsx is appended.
    QTest::newRow("csv") << "/t/informe.csv" << "/t/informe.csv.xlsx";
}

void tst_reportes_gestion::nombreDeArchivo() {
    QFETCH(QString, elegido);
    QFETCH(QString, archivo);
    QCOMPARE(NombreArchivoExcel(elegido), archivo);
}

// ---- the screen ----

namespace {
frmReportes_Varios* abre() {
    // Null if nothing is registered under that name or it is another class. load() runs only on a
    // real screen.
    auto* s = qobject_cast<frmReportes_Varios*>(pantallas::instancia("frmReportes_Varios"));
    if (s) s->load();
    return s;
}
}  // namespace

void tst_reportes_gestion::pantallaCargaYSinEleccion() {
    // Each screen test registers the factory before asking for an instance.
    pantallas::registra("frmReportes_Varios", [](QWidget* p) { return new frmReportes_Varios(p); });
    frmReportes_Varios* s = abre();
    QVERIFY(s);
    QCOMPARE(s->windowTitle(), QString::fromUtf8("Reportes Gestión"));
    QCOMPARE(s->nombreDisa(), QString("DIRECCION REGIONAL DE SALUD VALLEVERDE"));
    QCOMPARE(s->DTPicker1->date(), QDate(2010, 5, 10));
    QCOMPARE(s->ComboLista->count(), 10);
    QCOMPARE(s->ComboLista->itemText(8), QString::fromUtf8("Trabajadores  X Grupo de Edad x Sexo X Lugar vacunación"));
    // No report is chosen on opening.
    QCOMPARE(s->ComboLista->currentIndex(), -1);
    QVERIFY(s->LblMensaje->isHidden());
    QVERIFY(s->ProBar->isHidden());
    // Clicking without a choice does nothing: no save dialog and no message.
    QTest::mouseClick(s->CmdEjecutar, Qt::LeftButton);
    QVERIFY(m_e->dialogos.isEmpty());
    QVERIFY(m_e->mensajes.isEmpty());

    // A directorate code that the catalog lacks reads "0".
    gCodDisa = 77;
    s->ComboLista->setCurrentIndex(3);
    // Reloading rereads the name and clears the choice again.
    s->load();
    QCOMPARE(s->nombreDisa(), QString("0"));
    QCOMPARE(s->ComboLista->currentIndex(), -1);
}

void tst_reportes_gestion::pantallaGeneraYGuarda() {
    pantallas::registra("frmReportes_Varios", [](QWidget* p) { return new frmReportes_Varios(p); });
    inserta({.est = 1102, .sexo = "F", .ubi = "010101", .mesges = 8});
    frmReportes_Varios* s = abre();
    const QString plantilla = appfolder::file(plantillas::kGestantesProcedencia);
    const QByteArray antes = huella(plantilla);
    // Index 7 is gestantes by residence, whose template writes B6 and B7 without prefixes.
    s->ComboLista->setCurrentIndex(7);
    // The queued path answers the save dialog. Its .xls extension must come out as .xlsx.
    m_e->rutas << m_e->temporal() + "/gestantes.xls";
    QTest::mouseClick(s->CmdEjecutar, Qt::LeftButton);

    QCOMPARE(m_e->dialogos.size(), 1);
    // The dialog proposes the template's name with the cut-off as yyyyMMdd.
    QVERIFY2(m_e->dialogos[0].directory.endsWith("/gestantes_procedencia 20100510.xlsx"),
             qPrintable(m_e->dialogos[0].directory));
    const QString archivo = m_e->temporal() + "/gestantes.xlsx";
    QCOMPARE(m_e->textos(), QStringList{"el archivo excel se encuentra generado en " + archivo});
    QCOMPARE(m_e->mensajes[0].title, QString("Sistema"));
    // Only the .xlsx is written.
    QVERIFY(!QFileInfo::exists(m_e->temporal() + "/gestantes.xls"));
    QCOMPARE(huella(plantilla), antes);
    QVERIFY(s->LblMensaje->isHidden());

    const QJsonObject x = lector::lee(archivo);
    QCOMPARE(lector::valor(x, "B6").toString(), QString("DIRECCION REGIONAL DE SALUD VALLEVERDE"));
    QCOMPARE(lector::valor(x, "B7").toString(), QString("10/05/2010"));
    QCOMPARE(lector::valor(x, "A12").toString(), kDistrito010101);
    QCOMPARE(lector::valor(x, "B12").toDouble(), 0.0);
    // Month 8 lands in the second column.
    QCOMPARE(lector::valor(x, "C12").toDouble(), 1.0);
    QCOMPARE(lector::valor(x, "A11").toString(), QString("TOTAL"));
    QCOMPARE(lector::valor(x, "C11").toString(), QString("=SUM(C12:C65536)"));
    // The progress bar reaches 100 because this report also reports after the last row.
    QCOMPARE(s->ProBar->value(), 100);     // this report counts the row just written
}

void tst_reportes_gestion::pantallaCancelarNoEscribe() {
    pantallas::registra("frmReportes_Varios", [](QWidget* p) { return new frmReportes_Varios(p); });
    frmReportes_Varios* s = abre();
    s->ComboLista->setCurrentIndex(0);
    // With no path queued, the save dialog returns as cancelled.
    QTest::mouseClick(s->CmdEjecutar, Qt::LeftButton);    // the empty queue cancels
    QCOMPARE(m_e->dialogos.size(), 1);
    QVERIFY(m_e->mensajes.isEmpty());
    // Cancelling leaves the temporary folder with no files.
    QCOMPARE(QDir(m_e->temporal()).entryList(QDir::Files), QStringList());
    QVERIFY(s->ProBar->isHidden());
}

void tst_reportes_gestion::pantallaPreguntaAntesDeReemplazar() {
    pantallas::registra("frmReportes_Varios", [](QWidget* p) { return new frmReportes_Varios(p); });
    frmReportes_Varios* s = abre();
    const QString existente = m_e->temporal() + "/informe.xlsx";
    QFile f(existente);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("anterior");
    f.close();
    // Index 9 writes the directorate's name into B7.
    s->ComboLista->setCurrentIndex(9);
    // Chosen without an extension, the path still collides with informe.xlsx once the extension is
    // added.
    m_e->rutas << m_e->temporal() + "/informe";
    // "No" keeps the old file byte for byte.
    m_e->respuestas << QMessageBox::No;
    QTest::mouseClick(s->CmdEjecutar, Qt::LeftButton);
    QCOMPARE(m_e->textos(), QStringList{QString::fromUtf8("Ya existe el archivo informe.xlsx. ¿Desea reemplazarlo?")});
    QCOMPARE(huella(existente), QCryptographicHash::hash("anterior", QCryptographicHash::Sha256));

    m_e->limpiaMensajes();
    m_e->rutas << m_e->temporal() + "/informe";
    m_e->respuestas << QMessageBox::Yes;
    QTest::mouseClick(s->CmdEjecutar, Qt::LeftButton);
    // "Yes" gives two messages: the question and the notice that the file was generated.
    QCOMPARE(m_e->mensajes.size(), 2);
    QCOMPARE(lector::valor(lector::lee(existente), "B7").toString(), QString("DIRECCION REGIONAL DE SALUD VALLEVERDE"));
}

void tst_reportes_gestion::pantallaPlantillaFaltante() {
    pantallas::registra("frmReportes_Varios", [](QWidget* p) { return new frmReportes_Varios(p); });
    frmReportes_Varios* s = abre();
    // Removing the template must stop the report before any count runs.
    QVERIFY(QFile::remove(appfolder::file(plantillas::kIndigenaLugar)));
    // With T_TipoEst dropped, a count that ran would report a database error instead of the
    // missing template.
    gConexion.exec("DROP TABLE T_TipoEst");     // a query that ran would fail with another message
    s->ComboLista->setCurrentIndex(4);
    QTest::mouseClick(s->CmdEjecutar, Qt::LeftButton);
    QCOMPARE(m_e->textos(), QStringList{QString::fromUtf8(
                                "No se encuentra la plantilla Plantilla_INDI_SEXO_GEDAD_LUGAR.xlsx en la carpeta de "
                                "la aplicación, verifique...!!!")});
    QCOMPARE(m_e->mensajes[0].icon, QMessageBox::Critical);
    // No save dialog opens for a missing template.
    QVERIFY(m_e->dialogos.isEmpty());
}

// A failed count stops the report with the engine's message: no dialog, no file.
void tst_reportes_gestion::pantallaErrorDeBaseNoGuarda() {
    pantallas::registra("frmReportes_Varios", [](QWidget* p) { return new frmReportes_Varios(p); });
    frmReportes_Varios* s = abre();
    // Tries every report in Reportes().
    for (int i = 0; i < Reportes().size(); ++i) {
        m_e->limpiaMensajes();
        // Hides Registro only around the click, restoring it before the checks so the next report
        // and cleanup see the table.
        gConexion.exec("ALTER TABLE Registro RENAME TO RegistroAparte");
        s->ComboLista->setCurrentIndex(i);
        QTest::mouseClick(s->CmdEjecutar, Qt::LeftButton);
        gConexion.exec("ALTER TABLE RegistroAparte RENAME TO Registro");
        QCOMPARE(m_e->mensajes.size(), 1);
        QCOMPARE(m_e->mensajes[0].title, QString("Sistema"));
        QCOMPARE(m_e->mensajes[0].icon, QMessageBox::Critical);
        // The engine's message names the missing table.
        QVERIFY2(m_e->mensajes[0].text.contains("Registro"), qPrintable(m_e->mensajes[0].text));
        QVERIFY(m_e->dialogos.isEmpty());
        QVERIFY(s->ProBar->isHidden());
    }
}

// Every report reads the counting indexes instead of the table: over varied
// rows (ages in months and years, no comorbidity recorded, districts out of
// the catalog, days on both sides of the cut-off) each of the ten gives the
// same cells as with the indexes gone, when the engine reads the table.
void tst_reportes_gestion::cifrasIgualesConYSinIndiceDeConteo() {
    // A fixed seed makes the 600 rows the same on every run.
    std::mt19937 rnd(20100510);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rnd); };
    const QList<qint64> est = {1101, 1102, 1103, 1104, 1201, 2401};
    const QStringList ubis = {"010101", "010102", "999999", ""};
    const QStringList inss = {"01", "02", "03", "04", "00"};
    for (int i = 0; i < 600; ++i) {
        Reg r;
        r.est = est[entre(0, int(est.size()) - 1)];
        // Days 1 to 15 of May straddle the cut-off on the 10th.
        r.fecha = QDate(2010, 5, 1).addDays(entre(0, 14)).toString("yyyy-MM-dd");
        // About one row in five has its age in months.
        r.tipo = entre(0, 4) ? "A" : "M";
        r.edad = r.tipo == "M" ? entre(1, 11) : entre(0, 99);
        r.sexo = entre(0, 1) ? "F" : "M";
        // Districts include one absent from the catalog and an empty one.
        r.ubi = ubis[entre(0, int(ubis.size()) - 1)];
        // About one row in ten has a Null comorbidity.
        r.comor = entre(0, 9) == 0 ? QVariant() : QVariant(entre(1, 4));
        r.gri = entre(0, 5);
        r.mesges = r.sexo == "F" ? entre(0, 9) : 0;
        r.ins = inss[entre(0, int(inss.size()) - 1)];
        inserta(r);
    }
    auto todas = [] {
        QList<QStringList> cifras;
        for (const Reporte& rep : Reportes())
            for (const FilaReporte& f : rep.datos(gConexion, 11, kCorte)) cifras << textos(&f);
        return cifras;
    };
    // Both counting indexes must exist first, or the comparison would prove nothing.
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE 'IX_Registro_Conteo%'").toInt(), 2);
    const QList<QStringList> conIndice = todas();
    // With the indexes gone, the engine must read the table.
    gConexion.execScript("DROP INDEX IX_Registro_ConteoEst; DROP INDEX IX_Registro_ConteoUbi");
    const QList<QStringList> sinIndice = todas();
    QCOMPARE(conIndice.size(), sinIndice.size());
    QCOMPARE(conIndice, sinIndice);
    qint64 total = 0;
    for (const QStringList& f : conIndice)
        for (const QString& c : f) total += c.toLongLong();
    // Each row is counted by several reports, so the total must exceed the 600 rows inserted.
    QVERIFY(total > 600);     // the rows are counted, several reports over
}

QTEST_MAIN(tst_reportes_gestion)
#include "tst_reportes_gestion.moc"
