// Hostile values against the formulario entry screen: pasting into the cell
// editor through real key events and the mouse, and, whatever reaches a cell,
// the save's refusal of any value that is not of its column's form or whose
// code is not in its table.
#include "core/globales.h"
#include "core/pantallas.h"
#include "registration/frmcampanaKELTO.h"
#include "support/entorno.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <memory>

namespace {
const QString kPantalla = QString::fromUtf8("frmcampañaKELTO");
// The document init inserts into T_Vacunador and that abreConCabecera types into Text4, so the
// header's vaccinator lookup finds a row.
const QString kVacunador = "42222222";
// The document init inserts into Integrante and that abreConCabecera types into TxtDni, so the
// header's supervisor lookup finds a row.
const QString kSupervisor = "41111111";
}  // namespace

// Qt Test calls init before and cleanup after every row of every data-driven slot, so each row
// gets a new Entorno and a newly opened screen, and no row sees another row's saves.
class tst_valores_hostiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pegadoNoLlegaAlEditor_data();
    void pegadoNoLlegaAlEditor();
    void grabacionRechazaValores_data();
    void grabacionRechazaValores();

private:
    // Looks up a child of the open screen by object name and type, so every helper below needs
    // abreConCabecera to have set m_f first; a wrong name gives null.
    template <class T> T* w(const char* name) { return m_f->findChild<T*>(name); }
    QLineEdit* caja(const char* name) { return w<QLineEdit>(name); }
    // Grid1 is the entry grid; the tests use only its row 0, columns 2 to 11.
    QTableWidget* grid() { return w<QTableWidget>("Grid1"); }
    // Return is the key the header boxes and the cell editor are sent after their text, as a user
    // would press it.
    void enter(QWidget* x) { QTest::keyClick(x, Qt::Key_Return); }
    void abreConCabecera();

    std::unique_ptr<Entorno> e;
    // Set by abreConCabecera from the pantallas factory; cleanup only clears it and never deletes
    // it.
    frmcampañaKELTO* m_f = nullptr;
};

void tst_valores_hostiles::init() {
    e = std::make_unique<Entorno>();
    // The point is configured before the user is entered, the same order every test here uses.
    e->configuraPunto(2, 11, "01");
    e->ingresaUsuario("ana", "40000001");
    // The supervisor and vaccinator rows are inserted with bound values, so the documents are the
    // ones held in kSupervisor and kVacunador.
    gConexion.exec("INSERT INTO Integrante (DNI, CNombre) VALUES (?, 'SUPERVISORA UNO')", {kSupervisor});
    gConexion.exec("INSERT INTO T_Vacunador (DNI, CNombre) VALUES (?, 'VACUNADOR UNO')", {kVacunador});
    // A bare QDialog factory is registered under each name only when none exists, so a
    // registration made earlier in the run is never replaced.
    for (const char* n : {"frmbuscar", "frmbuscarF"})
        if (!pantallas::existe(n)) pantallas::registra(n, [](QWidget* p) { return new QDialog(p); });
    // Registered under kPantalla so pantallas::instancia(kPantalla) in abreConCabecera builds this
    // screen.
    pantallas::registra(kPantalla, [](QWidget* p) { return new frmcampañaKELTO(p); });
    // Every modal dialog the screen opens is answered with result 1 and with a place code and name
    // in the first two gResultado slots; any later slot gets a null QVariant, because
    // QVariantList::value returns a default value past the end.
    e->alModal = [](QDialog*) {
        const QVariantList r = {"010102", "SAN ISIDRO DEL VALLE - VALLEVERDE - VALLEVERDE"};
        for (int k = 0; k < gResultado.size(); ++k) gResultado[k] = r.value(k);
        return 1;
    };
}

void tst_valores_hostiles::cleanup() {
    // The pointer is cleared before the environment that the screen was built under is destroyed.
    m_f = nullptr;
    e.reset();
}

void tst_valores_hostiles::abreConCabecera() {
    // The static_cast relies on init having registered kPantalla with a factory that builds a
    // frmcampañaKELTO.
    m_f = static_cast<frmcampañaKELTO*>(pantallas::instancia(kPantalla));
    m_f->load();
    m_f->show();
    m_f->activateWindow();
    // Key clicks go to the focused widget of the active window, so typing waits until the screen
    // is active.
    QVERIFY(QTest::qWaitForWindowActive(m_f));
    // The header is filled box by box: the button first, then the code, the institution, the
    // vaccinator and the supervisor, each box committed with Return before the next.
    QTest::mouseClick(w<QPushButton>("chameleonButton7"), Qt::LeftButton);
    QTest::keyClicks(caja("txtcodigo"), "1102");
    enter(caja("txtcodigo"));
    w<QComboBox>("DataComboInst")->setCurrentIndex(0);
    QTest::keyClicks(caja("Text4"), kVacunador);
    enter(caja("Text4"));
    QTest::keyClicks(caja("TxtDni"), kSupervisor);
    enter(caja("TxtDni"));
}

// Each row gives a Grid1 column, the text typed to open the cell editor, and the text placed on
// the clipboard to be pasted.
void tst_valores_hostiles::pegadoNoLlegaAlEditor_data() {
    QTest::addColumn<int>("columna");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("pegado");
    // The typed text is one character, because pegadoNoLlegaAlEditor sends only its first
    // character as the key that opens the editor.
    QTest::newRow("documento, comillas") << 2 << "1" << "';DROP T";
    QTest::newRow("documento, comodines") << 2 << "1" << "%_";
    // Full-width digits, which are not the ASCII digits 0 to 9.
    QTest::newRow("documento, ancho completo") << 2 << "1" << QString::fromUtf8("１２３４５６７８");
    QTest::newRow("documento, negativo") << 2 << "1" << "-1234567";
    QTest::newRow("dosis cero") << 9 << "1" << "0";
    QTest::newRow("riesgo negativo") << 10 << "6" << "-1";
    QTest::newRow("co-morbilidad negativa") << 11 << "1" << "-1";
}

// Shift+Insert, Ctrl+V and the middle button paste nothing into the cell
// editor; the key that then writes the editor's text writes only what was typed.
void tst_valores_hostiles::pegadoNoLlegaAlEditor() {
    QFETCH(int, columna);
    QFETCH(QString, tecleado);
    QFETCH(QString, pegado);
    abreConCabecera();
    // The text goes on the clipboard and, where the platform has one, on the selection too, so
    // both the keyboard pastes and the middle button have something to paste.
    QApplication::clipboard()->setText(pegado);
    if (QApplication::clipboard()->supportsSelection()) QApplication::clipboard()->setText(pegado, QClipboard::Selection);
    // The grid is focused on row 0 of the column, and a single key then opens the Text7 editor
    // over that cell.
    grid()->setCurrentCell(0, columna);
    grid()->setFocus();
    QTest::keyClick(grid(), tecleado.at(0).toLatin1());
    QLineEdit* ed = caja("Text7");
    QVERIFY(ed->isVisible());
    // The editor is set to exactly the typed text, whatever the opening key left in it, so the
    // comparison below sees only what the pastes add.
    ed->setText(tecleado);
    // Three paste routes in turn: Shift+Insert, Ctrl+V and a middle click; none may change the
    // text.
    QTest::keyClick(ed, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(ed, Qt::MiddleButton);
    QCOMPARE(ed->text(), tecleado);
    QVERIFY(!ed->acceptDrops());
    QTest::keyClick(ed, Qt::Key_Period);       // writes the editor's text as it stands
    // The cell holds the typed text, not the pasted one.
    QCOMPARE(grid()->item(0, columna)->text(), tecleado);
}

// Each row gives a column, a value written straight into that cell, and whether the save must add
// one row to Registro.
void tst_valores_hostiles::grabacionRechazaValores_data() {
    QTest::addColumn<int>("columna");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<bool>("graba");
    QTest::newRow("fila sana") << 2 << "10000001" << true;
    // An empty document still saves, so emptiness alone is not refused in this column.
    QTest::newRow("documento vacío") << 2 << "" << true;
    QTest::newRow("documento con comillas") << 2 << "';DROP T" << false;
    QTest::newRow("documento comodines") << 2 << "%_" << false;
    QTest::newRow("documento ancho completo") << 2 << QString::fromUtf8("１２３４５６７８") << false;
    QTest::newRow("documento -1") << 2 << "-1" << false;
    QTest::newRow("documento negativo de 8") << 2 << "-1234567" << false;
    // Nine digits, one more than the eight of the row that saves.
    QTest::newRow("documento de 9") << 2 << "100000011" << false;
    QTest::newRow("orden negativo") << 3 << "-1" << false;
    // A code of the right form that has no row in its table.
    QTest::newRow("distrito inexistente") << 4 << "999999" << false;
    QTest::newRow("distrito con comillas") << 4 << "';--" << false;
    QTest::newRow("edad con decimales") << 6 << "1.5A" << false;
    QTest::newRow("mes de gestación letra") << 8 << "X" << false;
    QTest::newRow("dosis 0") << 9 << "0" << false;
    QTest::newRow("dosis -1") << 9 << "-1" << false;
    QTest::newRow("dosis 1.0") << 9 << "1.0" << false;
    QTest::newRow("riesgo 0") << 10 << "0" << false;
    QTest::newRow("riesgo -1") << 10 << "-1" << false;
    QTest::newRow("riesgo letra") << 10 << "Z" << false;
    QTest::newRow("co-morbilidad 0") << 11 << "0" << false;
    QTest::newRow("co-morbilidad -1") << 11 << "-1" << false;
    QTest::newRow("co-morbilidad ancho completo") << 11 << QString::fromUtf8("２") << false;
}

// Whatever reached a cell, the save writes nothing that is not of its
// column's form: the row stays, the focus goes to the cell, Registro is empty.
void tst_valores_hostiles::grabacionRechazaValores() {
    QFETCH(int, columna);
    QFETCH(QString, valor);
    QFETCH(bool, graba);
    abreConCabecera();
    // dni, orden, ubigeo, distrito, edad M, edad F, mes, dosis, riesgo, comor
    QStringList fila = {"10000001", "00", "010102", "SAN ISIDRO DEL VALLE", "040A", "", "", "1", "6", "2"};
    // The row's male age in fila[4] is moved to the female age in fila[5], so a month of pregnancy
    // is tested only as a bad form and not as a bad pairing.
    if (columna == 8) {            // a month of pregnancy stands beside a woman's age
        fila[4].clear();
        fila[5] = "025A";
    }
    // fila starts at column 2, so column c is fila[c - 2]; for example column 9 (dosis) replaces
    // fila[7], the "1".
    fila[columna - 2] = valor;
    // setText on the items skips the cell editor, so values the editor would not let through still
    // reach the cells before the save.
    for (int c = 2; c <= 11; ++c) grid()->item(0, c)->setText(fila[c - 2]);
    // Earlier messages are cleared, so the last message checked below comes from this save.
    e->limpiaMensajes();
    // One Yes is queued for a confirmation question, so a row that passes the checks is written.
    e->respuestas = {QMessageBox::Yes};
    QTest::mouseClick(w<QPushButton>("chameleonBGrabar"), Qt::LeftButton);
    // Each row starts from a new Entorno, so the count is 1 only if this save wrote.
    const int guardadas = gConexion.scalar("SELECT count(*) FROM Registro").toInt();
    if (graba) {
        QCOMPARE(guardadas, 1);
        return;
    }
    QCOMPARE(guardadas, 0);
    QVERIFY(!e->mensajes.isEmpty());
    const seams::Message& m = e->mensajes.last();
    // The last message must not be the confirmation prompt, so the value is refused before the
    // user is asked to confirm.
    QVERIFY2(!m.text.startsWith(QString::fromUtf8("Va a ser registrado")), qPrintable(m.text));
    // The current cell becomes the refused cell, and its value is left as it was written.
    QCOMPARE(grid()->currentRow(), 0);
    QCOMPARE(grid()->currentColumn(), columna);
    QCOMPARE(grid()->item(0, columna)->text(), valor);
}

QTEST_MAIN(tst_valores_hostiles)
#include "tst_valores_hostiles.moc"
