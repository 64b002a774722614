// The pre-printed formulario prints: the formula, file and parameters of each
// state of the screen's controls, the district consolidation it carries, its
// checks and their messages, the vaccinator box, and the delivered report
// files run over registrations of the earlier card layout and of the current
// one.
#include "core/descripcion.h"
#include "core/globales.h"
#include "reporting/habitosreporte.h"
#include "core/pantallas.h"
#include "platform/appfolder.h"
#include "platform/reportpreview.h"
#include "reports/frmReporte.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// Opens frmReporte for directorate 11 after seeding the catalogs and the registrations of both
// layouts.
struct Pantalla : PantallaAbierta<frmReporte> {
    Pantalla() : PantallaAbierta(11, [] {
        siembraCatalogos();
        siembra();
        // A plain QDialog stands in as "frmbuscar" when no screen of that name is registered, so
        // the vaccinator search can open as a modal that the test answers through its hook.
        if (!pantallas::existe("frmbuscar")) pantallas::registra("frmbuscar", [](QWidget* p) { return new QDialog(p); });
    }) {
        // Messages raised while opening are dropped, so each test sees only those its own steps
        // cause.
        e.limpiaMensajes();
    }
    // The level and its lists: "red/microred/establecimiento" under RED, the
    // code under HOSPITAL and the third level ("" leaves the list as it is).
    void nivel(int opcion, const QString& red, const QString& mred, const QString& est) {
        // opcion 0, 1 and 2 stand for RED, HOSPITAL and the other institutions, that is Option1 to
        // Option3.
        QRadioButton* o[] = {f->Option1, f->Option2, f->Option3};
        o[opcion]->click();
        // The network and micro-network lists are chosen only under RED, the network first, since
        // choosing it refills the micro-network list.
        if (opcion == 0) {
            if (!red.isEmpty()) eligeCodigo(f->DataCombo3, red);
            if (!mred.isEmpty()) eligeCodigo(f->DataCombo1, mred);
        }
        // The third list is chosen last: it holds the micro-network's establishments under RED,
        // the hospitals under HOSPITAL and the institutions under the third level.
        if (!est.isEmpty()) eligeCodigo(f->DataCombo2, est);
    }
    // The texts of the messages shown so far, in order.
    QStringList textos() { return e.textos(); }
};

// The label and the descridisa parameter carry the directorate's name after this prefix.
const QString kDisa = "DISA/DIRESA DIRECCION REGIONAL DE SALUD VALLEVERDE";

// Builds the expected parameter strings "name ; value; TRUE", pairing values with the fixed names
// in order; {desc, kDisa, "X", ""} ends with "njornada2 ; X; TRUE" and "njornada3 ; ; TRUE".
QStringList parametros(const QStringList& valores) {
    static const QStringList nombres{"descrireporte", "descridisa", "njornada2", "njornada3"};
    QStringList p;
    for (int i = 0; i < valores.size(); ++i) p << nombres[i] + " ; " + valores[i] + "; TRUE";
    return p;
}

}  // namespace

// Qt Test slots; each slot with a _data twin runs once per row the twin adds.
class tst_frmreporte : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void alAbrir();
    void seleccion_data();
    void seleccion();
    void consolidadoDistrito_data();
    void consolidadoDistrito();
    void chequeos_data();
    void chequeos();
    void jornadasFijanFechas();
    void numerosDeFormulario();
    void vacunador();
    void listaEstablecimientosHabilitadaConFilas();
    void vistaPreviaMuestraElReporte();
    void campoSinResolverSeMuestra();
    void tally_data();
    void tally();
    void reportesSobreAmbosRegistros_data();
    void reportesSobreAmbosRegistros();
    void institucionesSinDirectorio_data();
    void institucionesSinDirectorio();
    void camposDeclaradosCorren_data();
    void camposDeclaradosCorren();
};

// Checks the state the screen opens in over the seeded catalogs.
void tst_frmreporte::alAbrir() {
    Pantalla p;
    frmReporte* f = p.f;
    QCOMPARE(f->windowTitle(), QString("FORMULARIOS PRE IMPRESOS A1-A2"));
    QCOMPARE(f->Label5->text(), kDisa);
    QCOMPARE(f->DTPicker1->date(), QDate(2010, 4, 1));     // the dates of campaign day 01
    QCOMPARE(f->DTPicker2->date(), QDate(2010, 6, 30));
    QVERIFY(f->Option4->isChecked());
    QVERIFY(f->Option6->isChecked());
    QVERIFY(f->OptDosis[3]->isChecked());
    QVERIFY(f->Option10->isChecked());
    QVERIFY(f->Option1->isChecked());
    // Both form numbers start at 000000, which adds no number range to the formula.
    QCOMPARE(f->Text1->text(), QString("000000"));
    QCOMPARE(f->Text2->text(), QString("000000"));
    for (QWidget* w : std::initializer_list<QWidget*>{f->Label7, f->Label8, f->Text3, f->Text4, f->chameleonButton3})
        QVERIFY(!w->isVisible());
    // the first network, micro-network and establishment stay chosen
    QCOMPARE(CodigoTexto(f->DataCombo3), QString("00"));
    // Choosing network 01 refills the micro-network list, whose first row is "TODAS" with code 00.
    f->DataCombo3->setCurrentIndex(1);
    QCOMPARE(CodigoTexto(f->DataCombo3), QString("01"));
    QCOMPARE(CodigoTexto(f->DataCombo1), QString("00"));
    QCOMPARE(f->DataCombo1->currentText(), QString("TODAS - [Activo]"));
    f->DataCombo1->setCurrentIndex(1);
    QVERIFY(f->DataCombo2->currentIndex() == 0);
    QVERIFY(f->DataCombo2->findText("TODOS LOS ESTABLECIMIENTOS") >= 0);
    QVERIFY(f->DataCombo2->findText("C.S. VALLEVERDE CENTRO - [Activo]") >= 0);
    QVERIFY(f->DataCombo2->isEnabled());
    QVERIFY(f->chameleonButton1->isEnabled());
}

// Each row sets the level and its lists, the format, day, dose and form range, and expects the
// formula, report file and parameters that ArmaReporte builds.
void tst_frmreporte::seleccion_data() {
    QTest::addColumn<int>("opcion");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("mred");
    QTest::addColumn<QString>("est");
    QTest::addColumn<QString>("formato");      // Option4 / Option5
    QTest::addColumn<QString>("jornada");      // Option6 / Option7 / Option8
    QTest::addColumn<int>("dosis");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QStringList>("parametros");

    // Every campaign-day-1, format-A1 formula starts with this; the directorate condition always
    // follows the format.
    const QString j1 = "{Registro.NJornada} = 1 and {Registro.CFormato} = 1 and {Registro.CCod_DISA} = '11'";
    // Option6, Option7 and Option8 fix the dates to the first, second and third of these quarters,
    // written month first.
    const QString abrJun = " and {Registro.Fecha} >= #04/01/2010# and {Registro.Fecha} <= #06/30/2010#";
    const QString julSet = " and {Registro.Fecha} >= #07/01/2010# and {Registro.Fecha} <= #09/30/2010#";
    const QString octDic = " and {Registro.Fecha} >= #10/01/2010# and {Registro.Fecha} <= #12/31/2010#";
    const QString desc = DescripcionPrograma();
    // Campaign day 1 (Option6) marks njornada2 with "X"; in the rows below, days 2 and 3 mark
    // njornada3 instead.
    const QStringList p2da = parametros({desc, kDisa, "X", ""});
    const QStringList p3ra = parametros({desc, kDisa, "", "X"});

    // Network 00, no establishment, form numbers 000000 to 000000 and dose index 3 add no
    // condition, so only the common part and the dates remain.
    QTest::newRow("RED, red 00") << 0 << "00" << "" << "" << "Option4" << "Option6" << 3 << "000000" << "000000"
                                 << j1 + abrJun << "ReporteA1.rpt" << p2da;
    // Network 01 with micro-network 00 adds only the network; Option5 switches both CFormato and
    // the file to A2, Option7 sets jornada 2, and empty form numbers add no range.
    QTest::newRow("RED, red 01, microred 00, A2, 3ra")
        << 0 << "01" << "00" << "" << "Option5" << "Option7" << 3 << "" << ""
        << "{Registro.NJornada} = 2 and {Registro.CFormato} = 2 and {Registro.CCod_DISA} = '11' and "
           "{TEstablec.CCod_RED} = '01'" + julSet
        << "ReporteA2.rpt" << p3ra;
    // Establishment code 0 means the whole micro-network, so the network and micro-network
    // conditions both appear; dose index 0 puts NroDosis '1' first, followed by two spaces, and
    // 000000 to 000120 adds the number range.
    QTest::newRow("RED, todos los establecimientos, Primera, rango")
        << 0 << "01" << "02" << "0" << "Option4" << "Option6" << 0 << "000000" << "000120"
        << "{Registro.NroDosis} ='1' and  " + j1 +
               " and {TEstablec.CCod_RED} = '01' and {TEstablec.CCod_MRED} = '02' and {Registro.NroFormula} >= "
               "'000000' and {Registro.NroFormula} <= '000120'" + abrJun
        << "ReporteA1.rpt" << p2da;
    // A single establishment replaces the network and micro-network conditions with its own code;
    // dose index 2 gives NroDosis '3', and Option8 gives jornada 3 and October to December.
    QTest::newRow("RED, un establecimiento, Tercera, pendientes")
        << 0 << "01" << "02" << "1104" << "Option4" << "Option8" << 2 << "000005" << "000005"
        << "{Registro.NroDosis} ='3' and  {Registro.NJornada} = 3 and {Registro.CFormato} = 1 and "
           "{Registro.CCod_DISA} = '11' and {TEstablec.CCod_Est} = '1104' and {Registro.NroFormula} >= '000005' and "
           "{Registro.NroFormula} <= '000005'" + octDic
        << "ReporteA1.rpt" << p3ra;
    QTest::newRow("HOSPITAL, un hospital, Segunda")
        << 1 << "" << "" << "1101" << "Option5" << "Option6" << 1 << "000000" << "000000"
        << "{Registro.NroDosis} ='2' and  {Registro.NJornada} = 1 and {Registro.CFormato} = 2 and "
           "{Registro.CCod_DISA} = '11' and {TEstablec.CCod_Est} = '1101'" + abrJun
        << "ReporteA2.rpt" << p2da;
    // Code 0 under HOSPITAL selects by establishment type, 01 or 04, instead of by one code.
    QTest::newRow("HOSPITAL, fila de codigo 0: hospitales e institutos")
        << 1 << "" << "" << "0" << "Option4" << "Option6" << 3 << "000000" << "000000"
        << j1 + " and ({TEstablec.CCodTEst} = '01' or {TEstablec.CCodTEst} = '04')" + abrJun << "ReporteA1.rpt"
        << p2da;
    // Other institutions use the files with an O suffix and exclude institution 01; code 00 adds
    // nothing more.
    QTest::newRow("otras instituciones, 00") << 2 << "" << "" << "00" << "Option4" << "Option6" << 3 << "" << ""
                                             << j1 + " and {Institucion.CCod_INS}<>'01'" + abrJun << "ReporteA1O.rpt"
                                             << p2da;
    // A single institution adds a like match on CUnionIns with its code.
    QTest::newRow("otra institucion, A2")
        << 2 << "" << "" << "ESS0001" << "Option5" << "Option6" << 3 << "" << ""
        << "{Registro.NJornada} = 1 and {Registro.CFormato} = 2 and {Registro.CCod_DISA} = '11' and "
           "{Institucion.CCod_INS}<>'01' and {Institucion.CUnionIns} like 'ESS0001'" + abrJun
        << "ReporteA2O.rpt" << p2da;
    // opcion 3 walks RED, HOSPITAL and RED again, which leaves the establishment list empty; an
    // empty list counts as all establishments of the chosen micro-network.
    QTest::newRow("RED tras HOSPITAL: lista vacia es todos los establecimientos")
        << 3 << "01" << "02" << "" << "Option4" << "Option6" << 3 << "" << ""
        << j1 + " and {TEstablec.CCod_RED} = '01' and {TEstablec.CCod_MRED} = '02'" + abrJun << "ReporteA1.rpt"
        << p2da;
}

void tst_frmreporte::seleccion() {
    QFETCH(int, opcion);
    QFETCH(QString, red);
    QFETCH(QString, mred);
    QFETCH(QString, est);
    QFETCH(QString, formato);
    QFETCH(QString, jornada);
    QFETCH(int, dosis);
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    QFETCH(QString, formula);
    QFETCH(QString, archivo);
    QFETCH(QStringList, parametros);
    Pantalla p;
    frmReporte* f = p.f;
    // Format, day, dose and form range are set first, and the level and its lists last.
    f->findChild<QRadioButton*>(formato)->click();
    f->findChild<QRadioButton*>(jornada)->click();
    f->OptDosis[dosis]->click();
    f->Text1->setText(desde);
    f->Text2->setText(hasta);
    if (opcion == 3) {      // RED with its lists chosen, HOSPITAL, then RED again
        p.nivel(0, red, mred, "");
        f->Option2->click();
        f->Option1->click();
        QCOMPARE(f->DataCombo2->count(), 0);
    } else {
        p.nivel(opcion, red, mred, est);
    }
    impresos::Seleccion s;
    // ArmaReporte fills the selection and returns false when it refuses; on failure the messages
    // it showed are printed.
    QVERIFY2(f->ArmaReporte(s), qPrintable(p.textos().join("|")));
    QCOMPARE(s.formula, formula);
    QCOMPARE(s.archivo, archivo);
    QCOMPARE(s.parametros, parametros);
    // A successful build shows no message.
    QVERIFY(p.textos().isEmpty());
}

// Each row sets a level and a format and expects the district consolidation's formula, file and
// parameters.
void tst_frmreporte::consolidadoDistrito_data() {
    QTest::addColumn<int>("opcion");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("mred");
    QTest::addColumn<QString>("est");
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QStringList>("parametros");
    const QString fechas = " and {Registro.Fecha} >= #04/01/2010# and {Registro.Fecha} <= #06/30/2010#";
    const QString desc = "descrireporte ; " + DescripcionPrograma() +
                         "; TRUE";
    const QString disa = "descridisa ; " + kDisa + "; TRUE";
    // The date parameters are day first, 01/04/2010, while the formula writes #04/01/2010#.
    const QString ini = "fechaini ; 01/04/2010; TRUE", fin = "fechafin ; 30/06/2010; TRUE";
    const QString todosR = "descrired ; Todos; TRUE", todosM = "descrimicrored ; Todos; TRUE",
                  todosE = "descriestable ; Todos; TRUE";
    const QString red01 = "descrired ; RED DE SALUD VALLEVERDE - [Activo]; TRUE";
    const QString mred02 = "descrimicrored ; MICRORED SAN ISIDRO - [Activo]; TRUE";

    QTest::newRow("A1, red 00") << 0 << "00" << "" << "" << "Option4"
                                << "{Registro.CFormato}=1 and {T_Establec.CCod_DISA} = '11'" + fechas +
                                       " and {T_GrpoEdad.BACTIVO}=True"
                                << "ConsolidadoB1.rpt" << QStringList{desc, disa, todosR, todosM, todosE, ini, fin};
    // Under A2 the comparisons become "like" and the age-group flag turns False; the network's
    // parameter shows its list text, status included.
    QTest::newRow("A2, red 01, microred 00")
        << 0 << "01" << "00" << "" << "Option5"
        << "{Registro.CFormato}=2 and {T_Establec.CCod_DISA} like '11' and {T_Establec.CCod_RED} like '01'" + fechas +
               " and {T_GrpoEdad.BACTIVO}=False"
        << "ConsolidadoB1.rpt" << QStringList{desc, disa, red01, todosM, todosE, ini, fin};
    QTest::newRow("A1, microred, todos los establecimientos")
        << 0 << "01" << "02" << "0" << "Option4"
        << "{Registro.CFormato}=1 and {T_Establec.CCod_DISA} = '11' and {T_Establec.CCod_RED} = '01' and "
           "{T_Establec.CCod_MRED} = '02'" + fechas + " and {T_GrpoEdad.BACTIVO}=True"
        << "ConsolidadoB1.rpt" << QStringList{desc, disa, red01, mred02, todosE, ini, fin};
    QTest::newRow("A2, un establecimiento")
        << 0 << "01" << "02" << "1104" << "Option5"
        << "{Registro.CFormato}=2 and {T_Establec.CCod_DISA} like '11' and {T_Establec.CCod_Est} like '1104'" +
               fechas + " and {T_GrpoEdad.BACTIVO}=False"
        << "ConsolidadoB1.rpt"
        << QStringList{desc, disa, red01, mred02, "descriestable ; C.S. SAN ISIDRO DEL VALLE - [Activo]; TRUE", ini,
                       fin};
    // Under HOSPITAL the network and micro-network parameters read " Ninguna " with spaces around
    // it, and the establishment's shows the bare name.
    QTest::newRow("A1, HOSPITAL") << 1 << "" << "" << "1101" << "Option4"
                                  << "{Registro.CFormato}=1 and {T_Establec.CCod_DISA} = '11' and "
                                     "{T_Establec.CCod_Est} = '1101'" + fechas + " and {T_GrpoEdad.BACTIVO}=True"
                                  << "ConsolidadoB1.rpt"
                                  << QStringList{desc, disa, "descrired ;  Ninguna ; TRUE",
                                                 "descrimicrored ;  Ninguna ; TRUE",
                                                 "descriestable ; REGIONAL DE VALLEVERDE; TRUE", ini, fin};
    // Other institutions use their own file per format and the parameters ESTB, MRED and RED; all
    // institutions under A2 add no age-group condition.
    QTest::newRow("A2, otras instituciones 00")
        << 2 << "" << "" << "00" << "Option5"
        << "{Registro.CFormato}=2 and {Institucion.CCod_INS}<>'01'" + fechas << "ConsolidaDistrito2O.rpt"
        << QStringList{"ESTB ; TODAS; TRUE", "MRED ; OTRO; TRUE", "RED ; OTRO; TRUE", ini, fin};
    // One institution under A1 gives ConsolidaDistrito1O.rpt, a like match on CUnionIns and the
    // institution's name in ESTB.
    QTest::newRow("A1, otra institucion")
        << 2 << "" << "" << "ESS0001" << "Option4"
        << "{Registro.CFormato}=1 and {Institucion.CUnionIns} like 'ESS0001'" + fechas +
               " and {T_GrpoEdad.BACTIVO}=True"
        << "ConsolidaDistrito1O.rpt"
        << QStringList{"ESTB ; POLICLINICO DEL SEGURO VALLEVERDE; TRUE", "MRED ; OTRO; TRUE", "RED ; OTRO; TRUE", ini,
                       fin};
}

void tst_frmreporte::consolidadoDistrito() {
    QFETCH(int, opcion);
    QFETCH(QString, red);
    QFETCH(QString, mred);
    QFETCH(QString, est);
    QFETCH(QString, formato);
    QFETCH(QString, formula);
    QFETCH(QString, archivo);
    QFETCH(QStringList, parametros);
    Pantalla p;
    frmReporte* f = p.f;
    f->findChild<QRadioButton*>(formato)->click();
    p.nivel(opcion, red, mred, est);
    impresos::Seleccion s;
    // ArmaConsolidadoDistrito must accept every row.
    QVERIFY(f->ArmaConsolidadoDistrito(s));
    QCOMPARE(s.formula, formula);
    QCOMPARE(s.archivo, archivo);
    QCOMPARE(s.parametros, parametros);
}

// What a run refuses, with its message and where the focus goes; nothing is
// shown in a preview.
void tst_frmreporte::chequeos_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("foco");
    QTest::newRow("fechas invertidas")
        << "fechas" << QString::fromUtf8("El Rango de Fecha de Consolidación es incorrecta, verifique...!!!")
        << "DTPicker2";
    QTest::newRow("rango de formularios invertido")
        << "rango" << "El Rango de Formulario es incorrecta, verifique...!!!" << "Text2";
    QTest::newRow("Buscar con un documento corto")
        << "corto" << "Ingrese el D.N.I. de un Vacunador registrado...!!!" << "Text4";
    QTest::newRow("Buscar con un documento de nadie")
        << "nadie" << "Ingrese el D.N.I. de un Vacunador registrado...!!!" << "Text4";
    QTest::newRow("otras instituciones sin filas") << "sinfilas" << "Elija el Establecimiento del reporte...!!!"
                                                   << "Option3";
}

// Sets up one refused case, runs, and checks the single message, its title, that no preview opened
// and where the focus lands.
void tst_frmreporte::chequeos() {
    QFETCH(QString, caso);
    QFETCH(QString, mensaje);
    QFETCH(QString, foco);
    Pantalla p;
    frmReporte* f = p.f;
    // The focus checks need the window to be active.
    f->activateWindow();
    if (caso == "fechas") {
        // Moving the start date past the end already warns, with its own text, and keeps the
        // chosen date; that warning is cleared so that only the run's message is compared.
        f->DTPicker1->setDate(QDate(2010, 7, 1));
        QCOMPARE(p.textos(), QStringList{"La Fecha de Inicio no puede ser mayor a la Fecha Final...!!!"});
        QCOMPARE(f->DTPicker1->date(), QDate(2010, 7, 1));       // the date stays as chosen
        p.e.limpiaMensajes();
    } else if (caso == "rango") {
        // Form number 000010 to 000005 is a reversed range.
        f->Text1->setText("000010");
        f->Text2->setText("000005");
    } else if (caso == "corto" || caso == "nadie") {
        // Option9 shows the vaccinator box; seven digits is too short, and 49999999 belongs to no
        // vaccinator.
        f->Option9->click();
        f->Text4->setText(caso == "corto" ? "4000000" : "49999999");
    } else if (caso == "sinfilas") {
        // With no institution rows the third level's list is empty and disabled, and the run asks
        // for an establishment.
        gConexion.exec("DELETE FROM Institucion");
        f->Option3->click();
        QVERIFY(!f->DataCombo2->isEnabled());
    }
    f->chameleonButton1->click();
    QCOMPARE(p.textos(), QStringList{mensaje});
    QCOMPARE(p.e.mensajes.first().title, QString("Sistema"));
    QVERIFY(p.e.modales.isEmpty());
    QVERIFY(f->chameleonButton1->isEnabled());
    // QTRY_COMPARE retries while pending events move the focus; an empty name means no widget has
    // it.
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), foco);
    if (caso == "fechas") {     // the district consolidation and the tally check their dates too
        // A planted row shows whether formulario3 is touched: the consolidation and the tally must
        // both refuse the reversed dates first, leaving that one row in place.
        gConexion.exec("INSERT INTO formulario3 (CNom_EST, CNomUbi) VALUES ('ANTERIOR', 'X')");
        // Each member is called through a pointer, with messages cleared before each call, and
        // both must give the same message.
        for (auto operacion : {&frmReporte::MuestraConsolidadoDistrito, &frmReporte::LlenaFormulario3}) {
            p.e.limpiaMensajes();
            (f->*operacion)();
            QCOMPARE(p.textos(), QStringList{mensaje});
        }
        QVERIFY(p.e.modales.isEmpty());
        QCOMPARE(gConexion.scalar("SELECT COUNT(*) FROM formulario3").toInt(), 1);
    }
}

// Each campaign-day radio fixes both dates from T_Jornada; with day 02's row deleted, Option7
// leaves the dates as they were.
void tst_frmreporte::jornadasFijanFechas() {
    Pantalla p;
    frmReporte* f = p.f;
    f->Option8->click();
    QCOMPARE(f->DTPicker1->date(), QDate(2010, 10, 1));
    QCOMPARE(f->DTPicker2->date(), QDate(2010, 12, 31));
    f->Option6->click();
    QCOMPARE(f->DTPicker1->date(), QDate(2010, 4, 1));
    QVERIFY(p.textos().isEmpty());          // moving both dates is no date check
    gConexion.exec("DELETE FROM T_Jornada WHERE CCod_Jor = '02'");
    f->Option7->click();                    // no row: the dates stay
    QCOMPARE(f->DTPicker1->date(), QDate(2010, 4, 1));
    QCOMPARE(f->DTPicker2->date(), QDate(2010, 6, 30));
}

// The form number box drops non-digits as typed, pads to six digits on Enter, then moves the focus
// on.
void tst_frmreporte::numerosDeFormulario() {
    Pantalla p;
    frmReporte* f = p.f;
    f->activateWindow();
    f->Text1->setFocus();
    f->Text1->clear();
    QTest::keyClicks(f->Text1, "1a2");
    QCOMPARE(f->Text1->text(), QString("12"));
    QTest::keyClick(f->Text1, Qt::Key_Return);
    // "12" padded with zeros to six digits.
    QCOMPARE(f->Text1->text(), QString("000012"));
    QTRY_VERIFY(f->Text2->hasFocus());
    f->Text2->clear();
    QTest::keyClick(f->Text2, Qt::Key_Return);      // empty: the focus stays
    QVERIFY(f->Text2->hasFocus());
    f->Text1->setFocus();
    // Leaving the emptied second box fills it with 000000; QTRY waits until the focus change is
    // handled.
    QTRY_COMPARE(f->Text2->text(), QString("000000"));
}

void tst_frmreporte::vacunador() {
    Pantalla p;
    frmReporte* f = p.f;
    f->activateWindow();
    // Option9 chooses one vaccinator and shows the box, the name and the search button.
    f->Option9->click();
    for (QWidget* w : std::initializer_list<QWidget*>{f->Label7, f->Label8, f->Text3, f->Text4, f->chameleonButton3})
        QVERIFY(w->isVisible());
    // a known document: the name, then the focus on the level
    f->Text4->setFocus();
    QTest::keyClicks(f->Text4, "40000002");
    QTest::keyClick(f->Text4, Qt::Key_Return);
    // The name the fixture stores for that document.
    QCOMPARE(f->Text3->text(), QString("DIAZ LUNA ROSA"));
    QTRY_VERIFY(f->Option1->hasFocus());
    impresos::Seleccion s;
    QVERIFY(f->ArmaReporte(s));
    // The vaccinator condition comes last in the formula.
    QVERIFY(s.formula.endsWith(" and {Registro.VacuDNI} = '40000002'"));
    // an unknown document clears the document and the name together, and the
    // search opens; cancelled, both stay empty
    f->Text4->setFocus();
    f->Text4->setText("49999999");
    QTest::keyClick(f->Text4, Qt::Key_Return);
    // The search opens after an unknown document, with both boxes already emptied.
    QCOMPARE(p.e.modales, QStringList{"frmbuscar"});
    QCOMPARE(f->Text4->text(), QString());
    QCOMPARE(f->Text3->text(), QString());
    // the search chooses a vaccinator
    p.e.alModal = [](QDialog*) {
        gResultado = {"40000001", "PEREZ SOTO JUAN"};
        return 1;
    };
    f->chameleonButton3->click();
    QCOMPARE(f->Text4->text(), QString("40000001"));
    QCOMPARE(f->Text3->text(), QString("PEREZ SOTO JUAN"));
    // leaving the box with a document of nobody empties both
    f->Text4->setFocus();
    // Moving the focus out of the box checks the document: one that matches no vaccinator empties
    // both boxes.
    f->Text4->setText("12345678");
    f->Text1->setFocus();
    QTRY_COMPARE(f->Text4->text(), QString());
    QCOMPARE(f->Text3->text(), QString());
    // "Todos" leaves the hidden document out
    f->Text4->setText("40000001");
    f->Option10->click();
    QVERIFY(f->ArmaReporte(s));
    QVERIFY(!s.formula.contains("VacuDNI"));
    QVERIFY(p.textos().isEmpty());
}

// The establishment list's enabled state follows whether it has rows, whichever level filled it.
void tst_frmreporte::listaEstablecimientosHabilitadaConFilas() {
    Pantalla p;
    frmReporte* f = p.f;
    gConexion.exec("DELETE FROM Institucion");
    f->Option3->click();
    QCOMPARE(f->DataCombo2->count(), 0);
    QVERIFY(!f->DataCombo2->isEnabled());
    f->Option1->click();
    eligeCodigo(f->DataCombo3, "01");
    eligeCodigo(f->DataCombo1, "01");
    // Network 01 with micro-network 01 yields establishments, so the list becomes enabled.
    QVERIFY(f->DataCombo2->count() > 0);
    QVERIFY(f->DataCombo2->isEnabled());
    f->Option2->click();
    QVERIFY(f->DataCombo2->isEnabled());
    QCOMPARE(f->DataCombo2->itemText(0), QString("DE APOYO RIO CLARO"));     // bare names under HOSPITAL
}

// Runs the real report into the preview for network 01 and all its micro-networks, then checks
// what a missing file does.
void tst_frmreporte::vistaPreviaMuestraElReporte() {
    Pantalla p;
    frmReporte* f = p.f;
    p.nivel(0, "01", "00", "");
    f->chameleonButton1->click();
    QVERIFY2(p.textos().isEmpty(), qPrintable(p.textos().join("|")));
    QCOMPARE(p.e.modales, QStringList{"VistaPreviaReporte"});
    report::Preview* v = p.vista();
    QVERIFY(v);
    QCOMPARE(v->windowTitle(), QString("FORMULARIO A1 - PERSONAS VACUNADAS"));
    // Campaign day 1 marks njornada2 with "X".
    QCOMPARE(v->run().parameter("njornada2"), QString("X"));
    QStringList textos;
    // Band texts and cells of the first page go into one searchable string.
    for (const report::Band& b : v->run().page(0).bands) textos << b.text << b.cells;
    const QString todo = textos.join("|");
    // network 01, format A1, campaign day 1 in April to June: the two card rows
    QVERIFY2(todo.contains("QUISPE MAMANI ANA") && todo.contains("CONDORI LUIS"), qPrintable(todo));
    // "ROSA" and document 01234567 belong to rows the formula leaves out, so they must not print.
    QVERIFY2(!todo.contains("ROSA") && !todo.contains("01234567"), qPrintable(todo));
    QVERIFY(f->chameleonButton1->isEnabled());
    // Closing through the preview's own button; QTRY waits until the screen no longer holds a
    // preview.
    v->findChild<QPushButton*>("cmdCerrar")->click();
    QTRY_VERIFY(!p.vista());
    // a missing report file is told, and the button stays usable
    QVERIFY(QFile::remove(appfolder::file("ReporteA1.rpt")));
    p.e.limpiaMensajes();
    p.e.modales.clear();
    f->chameleonButton1->click();
    QCOMPARE(p.e.mensajes.size(), 1);
    QVERIFY(p.textos().first().contains("ReporteA1.rpt"));
    QVERIFY(p.e.modales.isEmpty());
    QVERIFY(f->chameleonButton1->isEnabled());
}

// A report file that cannot resolve a field that the formula names fails
// with that field told to the user, never with an empty print.
void tst_frmreporte::campoSinResolverSeMuestra() {
    Pantalla p;
    frmReporte* f = p.f;
    // The report file is JSON: its field list is read, stripped of Registro.CFormato, and written
    // back.
    QFile rpt(appfolder::file("ReporteA1.rpt"));
    QVERIFY(rpt.open(QIODevice::ReadOnly));
    QJsonObject o = QJsonDocument::fromJson(rpt.readAll()).object();
    rpt.close();
    QJsonArray campos;
    for (const auto c : o.value("fields").toArray())
        if (c.toObject().value("name").toString() != "Registro.CFormato") campos << c;
    o.insert("fields", campos);
    QVERIFY(rpt.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rpt.write(QJsonDocument(o).toJson());
    rpt.close();
    // The run fails with one critical message naming the field in braces, as the formula writes
    // it, and opens no preview.
    f->chameleonButton1->click();
    QCOMPARE(p.e.mensajes.size(), 1);
    QVERIFY2(p.textos().first().contains("{Registro.CFormato}"), qPrintable(p.textos().first()));
    QCOMPARE(p.e.mensajes.first().icon, QMessageBox::Critical);
    QVERIFY(p.e.modales.isEmpty());
    f->MuestraConsolidadoDistrito();      // the consolidation names it as well
    QCOMPARE(p.e.mensajes.size(), 1);     // ConsolidadoB1.rpt still has it: it runs
    QCOMPARE(p.e.modales, QStringList{"VistaPreviaReporte"});
    // a declared field whose expression the data does not give
    QFile b1(appfolder::file("ConsolidadoB1.rpt"));
    QVERIFY(b1.open(QIODevice::ReadOnly));
    QByteArray texto = b1.readAll();
    b1.close();
    // The field stays declared in ConsolidadoB1.rpt, but its source now names a column the data
    // lacks.
    texto.replace("\"r.CFormato\"", "\"r.CFormatoViejo\"");
    QVERIFY(b1.open(QIODevice::WriteOnly | QIODevice::Truncate));
    b1.write(texto);
    b1.close();
    p.e.limpiaMensajes();
    p.e.modales.clear();
    f->MuestraConsolidadoDistrito();
    QCOMPARE(p.e.mensajes.size(), 1);
    // The message must carry both 20513 and the field's name, and no preview opens.
    QVERIFY2(p.textos().first().contains("20513") && p.textos().first().contains("Registro.CFormato"),
             qPrintable(p.textos().first()));
    QVERIFY(p.e.modales.isEmpty());
}

void tst_frmreporte::tally_data() {
    QTest::addColumn<int>("opcion");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("mred");
    QTest::addColumn<QString>("est");
    QTest::addColumn<QString>("filas");      // "name|district|men 1|women 1" per row, ";" between rows
    QTest::newRow("otra institucion")
        << 2 << "" << "" << "ESS0001"
        << "POLICLINICO DEL SEGURO VALLEVERDE|VALLEVERDE - RIO CLARO - RIO CLARO|2|3";
    // The sums print empty when no matching registration feeds them.
    QTest::newRow("microred, todos los establecimientos")
        << 0 << "01" << "02" << "0" << "SAN ISIDRO DEL VALLE|VALLEVERDE - VALLEVERDE - SAN ISIDRO DEL VALLE||";
    QTest::newRow("HOSPITAL, fila de codigo 0") << 1 << "" << "" << "0"
                                                << "REGIONAL DE VALLEVERDE|VALLEVERDE - VALLEVERDE - VALLEVERDE||";
}

// The tally of the screen's level and dates replaces what formulario3 held.
void tst_frmreporte::tally() {
    // The planted ANTERIOR row must be gone after the tally; each row left is compared as its four
    // columns joined by "|".
    QFETCH(int, opcion);
    QFETCH(QString, red);
    QFETCH(QString, mred);
    QFETCH(QString, est);
    QFETCH(QString, filas);
    Pantalla p;
    gConexion.exec("INSERT INTO formulario3 (CNom_EST, CNomUbi) VALUES ('ANTERIOR', 'X')");
    p.nivel(opcion, red, mred, est);
    p.f->LlenaFormulario3();
    QVERIFY2(p.textos().isEmpty(), qPrintable(p.textos().join("|")));
    QStringList hay;
    // Ordered by name, so rows of several establishments compare in a fixed order.
    for (const Row& r : gConexion.query("SELECT CNom_EST, CNomUbi, SumadeNGrp1h, SumadeNGrp1m FROM formulario3 "
                                        "ORDER BY CNom_EST"))
        hay << QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()}.join("|");
    QCOMPARE(hay.join(";"), filas);
}

// Each row picks a report file through the screen and lists its title, texts that must print and
// texts that must not.
void tst_frmreporte::reportesSobreAmbosRegistros_data() {
    QTest::addColumn<int>("opcion");
    QTest::addColumn<QString>("formato");
    QTest::addColumn<bool>("consolidado");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QStringList>("contiene");
    QTest::addColumn<QStringList>("falta");
    QTest::newRow("ReporteA1") << 0 << "Option4" << false << "FORMULARIO A1 - PERSONAS VACUNADAS"
                               << QStringList{"ROJAS MARIA", "DVV0000003", "JR. LIMA 100", "8M", "P", "3"}
                               << QStringList{"01234567", "HUAMAN"};
    QTest::newRow("ReporteA2") << 0 << "Option5" << false << "FORMULARIO A2 - VACUNADOS POR GRUPO DE EDAD"
                               << QStringList{"VALLEVERDE - RIO CLARO - RIO CLARO", "2", "3"}
                               << QStringList{"VALLEVERDE CENTRO"};
    QTest::newRow("ReporteA1O") << 2 << "Option4" << false
                                << "FORMULARIO A1 - PERSONAS VACUNADAS - OTRAS INSTITUCIONES"
                                << QStringList{"SALAS PEDRO", "AV. POLICIA 1"} << QStringList{"QUISPE"};
    QTest::newRow("ReporteA2O") << 2 << "Option5" << false
                                << "FORMULARIO A2 - VACUNADOS POR GRUPO DE EDAD - OTRAS INSTITUCIONES"
                                << QStringList{"POLICLINICO DEL SEGURO VALLEVERDE  -  Formulario 000012  -  05/05/2010",
                                               "2", "3"}
                                << QStringList{"QUISPE"};
    QTest::newRow("ConsolidadoB1") << 0 << "Option4" << true << "CONSOLIDADO POR DISTRITO DE PROCEDENCIA"
                                   << QStringList{"VALLEVERDE CENTRO", "SAN ISIDRO DEL VALLE"}
                                   << QStringList{"POLICLINICO"};
    QTest::newRow("ConsolidaDistrito2O") << 2 << "Option5" << true
                                         << "CONSOLIDADO POR DISTRITO - OTRAS INSTITUCIONES - FORMATO A2"
                                         << QStringList{"POLICLINICO DEL SEGURO VALLEVERDE"}
                                         << QStringList{"VALLEVERDE CENTRO"};
}

// Each report file of the screen, run from the screen over a fixture with
// rows of both layouts: the screen's formula picks the earlier-layout rows
// it names, and the whole table (no formula) runs too, the current rows
// showing empty where the earlier layout's columns have no source.
void tst_frmreporte::reportesSobreAmbosRegistros() {
    QFETCH(int, opcion);
    QFETCH(QString, formato);
    QFETCH(bool, consolidado);
    QFETCH(QString, titulo);
    QFETCH(QStringList, contiene);
    QFETCH(QStringList, falta);
    Pantalla p;
    frmReporte* f = p.f;
    f->findChild<QRadioButton*>(formato)->click();
    // Network 00 under RED and code 00 under the other institutions add no narrowing, so each file
    // runs over all rows of its format and day.
    p.nivel(opcion, "00", "", opcion == 2 ? "00" : "");
    impresos::Seleccion s;
    // Consolidation rows are built through ArmaConsolidadoDistrito, the others through
    // ArmaReporte.
    QVERIFY(consolidado ? f->ArmaConsolidadoDistrito(s) : f->ArmaReporte(s));
    const report::Definition def = report::Definition::load(appfolder::file(s.archivo));
    // The file's title shows that the right file was chosen.
    QCOMPARE(def.title, titulo);
    const report::Parameters par = parametrosDe(s.parametros);
    {
        // The run over the formula's rows; every file must print the grand total line.
        report::Run run(gConexion, def, s.formula, par);
        const QStringList textos = textosDe(run);
        for (const QString& t : contiene) QVERIFY2(textos.contains(t), qPrintable(t + " in " + textos.join("|")));
        for (const QString& t : falta) QVERIFY2(!textos.join("|").contains(t), qPrintable(t));
        QVERIFY(textos.contains("TOTAL GENERAL"));
    }
    // An empty formula takes the whole table, with rows of both layouts.
    report::Run todo(gConexion, def, QString(), par);
    QVERIFY(todo.pageCount() >= 1);
    QStringList textos;
    for (const report::Band& b : todo.page(0).bands) textos << b.cells;
    // In A1 the current-layout row with document 01234567 is searched for over all pages; its
    // cells 1 and 3, which the earlier layout fills from the card and the names, stay empty.
    if (s.archivo == "ReporteA1.rpt") {
        // the current row of 1102: its document shows, its card and names are empty
        const report::Band* fila = nullptr;
        for (int i = 0; i < todo.pageCount() && !fila; ++i)
            for (const report::Band& b : todo.page(i).bands)
                if (b.kind == report::Band::Detail && b.cells.contains("01234567")) fila = &b;
        QVERIFY(fila);
        QCOMPARE(fila->cells.value(1), QString());
        QCOMPARE(fila->cells.value(3), QString());
    }
    // The same file and formula also render to a PDF in the environment's temporary folder, which
    // must not be empty.
    const QString pdf = QDir(p.e.temporal()).filePath(s.archivo + ".pdf");
    report::renderPdf(gConexion, appfolder::file(s.archivo), s.formula, par, pdf);
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void tst_frmreporte::institucionesSinDirectorio_data() {
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QString>("texto");
    // A1O prints the card holder as surname then first name.
    QTest::newRow("A1O") << "Option4" << "ReporteA1O.rpt" << "VARGAS ELSA";
    QTest::newRow("A2O") << "Option5" << "ReporteA2O.rpt"
                         << "POLICLINICO DEL SEGURO VALLEVERDE  -  Formulario 000031  -  08/05/2010";
}

// Institution rows of the card layout carry neither an establishment nor the
// data-entry point's directorate: they belong to the installation's
// directorate and print under "Otros".
void tst_frmreporte::institucionesSinDirectorio() {
    QFETCH(QString, formato);
    QFETCH(QString, archivo);
    QFETCH(QString, texto);
    Pantalla p;
    // Two card-layout institution rows: PNP0001 with a person's data and ESS0001 with only group
    // counts, both with a null CCod_DisaPunto.
    gConexion.exec(
        "INSERT INTO Registro (CCod_Est, NroFormula, Fecha, NJornada, CFormato, VacuDNI, NroCarnet, Nombre, Apellidos, "
        "CDireccion, Edad, TipoEdad, Sexo, NroDosis, CCod_Ubi, CCod_INS, NCod_Reg, CCod_DisaPunto, NGrp1h, NGrp1m) VALUES "
        "('PNP0001', '000030', '2010-05-08', 1, 1, '40000002', 'DSZ0000030', 'ELSA', 'VARGAS', 'JR. ROCA 9', 25, 'A', "
        " 'F', '1', '010101', '03', 1, NULL, NULL, NULL),"
        "('ESS0001', '000031', '2010-05-08', 1, 2, '40000001', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'P', "
        " '010201', '02', 1, NULL, 4, 1)");
    p.f->findChild<QRadioButton*>(formato)->click();
    // The third level with code 00, all institutions.
    p.nivel(2, "", "", "00");
    impresos::Seleccion s;
    QVERIFY(p.f->ArmaReporte(s));
    QCOMPARE(s.archivo, archivo);
    report::Run run(gConexion, report::Definition::load(appfolder::file(s.archivo)), s.formula,
                    parametrosDe(s.parametros));
    const QStringList textos = textosDe(run);
    // The row must appear, so a null directorate does not drop it from the report.
    QVERIFY2(textos.contains(texto), qPrintable(textos.join("|")));
}

void tst_frmreporte::camposDeclaradosCorren_data() {
    QTest::addColumn<QString>("archivo");
    // Every report file the screen can choose.
    for (const char* a : {"ReporteA1.rpt", "ReporteA2.rpt", "ReporteA1O.rpt", "ReporteA2O.rpt", "ConsolidadoB1.rpt",
                          "ConsolidaDistrito1O.rpt", "ConsolidaDistrito2O.rpt"})
        QTest::newRow(a) << a;
}

// Every field that a report file declares is a column or a value derived
// from the current layout, with its source said: a formula naming each of
// them runs over both layouts' rows.
void tst_frmreporte::camposDeclaradosCorren() {
    QFETCH(QString, archivo);
    // No screen is opened: the installation is configured for directorate 11 and seeded, and then
    // the helper checks the file's declared fields.
    Entorno e;
    e.configuraPunto(1, 11);
    siembra();
    compruebaCampos(archivo);
}

QTEST_MAIN(tst_frmreporte)
#include "tst_frmreporte.moc"
