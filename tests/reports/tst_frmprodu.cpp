// The production per vaccinator screen: its control states against the
// formula, parameters and report file, its lists and document box, the
// refusals, and the three report files run over registrations written in
// the current columns and in the earlier card layout's.
#include "app/registro_pantallas.h"
#include "core/descripcion.h"
#include "core/cascada.h"
#include "core/globales.h"
#include "reporting/habitosreporte.h"
#include "core/pantallas.h"
#include "platform/appfolder.h"
#include "reports/frmProdu.h"
#include "reports/produccion.h"
#include "tst_frmprodu_comun.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QRadioButton>
#include <QtTest>

using namespace produ_prueba;
using Pantalla = Abierta<frmProdu>;

namespace {

const QString kFechasMayo = " and {Registro.Fecha} >= #05/01/2010# and {Registro.Fecha} <= #05/31/2010#";
const QString kDescripcion = DescripcionPrograma();
const QString kDisa = "DIRECCION REGIONAL DE SALUD VALLEVERDE";

// Matches on each row's item data, the code, not on the shown text, and picks the first row whose
// code matches; with no match it records a failure naming the list, so a missing fixture row shows
// up by its code.
void elige(QComboBox* lista, const QString& codigo) {
    for (int i = 0; i < lista->count(); ++i)
        if (lista->itemData(i).toString() == codigo) {
            lista->setCurrentIndex(i);
            return;
        }
    QFAIL(qPrintable("no hay " + codigo + " en " + lista->objectName()));
}

// Drives the screen through steps written as words: j2 / j3 (period),
// dni:N ("Buscar" with a document typed), todos / red / hosp / otros (level),
// r:N m:N e:N (a list's choice), sinins (no institution in the catalog).
void aplica(frmProdu* f, const QString& pasos) {
    // Empty parts are skipped, so a double space is harmless: "dni:  hosp" splits into "dni:" and
    // "hosp", which means Buscar with an empty document followed by the hospital level.
    for (const QString& p : pasos.split(' ', Qt::SkipEmptyParts)) {
        if (p == "j2") f->Option2->click();
        else if (p == "j3") f->Option3->click();
        else if (p.startsWith("dni:")) {
            // The Buscar option is clicked before the text is set, so the typed document lands in
            // a box already shown; "dni:" with nothing after it leaves the box empty.
            f->Option5->click();
            f->Text1->setText(p.mid(4));
        } else if (p == "todos") f->Option9->click();
        else if (p == "red") f->Option6->click();
        else if (p == "hosp") f->Option7->click();
        else if (p == "otros") f->Option8->click();
        else if (p == "sinins") gConexion.exec("DELETE FROM Institucion");
        else if (p.startsWith("r:")) elige(f->DataCombo3, p.mid(2));
        else if (p.startsWith("m:")) elige(f->DataCombo1, p.mid(2));
        else if (p.startsWith("e:")) elige(f->DataCombo2, p.mid(2));
        else QFAIL(qPrintable("paso desconocido " + p));
    }
}

// The order of the eight entries is the order compared against the selection's parameter list, and
// QStringList comparison is order-sensitive. The dates here are day/month/year (01/05/2010), while
// the formula's kFechasMayo writes the same May range as month/day/year.
QStringList parametros(const QString& red, const QString& mred, const QString& est, const QString& jornada) {
    using produccion::Parametro;
    return {Parametro("descrireporte", kDescripcion), Parametro("descridisa", kDisa),
            Parametro("descrired", red),              Parametro("descrimicrored", mred),
            Parametro("descriestable", est),          Parametro("fechaini", "01/05/2010"),
            Parametro("fechafin", "31/05/2010"),      Parametro("njornada", jornada)};
}

}  // namespace

// Every slot opens its own screen or environment, so the rows the data functions describe are
// independent of one another; only the screen registry from initTestCase is shared.
class tst_frmprodu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Registers the screens once before any slot, so registro can find "frmProdu" by name.
    void initTestCase() { RegistraPantallas(); }
    void registro();
    void seleccion_data();
    void seleccion();
    void alAbrir();
    void nivelesMuestranYOcultan_data();
    void nivelesMuestranYOcultan();
    void listaDeEstablecimientosHabilitadaConFilas();
    void redSinMicroRedesNoGuardaOtras();
    void documento();
    void rechazos_data();
    void rechazos();
    void falloDelReporteSeMuestra();
    void documentoSoloComoLiteral();
    void reportes_data();
    void reportes();
    void reportesSeImprimen_data();
    void reportesSeImprimen();
    void textosCompletos_data();
    void textosCompletos();
};

// The screen is reached through the registry of screens, as the main
// window's hidden menu item would open it.
void tst_frmprodu::registro() {
    Entorno e;
    e.configuraPunto(1, 11);
    QVERIFY(pantallas::existe("frmProdu"));
    // muestra is expected to return 0 and to record exactly one modal, the screen itself, in the
    // environment's list.
    QCOMPARE(pantallas::muestra("frmProdu"), 0);
    QCOMPARE(e.modales, QStringList{"frmProdu"});
    auto* f = qobject_cast<frmProdu*>(pantallas::instancia("frmProdu"));
    QVERIFY(f);
    QCOMPARE(f->Label5->text(), kDisa);
}

void tst_frmprodu::seleccion_data() {
    QTest::addColumn<QString>("pasos");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QStringList>("param");

    const QString disa = " and {T_Establec.CCod_DISA} = 11";
    const QString red01 = "RED DE SALUD VALLEVERDE - [Activo]";
    const QString mred01 = "MICRORED VALLEVERDE CENTRO - [Activo]";
    const QString mred02 = "MICRORED SAN ISIDRO - [Activo]";
    const QString ninguna = " Ninguna ";
    const QString total = "PRODUCCION POR VACUNADOR - TOTAL";
    const QString porEst = "PRODUCCION POR VACUNADOR";
    const QString noDorva = "PRODUCCION POR VACUNADOR - ESTABLECIMIENTOS NO DORVA";

    QTest::newRow("al abrir: todo, todos") << "" << "{Registro.NJornada} = 1" + kFechasMayo << "ProdVacuTotal.rpt"
                                           << total << parametros(ninguna, ninguna, "Todos", "1ra Jornada");
    QTest::newRow("un vacunador, 2da jornada")
        << "j2 dni:45678912" << "{Registro.VacuDNI} = '45678912' and {Registro.NJornada} = 2" + kFechasMayo
        << "ProdVacuTotal.rpt" << total << parametros(ninguna, ninguna, "Todos", "2da Jornada");
    // At the RED level the establishment list is empty, so the selection narrows to the chosen
    // network and micro-network ('01', '01') instead of to an establishment.
    QTest::newRow("red: la lista de establecimientos vacía cubre la microred")
        << "red"
        << "{Registro.NJornada} = 1" + disa + " and {T_Establec.CCod_RED} = '01' and {T_Establec.CCod_MRED} = '01'" +
               kFechasMayo
        << "ProdVacu.rpt" << porEst << parametros(red01, mred01, "Todos", "1ra Jornada");
    QTest::newRow("red: un establecimiento")
        << "red m:02 e:1105" << "{Registro.NJornada} = 1" + disa + " and {T_Establec.CCod_Est} = 1105" + kFechasMayo
        << "ProdVacu.rpt" << porEst << parametros(red01, mred02, "P.S. LOS SAUCES - [Activo]", "1ra Jornada");
    QTest::newRow("red: todos los establecimientos (código 0)")
        << "red m:02 e:0"
        << "{Registro.NJornada} = 1" + disa + " and {T_Establec.CCod_RED} = '01' and {T_Establec.CCod_MRED} = '02'" +
               kFechasMayo
        << "ProdVacu.rpt" << porEst << parametros(red01, mred02, "Todos", "1ra Jornada");
    QTest::newRow("red sin microredes cubre la red")
        << "red r:09" << "{Registro.NJornada} = 1" + disa + " and {T_Establec.CCod_RED} = '09'" + kFechasMayo
        << "ProdVacu.rpt" << porEst << parametros("RED VACIA - [Activo]", "Todos", "Todos", "1ra Jornada");
    QTest::newRow("hospital: el primero por nombre")
        << "hosp" << "{Registro.NJornada} = 1" + disa + " and {T_Establec.CCod_Est} = 1201" + kFechasMayo
        << "ProdVacu.rpt" << porEst << parametros(ninguna, ninguna, "DE APOYO RIO CLARO", "1ra Jornada");
    // Choosing the all row at the HOSPITAL level filters by establishment type '01' or '04'
    // instead of by a code.
    QTest::newRow("hospital: todos los hospitales e institutos")
        << "hosp e:0"
        << "{Registro.NJornada} = 1" + disa + " and ({T_Establec.CCodTEst} = '01' or {T_Establec.CCodTEst} = '04')" +
               kFechasMayo
        << "ProdVacu.rpt" << porEst << parametros(ninguna, ninguna, "Todos", "1ra Jornada");
    QTest::newRow("vacunador en un hospital, 3ra jornada")
        << "j3 dni:45678913 hosp e:1101"
        << "{Registro.VacuDNI} = '45678913' and {Registro.NJornada} = 3" + disa + " and {T_Establec.CCod_Est} = 1101" +
               kFechasMayo
        << "ProdVacu.rpt" << porEst << parametros(ninguna, ninguna, "REGIONAL DE VALLEVERDE", "3ra Jornada");
    QTest::newRow("no DORVA: una institución")
        << "otros" << "{Registro.NJornada} = 1 and {Institucion.CUnionIns} = 'PRI0001'" + kFechasMayo
        << "ProdVacuNoDORVA.rpt" << noDorva << parametros(ninguna, ninguna, "CLINICA LOS ALAMOS", "1ra Jornada");
    // With the institution catalog emptied, No DORVA has no row to pick, so the formula excludes
    // institution '01' instead of naming one institution.
    QTest::newRow("no DORVA sin instituciones: todas")
        << "sinins otros" << "{Registro.NJornada} = 1 and {Institucion.CCod_INS} <> '01'" + kFechasMayo
        << "ProdVacuNoDORVA.rpt" << noDorva << parametros(ninguna, ninguna, "Todos", "1ra Jornada");
    QTest::newRow("todos tras elegir un hospital")
        << "hosp e:1101 todos" << "{Registro.NJornada} = 1" + kFechasMayo << "ProdVacuTotal.rpt" << total
        << parametros(ninguna, ninguna, "Todos", "1ra Jornada");
}

// Each state runs its report into the preview, with its parameters, over
// the fixture: no state ends in an error.
void tst_frmprodu::seleccion() {
    QFETCH(QString, pasos);
    QFETCH(QString, formula);
    QFETCH(QString, archivo);
    QFETCH(QString, titulo);
    QFETCH(QStringList, param);
    Pantalla p;
    // Inserted before load() so the reloaded cascade lists network '09'; REDCEST '1' is expected
    // to show as "[Activo]" in the heading.
    gConexion.exec("INSERT INTO T_Red (CCod_DISA, CCod_RED, CDes_RED, REDCEST) VALUES (11, '09', 'RED VACIA', '1')");
    frmProdu* f = p.f;
    f->load();
    // Fixing both dates to May 2010 makes every expected formula end in kFechasMayo and every
    // parameter list carry 01/05/2010 and 31/05/2010.
    f->DTPicker1->setDate(QDate(2010, 5, 1));
    f->DTPicker2->setDate(QDate(2010, 5, 31));
    aplica(f, pasos);

    // The selection is checked on its own first, so a wrong formula fails here before the report
    // run could hide it behind a preview error.
    const produccion::Seleccion s = produccion::ArmaSeleccionVacunador(f->Eleccion());
    QCOMPARE(s.formula, formula);
    QCOMPARE(s.archivo, archivo);
    QCOMPARE(s.parametros, param);

    f->chameleonButton2->click();
    QVERIFY2(p.e.mensajes.isEmpty(), qPrintable(p.e.textos().join("|")));
    QCOMPARE(p.e.modales, QStringList{"VistaPreviaReporte"});
    report::Preview* v = p.vista();
    QVERIFY(v);
    QCOMPARE(v->windowTitle(), titulo);
    // Each "name=value" entry is split back into its name and value and looked up in the running
    // report, so every parameter must reach the preview under the same name.
    for (const QString& campo : param) {
        const auto [nombre, valor] = report::parseParameter(campo);
        QCOMPARE(v->run().parameter(nombre), valor);
    }
    QVERIFY(f->chameleonButton2->isEnabled());
}

void tst_frmprodu::alAbrir() {
    Pantalla p;
    frmProdu* f = p.f;
    QCOMPARE(f->windowTitle(), QString("PRODUCCION DE VACUNADOR"));
    QCOMPARE(f->Label5->text(), kDisa);
    // Both pickers open on the same day, which the refusal rows rely on: moving only the start to
    // 2010-05-11 inverts the range.
    QCOMPARE(f->DTPicker1->date(), QDate(2010, 5, 10));
    QCOMPARE(f->DTPicker2->date(), QDate(2010, 5, 10));
    QVERIFY(f->Option1->isChecked());
    QVERIFY(f->Option4->isChecked());
    QVERIFY(f->Option9->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{f->Label1, f->Label2, f->Text1, f->Text2, f->chameleonButton3,
                                                      f->DataCombo1, f->DataCombo2, f->DataCombo3, f->Label6,
                                                      f->Label10})
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    // the cascade leaves the first row of each list chosen; the establishment
    // list holds the all-establishments row among the micro-network's
    QCOMPARE(CodigoTexto(f->DataCombo3), QString("01"));
    // The network list is expected to keep inactive networks too, here at row 3, labelled
    // "[Inactivo]".
    QCOMPARE(f->DataCombo3->itemText(3), QString("RED DE SALUD LOS SAUCES - [Inactivo]"));
    QCOMPARE(CodigoTexto(f->DataCombo1), QString("01"));
    QStringList est;
    for (int i = 0; i < f->DataCombo2->count(); ++i) est << f->DataCombo2->itemText(i);
    // The expected order puts the all-establishments row between the micro-network's
    // establishments, as the cascade fills the list, rather than first or last.
    QCOMPARE(est, (QStringList{QString::fromUtf8("INST. DE SALUD DEL NIÑO - [Activo]"),
                               "HOSP. REGIONAL DE VALLEVERDE - [Activo]", "TODOS LOS ESTABLECIMIENTOS",
                               "C.S. VALLEVERDE CENTRO - [Activo]"}));
    QVERIFY(f->DataCombo2->isEnabled());
    QVERIFY(!f->chameleonButton2->autoDefault());

    // an opening after changes starts afresh
    f->Option3->click();
    f->Option5->click();
    f->Option7->click();
    // Calling load() again must reset the period, the search mode and the level, and hide the
    // document box and the establishment list, even after three changes.
    f->load();
    QVERIFY(f->Option1->isChecked() && f->Option4->isChecked() && f->Option9->isChecked());
    QVERIFY(!f->Text1->isVisible());
    QVERIFY(!f->DataCombo2->isVisible());
}

void tst_frmprodu::nivelesMuestranYOcultan_data() {
    QTest::addColumn<QString>("opcion");
    QTest::addColumn<QStringList>("visibles");
    QTest::addColumn<int>("filas");   // of the establishment list, -1: as it was
    QTest::newRow("Todos") << "Option9" << QStringList{} << -1;
    QTest::newRow("RED") << "Option6" << QStringList{"DataCombo3", "DataCombo1", "Label10", "DataCombo2", "Label6"}
                         << 0;
    QTest::newRow("HOSPITAL") << "Option7" << QStringList{"DataCombo2", "Label6"} << 4;
    QTest::newRow("No DORVA") << "Option8" << QStringList{"DataCombo2", "Label6"} << 5;
}

void tst_frmprodu::nivelesMuestranYOcultan() {
    QFETCH(QString, opcion);
    QFETCH(QStringList, visibles);
    QFETCH(int, filas);
    Pantalla p;
    frmProdu* f = p.f;
    f->Option7->click();           // some other level first
    const int antes = f->DataCombo2->count();
    f->findChild<QRadioButton*>(opcion)->click();
    for (const char* n : {"DataCombo3", "DataCombo1", "Label10", "DataCombo2", "Label6"})
        QCOMPARE(f->findChild<QWidget*>(n)->isVisible(), visibles.contains(n));
    QCOMPARE(f->DataCombo2->count(), filas < 0 ? antes : filas);
    // The list is enabled exactly when it has rows, whichever level filled it.
    QCOMPARE(f->DataCombo2->isEnabled(), f->DataCombo2->count() > 0);
    QVERIFY(p.e.mensajes.isEmpty());
}

// A level whose list found no row disables it; a later refill with rows
// makes it usable again.
void tst_frmprodu::listaDeEstablecimientosHabilitadaConFilas() {
    Pantalla p;
    // With no institutions, the No DORVA level fills the list with no rows, which is the case that
    // must disable it.
    gConexion.exec("DELETE FROM Institucion");
    frmProdu* f = p.f;
    f->Option8->click();
    QCOMPARE(f->DataCombo2->count(), 0);
    QVERIFY(!f->DataCombo2->isEnabled());
    f->Option6->click();
    elige(f->DataCombo1, "02");
    QCOMPARE(f->DataCombo2->count(), 4);
    QVERIFY(f->DataCombo2->isEnabled());
    // Choosing micro-network '02' refills the list with 4 rows, the first of them an inactive
    // post, and the list is enabled again.
    QCOMPARE(f->DataCombo2->currentText(), QString("P.S. EL MIRADOR - [Inactivo]"));
    f->Option7->click();
    QVERIFY(f->DataCombo2->isEnabled());
}

void tst_frmprodu::redSinMicroRedesNoGuardaOtras() {
    Pantalla p;
    // REDCEST '0' is expected to label the network "[Inactivo]" in the next check.
    gConexion.exec("INSERT INTO T_Red (CCod_DISA, CCod_RED, CDes_RED, REDCEST) VALUES (11, '09', 'RED VACIA', '0')");
    frmProdu* f = p.f;
    f->load();
    f->Option6->click();
    elige(f->DataCombo3, "09");
    QCOMPARE(f->DataCombo3->currentText(), QString("RED VACIA - [Inactivo]"));
    // A network with no micro-networks must leave no stale micro-network rows from the network
    // chosen before, and no code in the empty list.
    QCOMPARE(f->DataCombo1->count(), 0);
    QCOMPARE(CodigoTexto(f->DataCombo1), QString());
    QCOMPARE(f->DataCombo2->count(), 1);        // the all-establishments row alone
    QCOMPARE(CodigoTexto(f->DataCombo2), QString("0"));
    // Switching back to network '02' refills both lists from the catalog: 2 micro-networks and 2
    // establishment rows.
    elige(f->DataCombo3, "02");
    QCOMPARE(f->DataCombo1->count(), 2);
    QCOMPARE(CodigoTexto(f->DataCombo1), QString("01"));
    QCOMPARE(f->DataCombo2->count(), 2);
}

void tst_frmprodu::documento() {
    Pantalla p;
    frmProdu* f = p.f;
    // Waiting for the window to become active is needed because the steps below check which widget
    // holds the focus.
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->Option5->click();
    QVERIFY(f->Text1->isVisible() && f->Text2->isVisible() && f->chameleonButton3->isVisible());
    QVERIFY(f->Text2->isReadOnly());
    QCOMPARE(f->Text1->maxLength(), 8);

    // only digits are typed
    f->Text1->setFocus();
    // The box takes digits only, so "4567a 8912-" becomes "45678912", and 8 is also its maximum
    // length.
    QTest::keyClicks(f->Text1, "4567a 8912-");
    QCOMPARE(f->Text1->text(), QString("45678912"));
    QTest::keyClick(f->Text1, Qt::Key_Return);
    QCOMPARE(f->Text2->text(), QString("PEREZ GOMEZ JUAN"));
    // After a found document, Return moves the focus on to the RED option and opens no search.
    QVERIFY(f->Option6->hasFocus());
    QVERIFY(p.e.modales.isEmpty());

    // a document that no vaccinator has clears document and name, then the
    // search opens; closing it without a choice leaves both empty
    f->Text1->setFocus();
    f->Text1->setText("11112222");
    // The handler clears every search result and returns 0 for the search dialog and -1 for any
    // other, which stands for closing the search without a choice.
    p.e.alModal = [](QDialog* d) {
        for (auto& v : gResultado) v = QVariant();
        return d->objectName() == "frmbuscar" ? 0 : -1;
    };
    QTest::keyClick(f->Text1, Qt::Key_Return);
    QCOMPARE(p.e.modales, QStringList{"frmbuscar"});
    QCOMPARE(gTituloBusca, QString("VACUNADORES"));
    QCOMPARE(gMensaje, QString("Ingrese Vacunador a Buscar:"));
    QCOMPARE(f->Text1->text(), QString());
    QCOMPARE(f->Text2->text(), QString());

    // the search button picks a vaccinator whatever the box holds
    p.e.alModal = [](QDialog*) {
        gResultado = {"45678913", "ROJAS DIAZ ANA"};
        return 1;
    };
    f->Text1->setText("99");
    f->chameleonButton3->click();
    QCOMPARE(f->Text1->text(), QString("45678913"));
    QCOMPARE(f->Text2->text(), QString("ROJAS DIAZ ANA"));

    // leaving the box with a document that names nobody clears both
    f->Text1->setFocus();
    f->Text1->setText("11112222");
    // Moving the focus to the date picker is what makes the box lose focus, which triggers the
    // lookup that clears both texts.
    f->DTPicker1->setFocus();
    QCOMPARE(f->Text1->text(), QString());
    QCOMPARE(f->Text2->text(), QString());
    QVERIFY(p.e.mensajes.isEmpty());

    // "Buscar", "Todos", "Buscar": the boxes come back empty
    f->Text1->setText("45678912");
    f->Option4->click();
    QVERIFY(!f->Text1->isVisible());
    f->Option5->click();
    QCOMPARE(f->Text1->text(), QString());
    QCOMPARE(f->Text2->text(), QString());
}

void tst_frmprodu::rechazos_data() {
    QTest::addColumn<QString>("pasos");
    QTest::addColumn<QDate>("desde");
    QTest::addColumn<QString>("mensaje");
    const QString sinVacunador = "Ingrese el D.N.I. de un Vacunador registrado, o elija Todos...!!!";
    // The start 2010-05-11 falls after the default end 2010-05-10, so the range is inverted; the
    // expected text begins with a space.
    QTest::newRow("fechas invertidas") << "" << QDate(2010, 5, 11)
                                       << QString::fromUtf8(" El Rango de Fecha de Vacunación es incorrecta, verifique...!!!");
    QTest::newRow("buscar sin documento") << "dni:" << QDate(2010, 5, 10) << sinVacunador;
    // A full document that names no vaccinator is refused with the same text as an empty one.
    QTest::newRow("buscar con un documento de nadie") << "dni:11112222" << QDate(2010, 5, 10) << sinVacunador;
    QTest::newRow("buscar en un hospital sin vacunador") << "dni:  hosp" << QDate(2010, 5, 10) << sinVacunador;
}

// A refused run sets nothing: no preview opens, the button stays usable,
// and the document and name are cleared together.
void tst_frmprodu::rechazos() {
    QFETCH(QString, pasos);
    QFETCH(QDate, desde);
    QFETCH(QString, mensaje);
    Pantalla p;
    frmProdu* f = p.f;
    QVERIFY(QTest::qWaitForWindowActive(f));
    aplica(f, pasos);
    // A stale name is planted so the check below can see the refusal clear it along with the
    // document.
    f->Text2->setText("NOMBRE QUE QUEDO");
    f->DTPicker1->setDate(desde);
    // Messages from opening the screen are cleared first, so the comparison sees only the refusal.
    p.e.limpiaMensajes();
    f->chameleonButton2->click();
    QCOMPARE(p.e.textos(), QStringList{mensaje});
    QCOMPARE(p.e.mensajes.first().title, QString("Sistema"));
    QCOMPARE(p.e.mensajes.first().icon, QMessageBox::Information);
    QVERIFY(p.e.modales.isEmpty());
    QVERIFY(f->chameleonButton2->isEnabled());
    // Where the refusal leaves the focus depends on the cause: on the document box in Buscar mode,
    // otherwise on the end date of the inverted range.
    if (f->Option5->isChecked()) {
        QCOMPARE(f->Text1->text(), QString());
        QCOMPARE(f->Text2->text(), QString());
        QVERIFY(f->Text1->hasFocus());
    } else {
        QVERIFY(f->DTPicker2->hasFocus());
    }
}

void tst_frmprodu::falloDelReporteSeMuestra() {
    Pantalla p;
    frmProdu* f = p.f;
    QVERIFY(QFile::remove(appfolder::file("ProdVacuTotal.rpt")));
    f->chameleonButton2->click();
    QCOMPARE(p.e.mensajes.size(), 1);
    QCOMPARE(p.e.mensajes.first().title, QString("Sistema"));
    QCOMPARE(p.e.mensajes.first().icon, QMessageBox::Critical);
    QVERIFY(p.e.modales.isEmpty());
    QVERIFY(f->chameleonButton2->isEnabled());
}

// A document reaches the report as one quoted value, whatever it holds.
void tst_frmprodu::documentoSoloComoLiteral() {
    Entorno e;
    produccion::EleccionVacunador el;
    // Every single quote in the document is doubled inside the formula's quotes, so "1' or '1'='1"
    // becomes '1'' or ''1''=''1'.
    el.dni = "1' or '1'='1";
    el.desde = el.hasta = QDate(2010, 5, 10);
    const produccion::Seleccion s = produccion::ArmaSeleccionVacunador(el);
    QVERIFY(s.formula.startsWith("{Registro.VacuDNI} = '1'' or ''1''=''1' and"));
    const report::Definition def = report::Definition::load(appfolder::file(s.archivo));
    const report::Selection sel = report::compileFormula(s.formula, def);
    // The compiled selection must carry the original document as one bound value, and its SQL text
    // must not contain the quoted '1' from the document.
    QVERIFY(sel.values.contains(QVariant("1' or '1'='1")));
    QVERIFY(!sel.sql.contains("'1'"));
}

void tst_frmprodu::reportes_data() {
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("detalle");
    QTest::addColumn<QString>("total");
    const QString j1 = "{Registro.NJornada} = 1";
    // Each detail row reads document|name|dose 1|dose 2|dose 3|dose P|total; PEREZ GOMEZ JUAN
    // gives 2+1+1+0 = 4, and the column sums 0+2+1+1 = 4 and 1+4+1+1 = 7 give the total line.
    QTest::newRow("total: current and earlier rows, doses 1, 2, 3 and P")
        << "ProdVacuTotal.rpt" << j1 + kFechasMayo
        << QStringList{"45678914|LUNA SOTO RAUL|0|0|0|1|1", "45678912|PEREZ GOMEZ JUAN|2|1|1|0|4",
                       "45678915|QUISPE MAMANI ROSA|1|0|0|0|1", "45678913|ROJAS DIAZ ANA|1|0|0|0|1"}
        << "TOTAL GENERAL||4|1|1|1|7";
    QTest::newRow("2da jornada: by date or by the earlier period number")
        << "ProdVacuTotal.rpt" << "{Registro.NJornada} = 2 and {Registro.Fecha} >= #01/01/2010#"
        << QStringList{"45678914|LUNA SOTO RAUL|1|0|0|0|1", "45678913|ROJAS DIAZ ANA|1|0|0|0|1"}
        << "TOTAL GENERAL||2|0|0|0|2";
    // In the per-establishment report one vaccinator can appear on several rows, one for each
    // establishment, so PEREZ GOMEZ JUAN is listed twice.
    QTest::newRow("por red, establecimiento a establecimiento")
        << "ProdVacu.rpt" << j1 + " and {T_Establec.CCod_DISA} = 11 and {T_Establec.CCod_RED} = '01'" + kFechasMayo
        << QStringList{"45678913|ROJAS DIAZ ANA|1|0|0|0|1", "45678912|PEREZ GOMEZ JUAN|0|1|0|0|1",
                       "45678912|PEREZ GOMEZ JUAN|2|0|1|0|3"}
        << "TOTAL GENERAL||3|1|1|0|5";
    QTest::newRow("todos los hospitales e institutos")
        << "ProdVacu.rpt"
        << j1 + " and {T_Establec.CCod_DISA} = 11 and ({T_Establec.CCodTEst} = '01' or {T_Establec.CCodTEst} = '04')" +
               kFechasMayo
        << QStringList{"45678913|ROJAS DIAZ ANA|1|0|0|0|1"} << "TOTAL GENERAL||1|0|0|0|1";
    QTest::newRow("un vacunador en la direccion")
        << "ProdVacu.rpt" << "{Registro.VacuDNI} = '45678912' and " + j1 + " and {T_Establec.CCod_DISA} = 11" + kFechasMayo
        << QStringList{"45678912|PEREZ GOMEZ JUAN|0|1|0|0|1", "45678912|PEREZ GOMEZ JUAN|2|0|1|0|3"}
        << "TOTAL GENERAL||2|1|1|0|4";
    // The formula ends in a trailing space, which the report must accept.
    QTest::newRow("no DORVA: by establishment code or by the vaccinator's institution")
        << "ProdVacuNoDORVA.rpt" << j1 + " and {Institucion.CCod_INS} <> '01'" + kFechasMayo + " "
        << QStringList{"45678915|QUISPE MAMANI ROSA|1|0|0|0|1", "45678914|LUNA SOTO RAUL|0|0|0|1|1"}
        << "TOTAL GENERAL||1|0|0|1|2";
    QTest::newRow("no DORVA: one institution")
        << "ProdVacuNoDORVA.rpt"
        << "{Registro.NJornada} = 2 and {Institucion.CUnionIns} = 'ESS0001' and {Registro.Fecha} >= #01/01/2010#"
        << QStringList{"45678914|LUNA SOTO RAUL|1|0|0|0|1"} << "TOTAL GENERAL||1|0|0|0|1";
    // The usage report has two numeric columns: 4+2 = 6 and 5+2 = 7 give the total line.
    QTest::newRow("usuarios: current rows by document, earlier rows by login")
        << "ProdDig.rpt"
        << j1 + " and {Registro.FecReg} >= #05/01/2010# and {Registro.FecReg} <= #05/31/2010#"
        << QStringList{"ltorres|TORRES VEGA LUIS|4|5", "mchavez|CHAVEZ RIOS MARTA|2|2"} << "TOTAL GENERAL||6|7";
    QTest::newRow("usuarios: both ends of the range count")
        << "ProdDig.rpt"
        << j1 + " and {Registro.FecReg} >= #05/11/2010# and {Registro.FecReg} <= #05/12/2010#"
        << QStringList{"ltorres|TORRES VEGA LUIS|2|2", "mchavez|CHAVEZ RIOS MARTA|1|1"} << "TOTAL GENERAL||3|3";
    // The selection uses the uppercase 'LTORRES' and is expected to match the user listed as
    // ltorres.
    QTest::newRow("un usuario")
        << "ProdDig.rpt" << "{Registro.CUsuario} = 'LTORRES' and " + j1 + " and {Registro.FecReg} >= #01/01/2010#"
        << QStringList{"ltorres|TORRES VEGA LUIS|4|5"} << "TOTAL GENERAL||4|5";
}

void tst_frmprodu::reportes() {
    QFETCH(QString, archivo);
    QFETCH(QString, formula);
    QFETCH(QStringList, detalle);
    QFETCH(QString, total);
    Entorno e;
    siembra();
    // The run gets no parameters, since only the rows and the total line are compared, not the
    // headings.
    report::Run run(gConexion, report::Definition::load(appfolder::file(archivo)), formula, {});
    const Filas f = leeFilas(run);
    QCOMPARE(f.detalle, detalle);
    QCOMPARE(f.total, total);
}

// Each report file renders to a PDF headless, with its title and heading
// parameters (read back with pdftotext when it is installed; the PDFs are
// kept in $KELTO_CAPTURAS when it is set).
void tst_frmprodu::reportesSeImprimen_data() {
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("fila");
    QTest::newRow("ProdVacu") << "ProdVacu.rpt" << "PRODUCCION POR VACUNADOR" << "VALLEVERDE CENTRO";
    QTest::newRow("ProdVacuNoDORVA") << "ProdVacuNoDORVA.rpt" << "ESTABLECIMIENTOS NO DORVA"
                                     << "POLICLINICO DEL SEGURO VALLEVERDE";
    QTest::newRow("ProdVacuTotal") << "ProdVacuTotal.rpt" << "PRODUCCION POR VACUNADOR - TOTAL" << "LUNA SOTO RAUL";
    QTest::newRow("ProdDig") << "ProdDig.rpt" << "PRODUCCION POR USUARIO DIGITADOR" << "CHAVEZ RIOS MARTA";
}

void tst_frmprodu::reportesSeImprimen() {
    QFETCH(QString, archivo);
    QFETCH(QString, titulo);
    QFETCH(QString, fila);
    Entorno e;
    siembra();
    report::Parameters par;
    // Only the description and the DISA heading are set, at positions 0 and 1; the title and the
    // chosen row come from the seeded data and the report file.
    par.set(0, produccion::Parametro("descrireporte", kDescripcion));
    par.set(1, produccion::Parametro("descridisa", kDisa));
    const QString pdf = QDir(e.temporal()).filePath(archivo + ".pdf");
    report::renderPdf(gConexion, appfolder::file(archivo), "{Registro.NJornada} = 1", par, pdf);
    QFile salida(pdf);
    QVERIFY(salida.open(QIODevice::ReadOnly));
    // The first five bytes must be the PDF signature, which proves a PDF was written before its
    // text is read.
    QVERIFY(salida.read(5) == "%PDF-");
    if (const QString carpeta = qEnvironmentVariable("KELTO_CAPTURAS"); !carpeta.isEmpty())
        QFile::copy(pdf, QDir(carpeta).filePath(archivo + ".pdf"));
    // This check fails the row when pdftotext is not on the path, rather than skipping it.
    QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(),
             "pdftotext is missing (poppler-utils, scripts/dependencias.sh)");
    QProcess pt;
    pt.start("pdftotext", {"-layout", pdf, "-"});
    // The wait is bounded at 30 seconds so a stalled pdftotext fails the row instead of hanging
    // the run.
    QVERIFY(pt.waitForFinished(30000));
    const QString txt = QString::fromUtf8(pt.readAllStandardOutput());
    // (the PDF's text may join "fl" into one glyph: the description is read from its end)
    for (const QString& t : {titulo, QString("\"KELTO\" - 2010"), "DISA/DIRESA: " + kDisa, fila, QString("TOTAL GENERAL")})
        QVERIFY2(txt.contains(t), qPrintable(t + "\n" + txt));
}

void tst_frmprodu::textosCompletos_data() {
    QTest::addColumn<QString>("pasos");
    QTest::newRow("frmProdu") << "";
    QTest::newRow("frmProdu_red_buscar") << "dni:45678912 red m:02";
    QTest::newRow("frmProdu_nodorva") << "otros";
}

void tst_frmprodu::textosCompletos() {
    QFETCH(QString, pasos);
    Pantalla p;
    // Waiting for the window to be exposed makes the geometry real before clipped texts and the
    // frame size are measured.
    QVERIFY(QTest::qWaitForWindowExposed(p.f));
    aplica(p.f, pasos);
    // In Buscar mode Return fills in the vaccinator's name, so the name box is measured with real
    // text in it.
    if (p.f->Option5->isChecked()) QTest::keyClick(p.f->Text1, Qt::Key_Return);
    const QStringList cortados = textosCortados(p.f, QTest::currentDataTag());
    QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join("\n")));
    // The whole frame, title bar included, must fit within 1024 by 728.
    QVERIFY(p.f->frameGeometry().width() <= 1024 && p.f->frameGeometry().height() <= 728);
}

QTEST_MAIN(tst_frmprodu)
#include "tst_frmprodu.moc"
