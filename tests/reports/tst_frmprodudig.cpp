// The production per data-entry user screen: its control states against the
// formula and parameters, the document box with the user look-up and the
// user search, the refusals, and its report run into the preview.
#include "app/registro_pantallas.h"
#include "core/descripcion.h"
#include "core/globales.h"
#include "core/pantallas.h"
#include "platform/appfolder.h"
#include "reports/frmProduDig.h"
#include "reports/produccion.h"
#include "tst_frmprodu_comun.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace produ_prueba;
using Pantalla = Abierta<frmProduDig>;

namespace {
// Read once when the test binary starts; the first parameter of every run of this screen must
// carry this description unchanged.
const QString kDescripcion = DescripcionPrograma();
const QString kDisa = "DIRECCION REGIONAL DE SALUD VALLEVERDE";
// The single refusal expected whenever a run asks for one user but the boxes do not name a
// registered user whose document and login agree; it is compared verbatim, so its spacing and
// punctuation matter.
const QString kSinUsuario = "Ingrese el D.N.I. de un Usuario registrado, o elija Todos...!!!";

// The user search answered with the row of this login, as the dialog
// leaves it in gResultado; an empty login closes it without a choice.
std::function<int(QDialog*)> eligeUsuario(const QString& login) {
    // The lambda is installed as the environment's alModal hook, and its return value stands for
    // the dialog's result: 1 for a chosen row, 0 for a closed dialog.
    return [login](QDialog* d) {
        // Any other modal, such as the report preview, is answered with 0 and leaves gResultado
        // untouched, so the hook can stay installed across a run.
        if (d->objectName() != "frmbuscar") return 0;
        if (login.isEmpty()) {
            // Every slot is emptied in place rather than the list being cleared, so a screen that
            // reads gResultado by position sees empty values, as after a cancelled search.
            for (auto& v : gResultado) v = QVariant();
            return 0;
        }
        // The columns come from gCampo1 to gCampo7 and the table from gTablas, which the screen
        // fills before opening the search, so the row comes back in the order the screen reads it;
        // the login goes in as a bound value.
        const ResultSet r = gConexion.query(
            "SELECT " + QStringList{gCampo1.toString(), gCampo2.toString(), gCampo3.toString(), gCampo4.toString(),
                                    gCampo5.toString(), gCampo6.toString(), gCampo7.toString()}
                            .join(", ") +
                " FROM " + gTablas + " WHERE CUsuario = ?",
            {login});
        // The first matching row's values replace gResultado; the fixture gives each of its logins
        // one row, so "mchavez" yields the row of CHAVEZ RIOS MARTA.
        gResultado = r[0].values();
        return 1;
    };
}
}  // namespace

// Each slot is a Qt Test function; a slot with a _data twin runs once per row the twin adds, and
// initTestCase runs once before all of them.
class tst_frmprodudig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Registers the screen factories so that pantallas::existe, muestra and instancia can find
    // "frmProduDig" by name.
    void initTestCase() { RegistraPantallas(); }
    void alAbrir();
    void seleccion_data();
    void seleccion();
    void documento_data();
    void documento();
    void buscarTodosBuscarVacia();
    void rechazos_data();
    void rechazos();
    void falloDelReporteSeMuestra();
    void usuarioSoloComoLiteral();
    void textosCompletos();
};

// Opens the screen by name, as the menu reaches it, over an installation configured for
// directorate 11, and checks the state it starts in.
void tst_frmprodudig::alAbrir() {
    Entorno e;
    e.configuraPunto(1, 11);
    QVERIFY(pantallas::existe("frmProduDig"));
    // A zero result together with the one recorded modal shows the screen was shown modally and
    // closed without a message.
    QCOMPARE(pantallas::muestra("frmProduDig"), 0);
    QCOMPARE(e.modales, QStringList{"frmProduDig"});
    auto* f = qobject_cast<frmProduDig*>(pantallas::instancia("frmProduDig"));
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), QString("PRODUCCION DE USUARIO"));
    QCOMPARE(f->Label5->text(), kDisa);
    QCOMPARE(f->DTPicker1->date(), QDate(2010, 5, 10));
    QCOMPARE(f->DTPicker2->date(), QDate(2010, 5, 10));
    QVERIFY(f->Option1->isChecked() && f->Option4->isChecked() && f->Option6->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{f->Label1, f->Label2, f->Text1, f->Text2, f->Text3,
                                                      f->chameleonButton3, f->Frame3})
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    // The name and login boxes are filled only by a look-up or the search, never by typing; the
    // document box takes at most eight characters.
    QVERIFY(f->Text2->isReadOnly() && f->Text3->isReadOnly());
    QCOMPARE(f->Text1->maxLength(), 8);
    // the hidden frame's networks as stored, without their status
    QCOMPARE(f->DataCombo3->currentText(), QString("RED DE SALUD VALLEVERDE"));
    QCOMPARE(f->DataCombo1->currentText(), QString("MICRORED VALLEVERDE CENTRO"));
    QVERIFY(e.mensajes.isEmpty());
}

void tst_frmprodudig::seleccion_data() {
    QTest::addColumn<QString>("login");      // empty: "Todos"
    QTest::addColumn<int>("jornada");
    QTest::addColumn<QDate>("desde");
    QTest::addColumn<QDate>("hasta");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("detalle");
    // March has no registration dates in the fixture, so the run prints no detail row although the
    // formula is well formed; formula dates are month first, #03/15/2010# for 15 March.
    QTest::newRow("todos, 2da jornada, marzo")
        << "" << 2 << QDate(2010, 3, 1) << QDate(2010, 3, 15)
        << "{Registro.NJornada} = 2 and {Registro.FecReg} >= #03/01/2010# and {Registro.FecReg} <= #03/15/2010#"
        << QStringList{};
    QTest::newRow("todos, 1ra jornada, mayo")
        << "" << 1 << QDate(2010, 5, 1) << QDate(2010, 5, 31)
        << "{Registro.NJornada} = 1 and {Registro.FecReg} >= #05/01/2010# and {Registro.FecReg} <= #05/31/2010#"
        << QStringList{"ltorres|TORRES VEGA LUIS|4|5", "mchavez|CHAVEZ RIOS MARTA|2|2"};
    // Of mchavez's card-layout rows only formula 000500 was registered on 11 May 2010, so the
    // single detail row counts one.
    QTest::newRow("un usuario de la capa anterior")
        << "mchavez" << 1 << QDate(2010, 5, 11) << QDate(2010, 5, 11)
        << "{Registro.CUsuario} = 'mchavez' and {Registro.NJornada} = 1 and {Registro.FecReg} >= #05/11/2010# and "
           "{Registro.FecReg} <= #05/11/2010#"
        << QStringList{"mchavez|CHAVEZ RIOS MARTA|1|1"};
    // No registration in the fixture belongs to the third campaign day, so even a whole-year range
    // prints nothing.
    QTest::newRow("un usuario actual, 3ra jornada")
        << "ltorres" << 3 << QDate(2010, 1, 1) << QDate(2010, 12, 31)
        << "{Registro.CUsuario} = 'ltorres' and {Registro.NJornada} = 3 and {Registro.FecReg} >= #01/01/2010# and "
           "{Registro.FecReg} <= #12/31/2010#"
        << QStringList{};
}

// The state runs its report into the preview: the formula's rows, and the
// parameters in their order.
void tst_frmprodudig::seleccion() {
    QFETCH(QString, login);
    QFETCH(int, jornada);
    QFETCH(QDate, desde);
    QFETCH(QDate, hasta);
    QFETCH(QString, formula);
    QFETCH(QStringList, detalle);
    Pantalla p;
    frmProduDig* f = p.f;
    // The campaign-day radios are found by name, Option1 to Option3 for days 1 to 3.
    f->findChild<QRadioButton*>(QString("Option%1").arg(jornada))->click();
    f->DTPicker1->setDate(desde);
    f->DTPicker2->setDate(hasta);
    // For a single user, Option5 shows the boxes and the search button; the hook answers the
    // search with the login's row, and is then removed and the modal list cleared so that only the
    // preview is counted later.
    if (!login.isEmpty()) {
        f->Option5->click();
        p.e.alModal = eligeUsuario(login);
        f->chameleonButton3->click();
        p.e.alModal = nullptr;
        p.e.modales.clear();
    }
    // Builds the selection from the screen's current choice without running it, so the formula,
    // file and parameters are checked apart from the printed output.
    const produccion::Seleccion s = produccion::ArmaSeleccionDigitador(f->Eleccion());
    QCOMPARE(s.formula, formula);
    QCOMPARE(s.archivo, QString("ProdDig.rpt"));
    // The njornada parameter carries the checked radio's caption, not the day number.
    const QString caption = f->findChild<QRadioButton*>(QString("Option%1").arg(jornada))->text();
    QCOMPARE(s.parametros, (QStringList{produccion::Parametro("descrireporte", kDescripcion),
                                        produccion::Parametro("descridisa", kDisa),
                                        produccion::Parametro("fechaini", desde.toString("dd/MM/yyyy")),
                                        produccion::Parametro("fechafin", hasta.toString("dd/MM/yyyy")),
                                        produccion::Parametro("njornada", caption)}));

    // chameleonButton2 runs the report; it must open one modal, the preview, and raise no message.
    f->chameleonButton2->click();
    QVERIFY2(p.e.mensajes.isEmpty(), qPrintable(p.e.textos().join("|")));
    QCOMPARE(p.e.modales, QStringList{"VistaPreviaReporte"});
    report::Preview* v = p.vista();
    QVERIFY(v);
    QCOMPARE(v->windowTitle(), QString("PRODUCCION POR USUARIO DIGITADOR"));
    QCOMPARE(v->run().parameter("njornada"), caption);
    QCOMPARE(v->run().parameter("descridisa"), kDisa);
    // Detail rows are gathered from every page of the run, each as its cells joined by "|".
    QCOMPARE(leeFilas(v->run()).detalle, detalle);
    // The run button must be usable again once the preview has been shown.
    QVERIFY(f->chameleonButton2->isEnabled());
}

// Each row types a document and presses Enter; the expected boxes show whether the look-up
// resolved it directly or fell back to the search.
void tst_frmprodudig::documento_data() {
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("busqueda");   // the login the search answers; "-" when it must not open
    QTest::addColumn<QString>("dni");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("login");
    QTest::newRow("documento de un usuario: nombre completo")
        << "40000002" << "-" << "40000002" << "CHAVEZ RIOS MARTA" << "mchavez";
    // Non-digit keys are dropped as typed, so "4000a0 002." leaves 40000002, a registered user's
    // document, and no search opens.
    QTest::newRow("solo dígitos pasan") << "4000a0 002." << "-" << "40000002" << "CHAVEZ RIOS MARTA" << "mchavez";
    // An empty box opens the search; a row from the search fills the name box with the first name
    // only ("LUIS"), where a look-up by document gives the full name.
    QTest::newRow("caja vacía: la búsqueda, con los nombres")
        << "" << "ltorres" << "40000001" << "LUIS" << "ltorres";
    // A document that matches no user opens the search, and the chosen row replaces the typed
    // document with the user's own.
    QTest::newRow("documento de nadie: la búsqueda") << "11112222" << "mchavez" << "40000002" << "MARTA" << "mchavez";
    // With the search closed without a choice, the document, name and login all end empty,
    // dropping the user chosen before.
    QTest::newRow("documento de nadie y búsqueda cerrada: nada queda")
        << "11112222" << "" << "" << "" << "";
}

void tst_frmprodudig::documento() {
    QFETCH(QString, tecleado);
    QFETCH(QString, busqueda);
    QFETCH(QString, dni);
    QFETCH(QString, nombre);
    QFETCH(QString, login);
    Pantalla p;
    frmProduDig* f = p.f;
    // The window must be active for the key clicks and the focus checks that follow to reach the
    // box.
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->Option5->click();
    // a user chosen before, whose name and code must not survive a failed look-up
    p.e.alModal = eligeUsuario("ltorres");
    f->chameleonButton3->click();
    QCOMPARE(f->Text3->text(), QString("ltorres"));
    p.e.modales.clear();
    // "-" installs a closing hook; the check on modals below then shows whether the search opened
    // at all.
    p.e.alModal = eligeUsuario(busqueda == "-" ? QString() : busqueda);

    f->Text1->setFocus();
    f->Text1->clear();
    QTest::keyClicks(f->Text1, tecleado);
    QTest::keyClick(f->Text1, Qt::Key_Return);
    // The search opens only when the typed document does not resolve to a user.
    QCOMPARE(p.e.modales, busqueda == "-" ? QStringList{} : QStringList{"frmbuscar"});
    if (busqueda != "-") {
        // Before opening the search the screen sets its title and prompt in these globals.
        QCOMPARE(gTituloBusca, QString("USUARIO"));
        QCOMPARE(gMensaje, QString("Ingrese Usuario a Buscar:"));
    }
    QCOMPARE(f->Text1->text(), dni);
    QCOMPARE(f->Text2->text(), nombre);
    QCOMPARE(f->Text3->text(), login);
    // Once a user is resolved the focus moves to the run button.
    if (!login.isEmpty()) QVERIFY(f->chameleonButton2->hasFocus());
    QVERIFY(p.e.mensajes.isEmpty());
}

void tst_frmprodudig::buscarTodosBuscarVacia() {
    Pantalla p;
    frmProduDig* f = p.f;
    f->Option5->click();
    QVERIFY(f->Text1->isVisible() && f->Text3->isVisible() && f->chameleonButton3->isVisible());
    p.e.alModal = eligeUsuario("mchavez");
    f->chameleonButton3->click();
    f->Option4->click();
    QVERIFY(!f->Text3->isVisible());
    // "Todos" leaves the texts, and the report has no user condition
    QCOMPARE(f->Text3->text(), QString("mchavez"));
    QVERIFY(!produccion::ArmaSeleccionDigitador(f->Eleccion()).formula.contains("CUsuario"));
    // Going back to the single-user option is what clears the three boxes.
    f->Option5->click();
    for (QLineEdit* t : {f->Text1, f->Text2, f->Text3}) QCOMPARE(t->text(), QString());
}

void tst_frmprodudig::rechazos_data() {
    QTest::addColumn<QString>("documento");   // typed into the box, without Enter
    QTest::addColumn<QString>("codigo");      // what the code box holds
    QTest::addColumn<QDate>("desde");
    QTest::addColumn<QString>("mensaje");
    // The start date 11 May is after the default end date 10 May; the message is compared with its
    // leading space.
    QTest::newRow("fechas invertidas") << "-" << "" << QDate(2010, 5, 11)
                                       << " El Rango de Fecha de Registro es incorrecta, verifique...!!!";
    QTest::newRow("buscar sin usuario") << "" << "" << QDate(2010, 5, 10) << kSinUsuario;
    // The login box holds a code that belongs to no user.
    QTest::newRow("un código que no es de nadie") << "40000001" << "nadie" << QDate(2010, 5, 10) << kSinUsuario;
    // Document and login both name real users, but not the same one, and the run refuses that too.
    QTest::newRow("el código de otro documento") << "40000001" << "mchavez" << QDate(2010, 5, 10) << kSinUsuario;
}

void tst_frmprodudig::rechazos() {
    QFETCH(QString, documento);
    QFETCH(QString, codigo);
    QFETCH(QDate, desde);
    QFETCH(QString, mensaje);
    Pantalla p;
    frmProduDig* f = p.f;
    QVERIFY(QTest::qWaitForWindowActive(f));
    if (documento != "-") {
        f->Option5->click();
        // Setting the texts directly skips the look-up on Enter, so the run itself has to check
        // the boxes.
        f->Text1->setText(documento);
        f->Text2->setText("NOMBRE QUE QUEDO");
        f->Text3->setText(codigo);
    }
    f->DTPicker1->setDate(desde);
    f->chameleonButton2->click();
    // Exactly one message, titled "Sistema", and no preview; the button stays usable.
    QCOMPARE(p.e.textos(), QStringList{mensaje});
    QCOMPARE(p.e.mensajes.first().title, QString("Sistema"));
    QVERIFY(p.e.modales.isEmpty());
    QVERIFY(f->chameleonButton2->isEnabled());
    // A wrong range puts the focus on the end date; a wrong user empties the three boxes and puts
    // the focus on the document box.
    if (documento == "-") {
        QVERIFY(f->DTPicker2->hasFocus());
    } else {
        for (QLineEdit* t : {f->Text1, f->Text2, f->Text3}) QCOMPARE(t->text(), QString());
        QVERIFY(f->Text1->hasFocus());
    }
}

// A report file emptied to zero bytes must make the run fail with one critical message and no
// preview.
void tst_frmprodudig::falloDelReporteSeMuestra() {
    Pantalla p;
    frmProduDig* f = p.f;
    QFile rpt(appfolder::file("ProdDig.rpt"));
    QVERIFY(rpt.open(QIODevice::WriteOnly | QIODevice::Truncate));    // not a report file any more
    rpt.close();
    f->chameleonButton2->click();
    QCOMPARE(p.e.mensajes.size(), 1);
    QCOMPARE(p.e.mensajes.first().icon, QMessageBox::Critical);
    QVERIFY(p.e.modales.isEmpty());
    QVERIFY(f->chameleonButton2->isEnabled());
}

// A login carrying quotes must reach the compiled selection as a bound value and never as part of
// the SQL text.
void tst_frmprodudig::usuarioSoloComoLiteral() {
    Entorno e;
    produccion::EleccionDigitador el;
    el.usuario = "x' or 'a'='a";
    el.desde = el.hasta = QDate(2010, 5, 10);
    const produccion::Seleccion s = produccion::ArmaSeleccionDigitador(el);
    const report::Selection sel =
        report::compileFormula(s.formula, report::Definition::load(appfolder::file(s.archivo)));
    // The first bound value is the login as typed, quotes included.
    QCOMPARE(sel.values.first(), QVariant("x' or 'a'='a"));
    QVERIFY(!sel.sql.contains("'a'"));
}

// With a user chosen, checks that no label or button text is cut and no control stands outside the
// window.
void tst_frmprodudig::textosCompletos() {
    Pantalla p;
    QVERIFY(QTest::qWaitForWindowExposed(p.f));
    p.f->Option5->click();
    p.e.alModal = eligeUsuario("mchavez");
    p.f->chameleonButton3->click();
    const QStringList cortados = textosCortados(p.f, "frmProduDig");
    QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join("\n")));
    // The whole frame must fit within 1024 by 728.
    QVERIFY(p.f->frameGeometry().width() <= 1024 && p.f->frameGeometry().height() <= 728);
}

QTEST_MAIN(tst_frmprodudig)
#include "tst_frmprodudig.moc"
