// The "Vacunados" screen: its selection formula and parameters for every
// scope, its lists, its date checks, the run into the preview window, and the
// Excel listing that takes over when the report's data cannot be opened.
#include "core/globales.h"
#include "reporting/habitosreporte.h"
#include "platform/appfolder.h"
#include "platform/reportpreview.h"
#include "reports/cumplimiento.h"
#include "reports/frmcumplimiento.h"
#include "support/corridas.h"
#include "support/entorno.h"
#include "support/pantallaabierta.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <zip.h>

namespace {
// Returns the text of the first worksheet of an .xlsx workbook. It opens the file as a zip archive
// and reads "xl/worksheets/sheet1.xml" in 64 KiB chunks. If the archive cannot be opened, or it
// has no such entry, the result is an empty string, so any contains() check on it fails instead of
// crashing.
QString hojaDe(const QString& libro) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(libro).constData(), ZIP_RDONLY, &err);
    // Nothing was opened, so there is nothing to close.
    if (!z) return {};
    QByteArray datos;
    if (zip_file_t* f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0)) {
        char buf[65536];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) datos.append(buf, int(n));
        zip_fclose(f);
    }
    zip_close(z);
    return QString::fromUtf8(datos);
}

// Seeds four registrations, all dated 2010-05-10, with formularios 000010 to 000013. In the tests
// below, 000010 and 000011 belong to network 01 and 000012 to network 02. 000013 (establishment
// 2401) is never selected under disa 11. Doses 1, 2 and 1 for the first three rows give the dose
// report's "TOTAL GENERAL 2 1 3".
void siembra() {
    gConexion.exec(
        "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, NroDosis, Edad, TipoEdad, "
        "Sexo, CCod_Ubi, CCod_INS, CCod_GRi, CCod_CoMor) VALUES "
        "(1102, '000010', '2010-05-10', 1, '01234567', '00', 1, 30, 'A', 'F', '010101', '01', 6, 1),"
        "(1104, '000011', '2010-05-10', 1, '07654321', '00', 2, 8, 'M', 'M', '010102', '01', 6, 2),"
        "(1201, '000012', '2010-05-10', 1, '11111111', '00', 1, 40, 'A', 'M', '010201', '01', 1, 1),"
        "(2401, '000013', '2010-05-10', 1, '22222222', '00', 1, 40, 'A', 'M', '020101', '01', 1, 1)");
}

// Opens frmcumplimiento with a disa code (11 unless given). The lambda sets the global disa,
// department, province and district names that the form's label and report parameters show.
struct Pantalla : PantallaAbierta<frmcumplimiento> {
    explicit Pantalla(int disa = 11)
        : PantallaAbierta(disa, [] {
              gNomDisa = "DIRECCION REGIONAL DE SALUD VALLEVERDE";
              gDesDpto = "VALLEVERDE";
              gDesProv = "VALLEVERDE";
              gDesDist = "VALLEVERDE";
          }) {}
};

// The formularios that a report file's selection takes: the formula compiled
// by the report engine over the file's own tables and condition.
QStringList formulariosDelReporte(const QString& archivo, const QString& formula) {
    // Runs the report file's own query under the compiled selection, but it selects only
    // r.NroFormula. Grouping and ordering are cleared so each selected registration comes back as
    // its own row instead of being folded into the report's groups. The list is sorted so
    // comparisons do not depend on the query's order.
    report::Definition d = report::Definition::load(appfolder::file(archivo));
    const report::Selection sel = report::compileFormula(formula, d);
    d.select = "r.NroFormula";
    d.groupBy.clear();
    d.orderBy.clear();
    QStringList f;
    for (const Row& r : gConexion.query(d.statement(sel.sql), sel.values)) f << r[0].toString();
    f.sort();
    return f;
}

// The formularios that the Excel listing of the same selection holds.
QStringList formulariosDelListado(const cumplimiento::Seleccion& s) {
    QStringList f;
    // The listing's condition text is appended to its statement and bound with its values. Column
    // 3 of each row is read as the formulario.
    for (const Row& r : gConexion.query(cumplimiento::SentenciaListado() + s.condicion, s.valores)) f << r[3].toString();
    f.sort();
    return f;
}
}  // namespace

class tst_cumplimiento : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void seleccion_data();
    void seleccion();
    void alAbrir();
    void alcancesMuestranYOcultan();
    void redSinMicroRedesVaciaLaLista();
    void fechasInvertidas();
    void vistaPreviaMuestraElReporte_data();
    void vistaPreviaMuestraElReporte();
    void datosQueNoAbrenPasanAlListado();
    void otroErrorSeMuestra();
    void campoSinResolverSeMuestra();
    void direccionSinFila();
    void reportesEntregadosSeImprimen();
    void reportesEntregadosCorren_data();
    void reportesEntregadosCorren();
    void reporteYListadoEligenLoMismo_data();
    void reporteYListadoEligenLoMismo();
};

// Every scope shares the date-and-disa head. Red adds the network code, and MicroRed adds both the
// network and the micro-network codes. Dates appear in month/day/year order in the formula
// (#05/31/2010#) but in day/month/year order in the parameters ("31/05/2010").
void tst_cumplimiento::seleccion_data() {
    QTest::addColumn<int>("alcance");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("mred");
    const QString cabeza = "{Registro.DFechaVac} >= #05/01/2010# and {Registro.DFechaVac} <= #05/31/2010# and "
                           "{TEstablec.CCod_Disa} = 11";
    QTest::newRow("Option1") << int(cumplimiento::Alcance::Todos) << cabeza << "mred ; TODOS; TRUE";
    QTest::newRow("Option2 y Micro Red")
        << int(cumplimiento::Alcance::MicroRed)
        << cabeza + " and {TEstablec.CCod_RED} = '01' and {TEstablec.CCod_MRED} = '02'"
        << "mred ; MICRORED SAN ISIDRO - [Activo]; TRUE";
    QTest::newRow("Option2") << int(cumplimiento::Alcance::Red) << cabeza + " and {TEstablec.CCod_RED} = '01'"
                             << "mred ; RED DE SALUD VALLEVERDE - [Activo]; TRUE";
}

// Both the network and the micro-network are filled for every row, so only alcance decides which
// codes reach the formula and which name goes into mred.
void tst_cumplimiento::seleccion() {
    QFETCH(int, alcance);
    QFETCH(QString, formula);
    QFETCH(QString, mred);
    cumplimiento::Eleccion e;
    e.alcance = cumplimiento::Alcance(alcance);
    e.desde = QDate(2010, 5, 1);
    e.hasta = QDate(2010, 5, 31);
    e.disa = 11;
    e.red = "01";
    e.textoRed = "RED DE SALUD VALLEVERDE - [Activo]";
    e.microred = "02";
    e.textoMicroRed = "MICRORED SAN ISIDRO - [Activo]";
    e.nomDisa = "DIRECCION REGIONAL DE SALUD VALLEVERDE";
    e.dpto = "VALLEVERDE";
    // An empty province still yields its parameter, as "prov ; ; TRUE".
    e.prov = "";
    e.dist = "RIO";
    const cumplimiento::Seleccion s = cumplimiento::ArmaSeleccion(e);
    QCOMPARE(s.formula, formula);
    // The parameters come in a fixed order, each as "name ; value; TRUE".
    QCOMPARE(s.parametros, (QStringList{"desde ; 01/05/2010; TRUE", "hasta ; 31/05/2010; TRUE",
                                        "disa ; DIRECCION REGIONAL DE SALUD VALLEVERDE; TRUE", mred,
                                        "dpto ; VALLEVERDE; TRUE", "prov ; ; TRUE", "dist ; RIO; TRUE"}));
}

// On opening, both pickers show one day, the all-scope and dose-detail options are chosen, and
// every network-related control stays hidden until a scope needs it.
void tst_cumplimiento::alAbrir() {
    Pantalla p;
    frmcumplimiento* f = p.f;
    QCOMPARE(f->Label1->text(), QString("DISA/DIRESA DIRECCION REGIONAL DE SALUD VALLEVERDE"));
    QCOMPARE(f->DTPicker1->date(), QDate(2010, 5, 10));
    QCOMPARE(f->DTPicker2->date(), QDate(2010, 5, 10));
    QVERIFY(f->Option1->isChecked());
    QVERIFY(f->Option7->isChecked());
    QVERIFY(!f->Option3->isVisible());
    QVERIFY(!f->DataCombo1->isVisible());
    QVERIFY(!f->DataCombo2->isVisible());
    QVERIFY(!f->chameleonButton1->isVisible());
    QVERIFY(!f->lvButtons_H3->isVisible());
    QVERIFY(!f->LblMensaje->isVisible());
    QCOMPARE(CodigoTexto(f->DataCombo1), QString("01"));
    QCOMPARE(f->DataCombo1->currentText(), QString("RED DE SALUD VALLEVERDE - [Activo]"));
    // The network list also holds inactive networks, each labelled with its state.
    QCOMPARE(f->DataCombo1->itemText(3), QString("RED DE SALUD LOS SAUCES - [Inactivo]"));
    // The micro-network list is already filled for the first network, even while it is hidden.
    QCOMPARE(f->DataCombo2->count(), 2);
    QCOMPARE(CodigoTexto(f->DataCombo2), QString("01"));
}

// Option3 appears only under Option2. Going back to Option1 unchecks it, and choosing Option2
// again does not recheck it, so the micro-network scope always needs a fresh click.
void tst_cumplimiento::alcancesMuestranYOcultan() {
    Pantalla p;
    frmcumplimiento* f = p.f;
    f->Option2->click();
    QVERIFY(f->Option3->isVisible());
    QVERIFY(f->DataCombo1->isVisible());
    QVERIFY(!f->DataCombo2->isVisible());
    f->Option3->click();
    QVERIFY(f->DataCombo2->isVisible());
    f->Option1->click();
    QVERIFY(!f->Option3->isChecked());
    QVERIFY(!f->DataCombo2->isVisible());
    f->Option2->click();
    QVERIFY(!f->Option3->isChecked());
    QVERIFY(!f->DataCombo2->isVisible());
}

void tst_cumplimiento::redSinMicroRedesVaciaLaLista() {
    Pantalla p;
    frmcumplimiento* f = p.f;
    // The network is added after the form opened, so load() must run before it appears in the
    // list.
    gConexion.exec("INSERT INTO T_Red (CCod_DISA, CCod_RED, CDes_RED, REDCEST) VALUES (11, '09', 'RED VACIA', '1')");
    f->load();
    f->Option2->click();
    f->Option3->click();
    f->DataCombo1->setCurrentIndex(f->DataCombo1->findData("09"));
    // An empty micro-network list yields an empty code, not a stale one.
    QCOMPARE(f->DataCombo2->count(), 0);
    QCOMPARE(CodigoTexto(f->DataCombo2), QString());
    p.e.limpiaMensajes();
    // A micro-network run with no micro-network shows one plain message. No preview opens, and the
    // button stays usable.
    f->lvButtons_H2->click();
    QCOMPARE(p.e.textos(), QStringList{"Elija la Micro Red del reporte...!!!"});
    QVERIFY(p.e.modales.isEmpty());
    QVERIFY(f->lvButtons_H2->isEnabled());
}

// A start date after the end date, or an end date before the start date, is undone: the picker
// returns to its previous value and the person is told.
void tst_cumplimiento::fechasInvertidas() {
    Pantalla p;
    frmcumplimiento* f = p.f;
    f->DTPicker1->setDate(QDate(2010, 5, 11));
    QCOMPARE(f->DTPicker1->date(), QDate(2010, 5, 10));
    QCOMPARE(p.e.ultimoTexto(), QString("La Fecha de Inicio no puede ser mayor a la Fecha Final...!!!"));
    p.e.limpiaMensajes();
    f->DTPicker2->setDate(QDate(2010, 5, 9));
    QCOMPARE(f->DTPicker2->date(), QDate(2010, 5, 10));
    // Returning the picker to its old value does not raise a second message.
    QCOMPARE(p.e.textos().size(), 1);
    p.e.limpiaMensajes();
    f->DTPicker1->setDate(QDate(2010, 5, 10));      // the same day is a valid range
    QVERIFY(p.e.mensajes.isEmpty());
}

// One row for each detail option, with the window title its preview must carry.
void tst_cumplimiento::vistaPreviaMuestraElReporte_data() {
    QTest::addColumn<QString>("opcion");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("Dosis") << "Option7" << "VACUNADOS POR DOSIS";
    QTest::newRow("Sexo") << "Option8" << "VACUNADOS POR SEXO";
    QTest::newRow("Todo") << "Option9" << "VACUNADOS - DETALLE";
    QTest::newRow("Riesgo") << "Option4" << QString::fromUtf8("VACUNADOS POR POBLACIÓN DE RIESGO");
    QTest::newRow("CoMorbilidad") << "Option5" << "VACUNADOS POR CO-MORBILIDAD";
}

void tst_cumplimiento::vistaPreviaMuestraElReporte() {
    QFETCH(QString, opcion);
    QFETCH(QString, titulo);
    Pantalla p;
    siembra();
    frmcumplimiento* f = p.f;
    // The detail option is found by its object name from the data row.
    f->findChild<QRadioButton*>(opcion)->click();
    // Network scope with the first network, 01, which the form selects on opening.
    f->Option2->click();
    f->lvButtons_H2->click();
    QVERIFY2(p.e.mensajes.isEmpty(), qPrintable(p.e.textos().join("|")));
    // The preview is the only modal window shown.
    QCOMPARE(p.e.modales, QStringList{"VistaPreviaReporte"});
    report::Preview* v = p.vista();
    QVERIFY(v);
    QCOMPARE(v->windowTitle(), titulo);
    QCOMPARE(v->run().parameter("mred"), QString("RED DE SALUD VALLEVERDE - [Activo]"));
    QStringList textos;
    // Titles and cells of the first page are gathered into one list. The check below joins them
    // with "|" and looks for a cell that is exactly "2" somewhere after TOTAL GENERAL.
    for (const report::Band& b : v->run().page(0).bands) textos << b.text << b.cells;
    QVERIFY(textos.contains("Red / Micro Red: RED DE SALUD VALLEVERDE - [Activo]"));
    // red 01 only: two registrations
    QVERIFY2(textos.join("|").contains(QRegularExpression("TOTAL GENERAL(\\|[^|]*)*\\|2")), qPrintable(textos.join("|")));
    QVERIFY(f->lvButtons_H2->isEnabled());
    v->findChild<QPushButton*>("cmdCerrar")->click();
    // QTRY polls until the preview is gone.
    QTRY_VERIFY(!p.vista());
    // After the preview closes, the connection must no longer be query-only.
    QTRY_COMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 0);
}

void tst_cumplimiento::datosQueNoAbrenPasanAlListado() {
    Pantalla p;
    siembra();
    frmcumplimiento* f = p.f;
    // Without the report file the report's data cannot be opened. The run then writes the Excel
    // listing and names its path with native separators.
    QVERIFY(QFile::remove(appfolder::file("Rpt_Cumplimiento.rpt")));
    f->Option2->click();
    f->lvButtons_H2->click();
    const QString ruta = appfolder::file(cumplimiento::kArchivoListado);
    QCOMPARE(p.e.textos(), QStringList{"el archivo excel se encuentra generado en " + QDir::toNativeSeparators(ruta)});
    QVERIFY(p.e.modales.isEmpty());
    QVERIFY(f->LblMensaje->isVisible());
    QVERIFY(f->ProBar->isVisible());
    QCOMPARE(f->ProBar->value(), 100);
    QVERIFY(f->lvButtons_H2->isEnabled());
    // The sheet holds its texts inline as <t> elements, so the headers and values can be searched
    // as plain text.
    const QString hoja = hojaDe(ruta);
    QVERIFY(hoja.contains(QString::fromUtf8("<t>código establecimiento</t>")));
    QVERIFY(hoja.contains("<t>Supervisor</t>"));
    QVERIFY(hoja.contains("<t>01234567</t>"));
    QVERIFY(hoja.contains("<t>10/05/2010</t>"));
    QVERIFY(hoja.contains("<t>000011</t>"));
    QVERIFY(!hoja.contains("000012"));       // network 02 is not in the selection
    // A header row plus the two network 01 rows fill rows 1 to 3, so a cell A4 would mean an extra
    // row.
    QVERIFY(!hoja.contains("r=\"A4\""));
    // the next action hides the progress again
    QFile(appfolder::file("Rpt_Cumplimiento.rpt")).open(QIODevice::WriteOnly);   // empty: still no report
    p.e.limpiaMensajes();
    // May 1 to May 10 is a valid range, so the click below runs again and again meets a report
    // that cannot be opened.
    f->DTPicker1->setDate(QDate(2010, 5, 1));
    f->lvButtons_H2->click();
    QCOMPARE(p.e.textos().size(), 1);
}

void tst_cumplimiento::otroErrorSeMuestra() {
    Pantalla p;
    frmcumplimiento* f = p.f;
    // a report file whose fields do not include the network: its own error, shown
    QFile rpt(appfolder::file("Rpt_CumplimientoS.rpt"));
    // Option8 takes Rpt_CumplimientoS.rpt. It is replaced by a definition that has no
    // TEstablec.CCod_Disa field, so the disa condition of the formula cannot be compiled.
    QVERIFY(rpt.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rpt.write(R"({"title": "X", "query": {"select": "1 AS a", "from": "Registro"},
                 "fields": [{"name": "Registro.DFechaVac", "sql": "DFechaVac", "type": "date"}],
                 "columns": [{"column": "a"}]})");
    rpt.close();
    f->Option8->click();
    f->lvButtons_H2->click();
    QCOMPARE(p.e.mensajes.size(), 1);
    QVERIFY(p.e.ultimoTexto().contains("TEstablec.CCod_Disa"));
    QCOMPARE(p.e.mensajes.first().title, QString("Sistema"));
    // This error is not one that hands the run over to the listing, so no workbook is written.
    QVERIFY(!QFile::exists(appfolder::file(cumplimiento::kArchivoListado)));
    QVERIFY(f->lvButtons_H2->isEnabled());
}

// A report file that names a column its data does not have is told to the
// person with its number and the name, not taken over by the Excel listing.
void tst_cumplimiento::campoSinResolverSeMuestra() {
    Pantalla p;
    siembra();
    frmcumplimiento* f = p.f;
    QFile rpt(appfolder::file("Rpt_Cumplimiento.rpt"));
    QVERIFY(rpt.open(QIODevice::ReadOnly));
    QString texto = QString::fromUtf8(rpt.readAll());
    rpt.close();
    // The disa field now points at a column the data does not have, while the field's name stays
    // TEstablec.CCod_Disa.
    texto.replace(R"("sql": "e.CCOD_DISA")", R"("sql": "e.CCod_DisaAntigua")");
    QVERIFY(rpt.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rpt.write(texto.toUtf8());
    rpt.close();
    f->lvButtons_H2->click();
    QCOMPARE(p.e.mensajes.size(), 1);
    const seams::Message m = p.e.mensajes.first();
    // The message starts with its error number and names the unresolved field in braces.
    QVERIFY2(m.text.startsWith("Error 20513: "), qPrintable(m.text));
    QVERIFY2(m.text.contains("{TEstablec.CCod_Disa}"), qPrintable(m.text));
    QCOMPARE(m.title, QString("Sistema"));
    QCOMPARE(m.icon, QMessageBox::Critical);
    QVERIFY(p.e.modales.isEmpty());
    QVERIFY(!QFile::exists(appfolder::file(cumplimiento::kArchivoListado)));
    // The progress label stays hidden, and the connection must be writable again afterwards.
    QVERIFY(!f->LblMensaje->isVisible());
    QVERIFY(f->lvButtons_H2->isEnabled());
    QCOMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 0);
}

void tst_cumplimiento::direccionSinFila() {
    // Disa 77 matches no row, so the label keeps only its prefix, the disa name is empty and the
    // network list is empty.
    Pantalla p(77);
    QCOMPARE(p.f->Label1->text(), QString("DISA/DIRESA "));
    QCOMPARE(MuestraNombreDisa(false), QString());
    QCOMPARE(p.f->DataCombo1->count(), 0);
}

void tst_cumplimiento::reportesEntregadosSeImprimen() {
    // pdftotext must be on the path. Without it the test fails rather than being skipped.
    QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(),
             "pdftotext is missing (poppler-utils, scripts/dependencias.sh)");
    Entorno e;
    siembra();
    cumplimiento::Eleccion el;
    el.desde = QDate(2010, 5, 1);
    el.hasta = QDate(2010, 5, 31);
    el.disa = 11;
    el.nomDisa = "DIRECCION REGIONAL DE SALUD VALLEVERDE";
    // Only dates, disa and disa name are set: no network is chosen, so all of disa 11 is rendered.
    const cumplimiento::Seleccion s = cumplimiento::ArmaSeleccion(el);
    const QString pdf = QDir(e.temporal()).filePath("dosis.pdf");
    report::renderPdf(gConexion, appfolder::file("Rpt_Cumplimiento.rpt"), s.formula, parametrosDe(s.parametros), pdf);
    QProcess pt;
    // -layout keeps each table row on one line, so the \s+ patterns below can match across
    // columns.
    pt.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(pt.waitForFinished(30000));
    const QString txt = QString::fromUtf8(pt.readAllStandardOutput());
    QVERIFY2(txt.contains("VACUNADOS POR DOSIS"), qPrintable(txt));
    QVERIFY2(txt.contains("DISA/DIRESA: DIRECCION REGIONAL DE SALUD VALLEVERDE"), qPrintable(txt));
    QVERIFY2(txt.contains("RED 01 - RED DE SALUD VALLEVERDE"), qPrintable(txt));
    // Establishment 1102 has one first dose (000010), no second dose, total 1.
    QVERIFY2(txt.contains(QRegularExpression("VALLEVERDE CENTRO\\s+1\\s+0\\s+1")), qPrintable(txt));
    // Disa 11 in May: first doses 000010 and 000012 make 2, second dose 000011 makes 1, total 3.
    QVERIFY2(txt.contains(QRegularExpression("TOTAL GENERAL\\s+2\\s+1\\s+3")), qPrintable(txt));
}

void tst_cumplimiento::reportesEntregadosCorren_data() {
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QString>("pieza");
    // the report files of the vaccinated and consolidated screens; the other
    // screens' files take other formulas and are run by their own tests
    const QDir activos(KELTO_ASSETS_DIR);
    // Every Rpt_Cum*.rpt in the assets folder, in name order. Files with UBIGEO in their name also
    // take a department condition.
    for (const QString& a : activos.entryList({"Rpt_Cum*.rpt"}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(a)) << a << (a.contains("UBIGEO") ? " and {T_Ubigeo.CCod_Dpto} = '01'" : "");
    // At least seven files are expected, so an empty or renamed folder cannot pass with no rows at
    // all.
    QVERIFY(activos.entryList({"Rpt_Cum*.rpt"}).size() >= 7);
}

// Every delivered report file loads, takes the screens' formulas and adds up
// the rows of network 01 in May.
void tst_cumplimiento::reportesEntregadosCorren() {
    QFETCH(QString, archivo);
    QFETCH(QString, pieza);
    Entorno e;
    siembra();
    const QString formula = "{Registro.DFechaVac} >= #05/01/2010# and {Registro.DFechaVac} <= #05/31/2010# and "
                            "{TEstablec.CCod_Disa} = 11 and {TEstablec.CCod_RED} = '01'" + pieza;
    // Run with the formula alone and no parameters.
    report::Run run(gConexion, report::Definition::load(appfolder::file(archivo)), formula, {});
    const int n = run.pageCount();
    QCOMPARE(n, 1);
    // The total band is the second-to-last band of the page.
    const report::Band total = run.page(0).bands.at(run.page(0).bands.size() - 2);
    QCOMPARE(total.kind, report::Band::Total);
    // Network 01 in May is 000010 and 000011, so the total is 2.
    QVERIFY2(total.cells.contains("2"), qPrintable(total.cells.join("|")));
    QVERIFY(total.cells.contains("TOTAL GENERAL"));
}

// The main test adds 000014 (establishment 1103, May 31) and 000015 (1102, June 1) to the seeded
// rows. For example, "directorado, un dia" keeps only the three May 10 rows of disa 11. "ultimo
// dia" shows that the end date is included. June holds only 000015.
void tst_cumplimiento::reporteYListadoEligenLoMismo_data() {
    QTest::addColumn<QString>("opcion");         // Option1, Option2 or Option3
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("microred");
    QTest::addColumn<QDate>("desde");
    QTest::addColumn<QDate>("hasta");
    QTest::addColumn<QStringList>("filas");     // formularios selected by both
    const QDate mayo1(2010, 5, 1), mayo10(2010, 5, 10), mayo31(2010, 5, 31), junio1(2010, 6, 1);
    QTest::newRow("directorado, mayo") << "Option1" << "" << "" << mayo1 << mayo31
                                       << QStringList{"000010", "000011", "000012", "000014"};
    QTest::newRow("directorado, un dia") << "Option1" << "" << "" << mayo10 << mayo10
                                         << QStringList{"000010", "000011", "000012"};
    QTest::newRow("directorado, ultimo dia") << "Option1" << "" << "" << mayo31 << mayo31 << QStringList{"000014"};
    QTest::newRow("directorado, junio") << "Option1" << "" << "" << junio1 << QDate(2010, 6, 30)
                                        << QStringList{"000015"};
    QTest::newRow("red 01") << "Option2" << "01" << "" << mayo1 << mayo31
                            << QStringList{"000010", "000011", "000014"};
    QTest::newRow("red 02") << "Option2" << "02" << "" << mayo1 << mayo31 << QStringList{"000012"};
    QTest::newRow("microred 01 01") << "Option3" << "01" << "01" << mayo1 << mayo31
                                    << QStringList{"000010", "000014"};
    QTest::newRow("microred 01 02, un dia") << "Option3" << "01" << "02" << mayo10 << mayo10
                                            << QStringList{"000011"};
}

// For every state of the screen's controls the report and the Excel listing
// that stands in for it select the same registrations.
void tst_cumplimiento::reporteYListadoEligenLoMismo() {
    QFETCH(QString, opcion);
    QFETCH(QString, red);
    QFETCH(QString, microred);
    QFETCH(QDate, desde);
    QFETCH(QDate, hasta);
    QFETCH(QStringList, filas);
    Pantalla p;
    siembra();
    gConexion.exec(
        "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, NroDosis, Edad, TipoEdad, "
        "Sexo, CCod_Ubi, CCod_INS, CCod_GRi, CCod_CoMor) VALUES "
        "(1103, '000014', '2010-05-31', 1, '33333333', '00', 2, 40, 'A', 'F', '010101', '01', 1, 1),"
        "(1102, '000015', '2010-06-01', 1, '44444444', '00', 1, 40, 'A', 'F', '010101', '01', 1, 1)");
    frmcumplimiento* f = p.f;
    // The end date is set before the start date, so moving the range forward never puts the start
    // after the end. Setting June 1 first, against an end still on May 10, would be undone.
    f->DTPicker2->setDate(hasta);
    f->DTPicker1->setDate(desde);
    if (opcion != "Option1") {
        f->Option2->click();
        if (opcion == "Option3") f->Option3->click();
        // The network is chosen after Option3, so the micro-network list is refilled for that
        // network before it is picked.
        f->DataCombo1->setCurrentIndex(f->DataCombo1->findData(red));
        QCOMPARE(CodigoTexto(f->DataCombo1), red);
        if (opcion == "Option3") {
            f->DataCombo2->setCurrentIndex(f->DataCombo2->findData(microred));
            QCOMPARE(CodigoTexto(f->DataCombo2), microred);
        }
    } else {
        // Option1 is clicked explicitly, even though it is the default.
        f->Option1->click();
    }
    const cumplimiento::Seleccion s = f->SeleccionVistaPrevia();
    QCOMPARE(formulariosDelListado(s), filas);
    // The formula of every detail's report file must select exactly the listing's formularios.
    for (const auto d : {cumplimiento::Detalle::Dosis, cumplimiento::Detalle::Sexo, cumplimiento::Detalle::Todo,
                         cumplimiento::Detalle::Riesgo, cumplimiento::Detalle::CoMorbilidad})
        QCOMPARE(formulariosDelReporte(cumplimiento::ArchivoReporte(d), s.formula), filas);
}

QTEST_MAIN(tst_cumplimiento)
#include "tst_cumplimiento.moc"
