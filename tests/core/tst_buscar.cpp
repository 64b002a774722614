// The search contract: a caller fills the search block, opens the dialog and
// reads gResultado. Typing narrows the loaded rows as plain text.
#include "core/frmbuscar.h"
#include "core/globales.h"
#include "core/pantallas.h"
#include "platform/rowsmodel.h"
#include "support/entorno.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// Each test builds its own Instalacion, which empties the screen registry and registers both
// search dialogs by name, so `abre` can open them; the destructor empties it again so no factory
// outlives the test.
struct Instalacion : Entorno {
    Instalacion() {
        pantallas::limpia();
        pantallas::registra("frmbuscar", [](QWidget* p) { return new frmbuscar(p); });
        pantallas::registra("frmbuscarF", [](QWidget* p) { return new frmbuscarF(p); });
    }
    ~Instalacion() { pantallas::limpia(); }
};

// The establishments of directorate 11, their type in a hidden third column.
void bloqueEstablecimientos(const QString& donde = "CCOD_DISA = 11") {
    // Three columns are loaded and three result slots are cleared; gResultado must have as many
    // elements as gNroCampos, since a choice fills one per column.
    gNroCampos = 3;
    // A width given as text is taken as a number: 3000 becomes the 200 pixels checked in
    // cargaYColumnas, which is 3000 / 15. A width of 0 hides the third column, whose value is
    // still returned on a choice.
    gAnchos = {1000, QString("3000"), 0};
    gTitulos = {QString::fromUtf8("Código"), "Establecimiento", "Tipo"};
    gResultado = {QString(), QString(), QString()};
    gCampo1 = "T_Establec.CCod_Est";
    gCampo2 = "CNom_EST";
    gCampo3 = "CCodTEst as Tipo";
    // The filter and order travel inside gTablas after the table name, so a caller can narrow the
    // rows with `donde` without touching the other fields.
    gTablas = "T_Establec WHERE " + donde + " ORDER BY CCod_Est";
    gMensaje = "Ingrese Establecimiento a Buscar:";
    gTituloBusca = "ESTABLECIMIENTOS";
    gCampoBusca = "CNom_EST";
}

void bloqueDistritos() {
    gNroCampos = 2;
    gAnchos = {1200, 4000};
    gTitulos = {QString::fromUtf8("Código"), "Distrito"};
    gResultado = {QString(), QString()};
    // The code column is a concatenated expression with an alias; distritoPorCodigoOPorNombre
    // later searches on it by clicking its header.
    gCampo1 = "CCod_Dpto || CCod_Prov || CCod_Dist as CCodUbi";
    gCampo2 = "CNomUbi1";
    gTablas = "T_Ubigeo WHERE CCodUbi <> '000000' ORDER BY CNomUbi1";
    gMensaje = " Ingrese  Distrito a Buscar : ";
    gTituloBusca = "DISTRITO DE RESIDENCIA";
    gCampoBusca = "CNomUbi1";
}

// Types a text key by key, as a keyboard would (accented letters included).
void teclea(QWidget* w, const QString& texto) {
    for (QChar c : texto) {
        // Qt key codes for ASCII letters are their upper-case code points, so lower-case input is
        // sent with the capital's code; any non-ASCII character goes as Key_unknown and only its
        // text carries the letter.
        const int key = c.unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

template <class T>
T* abre(const char* nombre) {
    pantallas::muestra(nombre);
    // The cast is unchecked: T must match the class registered under `nombre`.
    auto* d = static_cast<T*>(pantallas::instancia(nombre));
    return d;
}

QStringList columna(BusquedaBase* b, int k) {
    QStringList r;
    // Reads column k of the rows the model holds now, after any filtering, in the text form the
    // grid shows.
    for (int i = 0; i < b->modelo->rowCount(); ++i) r << RowsModel::display(b->modelo->rowAt(i)[k]);
    return r;
}

}  // namespace

class tst_buscar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cargaYColumnas();
    void filtro_data();
    void filtro();
    void teclas_data();
    void teclas();
    void tabuladorSaleDeLaCaja();
    void eleccionConEnterDevuelveColumnaOculta();
    void eleccionConDobleClic();
    void cancelar_data();
    void cancelar();
    void sinFilas();
    void sentenciaFallida();
    void distritoPorCodigoOPorNombre();
};

void tst_buscar::cargaYColumnas() {
    Instalacion e;
    bloqueEstablecimientos();
    auto* b = abre<frmbuscar>("frmbuscar");
    // Exactly one modal dialog is expected, the search itself.
    QCOMPARE(e.modales, QStringList{"frmbuscar"});
    QCOMPARE(b->windowTitle(), QString("Busquedad ESTABLECIMIENTOS"));
    QCOMPARE(b->Label1->text(), QString("Ingrese Establecimiento a Buscar:"));
    QCOMPARE(b->lblCaption->text(), QString("ESTABLECIMIENTOS"));
    // Directorate 11 has 11 establishments in the test data; every later filter is counted against
    // this set.
    QCOMPARE(b->modelo->rowCount(), 11);
    QCOMPARE(b->modelo->headerData(1, Qt::Horizontal).toString(), QString("Establecimiento"));
    QVERIFY(!b->DataGrid1->isColumnHidden(0));
    // Column 1 was given "3000": 3000 / 15 = 200 pixels.
    QCOMPARE(b->DataGrid1->columnWidth(1), 200);
    QVERIFY(b->DataGrid1->isColumnHidden(2));
    QVERIFY(b->cmdaceptar->isEnabled());
    QVERIFY(b->DataGrid1->isEnabled());
    // The dialog opens with focus in the search box, so typing filters at once.
    QCOMPARE(b->focusWidget(), b->txtbusca);
}

void tst_buscar::filtro_data() {
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QStringList>("codigos");
    // Lower-case "sau" still matches: the box shows upper case and matching ignores case.
    QTest::newRow("contiene, en minúsculas") << "sau" << QStringList{"1105"};
    QTest::newRow("en cualquier lugar") << "valle" << QStringList{"1101", "1102", "1104"};
    QTest::newRow("eñe") << QString::fromUtf8("caña") << QStringList{"1203"};
    QTest::newRow("nada coincide") << "xyz" << QStringList{};
    // No pattern characters: "_" is a plain character, not "any character".
    QTest::newRow("guion bajo literal") << "_" << QStringList{};
    // Blanks around the word do not stop " sauces " from matching 1105.
    QTest::newRow("con blancos") << " sauces " << QStringList{"1105"};
}

void tst_buscar::filtro() {
    QFETCH(QString, tecleado);
    QFETCH(QStringList, codigos);
    Instalacion e;
    bloqueEstablecimientos();
    auto* b = abre<frmbuscar>("frmbuscar");
    teclea(b->txtbusca, tecleado);
    // The box holds the typed text in upper case.
    QCOMPARE(b->txtbusca->text(), tecleado.toUpper());
    QCOMPARE(columna(b, 0), codigos);
    // Accept and the grid are enabled only while at least one row is left.
    QCOMPARE(b->cmdaceptar->isEnabled(), !codigos.isEmpty());
    QCOMPARE(b->DataGrid1->isEnabled(), !codigos.isEmpty());
    // One more character keeps the list narrowed, even when it was empty.
    teclea(b->txtbusca, "Q");
    // Filtering only narrows: one more letter can leave the same rows or fewer, never more.
    QVERIFY(b->modelo->rowCount() <= codigos.size());
    // Emptying the box shows again every row read at the opening, without
    // running the statement once more: a row stored since is not among them.
    gConexion.exec("INSERT INTO T_Establec (CCod_Est, CNom_EST, CCOD_DISA) VALUES (1999, 'NUEVO', 11)");
    b->txtbusca->clear();
    QCOMPARE(b->modelo->rowCount(), 11);
    QVERIFY(!columna(b, 0).contains("1999"));
    QVERIFY(b->cmdaceptar->isEnabled());
    QVERIFY(b->DataGrid1->isEnabled());
    // Restoring the rows keeps the hidden third column and the header titles.
    QVERIFY(b->DataGrid1->isColumnHidden(2));
    QCOMPARE(b->modelo->headerData(1, Qt::Horizontal).toString(), gTitulos.value(1).toString());
}

void tst_buscar::teclas_data() {
    QTest::addColumn<QString>("tecla");
    QTest::addColumn<QString>("queda");
    // An accented vowel, a quote, an asterisk and a percent sign are all dropped, so the box stays
    // empty; the hyphen, eñe, digit and blank are kept, and eñe is shown in upper case.
    QTest::newRow("vocal con tilde") << QString::fromUtf8("á") << "";
    QTest::newRow("comilla") << "'" << "";
    QTest::newRow("asterisco") << "*" << "";
    QTest::newRow("por ciento") << "%" << "";
    QTest::newRow("guion") << "-" << "-";
    QTest::newRow("eñe minúscula") << QString::fromUtf8("ñ") << QString::fromUtf8("Ñ");
    QTest::newRow("eñe mayúscula") << QString::fromUtf8("Ñ") << QString::fromUtf8("Ñ");
    QTest::newRow("dígito") << "7" << "7";
    QTest::newRow("blanco") << " " << " ";
}

void tst_buscar::teclas() {
    QFETCH(QString, tecla);
    QFETCH(QString, queda);
    Instalacion e;
    bloqueEstablecimientos();
    auto* b = abre<frmbuscar>("frmbuscar");
    teclea(b->txtbusca, tecla);
    QCOMPARE(b->txtbusca->text(), queda);
    // Refused keys do not close the dialog.
    QVERIFY(b->isVisible());
}

// Tab is no character: it leaves the box for the list without a beep or a
// change, as anywhere else.
void tst_buscar::tabuladorSaleDeLaCaja() {
    Instalacion e;
    bloqueEstablecimientos();
    auto* b = abre<frmbuscar>("frmbuscar");
    b->txtbusca->setFocus();
    // Tab moves focus to the grid and adds nothing to the box.
    QTest::keyClick(b->txtbusca, Qt::Key_Tab);
    QCOMPARE(b->focusWidget(), b->DataGrid1);
    QCOMPARE(b->txtbusca->text(), QString());
    QVERIFY(b->isVisible());
}

// Enter in the box moves to the list; a second Enter returns the current
// row, every column of it, the hidden one included.
void tst_buscar::eleccionConEnterDevuelveColumnaOculta() {
    Instalacion e;
    bloqueEstablecimientos();
    auto* b = abre<frmbuscar>("frmbuscar");
    teclea(b->txtbusca, "sauces");
    // Enter in the box only moves focus to the grid; the dialog stays open.
    QTest::keyClick(b->txtbusca, Qt::Key_Return);
    QCOMPARE(b->focusWidget(), b->DataGrid1);
    QVERIFY(b->isVisible());
    // Enter on the grid accepts the current row and closes the dialog.
    QTest::keyClick(b->DataGrid1, Qt::Key_Return);
    QVERIFY(!b->isVisible());
    QCOMPARE(b->result(), int(QDialog::Accepted));
    // One element per column, three here.
    QCOMPARE(gResultado.size(), 3);
    QCOMPARE(gResultado[0].toLongLong(), 1105);
    QCOMPARE(gResultado[1].toString(), QString("LOS SAUCES"));
    // "03" comes from the hidden third column, so hidden columns are returned as well.
    QCOMPARE(gResultado[2].toString(), QString("03"));
}

void tst_buscar::eleccionConDobleClic() {
    Instalacion e;
    bloqueEstablecimientos();
    auto* b = abre<frmbuscar>("frmbuscar");
    teclea(b->txtbusca, "valle");
    // "valle" leaves 1101, 1102, 1104, so row 1 is 1102.
    b->DataGrid1->setCurrentIndex(b->modelo->index(1, 1));
    // The signal is emitted directly, standing in for a real double click.
    emit b->DataGrid1->doubleClicked(b->modelo->index(1, 1));
    QCOMPARE(gResultado[0].toLongLong(), 1102);
    // Down from the box goes to the list; nothing is chosen by it.
    bloqueEstablecimientos();
    b = abre<frmbuscar>("frmbuscar");
    QTest::keyClick(b->txtbusca, Qt::Key_Down);
    QCOMPARE(b->focusWidget(), b->DataGrid1);
    // Accept right after Down returns row 0, 1101, because Down alone changes no row.
    b->cmdaceptar->click();
    QCOMPARE(gResultado[0].toLongLong(), 1101);       // the first row when the user did not move
}

void tst_buscar::cancelar_data() {
    QTest::addColumn<int>("como");
    QTest::newRow("Salir") << 0;
    QTest::newRow("Esc en la caja") << 1;
    QTest::newRow("Esc en la lista") << 2;
}

// A cancel leaves every element with no value, which both ways of testing
// element 0 take for a cancel.
void tst_buscar::cancelar() {
    QFETCH(int, como);
    Instalacion e;
    bloqueEstablecimientos();
    // Old values are put in first, so the checks show that a cancel clears them rather than
    // leaving them alone.
    gResultado = {QString("viejo"), QString("x"), QString("y")};
    auto* b = abre<frmbuscar>("frmbuscar");
    teclea(b->txtbusca, "valle");
    if (como == 0) b->CmdSalir->click();
    else if (como == 1) QTest::keyClick(b->txtbusca, Qt::Key_Escape);
    else QTest::keyClick(b->DataGrid1, Qt::Key_Escape);
    QVERIFY(!b->isVisible());
    QCOMPARE(gResultado.size(), 3);
    // Every element becomes an invalid QVariant, and element 0 also reads as an empty string, so a
    // caller can test for a cancel either way.
    for (const QVariant& v : gResultado) QVERIFY(!v.isValid());
    QVERIFY(gResultado[0].toString().isEmpty());
}

void tst_buscar::sinFilas() {
    Instalacion e;
    // Directorate 77 has no establishments, so the query returns no rows.
    bloqueEstablecimientos("CCOD_DISA = 77");
    auto* b = abre<frmbuscar>("frmbuscar");
    QCOMPARE(b->modelo->rowCount(), 0);
    QVERIFY(!b->cmdaceptar->isEnabled());
    QVERIFY(!b->DataGrid1->isEnabled());
    teclea(b->txtbusca, "a");
    // With the grid disabled, Enter keeps focus in the box and the dialog stays open.
    QTest::keyClick(b->txtbusca, Qt::Key_Return);
    QCOMPARE(b->focusWidget(), b->txtbusca);
    QVERIFY(b->isVisible());
    QTest::keyClick(b->txtbusca, Qt::Key_Escape);
    QVERIFY(!gResultado[0].isValid());
}

void tst_buscar::sentenciaFallida() {
    Instalacion e;
    bloqueEstablecimientos();
    // The table name does not exist, so the statement fails when the dialog opens.
    gTablas = "NoHayTabla";
    auto* b = abre<frmbuscar>("frmbuscar");
    // The failure is reported once, as a critical message titled "Sistema"; the dialog still
    // opens, with accept disabled.
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(e.mensajes[0].title, QString("Sistema"));
    QCOMPARE(e.mensajes[0].icon, QMessageBox::Critical);
    QVERIFY(b->isVisible());
    QVERIFY(!b->cmdaceptar->isEnabled());
    b->CmdSalir->click();
    QVERIFY(!gResultado[0].isValid());
}

void tst_buscar::distritoPorCodigoOPorNombre() {
    Instalacion e;
    bloqueDistritos();
    auto* b = abre<frmbuscarF>("frmbuscarF");
    // This dialog's title is fixed and does not take gTituloBusca.
    QCOMPARE(b->windowTitle(), QString("Busqueda"));
    QVERIFY(b->Label2->text().startsWith("Hacer Clic sobre la cabecera"));
    QCOMPARE(b->modelo->rowCount(), 13);
    // By name: anywhere in it.
    teclea(b->txtbusca, "01");
    QCOMPARE(b->modelo->rowCount(), 0);
    b->txtbusca->clear();
    teclea(b->txtbusca, "rio");
    // The three matches come in name order, as set by ORDER BY CNomUbi1, which here is descending
    // code order.
    QCOMPARE(columna(b, 0), (QStringList{"010203", "010202", "010201"}));

    // A click on the code's header empties the box and matches codes from their start.
    b->DataGrid1->horizontalHeader()->sectionClicked(0);
    QCOMPARE(b->txtbusca->text(), QString());
    QCOMPARE(b->Label1->text(), QString::fromUtf8(" Ingrese Código a Buscar : "));
    QCOMPARE(gCampoBusca.toString(), gCampo1.toString());
    QCOMPARE(b->modelo->rowCount(), 13);
    teclea(b->txtbusca, "01");
    // On codes the match is a prefix: 6 of the 13 codes begin with "01".
    QCOMPARE(b->modelo->rowCount(), 6);
    for (const QString& c : columna(b, 0)) QVERIFY(c.startsWith("01"));

    // Column 1 switches back to the name, with the label from gMensaje.
    b->DataGrid1->horizontalHeader()->sectionClicked(1);
    QCOMPARE(b->Label1->text(), QString(" Ingrese  Distrito a Buscar : "));
    QCOMPARE(gCampoBusca.toString(), gCampo2.toString());
    teclea(b->txtbusca, "nieves");
    // The first Enter moves to the grid and the second chooses the single matching row.
    QTest::keyClick(b->txtbusca, Qt::Key_Return);
    QTest::keyClick(b->DataGrid1, Qt::Key_Return);
    QCOMPARE(gResultado[0].toString(), QString("020202"));
    QCOMPARE(gResultado[1].toString(), QString("SANTA ROSA DE LAS NIEVES - ALTO PAMPAS - SIERRAZUL"));
}

QTEST_MAIN(tst_buscar)
#include "tst_buscar.moc"
