// "CONSULTA DE VACUNADOS" driven by its controls: the opened state, the card
// box's keys and padding, the name boxes' Enter, the modes and options, the
// run with its progress steps and its messages, and the registry.
#include "app/registro_pantallas.h"
#include "core/pantallas.h"
#include "fixture_carnets.h"
#include "platform/rowsmodel.h"
#include "queries/exportagrilla.h"
#include "queries/frmRepetidos.h"
#include "support/entorno.h"
#include "../platform/lector_xlsx.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>

namespace {

struct Pantalla {
    Entorno e;
    frmRepetidos* f = nullptr;
    Pantalla() {
        e.configuraPunto(1, 11);
        fixture::siembraConsultas();
        f = new frmRepetidos;
        f->load();
        f->show();
        // The environment is configured and the consult fixture seeded before the form is created,
        // so load() already sees the rows; the wait for exposure is what makes the isVisible()
        // checks in the tests meaningful, since a widget only counts as visible once its window is
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(f));
    }
    // The destructor body runs before the members are destroyed, so the form is deleted while its
    // Entorno still exists.
    ~Pantalla() { delete f; }
    // The CDireccion of each model row in grid order; tests compare whole lists, so the order of
    // the rows is part of what they check.
    QStringList ids() const {
        QStringList out;
        for (const Row& r : f->modelo()->allRows()) out << r.text("CDireccion");
        return out;
    }
    // chameleonButton2 is the button that runs the search in every test here.
    void ejecuta() { QTest::mouseClick(f->chameleonButton2, Qt::LeftButton); }
    // Types key by key after taking focus, so the box's key filtering and focus handling apply,
    // which setText would skip.
    void escribe(QLineEdit* box, const QString& texto) {
        box->setFocus();
        QTest::keyClicks(box, texto);
    }
};

}  // namespace

class tst_frmrepetidos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void alAbrir();
    void cajaCarnet_data();
    void cajaCarnet();
    void enterEnNombres();
    void consultaConPasos();
    void sinValoresNoCorre();
    void sinFilas();
    void modos();
    void opcionesVacianLaGrilla_data();
    void opcionesVacianLaGrilla();
    void duplicadosPorJornada();
    void fallaDeSentencia();
    void exportaLaGrilla();
    void enElRegistro();
};

void tst_frmrepetidos::alAbrir() {
    Pantalla p;
    auto* f = p.f;
    QCOMPARE(f->windowTitle(), "CONSULTA DE VACUNADOS");
    QCOMPARE(f->Label1->text(), "DISA/DIRESA DIRECCION REGIONAL DE SALUD VALLEVERDE");
    QVERIFY(f->Option4->isChecked());
    QVERIFY(f->Frame2->isVisible());
    QVERIFY(!f->Frame1->isVisible());
    QVERIFY(!f->Frame3->isVisible());
    QVERIFY(f->Option1->isChecked());
    QVERIFY(f->Option6->isChecked());
    QVERIFY(!f->chameleonButton3->isEnabled());
    // The progress bar and its label stay hidden until a run starts.
    QVERIFY(!f->ProgressBar1->isVisible());
    QVERIFY(!f->Label6->isVisible());
    QCOMPARE(f->tituloGrilla(), "CONSULTA");
    QCOMPARE(f->DataCombo1->count(), 2);
    QCOMPARE(f->DataCombo1->currentText(), "DSZ");       // the first acronym, not the installation's
    QCOMPARE(f->modelo()->rowCount(), 0);
    QCOMPARE(f->modelo()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Nº Jornada"));
    QCOMPARE(f->modelo()->headerData(12, Qt::Horizontal).toString(), "G. Riesgo");
}

void tst_frmrepetidos::cajaCarnet_data() {
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("alSalir");
    // Each row pairs what is typed with what the box holds after leaving: "1a2-b3" keeps only 1, 2
    // and 3 and pads them to "0000123", and "98765432" stops at seven digits, "9876543".
    QTest::newRow("vacia") << "" << "0000000";
    QTest::newRow("doce") << "12" << "0000012";
    QTest::newRow("letras rechazadas") << "1a2-b3" << "0000123";
    QTest::newRow("siete") << "98765432" << "9876543";
}

void tst_frmrepetidos::cajaCarnet() {
    QFETCH(QString, tecleado);
    QFETCH(QString, alSalir);
    Pantalla p;
    p.escribe(p.f->Text1, tecleado);
    // Typing leaves nothing selected in the box.
    QCOMPARE(p.f->Text1->selectedText(), QString());
    // Enter goes to the names, and leaving pads the digits
    QTest::keyClick(p.f->Text1, Qt::Key_Return);
    QVERIFY(p.f->Text2->hasFocus());
    QCOMPARE(p.f->Text1->text(), alSalir);
}

void tst_frmrepetidos::enterEnNombres() {
    Pantalla p;
    p.f->Text2->setFocus();
    // Return moves focus from the names box to the surnames box, even when the names box is empty.
    QTest::keyClick(p.f->Text2, Qt::Key_Return);         // blank: moves on all the same
    QVERIFY(p.f->Text3->hasFocus());
    fixture::teclea(p.f->Text3, QString::fromUtf8("pérez 1ñ_\\"));
    // While typing, the surnames box drops "é" and "1" but keeps "ñ", "_" and the backslash.
    QCOMPARE(p.f->Text3->text(), QString::fromUtf8("prez ñ_\\"));
    QTest::keyClick(p.f->Text3, Qt::Key_Return);
    // Return upper-cases the surnames, "ñ" included, and hands focus to the run button.
    QCOMPARE(p.f->Text3->text(), QString::fromUtf8("PREZ Ñ_\\"));
    QVERIFY(p.f->chameleonButton2->hasFocus());
}

void tst_frmrepetidos::consultaConPasos() {
    Pantalla p;
    QList<int> pasos;
    // Records each value the bar takes, so the test can check the exact steps of one run: 15, 40,
    // 70, 100.
    QObject::connect(p.f->ProgressBar1, &QProgressBar::valueChanged, [&](int v) { pasos << v; });
    p.escribe(p.f->Text1, "12");
    p.f->DataCombo1->setCurrentText("DVV");
    p.ejecuta();
    QCOMPARE(pasos, QList<int>({15, 40, 70, 100}));
    QVERIFY(p.e.mensajes.isEmpty());
    // Three rows in descending order, A3 first.
    QCOMPARE(p.ids(), QStringList({"A3", "A2", "A1"}));
    QVERIFY(p.f->chameleonButton3->isEnabled());
    QVERIFY(!p.f->ProgressBar1->isVisible());
    QVERIFY(!p.f->Label6->isVisible());
    QVERIFY(!p.f->DataGrid1->isColumnHidden(0));
    // Column 10 holds the date, which the model shows day/month/year.
    const QModelIndex fecha = p.f->modelo()->index(0, 10);
    QCOMPARE(fecha.data().toString(), "10/05/2009");
}

// A search that stops on its check runs nothing and changes nothing.
void tst_frmrepetidos::sinValoresNoCorre() {
    Pantalla p;
    p.f->DataCombo1->setCurrentText("DVV");
    p.escribe(p.f->Text1, "12");
    p.ejecuta();
    QCOMPARE(p.ids().size(), 3);
    // The saved statement is taken from the successful run so that, after the failed check, the
    // test can prove it was left unchanged along with the three rows.
    const auto sentencia = p.f->sentenciaGuardada().sql;
    p.f->Text1->setFocus();
    p.f->Text1->clear();
    p.f->Text2->setFocus();         // leaving the card box fills it with zeros
    QCOMPARE(p.f->Text1->text(), "0000000");
    p.ejecuta();
    // A card box holding only zeros counts as empty, so with no names or surnames the check stops
    // the run.
    QCOMPARE(p.e.textos(), QStringList{QString::fromUtf8("Escriba valores para la Búsqueda...!!!")});
    QCOMPARE(p.e.mensajes.last().title, "Sistema");
    QCOMPARE(p.e.mensajes.last().icon, QMessageBox::Information);
    QCOMPARE(p.ids().size(), 3);
    QVERIFY(p.f->chameleonButton3->isEnabled());
    QVERIFY(!p.f->ProgressBar1->isVisible());
    QVERIFY(!p.f->Label6->isVisible());
    QCOMPARE(p.f->sentenciaGuardada().sql, sentencia);
}

void tst_frmrepetidos::sinFilas() {
    Pantalla p;
    p.escribe(p.f->Text2, "JUAN");
    p.ejecuta();
    QCOMPARE(p.ids().size(), 3);
    p.f->Text2->setText("NADIE");
    p.ejecuta();
    // Unlike a failed check, a run that finds nothing clears the grid and disables export.
    QCOMPARE(p.e.ultimoTexto(), "No existe datos, ingrese nuevos valores...!!!");
    QCOMPARE(p.ids(), QStringList());
    QVERIFY(!p.f->chameleonButton3->isEnabled());
    QVERIFY(!p.f->ProgressBar1->isVisible());
}

void tst_frmrepetidos::modos() {
    Pantalla p;
    auto* f = p.f;
    p.escribe(f->Text2, "JUAN");
    f->Text3->setText("QUISPE");
    p.ejecuta();
    QVERIFY(f->chameleonButton3->isEnabled());

    // Option5 switches to duplicates: new title, Frame1 and Frame3 in place of Frame2, column 0
    // hidden, the grid emptied and export disabled, while the search boxes keep their text.
    fixture::elige(f->Option5);
    QCOMPARE(f->tituloGrilla(), "CONSULTA DE CARNET'S REPETIDOS");
    QVERIFY(f->Frame1->isVisible());
    QVERIFY(f->Frame3->isVisible());
    QVERIFY(!f->Frame2->isVisible());
    QVERIFY(f->DataGrid1->isColumnHidden(0));
    QVERIFY(!f->chameleonButton3->isEnabled());
    QCOMPARE(p.ids(), QStringList());
    QCOMPARE(f->Text2->text(), "JUAN");         // the boxes keep their text

    fixture::elige(f->Option7);
    QCOMPARE(f->tituloGrilla(), "CONSULTA DE APELLIDOS REPETIDOS");
    fixture::elige(f->Option6);
    QCOMPARE(f->tituloGrilla(), "CONSULTA DE CARNET'S REPETIDOS");

    // Going back to Option4 restores the consult layout and, unlike the switch to duplicates,
    // clears all three boxes.
    fixture::elige(f->Option4);
    QCOMPARE(f->tituloGrilla(), "CONSULTA");
    QVERIFY(!f->DataGrid1->isColumnHidden(0));
    QVERIFY(f->Frame2->isVisible());
    QVERIFY(!f->Frame1->isVisible());
    QVERIFY(!f->Frame3->isVisible());
    QCOMPARE(f->Text1->text(), QString());
    QCOMPARE(f->Text2->text(), QString());
    QCOMPARE(f->Text3->text(), QString());
}

void tst_frmrepetidos::opcionesVacianLaGrilla_data() {
    QTest::addColumn<QString>("opcion");
    QTest::addColumn<bool>("vacia");
    // Each row names a radio button by its object name and whether choosing it, once duplicates
    // are shown, empties the grid; Option9 and Option8 leave the grid and export as they were.
    QTest::newRow("1ra") << "Option1" << true;
    QTest::newRow("2da") << "Option2" << true;
    QTest::newRow("3ra") << "Option3" << true;
    QTest::newRow("Nombres y Apellidos") << "Option7" << true;
    QTest::newRow("Todas sin accion") << "Option9" << false;
    QTest::newRow("Carnet y nombres sin accion") << "Option8" << false;
}

void tst_frmrepetidos::opcionesVacianLaGrilla() {
    QFETCH(QString, opcion);
    QFETCH(bool, vacia);
    Pantalla p;
    fixture::elige(p.f->Option5);
    // Third-jornada duplicates give the single row E1, which is the starting grid for every row of
    // the data.
    fixture::elige(p.f->Option3);
    p.ejecuta();
    QCOMPARE(p.ids(), QStringList{"E1"});
    QVERIFY(p.f->chameleonButton3->isEnabled());
    // findChild looks the button up by object name, so the data's names must match the form's
    // object names.
    fixture::elige(p.f->findChild<QRadioButton*>(opcion));
    QCOMPARE(p.ids().isEmpty(), vacia);
    QCOMPARE(p.f->chameleonButton3->isEnabled(), !vacia);
}

void tst_frmrepetidos::duplicadosPorJornada() {
    Pantalla p;
    auto* f = p.f;
    fixture::elige(f->Option5);
    fixture::elige(f->Option2);
    p.ejecuta();
    QCOMPARE(p.ids(), QStringList{"B1"});
    fixture::elige(f->Option9);
    p.ejecuta();
    // With Option9 the result holds rows from more than one jornada, B1 and B2 together with A1
    // and E1.
    QCOMPARE(p.ids(), QStringList({"B1", "B2", "A1", "E1"}));
    fixture::elige(f->Option7);
    fixture::elige(f->Option1);
    p.ejecuta();
    // Option7 changes what counts as repeated; together with Option1 it lists A2 and A1.
    QCOMPARE(p.ids(), QStringList({"A2", "A1"}));
    QVERIFY(p.e.mensajes.isEmpty());
}

// A statement that cannot run is told in the "Sistema" box; the screen
// stays with what it showed.
void tst_frmrepetidos::fallaDeSentencia() {
    Pantalla p;
    // The view is dropped after load(), so opening the form is unaffected and only the duplicates
    // run fails.
    gConexion.execScript("DROP VIEW DupliCarnet");
    fixture::elige(p.f->Option5);
    p.ejecuta();
    QCOMPARE(p.e.mensajes.size(), 1);
    QCOMPARE(p.e.mensajes[0].title, "Sistema");
    QCOMPARE(p.e.mensajes[0].icon, QMessageBox::Critical);
    // The critical message names the missing view, and the run leaves no progress bar, label or
    // export button active.
    QVERIFY(p.e.mensajes[0].text.contains("DupliCarnet"));
    QVERIFY(p.f->isVisible());
    QVERIFY(!p.f->ProgressBar1->isVisible());
    QVERIFY(!p.f->Label6->isVisible());
    QVERIFY(!p.f->chameleonButton3->isEnabled());
}

// The duplicates' grid goes to a workbook without its hidden jornada
// column, under a red heading.
void tst_frmrepetidos::exportaLaGrilla() {
    Pantalla p;
    // The workbook lands in a folder of the test's own, removed with it.
    QTemporaryDir temporales;
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporales.path()));
    // restaura is declared after temporales, so the old TMPDIR comes back before the temporary
    // folder is removed; a variable that was unset is unset again rather than set to an empty
    // value.
    auto restaura = qScopeGuard([&] {
        if (tmpdir.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", tmpdir);
    });
    QStringList abiertos;
    // The desktop handler is replaced so the workbook is only recorded, not opened, and reporting
    // true stands for a successful open; it is reset right after the click so later code gets the
    // default.
    seams::setDesktopHandler([&](const QUrl& url) {
        abiertos << url.toLocalFile();
        return true;
    });
    fixture::elige(p.f->Option5);
    fixture::elige(p.f->Option9);
    p.ejecuta();
    QCOMPARE(p.ids().size(), 4);
    QTest::mouseClick(p.f->chameleonButton3, Qt::LeftButton);
    seams::setDesktopHandler({});
    QCOMPARE(abiertos.size(), 1);
    // The only message is the one telling which workbook was opened, built from the same path.
    QCOMPARE(p.e.textos(), QStringList{TextoLibroAbierto(abiertos.first())});
    const QJsonObject libro = lector::lee(abiertos.first());
    const QJsonObject titulo = lector::celda(libro, "A1");
    QCOMPARE(titulo["valor"].toString(), QString::fromUtf8("Nº Carnet"));
    QVERIFY(titulo["negrita"].toBool());
    // Heading colour as ARGB, opaque red.
    QCOMPARE(titulo["color"].toString(), "FFFF0000");
    QCOMPARE(lector::celda(libro, "L1")["valor"].toString(), "G. Riesgo");
    // "G. Riesgo" in L1 is the last heading and M1 is empty: twelve columns, one fewer than the
    // grid because the hidden jornada column is left out.
    QVERIFY(!libro["celdas"].toObject().contains("M1"));
    QCOMPARE(lector::celda(libro, "A2")["valor"].toString(), "DSZ0000500");
    QCOMPARE(lector::celda(libro, "E5")["valor"].toString(), "E1");
    // Rows 2 to 5 hold the four grid rows, and nothing follows them in row 6.
    QVERIFY(!libro["celdas"].toObject().contains("A6"));
}

// No menu reaches the screen; the registry shows it by its name.
void tst_frmrepetidos::enElRegistro() {
    Entorno e;
    e.configuraPunto(1, 11);
    RegistraPantallas();
    QVERIFY(pantallas::existe("frmRepetidos"));
    // muestra returns 0 and the screen is recorded once as shown modally.
    QCOMPARE(pantallas::muestra("frmRepetidos"), 0);
    QCOMPARE(e.modales, QStringList{"frmRepetidos"});
    auto* f = qobject_cast<frmRepetidos*>(pantallas::instancia("frmRepetidos"));
    QVERIFY(f);
    // The instance from the registry is the one shown, and chameleonButton1 hides it.
    QTest::mouseClick(f->chameleonButton1, Qt::LeftButton);
    QVERIFY(!f->isVisible());
}

QTEST_MAIN(tst_frmrepetidos)
#include "tst_frmrepetidos.moc"
