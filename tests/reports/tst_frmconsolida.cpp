// The consolidated report screen: its lists at opening and after a change of
// network, the formula, parameters and listing of every state of its
// controls against the rows the report and the listing select, its date
// checks, the Excel listing, the hidden "Totales" and the tally.
#include "core/descripcion.h"
#include "core/globales.h"
#include "reporting/habitosreporte.h"
#include "platform/appfolder.h"
#include "platform/reportpreview.h"
#include "reports/cumplimiento.h"
#include "reports/frmConsolida.h"
#include "support/corridas.h"
#include "support/entorno.h"
#include "support/pantallaabierta.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// The directorate name expected in Label5 and in the descridisa parameter.
const QString kDisa = "DIRECCION REGIONAL DE SALUD VALLEVERDE";

// Registrations of May 2010 of the current layout, one formulario each:
// establishment (its district), district of residence.
void siembra() {
    // Of these seven rows, 000006 belongs to another directorate and 000007 falls in June. A May
    // 2010 run with no other choice therefore lists 000001 to 000005, as the first estados row
    // expects. The trailing codes drive the vaccination-place rows: department 01 keeps 000001 to
    // 000004 and drops 000005, whose establishment lies in 030101.
    gConexion.exec(
        "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, NroDosis, Edad, "
        "TipoEdad, Sexo, CCod_Ubi, CCod_INS, CCod_GRi, CCod_CoMor) VALUES "
        "(1102, '000001', '2010-05-10', 1, '10000001', '00', 1, 30, 'A', 'F', '010101', '01', 6, 1),"   // 010101
        "(1104, '000002', '2010-05-10', 1, '10000002', '00', 2, 8, 'M', 'M', '010201', '01', 6, 1),"    // 010102
        "(1201, '000003', '2010-05-10', 1, '10000003', '00', 1, 40, 'A', 'M', '010101', '01', 1, 1),"   // 010201
        "(1103, '000004', '2010-05-11', 1, '10000004', '00', 1, 40, 'A', 'F', '030101', '01', 1, 1),"   // 010101
        "(1301, '000005', '2010-05-10', 1, '10000005', '00', 1, 50, 'A', 'M', '010102', '01', 6, 1),"   // 030101
        "(2401, '000006', '2010-05-10', 1, '10000006', '00', 1, 50, 'A', 'M', '010101', '01', 6, 1),"   // other directorate
        "(1102, '000007', '2010-06-15', 1, '10000007', '00', 1, 50, 'A', 'M', '010101', '01', 6, 1)");  // out of range
}

// Registrations of the earlier card layout: counted people by age group.
void siembraAnterior() {
    // These rows carry a Fecha and counts in NGrp columns instead of DFechaVac and a person. In
    // May they add 2+1 people for 1102, 4 for 1103 and 3 for 1201. The July row falls outside
    // every range the tests set.
    gConexion.exec(
        "INSERT INTO Registro (CCod_Est, CCod_Ubi, CCod_INS, Fecha, NGrp1h, NGrp1m, NGrp3m) VALUES "
        "(1102, '010101', '01', '2010-05-12', 2, 1, NULL),"
        "(1103, '010101', '01', '2010-05-12', NULL, NULL, 4),"
        "(1201, '010201', '01', '2010-05-20', 3, NULL, NULL),"
        "(1102, '010101', '01', '2010-07-01', 9, 9, 9)");
}

// Opens the consolidated screen with PantallaAbierta's defaults and drives its level, place and
// date controls.
struct Pantalla : PantallaAbierta<frmConsolida> {
    // Matches list rows by item data, not by text. A missing code fails the test, and the list
    // keeps its current row.
    static void elige(QComboBox* lista, const QVariant& codigo) {
        const int i = lista->findData(codigo);
        QVERIFY2(i >= 0, qPrintable(codigo.toString()));
        lista->setCurrentIndex(i);
    }
    // The level: "RED" with the codes down to the last one given, or
    // "HOSPITAL" with an establishment.
    void nivel(const QString& opcion, const QStringList& codigos) {
        if (opcion == "HOSPITAL") {
            f->Option2->click();
            // The establishment list holds numeric codes, so the code is converted. "0" picks the
            // row covering every hospital and institute.
            elige(f->DataCombo2, codigos.value(0).toLongLong());
            return;
        }
        f->Option1->click();
        // Chosen as network, then micro-network, then establishment, because each choice refills
        // the lists below it, as cascadaDeRed checks.
        if (codigos.size() > 0) elige(f->DataCombo3, codigos[0]);
        if (codigos.size() > 1) elige(f->DataCombo1, codigos[1]);
        if (codigos.size() > 2) elige(f->DataCombo2, codigos[2].toLongLong());
    }
    void lugar(const QStringList& codigos) {
        QComboBox* listas[] = {f->DataCombo4, f->DataCombo5, f->DataCombo6};
        // Codes are given as department, province, district; at most three are expected.
        for (int i = 0; i < codigos.size(); ++i) elige(listas[i], codigos[i]);
    }
    // The end is set first because changing the start date checks it against the end, while
    // changing the end checks nothing (see fechaInicialPosterior). Setting a start of 1 June while
    // the end is still 10 May would raise the warning.
    void fechas(const QDate& desde, const QDate& hasta) {
        f->DTPicker2->setDate(hasta);
        f->DTPicker1->setDate(desde);
    }
};

// The item texts, in list order.
QStringList textos(const QComboBox* lista) {
    QStringList t;
    for (int i = 0; i < lista->count(); ++i) t << lista->itemText(i);
    return t;
}

// The parameters' texts as the report control receives them.
QStringList parametros(const QStringList& nivel, const QStringList& lugar, bool conDepartamento) {
    return {"descrireporte ; " + DescripcionPrograma() + "; TRUE",
            "descridisa ; " + kDisa + "; TRUE",
            "descrired ; " + nivel[0] + "; TRUE",
            "descrimicrored ; " + nivel[1] + "; TRUE",
            "descestabled ; " + nivel[2] + "; TRUE",
            "fechaini ; 01/05/2010; TRUE",
            "fechafin ; 31/05/2010; TRUE",
            (conDepartamento ? "descDepartamento; " : "descDepartamento ; ") + lugar[0] + "; TRUE",
            "descProvincia ; " + lugar[1] + "; TRUE",
            "descDistrito ; " + lugar[2] + "; TRUE"};
}

// The registrations that the report counts: its grand total.
QString totalDelReporte(const QString& archivo, const QString& formula, const QStringList& campos) {
    report::Run run(gConexion, report::Definition::load(appfolder::file(archivo)), formula, parametrosDe(campos));
    const int n = run.pageCount();
    const QList<report::Band>& bandas = run.page(n - 1).bands;
    for (auto b = bandas.rbegin(); b != bandas.rend(); ++b)
        if (b->kind == report::Band::Total) return b->cells.last();
    return "0";
}

// The formularios that the listing holds.
QStringList formulariosDelListado(const consolida::Seleccion& s) {
    QStringList f;
    // Runs the listing statement with the selection's condition appended and its values bound.
    // Column 3 holds the formulario number, and sorting makes the comparison ignore row order.
    for (const Row& r : gConexion.query(cumplimiento::SentenciaListado() + s.condicion, s.valores)) f << r[3].toString();
    f.sort();
    return f;
}

}  // namespace

class tst_frmconsolida : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void alAbrir();
    void cascadaDeRed_data();
    void cascadaDeRed();
    void estados_data();
    void estados();
    void fechaInicialPosterior();
    void rangoInvertidoNoCorre_data();
    void rangoInvertidoNoCorre();
    void vistaPrevia_data();
    void vistaPrevia();
    void datosQueNoAbrenPasanAlListado();
    void otroErrorSeMuestra();
    void totales_data();
    void totales();
    void totalesSinReporteSeMuestra();
    void llenaFormulario3DelNivel();
};

void tst_frmconsolida::alAbrir() {
    Pantalla p;
    frmConsolida* f = p.f;
    QCOMPARE(f->windowTitle(), QString::fromUtf8("CONSOLIDADO POR LUGAR DE PROCEDENCIA O VACUNACIÓN"));
    QCOMPARE(f->DTPicker1->date(), QDate(2010, 5, 10));
    QCOMPARE(f->DTPicker2->date(), QDate(2010, 5, 10));
    QVERIFY(f->Option9->isChecked());
    QVERIFY(f->Option1->isChecked());
    // Hidden at opening: the third level's button, the Totales button and the directorate label,
    // which still holds its text.
    QVERIFY(!f->Option3->isVisible());
    QVERIFY(!f->chameleonButton1->isVisible());
    QVERIFY(!f->Label5->isVisible());
    QCOMPARE(f->Label5->text(), kDisa);
    // The progress message and bar stay hidden until a listing is written.
    QVERIFY(!f->LblMensaje->isVisible());
    QVERIFY(!f->ProBar->isVisible());
    QVERIFY(f->DataCombo1->isVisible());
    QVERIFY(f->Label10->isVisible());
    // Four networks, none of them chosen, so the micro-network and establishment lists start
    // empty.
    QCOMPARE(f->DataCombo3->count(), 4);
    QCOMPARE(f->DataCombo3->currentIndex(), -1);
    QCOMPARE(f->DataCombo1->count(), 0);
    QCOMPARE(f->DataCombo2->count(), 0);
    QCOMPARE(textos(f->DataCombo4), (QStringList{"COSTA DORADA", "SIERRAZUL", "TODOS", "VALLEVERDE"}));
    // Every department, shown as such, and nothing below it.
    QCOMPARE(f->DataCombo4->currentText(), QString("TODOS"));
    QCOMPARE(f->DataCombo5->count(), 0);
    QCOMPARE(f->DataCombo5->currentText(), QString());
    QCOMPARE(f->DataCombo6->count(), 0);
    QCOMPARE(f->lvButtons_H3->toolTip(), QString("Muestra el Reporte"));
    QCOMPARE(f->lvButtons_H1->toolTip(), QString("Salir del Sistema"));
    QVERIFY(p.e.mensajes.isEmpty());
}

void tst_frmconsolida::cascadaDeRed_data() {
    QTest::addColumn<QString>("red");
    QTest::addColumn<QStringList>("microredes");
    QTest::addColumn<QString>("descrired");
    QTest::newRow("red con microredes") << "02"
                                        << QStringList{"MICRORED RIO CLARO - [Activo]", "MICRORED PUERTO ALEGRE - [Activo]"}
                                        << "RED DE SALUD RIO CLARO - [Activo]";
    // Network 09 is inserted by the test itself and has no micro-networks under it.
    QTest::newRow("red sin microredes") << "09" << QStringList{} << "RED VACIA - [Activo]";
}

// After a change of network the lists below hold only that network's
// entries: the report covers the new network, never a micro-network or an
// establishment of the one before.
void tst_frmconsolida::cascadaDeRed() {
    QFETCH(QString, red);
    QFETCH(QStringList, microredes);
    QFETCH(QString, descrired);
    Pantalla p;
    // The row is inserted first and load() then rereads the lists, so network 09 reaches the
    // network list.
    gConexion.exec("INSERT INTO T_Red (CCod_DISA, CCod_RED, CDes_RED, REDCEST) VALUES (11, '09', 'RED VACIA', '1')");
    p.f->load();
    p.fechas(QDate(2010, 5, 1), QDate(2010, 5, 31));
    // The full chain is chosen first, so the change of network has something below it to clear.
    p.nivel("RED", {"01", "02", "1104"});
    QCOMPARE(p.f->DataCombo2->count(), 3);
    Pantalla::elige(p.f->DataCombo3, red);
    QCOMPARE(textos(p.f->DataCombo1), microredes);
    QCOMPARE(p.f->DataCombo1->currentIndex(), -1);
    QCOMPARE(p.f->DataCombo2->count(), 0);
    const consolida::Seleccion s = p.f->SeleccionVistaPrevia();
    // The formula stops at the network: no micro-network or establishment code from 01/02/1104
    // remains.
    QVERIFY(s.formula.endsWith("{TEstablec.CCod_Disa} = 11 and {TEstablec.CCod_RED} = '" + red + "'"));
    // Parameters 2 to 4 are the network, micro-network and establishment names.
    QCOMPARE(s.parametros.mid(2, 3),
             (QStringList{"descrired ; " + descrired + "; TRUE", "descrimicrored ; Todos; TRUE",
                          "descestabled ; Todos; TRUE"}));
}

void tst_frmconsolida::estados_data() {
    QTest::addColumn<QString>("opcion");
    QTest::addColumn<QStringList>("nivel");       // codes chosen under the option
    QTest::addColumn<QStringList>("lugar");       // department, province, district codes chosen
    QTest::addColumn<bool>("vacunacion");
    QTest::addColumn<QString>("piezas");          // the formula after the directorate
    QTest::addColumn<QStringList>("encabezados");
    QTest::addColumn<QStringList>("lugares");
    QTest::addColumn<QStringList>("filas");       // formularios selected by both
    const QStringList todos{"Todos", "Todos", "Todos"};
    const QString red01 = "RED DE SALUD VALLEVERDE - [Activo]";
    const QString dpto = " and {T_Ubigeo.CCod_Dpto} = '01'";
    const QString prov = dpto + " and {T_Ubigeo.CCod_Prov} = '01'";
    QTest::newRow("directorado, residencia") << "RED" << QStringList{} << QStringList{} << false << "" << todos
                                             << todos << QStringList{"000001", "000002", "000003", "000004", "000005"};
    // Department "00" adds nothing, even under vaccination place, and keeps 000001 to 000005.
    QTest::newRow("departamento todos cuenta como ninguno") << "RED" << QStringList{} << QStringList{"00"} << true
                                                            << "" << todos << todos
                                                            << QStringList{"000001", "000002", "000003", "000004",
                                                                           "000005"};
    // Department 01 by residence keeps the rows whose CCod_Ubi starts with 01. It drops 000004,
    // whose CCod_Ubi is 030101.
    QTest::newRow("departamento, residencia") << "RED" << QStringList{} << QStringList{"01", "00"} << false << dpto
                                              << todos << QStringList{"VALLEVERDE", "Todos", "Todos"}
                                              << QStringList{"000001", "000002", "000003", "000005"};
    // under "Vacunación" the establishment's place decides, for the listing as for the report
    QTest::newRow("departamento, vacunacion") << "RED" << QStringList{} << QStringList{"01", "00"} << true << dpto
                                              << todos << QStringList{"VALLEVERDE", "Todos", "Todos"}
                                              << QStringList{"000001", "000002", "000003", "000004"};
    QTest::newRow("red y provincia, residencia")
        << "RED" << QStringList{"01"} << QStringList{"01", "01", "00"} << false
        << " and {TEstablec.CCod_RED} = '01'" + prov << QStringList{red01, "Todos", "Todos"}
        << QStringList{"VALLEVERDE", "VALLEVERDE", "Todos"} << QStringList{"000001"};
    // Network 01 and province 01/01 by establishment keep 000001, 000002 and 000004, whose
    // establishments lie in 010101 or 010102.
    QTest::newRow("red y provincia, vacunacion")
        << "RED" << QStringList{"01"} << QStringList{"01", "01", "00"} << true
        << " and {TEstablec.CCod_RED} = '01'" + prov << QStringList{red01, "Todos", "Todos"}
        << QStringList{"VALLEVERDE", "VALLEVERDE", "Todos"} << QStringList{"000001", "000002", "000004"};
    QTest::newRow("microred") << "RED" << QStringList{"01", "02"} << QStringList{} << false
                              << " and {TEstablec.CCod_RED} = '01' and {TEstablec.CCod_MRED} = '02'"
                              << QStringList{red01, "MICRORED SAN ISIDRO - [Activo]", "Todos"} << todos
                              << QStringList{"000002"};
    // An establishment keeps the network and micro-network conditions and compares its own code
    // unquoted, as a number.
    QTest::newRow("establecimiento y distrito")
        << "RED" << QStringList{"01", "01", "1102"} << QStringList{"01", "01", "01"} << false
        << " and {TEstablec.CCod_RED} = '01' and {TEstablec.CCod_MRED} = '01'  and {TEstablec.CCod_Est} = 1102" +
               prov + " and {T_Ubigeo.CCod_Dist} = '01'"
        << QStringList{red01, "MICRORED VALLEVERDE CENTRO - [Activo]", "C.S. VALLEVERDE CENTRO - [Activo]"}
        << QStringList{"VALLEVERDE", "VALLEVERDE", "VALLEVERDE"} << QStringList{"000001"};
    // the row of code 0: every hospital and institute of the directorate
    QTest::newRow("todos los hospitales")
        << "HOSPITAL" << QStringList{"0"} << QStringList{} << false
        << " and ({TEstablec.CCodTEst} = '01' or {TEstablec.CCodTEst} = '04')"
        << QStringList{" Ninguna ", " Ninguna ", "TODOS LOS ESTABLECIMIENTOS"} << todos
        << QStringList{"000003", "000004"};
    // HOSPITAL names only the establishment, and the network parameters read " Ninguna ".
    QTest::newRow("hospital y distrito, vacunacion")
        << "HOSPITAL" << QStringList{"1201"} << QStringList{"01", "02", "01"} << true
        << " and {TEstablec.CCod_Est} = 1201 and {T_Ubigeo.CCod_Dpto} = '01' and {T_Ubigeo.CCod_Prov} = '02' and "
           "{T_Ubigeo.CCod_Dist} = '01'"
        << QStringList{" Ninguna ", " Ninguna ", "DE APOYO RIO CLARO"}
        << QStringList{"VALLEVERDE", "RIO CLARO", "RIO CLARO"} << QStringList{"000003"};
}

void tst_frmconsolida::estados() {
    QFETCH(QString, opcion);
    QFETCH(QStringList, nivel);
    QFETCH(QStringList, lugar);
    QFETCH(bool, vacunacion);
    QFETCH(QString, piezas);
    QFETCH(QStringList, encabezados);
    QFETCH(QStringList, lugares);
    QFETCH(QStringList, filas);
    Pantalla p;
    siembra();
    p.fechas(QDate(2010, 5, 1), QDate(2010, 5, 31));
    (vacunacion ? p.f->Option10 : p.f->Option9)->click();
    p.nivel(opcion, nivel);
    p.lugar(lugar);
    const consolida::Seleccion s = p.f->SeleccionVistaPrevia();
    // Dates are written month/day/year and the directorate is compared as a number; the row's
    // pieces are appended after that.
    QCOMPARE(s.formula, "{Registro.DFechaVac} >= #05/01/2010# and {Registro.DFechaVac} <= #05/31/2010# and "
                        "{TEstablec.CCod_Disa} = 11" + piezas);
    // The spelling of the department entry follows whether a department name is shown.
    QCOMPARE(s.parametros, parametros(encabezados, lugares, lugares[0] != "Todos"));
    // The listing and the report must select the same registrations, so the report's grand total
    // must equal the number of formularios listed.
    QCOMPARE(formulariosDelListado(s), filas);
    QCOMPARE(totalDelReporte(consolida::ArchivoReporte(vacunacion), s.formula, s.parametros),
             QString::number(filas.size()));
}

// A start after the end is told at once and left as the user set it.
void tst_frmconsolida::fechaInicialPosterior() {
    Pantalla p;
    // 11 May is after the opening end date of 10 May. The change raises the warning, but the date
    // is kept.
    p.f->DTPicker1->setDate(QDate(2010, 5, 11));
    QCOMPARE(p.e.textos(), QStringList{"La Fecha de Inicio no puede ser mayor a la Fecha Final...!!!"});
    QCOMPARE(p.f->DTPicker1->date(), QDate(2010, 5, 11));
    p.e.limpiaMensajes();
    p.f->DTPicker2->setDate(QDate(2010, 5, 9));      // the end date's change checks nothing
    p.f->DTPicker1->setDate(QDate(2010, 5, 9));      // equal dates are a range
    QVERIFY(p.e.mensajes.isEmpty());
}

void tst_frmconsolida::rangoInvertidoNoCorre_data() {
    QTest::addColumn<QString>("boton");
    QTest::newRow("Vista Previa") << "lvButtons_H3";
    QTest::newRow("Totales") << "chameleonButton1";
}

void tst_frmconsolida::rangoInvertidoNoCorre() {
    QFETCH(QString, boton);
    Pantalla p;
    // An end of 1 May is before the opening start of 10 May. Changing the end raises nothing, so
    // it is the run that must refuse.
    p.f->DTPicker2->setDate(QDate(2010, 5, 1));
    p.e.limpiaMensajes();
    // Found by object name. The Totales button is hidden, but click() still runs it.
    p.f->findChild<QPushButton*>(boton)->click();
    // The expected text starts with a space, matching what the screen writes.
    QCOMPARE(p.e.textos(), QStringList{QString::fromUtf8(" El Rango de Fecha de Consolidación es incorrecta, verifique...!!!")});
    QCOMPARE(p.e.mensajes.first().title, QString("Sistema"));
    QVERIFY(p.e.modales.isEmpty());
    QVERIFY(p.f->lvButtons_H3->isEnabled());
}

void tst_frmconsolida::vistaPrevia_data() {
    QTest::addColumn<QString>("opcion");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("Residencia") << "Option9" << "CONSOLIDADO POR LUGAR DE RESIDENCIA";
    QTest::newRow("Vacunacion") << "Option10" << QString::fromUtf8("CONSOLIDADO POR LUGAR DE VACUNACIÓN");
}

void tst_frmconsolida::vistaPrevia() {
    QFETCH(QString, opcion);
    QFETCH(QString, titulo);
    Pantalla p;
    siembra();
    p.fechas(QDate(2010, 5, 1), QDate(2010, 5, 31));
    // Residence or vaccination place decides the preview's title.
    p.f->findChild<QRadioButton*>(opcion)->click();
    p.lugar({"01", "00"});
    p.f->lvButtons_H3->click();
    QVERIFY2(p.e.mensajes.isEmpty(), qPrintable(p.e.textos().join("|")));
    QCOMPARE(p.e.modales, QStringList{"VistaPreviaReporte"});
    report::Preview* v = p.vista();
    QVERIFY(v);
    QCOMPARE(v->windowTitle(), titulo);
    QCOMPARE(v->run().parameter("descDepartamento"), QString("VALLEVERDE"));
    QCOMPARE(v->run().parameter("descrired"), QString("Todos"));
    QVERIFY(p.f->lvButtons_H3->isEnabled());
}

void tst_frmconsolida::datosQueNoAbrenPasanAlListado() {
    Pantalla p;
    siembra();
    // With the vaccination-place file gone, the run writes the Excel listing instead, reports its
    // path and opens no preview.
    QVERIFY(QFile::remove(appfolder::file("Rpt_CumplimientoUBIGEO_VAC.rpt")));
    p.fechas(QDate(2010, 5, 1), QDate(2010, 5, 31));
    p.f->Option10->click();
    p.lugar({"01", "00"});
    p.f->lvButtons_H3->click();
    // The message gives the path with native separators.
    const QString ruta = appfolder::file(consolida::kArchivoListado);
    QCOMPARE(p.e.textos(), QStringList{"el archivo excel se encuentra generado en " + QDir::toNativeSeparators(ruta)});
    QVERIFY(p.e.modales.isEmpty());
    QVERIFY(QFile::exists(ruta));
    QVERIFY(p.f->LblMensaje->isVisible());
    QVERIFY(p.f->ProBar->isVisible());
    // The progress bar is left visible and finished at 100.
    QCOMPARE(p.f->ProBar->value(), 100);
    QVERIFY(p.f->lvButtons_H3->isEnabled());
    // the next action hides the progress again
    p.f->Option9->click();
    p.e.limpiaMensajes();
    p.f->lvButtons_H3->click();
    QVERIFY(!p.f->LblMensaje->isVisible());
    QCOMPARE(p.e.modales.size(), 1);
}

// A report that cannot take the formula is an error shown to the user,
// never a silent end.
void tst_frmconsolida::otroErrorSeMuestra() {
    Pantalla p;
    // Overwrites the residence report with a definition that declares only Registro.DFechaVac, so
    // the screen's formula names a field the file lacks. The error must name TEstablec.CCod_Disa,
    // and no listing may be written.
    QFile rpt(appfolder::file("Rpt_CumplimientoUBIGEO_PROC.rpt"));
    QVERIFY(rpt.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rpt.write(R"({"title": "X", "query": {"select": "1 AS a", "from": "Registro"},
                 "fields": [{"name": "Registro.DFechaVac", "sql": "DFechaVac", "type": "date"}],
                 "columns": [{"column": "a"}]})");
    rpt.close();
    p.f->lvButtons_H3->click();
    QCOMPARE(p.e.mensajes.size(), 1);
    QVERIFY(p.e.ultimoTexto().contains("TEstablec.CCod_Disa"));
    QVERIFY(!QFile::exists(appfolder::file(consolida::kArchivoListado)));
    QVERIFY(p.f->lvButtons_H3->isEnabled());
}

void tst_frmconsolida::totales_data() {
    QTest::addColumn<QString>("opcion");
    QTest::addColumn<QStringList>("nivel");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("textos");      // ESTB, MRED, RED
    QTest::addColumn<QString>("total");
    // Totales filter on Registro.Fecha over the same month.
    const QString fechas = " and {Registro.Fecha} >= #05/01/2010# and {Registro.Fecha} <= #05/31/2010#";
    const QString disa = "{T_Establec.CCod_DISA} = '11'";
    const QString red01 = "RED DE SALUD VALLEVERDE - [Activo]";
    // current rows 1 to 5 and earlier rows 3 + 4 + 3 people; a list without a
    // choice reads "TODOS"/"TODAS" in the heading, never a blank
    QTest::newRow("sin red elegida") << "RED" << QStringList{} << disa + fechas << QStringList{"TODOS", "TODAS", "TODAS"} << "15";
    QTest::newRow("red") << "RED" << QStringList{"01"} << disa + " and {T_Establec.CCod_RED} = '01'" + fechas
                         << QStringList{"TODOS", "TODAS", red01} << "10";
    QTest::newRow("microred") << "RED" << QStringList{"01", "01"}
                              << disa + " and {T_Establec.CCod_RED} = '01' and {T_Establec.CCod_MRED} = '01'" + fechas
                              << QStringList{"TODOS", "MICRORED VALLEVERDE CENTRO - [Activo]", red01} << "9";
    // 1102 has current row 000001 plus earlier rows of 2+1 people, which gives 4. The July row
    // stays out.
    QTest::newRow("establecimiento") << "RED" << QStringList{"01", "01", "1102"}
                                     << disa + " and {T_Establec.CCod_Est} = '1102'" + fechas
                                     << QStringList{"C.S. VALLEVERDE CENTRO - [Activo]",
                                                    "MICRORED VALLEVERDE CENTRO - [Activo]", red01}
                                     << "4";
    // 1103 and 1201 have current rows 000003 and 000004 plus earlier counts of 4 and 3, which
    // gives 9.
    QTest::newRow("todos los hospitales")
        << "HOSPITAL" << QStringList{"0"}
        << disa + " and ({T_Establec.CCodTEst} = '01' or {T_Establec.CCodTEst} = '04')" + fechas
        << QStringList{"TODOS LOS ESTABLECIMIENTOS", "HOSPITAL", "HOSPITAL"} << "9";
    // 1201 has current row 000003 plus an earlier count of 3, which gives 4.
    QTest::newRow("un hospital") << "HOSPITAL" << QStringList{"1201"}
                                 << disa + " and {T_Establec.CCod_Est} = '1201'" + fechas
                                 << QStringList{"DE APOYO RIO CLARO", "HOSPITAL", "HOSPITAL"} << "4";
}

// "Totales" over registrations of both layouts.
void tst_frmconsolida::totales() {
    QFETCH(QString, opcion);
    QFETCH(QStringList, nivel);
    QFETCH(QString, formula);
    QFETCH(QStringList, textos);
    QFETCH(QString, total);
    Pantalla p;
    siembra();
    siembraAnterior();
    p.fechas(QDate(2010, 5, 1), QDate(2010, 5, 31));
    p.nivel(opcion, nivel);
    // SeleccionTotales builds the selection without running it.
    const consolida::Seleccion s = p.f->SeleccionTotales();
    QCOMPARE(s.formula, formula);
    QCOMPARE(s.parametros, (QStringList{"ESTB ; " + textos[0] + "; TRUE", "MRED ; " + textos[1] + "; TRUE",
                                        "RED ; " + textos[2] + "; TRUE", "fechaini ; 01/05/2010; TRUE",
                                        "fechafin ; 31/05/2010; TRUE"}));
    // The total is counted straight from the file first, then the same state runs through the
    // hidden Totales button.
    QCOMPARE(totalDelReporte(consolida::kArchivoTotales, s.formula, s.parametros), total);
    p.f->chameleonButton1->click();
    QVERIFY2(p.e.mensajes.isEmpty(), qPrintable(p.e.textos().join("|")));
    QCOMPARE(p.e.modales, QStringList{"VistaPreviaReporte"});
    QCOMPARE(p.vista()->windowTitle(), QString("CONSOLIDADO POR DISTRITO - TOTALES"));
    QCOMPARE(p.vista()->run().parameter("ESTB"), textos[0]);
}

void tst_frmconsolida::totalesSinReporteSeMuestra() {
    Pantalla p;
    // With the totals file removed, the button must raise one "Sistema" message naming the file
    // and open no preview.
    QVERIFY(QFile::remove(appfolder::file(consolida::kArchivoTotales)));
    p.f->chameleonButton1->click();
    QCOMPARE(p.e.mensajes.size(), 1);
    QCOMPARE(p.e.mensajes.first().title, QString("Sistema"));
    QVERIFY(p.e.ultimoTexto().contains(consolida::kArchivoTotales));
    QVERIFY(p.e.modales.isEmpty());
}

void tst_frmconsolida::llenaFormulario3DelNivel() {
    Pantalla p;
    siembraAnterior();
    p.fechas(QDate(2010, 5, 1), QDate(2010, 5, 31));
    // Code 0 covers every hospital and institute. Only earlier-layout rows are seeded in this
    // test.
    p.nivel("HOSPITAL", {"0"});
    p.f->LlenaFormulario3();
    QVERIFY(p.e.mensajes.isEmpty());
    QStringList nombres;
    for (const Row& r : gConexion.query("SELECT CNom_EST FROM formulario3 ORDER BY CNom_EST")) nombres << r.text("CNom_EST");
    // One row for each establishment at that level with May rows. 1102, C.S. VALLEVERDE CENTRO,
    // stays out.
    QCOMPARE(nombres, (QStringList{"DE APOYO RIO CLARO", QString::fromUtf8("DE SALUD DEL NIÑO")}));
}

QTEST_MAIN(tst_frmconsolida)
#include "tst_frmconsolida.moc"
