// The coverage screen: the formula, file and parameters of each state of its
// controls, its geography lists, the district totals it carries, and its
// report files run over registrations of the earlier card layout and of the
// current one.
#include "core/descripcion.h"
#include "core/globales.h"
#include "reporting/habitosreporte.h"
#include "platform/appfolder.h"
#include "platform/reportpreview.h"
#include "reports/frmCobertura.h"
#include "support/corridas.h"
#include "support/entorno.h"
#include "support/pantallaabierta.h"
#include "tst_frmreporte_siembra.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// Opens the coverage screen on a database seeded with catalogs and then registrations, in that
// order. Its helpers drive the level and place controls the way a user would, by clicking and
// choosing codes.
struct Pantalla : PantallaAbierta<frmCobertura> {
    Pantalla() : PantallaAbierta(11, [] {
        siembraCatalogos();
        siembra();
    }) {
        // Clears the messages raised while the screen opens, so each test's checks of e.mensajes
        // see only what the test itself provokes.
        e.limpiaMensajes();
    }
    // opcion 0 RED (red/microred/establecimiento), 1 HOSPITAL, 2 the third
    // level, 3 RED with its lists chosen, then HOSPITAL and RED again.
    void nivel(int opcion, const QString& red, const QString& mred, const QString& est) {
        if (opcion == 3) {
            nivel(0, red, mred, "");
            f->Option2->click();
            f->Option1->click();
            return;
        }
        // Here opcion is 0, 1 or 2, indexing Option1, Option2 and Option3; option 3 has already
        // returned above.
        QRadioButton* o[] = {f->Option1, f->Option2, f->Option3};
        o[opcion]->click();
        // The network is chosen before the micro-network because choosing a network refills the
        // micro-network and establishment lists, as alAbrir shows for network 02. The other order
        // would lose the micro-network choice. An empty code leaves that list on its current row.
        // DataCombo2, the establishment list, is chosen at every level.
        if (opcion == 0) {
            if (!red.isEmpty()) eligeCodigo(f->DataCombo3, red);
            if (!mred.isEmpty()) eligeCodigo(f->DataCombo1, mred);
        }
        if (!est.isEmpty()) eligeCodigo(f->DataCombo2, est);
    }
    // "dpto/prov/dist", each code chosen in its list when given.
    void ubigeo(const QString& codigos) {
        // "02/01" chooses department 02, then province 01, and leaves the district list alone;
        // empty pieces are skipped. The department goes first because it refills the province
        // list, as the ubigeo test checks. More than three pieces would index past the three
        // lists.
        const QStringList c = codigos.split('/');
        QComboBox* listas[] = {f->DataCombo4, f->DataCombo5, f->DataCombo6};
        for (int i = 0; i < c.size(); ++i)
            if (!c[i].isEmpty()) eligeCodigo(listas[i], c[i]);
    }
};

// The dose condition that opens every coverage formula expected below.
const QString kDosis = "({Registro.NroDosis}='3' or {Registro.NroDosis}='P')";
// Built from DescripcionPrograma, so the expectation follows whatever description the program
// reports.
const QString kDesc = "descrireporte ; " + DescripcionPrograma() +
                      "; TRUE";
const QString kDisaParam = "descridisa ; DISA/DIRESA DIRECCION REGIONAL DE SALUD VALLEVERDE; TRUE";

// Builds the nine parameter texts in the order the screen hands them to the report. Only the three
// level names and the three place names vary. fechaini is the screen's date at opening, 10 May
// 2010, which alAbrir checks.
QStringList parametros(const QString& red, const QString& mred, const QString& est, const QString& dpto,
                       const QString& prov, const QString& dist) {
    return {kDesc,
            kDisaParam,
            "descrired ; " + red + "; TRUE",
            "descrimicrored ; " + mred + "; TRUE",
            "descriestable ; " + est + "; TRUE",
            "fechaini ; 10/05/2010; TRUE",
            "departamento ; " + dpto + "; TRUE",
            "provincia ; " + prov + "; TRUE",
            "distrito ; " + dist + "; TRUE"};
}

}  // namespace

// Each *_data slot feeds rows to the slot of the same name without the suffix, and QTest runs that
// slot once per row.
class tst_frmcobertura : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void alAbrir();
    void ubigeo();
    void seleccion_data();
    void seleccion();
    void nivelSinEleccion();
    void totales_data();
    void totales();
    void tallyDelDia();
    void totalesSeMuestran();
    void vistaPreviaYFallas();
    void reportesSobreAmbosRegistros_data();
    void reportesSobreAmbosRegistros();
    void camposDeclaradosCorren_data();
    void camposDeclaradosCorren();
};

void tst_frmcobertura::alAbrir() {
    Pantalla p;
    frmCobertura* f = p.f;
    QCOMPARE(f->windowTitle(), QString("COBERTURA DE VACUNACION A LA FECHA"));
    QCOMPARE(f->Label5->text(), QString("DISA/DIRESA DIRECCION REGIONAL DE SALUD VALLEVERDE"));
    // The date holds the report's day but is not shown on this screen.
    QCOMPARE(f->DTPicker1->date(), QDate(2010, 5, 10));
    QVERIFY(!f->DTPicker1->isVisible());
    // The default choice of each button group at opening.
    for (QRadioButton* o : {f->Option7, f->Option4, f->Option1, f->Option10}) QVERIFY(o->isChecked());
    QVERIFY(f->DataCombo3->isVisible() && f->DataCombo1->isVisible() && f->Label10->isVisible());
    // the first row of each list stays chosen, down the cascade
    QCOMPARE(CodigoTexto(f->DataCombo3), QString("00"));
    QCOMPARE(f->DataCombo4->currentText(), QString("COSTA DORADA"));
    QCOMPARE(f->DataCombo5->currentText(), QString("PUERTO DORADO"));
    QCOMPARE(f->DataCombo6->currentText(), QString("PLAYA ANCHA"));
    // Choosing network 02 refills both lists below it and leaves the first row of each chosen.
    eligeCodigo(f->DataCombo3, "02");
    QCOMPARE(f->DataCombo1->currentText(), QString("MICRORED RIO CLARO - [Activo]"));
    QCOMPARE(f->DataCombo2->currentText(), QString("HOSP. DE APOYO RIO CLARO - [Activo]"));
    // The establishment list also carries a row that covers all establishments.
    QVERIFY(f->DataCombo2->findText("TODOS LOS ESTABLECIMIENTOS") >= 0);
    QVERIFY(f->lvButtons_H3->isEnabled());
    QVERIFY(p.e.mensajes.isEmpty());
}

void tst_frmcobertura::ubigeo() {
    Pantalla p;
    frmCobertura* f = p.f;
    // Choosing department 00 leaves the province and district lists with no rows.
    p.ubigeo("00");
    QCOMPARE(f->DataCombo5->count(), 0);
    QCOMPARE(f->DataCombo6->count(), 0);
    p.ubigeo("02/01");
    QStringList provincias, distritos;
    for (int i = 0; i < f->DataCombo5->count(); ++i) provincias << f->DataCombo5->itemText(i);
    for (int i = 0; i < f->DataCombo6->count(); ++i) distritos << f->DataCombo6->itemText(i);
    QCOMPARE(provincias, (QStringList{"ALTO PAMPAS", "SIERRAZUL", "TODAS"}));
    // districts of department 02, province 01 only: never 01/01's of the same codes
    QCOMPARE(distritos, (QStringList{"CHACRAPAMPA", "LAGUNA NEGRA", "SIERRAZUL", "TODOS"}));
    // Province 00 empties the district list again.
    p.ubigeo("02/00");
    QCOMPARE(f->DataCombo6->count(), 0);
}

void tst_frmcobertura::seleccion_data() {
    QTest::addColumn<bool>("vacunacion");
    QTest::addColumn<QString>("poblacion");     // Option4 / Option5 / Option6
    QTest::addColumn<int>("opcion");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("mred");
    QTest::addColumn<QString>("est");
    QTest::addColumn<QString>("ubigeo");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QStringList>("parametros");

    // RED-level formulas add the directorate 11 test with "=", while the HOSPITAL rows below use
    // "like".
    const QString disa = kDosis + " and {TEstablec.CCod_DISA} = '11'";
    const QString red01 = "RED DE SALUD VALLEVERDE - [Activo]", mred02 = "MICRORED SAN ISIDRO - [Activo]";
    // Padded with spaces: this is the text expected for a place parameter when no place is chosen.
    const QString T = " TODOS ";
    QTest::newRow("RED 00, Objetivo, sin ubigeo")
        << false << "Option4" << 0 << "00" << "" << "" << "00" << disa + " and {T_GrpoEdad.BACTIVO}=True "
        << "Cobertura.rpt" << parametros("Todos", "Todos", "Todos", T, T, T);
    QTest::newRow("red, En Riesgo, departamento")
        << false << "Option5" << 0 << "01" << "00" << "" << "01/00"
        << disa + " and {TEstablec.CCod_RED} = '01' and {T_GrpoEdad.BACTIVO}=False and {T_Ubigeo.CCod_Dpto} = '01'"
        << "Cobertura.rpt" << parametros(red01, "Todos", "Todos", "VALLEVERDE", T, T);
    QTest::newRow("microred con todos los establecimientos, Todos, provincia")
        << false << "Option6" << 0 << "01" << "02" << "0" << "01/02/00"
        << disa + " and {TEstablec.CCod_RED} = '01' and {TEstablec.CCod_MRED} like '02' and "
                  "{T_Ubigeo.CCod_Dpto} = '01' and {T_Ubigeo.CCod_Prov} = '02'"
        << "Cobertura.rpt" << parametros(red01, mred02, "Todos", "VALLEVERDE", "RIO CLARO", T);
    // A single establishment replaces the network and micro-network conditions with its own code,
    // while the parameters still name all three levels.
    QTest::newRow("un establecimiento, Objetivo, distrito")
        << false << "Option4" << 0 << "01" << "02" << "1104" << "01/01/02"
        << disa + " and {TEstablec.CCod_Est} = '1104' and {T_GrpoEdad.BACTIVO}=True  and {T_Ubigeo.CCod_Dpto} = "
                  "'01' and {T_Ubigeo.CCod_Prov} = '01' and {T_Ubigeo.CCod_Dist} = '02'"
        << "Cobertura.rpt"
        << parametros(red01, mred02, "C.S. SAN ISIDRO DEL VALLE - [Activo]", "VALLEVERDE", "VALLEVERDE",
                      "SAN ISIDRO DEL VALLE");
    QTest::newRow("RED tras HOSPITAL: todos los establecimientos")
        << false << "Option6" << 3 << "01" << "02" << "" << "00"
        << disa + " and {TEstablec.CCod_RED} = '01' and {TEstablec.CCod_MRED} like '02'" << "Cobertura.rpt"
        << parametros(red01, mred02, "Todos", T, T, T);
    QTest::newRow("HOSPITAL") << false << "Option4" << 1 << "" << "" << "1101" << "00"
                              << kDosis + " and {TEstablec.CCod_DISA} like '11' and {TEstablec.CCod_Est} like '1101' "
                                          "and {T_GrpoEdad.BACTIVO}=True "
                              << "Cobertura.rpt"
                              << parametros(" Ninguna ", " Ninguna ", "REGIONAL DE VALLEVERDE", T, T, T);
    // HOSPITAL's code-0 row selects by establishment type 01 or 04 instead of by code, and the
    // network parameters read " Ninguna ".
    QTest::newRow("HOSPITAL, fila de codigo 0")
        << false << "Option6" << 1 << "" << "" << "0" << "00"
        << kDosis + " and {TEstablec.CCod_DISA} like '11' and ({TEstablec.CCodTEst} = '01' or "
                    "{TEstablec.CCodTEst} = '04')"
        << "Cobertura.rpt" << parametros(" Ninguna ", " Ninguna ", "TODOS LOS ESTABLECIMIENTOS", T, T, T);
    // The third level takes its own file, CoberturaOtros.rpt. Code 00 there selects every
    // institution except 01.
    QTest::newRow("otras instituciones 00, En Riesgo")
        << false << "Option5" << 2 << "" << "" << "00" << "00"
        << kDosis + " and {Institucion.CCod_INS}<>'01' and {T_GrpoEdad.BACTIVO}=False " << "CoberturaOtros.rpt"
        << parametros(" OTRO ", " OTRO ", "TODAS", T, T, T);
    QTest::newRow("otra institucion, Objetivo, departamento")
        << false << "Option4" << 2 << "" << "" << "ESS0001" << "02/00"
        << kDosis + " and {Institucion.CUnionIns} like 'ESS0001' and {T_GrpoEdad.BACTIVO}=True and "
                    "{T_Ubigeo.CCod_Dpto} = '02'"
        << "CoberturaOtros.rpt" << parametros(" OTRO ", " OTRO ", "POLICLINICO DEL SEGURO VALLEVERDE", "SIERRAZUL", T, T);
    // Under vaccination place the file is CoberturaLV.rpt, and the chosen level adds nothing to
    // the formula or the parameters. Only the dose, population and place conditions remain.
    QTest::newRow("Vacunacion, Todos, departamento")
        << true << "Option6" << 1 << "" << "" << "1101" << "01/00" << kDosis + " and {T_Ubigeo.CCod_Dpto} = '01'"
        << "CoberturaLV.rpt" << parametros(T, T, T, "VALLEVERDE", T, T);
    QTest::newRow("Vacunacion, Objetivo, sin ubigeo")
        << true << "Option4" << 0 << "01" << "" << "" << "00" << kDosis + " and {T_GrpoEdad.BACTIVO}=True"
        << "CoberturaLV.rpt" << parametros(T, T, T, T, T, T);
}

void tst_frmcobertura::seleccion() {
    QFETCH(bool, vacunacion);
    QFETCH(QString, poblacion);
    QFETCH(int, opcion);
    QFETCH(QString, red);
    QFETCH(QString, mred);
    QFETCH(QString, est);
    QFETCH(QString, ubigeo);
    QFETCH(QString, formula);
    QFETCH(QString, archivo);
    QFETCH(QStringList, parametros);
    Pantalla p;
    frmCobertura* f = p.f;
    (vacunacion ? f->Option8 : f->Option7)->click();
    // The population button is found by the object name given in the row.
    f->findChild<QRadioButton*>(poblacion)->click();
    // The level is set before the place, so the place lists are chosen last.
    p.nivel(opcion, red, mred, est);
    p.ubigeo(ubigeo);
    cobertura::Seleccion s;
    // ArmaReporte fills s and returns false when it refuses. On failure the test prints the texts
    // of the messages that were raised.
    QVERIFY2(f->ArmaReporte(s), qPrintable(p.e.textos().join("|")));
    QCOMPARE(s.formula, formula);
    QCOMPARE(s.archivo, archivo);
    QCOMPARE(s.parametros, parametros);
    QVERIFY(p.e.mensajes.isEmpty());
}

// A level that needs a choice refuses to run without one, and says so; the
// establishment list is enabled again as soon as it holds rows.
void tst_frmcobertura::nivelSinEleccion() {
    Pantalla p;
    frmCobertura* f = p.f;
    // Emptying Institucion leaves the third level with no rows to choose.
    gConexion.exec("DELETE FROM Institucion");
    f->Option3->click();
    QVERIFY(!f->DataCombo2->isEnabled());
    // Running the report raises the warning and opens no preview, and the button is enabled again
    // after the refusal.
    f->lvButtons_H3->click();
    QCOMPARE(p.e.textos(), QStringList{"Elija el Establecimiento del reporte...!!!"});
    QVERIFY(p.e.modales.isEmpty());
    QVERIFY(f->lvButtons_H3->isEnabled());
    p.e.limpiaMensajes();
    // MuestraTotales refuses in the same way.
    f->MuestraTotales();
    QCOMPARE(p.e.textos(), QStringList{"Elija el Establecimiento del reporte...!!!"});
    // Choosing network 01 and micro-network 02 under RED refills the establishment list, and that
    // alone enables it again.
    f->Option1->click();
    eligeCodigo(f->DataCombo3, "01");
    eligeCodigo(f->DataCombo1, "02");
    QVERIFY(f->DataCombo2->count() > 0);
    QVERIFY(f->DataCombo2->isEnabled());
}

void tst_frmcobertura::totales_data() {
    QTest::addColumn<int>("opcion");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("mred");
    QTest::addColumn<QString>("est");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("parametros");
    // the report's day, the screen's only date
    const QString fechas = " and {Registro.Fecha} >= #05/10/2010# and {Registro.Fecha} <= #05/10/2010#";
    const QString ini = "fechaini ; 10/05/2010; TRUE", fin = "fechafin ; 10/05/2010; TRUE";
    // With network 00, only the directorate and the day remain. ESTB and MRED are empty while RED
    // reads "TODAS - [Activo]". Totals formulas use T_Establec and "like", unlike the report
    // formulas in seleccion.
    QTest::newRow("red 00") << 0 << "00" << "" << "" << "{T_Establec.CCod_DISA} like '11'" + fechas
                            << QStringList{"ESTB ; ; TRUE", "MRED ; ; TRUE", "RED ; TODAS - [Activo]; TRUE", ini, fin};
    QTest::newRow("red, microred 00")
        << 0 << "01" << "00" << "" << "{T_Establec.CCod_DISA} like '11' and {T_Establec.CCod_RED} like '01'" + fechas
        << QStringList{"ESTB ; TODOS LOS ESTABLECIMIENTOS; TRUE", "MRED ; TODAS - [Activo]; TRUE",
                       "RED ; RED DE SALUD VALLEVERDE - [Activo]; TRUE",
                       ini, fin};
    QTest::newRow("microred, todos los establecimientos")
        << 0 << "01" << "02" << "0"
        << "{T_Establec.CCod_DISA} like '11' and {T_Establec.CCod_RED} like '01' and "
           "{T_Establec.CCod_MRED} like '02'" + fechas
        << QStringList{"ESTB ; TODOS LOS ESTABLECIMIENTOS; TRUE", "MRED ; MICRORED SAN ISIDRO - [Activo]; TRUE",
                       "RED ; RED DE SALUD VALLEVERDE - [Activo]; TRUE", ini, fin};
    // A single establishment's code replaces the network condition, as it does in seleccion.
    QTest::newRow("un establecimiento")
        << 0 << "01" << "02" << "1104" << "{T_Establec.CCod_DISA} like '11' and {T_Establec.CCod_Est} like '1104'" + fechas
        << QStringList{"ESTB ; C.S. SAN ISIDRO DEL VALLE - [Activo]; TRUE", "MRED ; MICRORED SAN ISIDRO - [Activo]; TRUE",
                       "RED ; RED DE SALUD VALLEVERDE - [Activo]; TRUE", ini, fin};
    // The HOSPITAL and third-level rows fill MRED and RED with the level's own word, "HOSPITAL" or
    // "OTRO".
    QTest::newRow("HOSPITAL") << 1 << "" << "" << "1101"
                              << "{T_Establec.CCod_DISA} like '11' and {T_Establec.CCod_Est} like '1101'" + fechas
                              << QStringList{"ESTB ; REGIONAL DE VALLEVERDE; TRUE", "MRED ; HOSPITAL; TRUE",
                                             "RED ; HOSPITAL; TRUE", ini, fin};
    QTest::newRow("otras instituciones 00")
        << 2 << "" << "" << "00" << "{Institucion.CCod_INS}<>'01'" + fechas
        << QStringList{"ESTB ; TODAS; TRUE", "MRED ; OTRO; TRUE", "RED ; OTRO; TRUE", ini, fin};
    QTest::newRow("otra institucion") << 2 << "" << "" << "ESS0001" << "{Institucion.CUnionIns} like 'ESS0001'" + fechas
                                      << QStringList{"ESTB ; POLICLINICO DEL SEGURO VALLEVERDE; TRUE",
                                                     "MRED ; OTRO; TRUE", "RED ; OTRO; TRUE", ini, fin};
}

void tst_frmcobertura::totales() {
    QFETCH(int, opcion);
    QFETCH(QString, red);
    QFETCH(QString, mred);
    QFETCH(QString, est);
    QFETCH(QString, formula);
    QFETCH(QStringList, parametros);
    Pantalla p;
    p.nivel(opcion, red, mred, est);
    cobertura::Seleccion s;
    QVERIFY(p.f->ArmaTotales(s));
    QCOMPARE(s.formula, formula);
    QCOMPARE(s.parametros, parametros);
    // Every state uses the same district-totals file.
    QCOMPARE(s.archivo, QString("ConsolidaDistritoTotal.rpt"));
}

// The tally of the screen's level over the report's day replaces what
// formulario3 held; a level without its choice leaves the table alone.
void tst_frmcobertura::tallyDelDia() {
    Pantalla p;
    frmCobertura* f = p.f;
    // A leftover row lets the test see the tally replace the table's contents rather than add to
    // them.
    gConexion.exec("INSERT INTO formulario3 (CNom_EST, CNomUbi) VALUES ('ANTERIOR', 'X')");
    // Moves registration 000012 to the report's day, so the tally has something to count.
    gConexion.exec("UPDATE Registro SET Fecha = '2010-05-10' WHERE NroFormula = '000012'");
    // Third level, institution ESS0001.
    p.nivel(2, "", "", "ESS0001");
    f->LlenaFormulario3();
    QVERIFY(p.e.mensajes.isEmpty());
    const ResultSet filas = gConexion.query("SELECT CNom_EST, CNomUbi, SumadeNGrp1h, SumadeNGrp1m FROM formulario3");
    // The leftover row is gone. One row remains, holding the institution's name, its place and the
    // sums 2 and 3.
    QCOMPARE(filas.size(), 1);
    QCOMPARE(filas[0].values(), (QVariantList{"POLICLINICO DEL SEGURO VALLEVERDE", "VALLEVERDE - RIO CLARO - RIO CLARO",
                                              2, 3}));
    gConexion.exec("DELETE FROM Institucion");
    f->Option3->click();
    // The same refusal as in nivelSinEleccion; the table keeps its one row.
    f->LlenaFormulario3();
    QCOMPARE(p.e.textos(), QStringList{"Elija el Establecimiento del reporte...!!!"});
    QCOMPARE(gConexion.scalar("SELECT COUNT(*) FROM formulario3").toInt(), 1);
}

// The district totals of the report's day run over the rows of both
// layouts: the current rows of that day are counted by their sex.
void tst_frmcobertura::totalesSeMuestran() {
    Pantalla p;
    // Network 01, micro-network 00.
    p.nivel(0, "01", "00", "");
    p.f->MuestraTotales();
    QVERIFY2(p.e.mensajes.isEmpty(), qPrintable(p.e.textos().join("|")));
    QCOMPARE(p.e.modales, QStringList{"VistaPreviaReporte"});
    report::Preview* v = p.vista();
    QVERIFY(v);
    QCOMPARE(v->run().parameter("RED"), QString("RED DE SALUD VALLEVERDE - [Activo]"));
    QStringList textos;
    // Band texts and cells go into one list, so the label "TOTAL GENERAL" can be found and the
    // cells after it read in order.
    for (const report::Band& b : v->run().page(0).bands) textos << b.text << b.cells;
    // network 01 on 10 May: the current row of 1102, a woman
    const int i = int(textos.indexOf("TOTAL GENERAL"));
    QVERIFY2(i >= 0, qPrintable(textos.join("|")));
    // The three cells after the label read 0, 1 and 1 for that one woman.
    QCOMPARE(textos.mid(i + 1, 3), (QStringList{"0", "1", "1"}));
    v->findChild<QPushButton*>("cmdCerrar")->click();
    // QTRY_VERIFY waits until the closed preview is gone.
    QTRY_VERIFY(!p.vista());
}

void tst_frmcobertura::vistaPreviaYFallas() {
    Pantalla p;
    frmCobertura* f = p.f;
    f->Option6->click();        // everybody
    // Every other control keeps its opening default.
    f->lvButtons_H3->click();
    QVERIFY2(p.e.mensajes.isEmpty(), qPrintable(p.e.textos().join("|")));
    QCOMPARE(p.e.modales, QStringList{"VistaPreviaReporte"});
    report::Preview* v = p.vista();
    QVERIFY(v);
    QCOMPARE(v->windowTitle(), QString("COBERTURA A LA FECHA - LUGAR DE PROCEDENCIA"));
    // The preview receives the screen's date as fechaini.
    QCOMPARE(v->run().parameter("fechaini"), QString("10/05/2010"));
    QVERIFY(f->lvButtons_H3->isEnabled());
    v->findChild<QPushButton*>("cmdCerrar")->click();
    QTRY_VERIFY(!p.vista());
    // a file whose data cannot be opened is told, with no listing
    QVERIFY(QFile::remove(appfolder::file("CoberturaLV.rpt")));
    // The first run recorded a preview; clearing it leaves the next checks seeing only the second
    // run.
    p.e.modales.clear();
    // Option8 points the run at CoberturaLV.rpt, which was just removed.
    f->Option8->click();
    f->lvButtons_H3->click();
    QCOMPARE(p.e.mensajes.size(), 1);
    QVERIFY(p.e.textos().first().contains("CoberturaLV.rpt"));
    // Exactly one critical message naming the file, no preview, and the button usable again.
    QCOMPARE(p.e.mensajes.first().icon, QMessageBox::Critical);
    QVERIFY(p.e.modales.isEmpty());
    QVERIFY(f->lvButtons_H3->isEnabled());
}

void tst_frmcobertura::reportesSobreAmbosRegistros_data() {
    QTest::addColumn<bool>("vacunacion");
    QTest::addColumn<int>("opcion");
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QStringList>("contiene");
    QTest::addColumn<QString>("total");      // persons of doses 3 and P; a tallied row counts its tally
    // Each row gives vacunacion, the level, the expected file, texts the run must show, and the
    // grand total.
    QTest::newRow("Cobertura") << false << 0 << "Cobertura.rpt"
                               << QStringList{"Red: RED DE SALUD VALLEVERDE", "VALLEVERDE CENTRO",
                                              "REGIONAL DE VALLEVERDE"}
                               << "4";
    QTest::newRow("CoberturaOtros") << false << 2 << "CoberturaOtros.rpt"
                                    << QStringList{"POLICLINICO DEL SEGURO VALLEVERDE", "POLICLINICO POLICIAL SIERRAZUL"}
                                    << "6";
    QTest::newRow("CoberturaLV") << true << 0 << "CoberturaLV.rpt"
                                 << QStringList{QString::fromUtf8("Distrito de vacunación: VALLEVERDE - VALLEVERDE - VALLEVERDE")}
                                 << "10";
}

// Each coverage file over rows of both layouts: the doses "3" and "P" exist
// only in earlier-layout rows, so the current rows are not counted; without a
// formula every row is, the current ones included.
void tst_frmcobertura::reportesSobreAmbosRegistros() {
    QFETCH(bool, vacunacion);
    QFETCH(int, opcion);
    QFETCH(QString, archivo);
    QFETCH(QStringList, contiene);
    QFETCH(QString, total);
    Pantalla p;
    frmCobertura* f = p.f;
    (vacunacion ? f->Option8 : f->Option7)->click();
    f->Option6->click();
    // The third level takes code 00 in its establishment list, which selects all other
    // institutions. The other levels take network 00 with nothing chosen below it.
    p.nivel(opcion, "00", "", opcion == 2 ? "00" : "");
    // Department 00 adds no place condition.
    p.ubigeo("00");
    cobertura::Seleccion s;
    QVERIFY(f->ArmaReporte(s));
    QCOMPARE(s.archivo, archivo);
    // Converts the text parameters into the form a run takes.
    const report::Parameters par = parametrosDe(s.parametros);
    const report::Definition def = report::Definition::load(appfolder::file(archivo));
    // Runs the file's definition straight over the connection with the screen's formula, outside
    // any preview.
    report::Run run(gConexion, def, s.formula, par);
    const QStringList textos = textosDe(run);
    for (const QString& t : contiene) QVERIFY2(textos.contains(t), qPrintable(t + " in " + textos.join("|")));
    const int i = int(textos.indexOf("TOTAL GENERAL"));
    QVERIFY(i >= 0);
    // Compares the third entry after the label. value() returns an empty string past the end, so a
    // short total row fails the comparison instead of reading outside the list.
    QCOMPARE(textos.value(i + 3), total);
    // The same file with no formula must still produce at least one page.
    report::Run todo(gConexion, def, QString(), par);
    QVERIFY(todo.pageCount() >= 1);
    const QString pdf = QDir(p.e.temporal()).filePath(archivo + ".pdf");
    // Renders the same selection to a PDF in the environment's temporary folder; the file must not
    // be empty.
    report::renderPdf(gConexion, appfolder::file(archivo), s.formula, par, pdf);
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void tst_frmcobertura::camposDeclaradosCorren_data() {
    QTest::addColumn<QString>("archivo");
    // One row per coverage file, named after the file.
    for (const char* a : {"Cobertura.rpt", "CoberturaOtros.rpt", "CoberturaLV.rpt"}) QTest::newRow(a) << a;
}

// Every field a coverage file declares says its source and runs over both
// layouts' rows.
void tst_frmcobertura::camposDeclaradosCorren() {
    QFETCH(QString, archivo);
    // No screen is opened: the environment is configured and seeded directly before the file's
    // fields are checked.
    Entorno e;
    e.configuraPunto(1, 11);
    siembra();
    compruebaCampos(archivo);
}

QTEST_MAIN(tst_frmcobertura)
#include "tst_frmcobertura.moc"
