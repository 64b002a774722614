// The formulario deletion screen: finding, loading and deleting a formulario,
// the log in RegisEli, the administrator, and a screen that stores nothing else.
#include "core/globales.h"
#include "core/pantallas.h"
#include "registration/frmcampanaKELTO_D1.h"
#include "support/entorno.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QtTest>

namespace {

// The exact text the screen shows when no Registro rows match the number, establishment and date;
// two tests compare it with ultimoTexto, so its spaces, including the leading one and the one
// before the comma, must match character for character.
const QString kNoExiste =
    QString::fromUtf8(" No existe datos para el Número de formulario y establecimiento , verifique...!!!");

// One person row of a formulario; the brace lists in kTres and init fill the fields by position in
// this order: dni, orden, ubi, sexo, edad, tipo, mesGes, dosis, riesgo, comor.
struct Persona {
    QString dni, orden, ubi, sexo;
    int edad;
    QString tipo;
    int mesGes, dosis, riesgo, comor;
};

// A saved formulario, written as the registration writes its rows.
void insertaFormulario(qint64 est, const QString& nro, const QString& fecha, const QList<Persona>& personas) {
    // k numbers the rows of one call from 1 upward into NCod_Reg and restarts at 1 on each call;
    // institution '02', vaccinator, supervisor, registration date, hour and creating user are the
    // same fixed values for every row.
    int k = 0;
    for (const Persona& p : personas)
        gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, "
                       "CCod_Ubi, NroDosis, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, CSuperDNI, "
                       "FecReg, HoraReg, CUsuCreaDNI) VALUES (?, ?, ?, ?, ?, ?, '02', ?, ?, ?, ?, ?, ?, ?, ?, "
                       "'40000001', '50000001', '2010-05-04', '09:00:00', '12345678')",
                       {est, nro, fecha, ++k, p.dni, p.orden, p.ubi, p.dosis, p.edad, p.tipo, p.sexo, p.mesGes,
                        p.riesgo, p.comor});
}

// Counts the Registro rows of one full key; after a deletion the tests expect 0 for the deleted
// key and 1 for each neighbour that shares only two of its three parts.
int filas(qint64 est, const QString& nro, const QString& fecha) {
    return gConexion.scalar("SELECT count(*) FROM Registro WHERE CCod_Est = ? AND NroFormula = ? AND DFechaVac = ?",
                            {est, nro, fecha})
        .toInt();
}

// The deletion log in insertion order as "est/number/date", so a key logged twice shows as two
// equal entries and the order of logging can be compared exactly.
QStringList registisEli() {
    QStringList l;
    for (const Row& r : gConexion.query("SELECT CCod_Est, NroFormula, DFechaVac FROM RegisEli ORDER BY rowid"))
        l << r.text("CCod_Est") + "/" + r.text("NroFormula") + "/" + r.text("DFechaVac");
    return l;
}

// Every row of Registro as text, to see that nothing changed.
QStringList volcado() {
    // SELECT * in rowid order covers every column and row, so an insert, update or delete anywhere
    // in Registro changes the list; equality before and after an action shows it wrote nothing.
    QStringList l;
    for (const Row& r : gConexion.query("SELECT * FROM Registro ORDER BY rowid")) {
        QStringList v;
        // Values go through toString, so a NULL and an empty text both appear as an empty field.
        for (const QVariant& x : r.values()) v << x.toString();
        l << v.join('|');
    }
    return l;
}

// Stands in for the person at the search dialog: runs the statement that the
// search block describes and accepts the first row that `elige` wants.
std::function<int(QDialog*)> eligeEnBusqueda(std::function<bool(const Row&)> elige, QStringList* titulos = nullptr) {
    // elige is moved into the closure and titulos kept as a pointer, so the list passed in must
    // outlive every dialog the screen opens while alModal holds this function.
    return [elige = std::move(elige), titulos](QDialog* d) {
        // The title is taken before the name check, so every modal dialog adds an entry, search or
        // not.
        if (titulos) *titulos << gTituloBusca;
        // Any other dialog is only shown, not run, and reported as result 0, so the screen
        // continues without waiting on it.
        if (d->objectName() != QLatin1String("frmbuscar") && d->objectName() != QLatin1String("frmbuscarF")) {
            d->show();
            return 0;
        }
        // The search block names its columns in gCampo1 to gCampo8; only the first gNroCampos of
        // them are put into the statement.
        QVariant* items[] = {&gCampo1, &gCampo2, &gCampo3, &gCampo4, &gCampo5, &gCampo6, &gCampo7, &gCampo8};
        QStringList campos;
        for (int i = 0; i < gNroCampos.toInt(); ++i) campos << items[i]->toString();
        // The statement carries only the columns and gTablas, with nothing added here; every row
        // it returns is offered to elige in turn, which is how listados in buscaCargaYElimina
        // counts the formularios still listed.
        const ResultSet rs = gConexion.query("SELECT " + campos.join(" , ") + " FROM " + gTablas);
        for (const Row& r : rs) {
            if (!elige(r)) continue;
            // The chosen row's values are copied into gResultado by column position, where the
            // screen reads them after result 1.
            for (int i = 0; i < r.size(); ++i) gResultado[i] = r[i];
            return 1;
        }
        // No row chosen: gResultado is emptied and 0 returned, as when the dialog is closed
        // without a choice.
        for (auto& v : gResultado) v = QVariant();
        return 0;
    };
}

// The three persons of formulario 1102/000005/2010-05-03; the first and third share document
// 41111111 and differ only by orden "00" and "01", the second is aged 8 with tipo "M".
const QList<Persona> kTres = {
    {"41111111", "00", "010102", "F", 25, "A", 5, 1, 2, 1},
    {"42222222", "00", "020101", "M", 8, "M", 0, 1, 6, 1},
    {"41111111", "01", "010102", "M", 3, "A", 0, 2, 6, 1},
};

}  // namespace

// Each private slot is one test; init and cleanup run around every slot, so each starts from a new
// Entorno with the four seeded formularios.
class tst_eliminacion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void disposicionDeLaGrilla();
    void buscaCargaYElimina();
    void respuestaNoNoCambiaNada();
    void modificarPorNumeroEstablecimientoYFecha();
    void cabeceraEditadaNoRedirigeLaEliminacion();
    void fallaAMitadNoDejaNadaAMedias();
    void formularioDesaparecidoLoDice();
    void claveYaEliminadaSeAnotaOtraVez();
    void administradorRechazado_data();
    void administradorRechazado();
    void grabarOcultoYNadaLlegaALaBase();
    void teclasDeLaGrilla();
    void puntoDeEstablecimiento();
    void seVeEntera();

private:
    frmcampañaKELTO_D1* abre();
    // findChild returns nullptr when no child has that object name, and the tests use the result
    // directly, so every name passed must exist on the screen.
    template <class T> T* hijo(const char* nombre) { return m_pantalla->findChild<T*>(nombre); }
    void buscaFormulario(qint64 est, const QString& nro, const QString& fecha);

    Entorno* e = nullptr;
    frmcampañaKELTO_D1* m_pantalla = nullptr;
};

void tst_eliminacion::init() {
    // The Entorno is created first, since the user, the point and the inserted rows all go through
    // it and the globals it sets.
    e = new Entorno;
    e->configuraPunto(2, 11, "01");
    e->ingresaUsuario("ana", "12345678");
    // The screen registry is checked with existe before each registration, so across the many init
    // calls each search name is registered only once.
    if (!pantallas::existe("frmbuscar")) pantallas::registra("frmbuscar", [](QWidget* p) { return new QDialog(p); });
    if (!pantallas::existe("frmbuscarF")) pantallas::registra("frmbuscarF", [](QWidget* p) { return new QDialog(p); });
    // The main formulario, then three single-person ones that each share two of its three key
    // parts, so a deletion that matched on fewer parts would remove a neighbour.
    insertaFormulario(1102, "000005", "2010-05-03", kTres);
    // Same number, another establishment; same number and establishment, another day; another number.
    insertaFormulario(1104, "000005", "2010-05-03", {{"43333333", "00", "010101", "F", 30, "A", 0, 1, 1, 1}});
    insertaFormulario(1102, "000005", "2010-05-04", {{"44444444", "00", "010101", "M", 40, "A", 0, 1, 1, 1}});
    insertaFormulario(1102, "000006", "2010-05-03", {{"45555555", "00", "010101", "M", 50, "A", 0, 1, 1, 1}});
}

void tst_eliminacion::cleanup() {
    // delete on nullptr does nothing, so cleanup also works for tests that never call abre; the
    // screen goes before the Entorno that it was opened under.
    delete m_pantalla;
    m_pantalla = nullptr;
    delete e;
    e = nullptr;
}

frmcampañaKELTO_D1* tst_eliminacion::abre() {
    // Sets m_pantalla, which hijo and cleanup rely on, so abre must come before any hijo call.
    m_pantalla = new frmcampañaKELTO_D1;
    m_pantalla->load();
    m_pantalla->show();
    // Activation gives the window focus, which the key clicks and the focusWidget checks need.
    m_pantalla->activateWindow();
    return m_pantalla;
}

void tst_eliminacion::buscaFormulario(qint64 est, const QString& nro, const QString& fecha) {
    // The chooser compares the establishment as a number but number and date as text, so "7" would
    // not match "000007" here.
    e->alModal = eligeEnBusqueda([=](const Row& r) {
        return r["CCod_Est"].toLongLong() == est && r.text("NroFormula") == nro && r.text("DFechaVac") == fecha;
    });
    // chameleonButton12 is the search button; the chosen row loads the formulario into the screen.
    hijo<QPushButton>("chameleonButton12")->click();
}

void tst_eliminacion::disposicionDeLaGrilla() {
    abre();
    auto* g = hijo<QTableWidget>("Grid1");
    // Twelve columns: the tests read the row number in column 0, document in 2, orden in 3,
    // district name in 5, age in months in 6, in years in 7 and months of pregnancy in 8.
    QCOMPARE(g->columnCount(), 12);
    QCOMPARE(g->rowCount(), 20);           // T_Filas "01" gives 20 person rows
    QCOMPARE(g->horizontalHeaderItem(6)->text(), QString(" Edad M "));
    // Widths are twips divided by 15: 300 / 15 = 20 pixels and 900 / 15 = 60.
    QCOMPARE(g->columnWidth(0), 20);       // 300 twips, narrower than the style would have it
    QCOMPARE(g->columnWidth(6), 60);       // 900 twips
    QCOMPARE(g->columnWidth(7), 60);
    QVERIFY(g->isColumnHidden(1));
    // Column 0 shows the row number from 1, so row index 4 reads "5"; an empty row already shows
    // orden "00".
    QCOMPARE(g->item(4, 0)->text(), QString("5"));
    QCOMPARE(g->item(4, 3)->text(), QString("00"));
    QCOMPARE(g->item(1, 8)->background().color(), QColor(224, 224, 224));   // row 2 grey
    QCOMPARE(g->item(2, 8)->background().color(), QColor(255, 255, 255));   // row 3 white
    QVERIFY(!g->isEnabled());
    QVERIFY(m_pantalla->windowTitle().endsWith("DIRECCION REGIONAL DE SALUD VALLEVERDE"));
    QVERIFY(hijo<QPushButton>("chameleonButton6")->isEnabled());
    QVERIFY(hijo<QPushButton>("chameleonButton12")->isEnabled());
    // Nothing is shown yet, so there is nothing to delete.
    QVERIFY(!hijo<QPushButton>("chameleonButton5")->isEnabled());
    QVERIFY(e->mensajes.isEmpty());
}

void tst_eliminacion::buscaCargaYElimina() {
    abre();
    QStringList titulos;
    // titulos gathers every modal dialog title, so exactly one dialog opening during the search is
    // checked too.
    e->alModal = eligeEnBusqueda(
        [](const Row& r) {
            return r["CCod_Est"].toLongLong() == 1102 && r.text("NroFormula") == "000005" &&
                   r.text("DFechaVac") == "2010-05-03";
        },
        &titulos);
    hijo<QPushButton>("chameleonButton12")->click();
    QCOMPARE(titulos, QStringList{"FORMULARIOS REGISTRADOS"});

    auto* g = hijo<QTableWidget>("Grid1");
    QCOMPARE(hijo<QLineEdit>("Text3")->text(), QString("000005"));
    QCOMPARE(hijo<QLineEdit>("txtcodigo")->text(), QString("1102"));
    QCOMPARE(hijo<QLineEdit>("txtestablecimiento")->text(), QString("VALLEVERDE CENTRO"));
    QCOMPARE(hijo<QDateEdit>("DTPicker1")->date(), QDate(2010, 5, 3));
    QCOMPARE(hijo<QComboBox>("DataComboInst")->currentData().toString(), QString("02"));
    QVERIFY(g->isEnabled());
    QCOMPARE(g->item(0, 2)->text(), QString("41111111"));
    // The district as the registration grid names it.
    QCOMPARE(g->item(0, 5)->text(), QString("SAN ISIDRO DEL VALLE - VALLEVERDE - VALLEVERDE"));
    // Worked example: the first person has edad 25, tipo "A", so column 7 reads "025A" and column
    // 6 stays empty; mesGes 5 shows as "5", while the second person's 0 shows as empty.
    QCOMPARE(g->item(0, 7)->text(), QString("025A"));
    QCOMPARE(g->item(0, 6)->text(), QString());
    QCOMPARE(g->item(0, 8)->text(), QString("5"));
    QCOMPARE(g->item(1, 6)->text(), QString("008M"));
    QCOMPARE(g->item(1, 8)->text(), QString());
    QCOMPARE(g->item(2, 3)->text(), QString("01"));
    // Only three persons, so the fourth row has no document.
    QCOMPARE(g->item(3, 2)->text(), QString());
    // The key of the shown formulario can no longer be edited.
    QVERIFY(!hijo<QLineEdit>("Text3")->isEnabled());
    QVERIFY(!hijo<QLineEdit>("txtcodigo")->isEnabled());
    auto* eliminar = hijo<QPushButton>("chameleonButton5");
    QVERIFY(eliminar->isEnabled());

    // No answer is queued in e->respuestas and the deletion still goes ahead;
    // respuestaNoNoCambiaNada queues No to stop it.
    eliminar->click();
    QCOMPARE(e->textos(), QStringList{"Seguro de Eliminar este Formulario y todos sus Registros...?"});
    QCOMPARE(e->mensajes[0].title, QString("Pregunta..."));
    // Only the exact key goes; the three neighbours each keep their single row, and the log gains
    // exactly one entry.
    QCOMPARE(filas(1102, "000005", "2010-05-03"), 0);
    QCOMPARE(registisEli(), QStringList{"1102/000005/2010-05-03"});
    QCOMPARE(filas(1104, "000005", "2010-05-03"), 1);
    QCOMPARE(filas(1102, "000005", "2010-05-04"), 1);
    QCOMPARE(filas(1102, "000006", "2010-05-03"), 1);

    // The screen is emptied and waits on "&Buscar"; the deleted one is no longer listed.
    QCOMPARE(g->item(0, 2)->text(), QString());
    QCOMPARE(g->item(0, 3)->text(), QString("00"));
    QVERIFY(!g->isEnabled());
    QCOMPARE(hijo<QLineEdit>("Text3")->text(), QString());
    QCOMPARE(hijo<QLineEdit>("txtcodigo")->text(), QString());
    QCOMPARE(hijo<QLineEdit>("TxtDni")->text(), QString());
    QCOMPARE(m_pantalla->focusWidget(), hijo<QPushButton>("chameleonButton12"));
    QVERIFY(!eliminar->isEnabled());
    QVERIFY(!m_pantalla->formularioCargado());
    QCOMPARE(e->mensajes.size(), 1);   // no message reports the deletion

    int listados = 0;
    // This chooser accepts nothing now, so every row is offered and counted.
    e->alModal = eligeEnBusqueda([&](const Row& r) {
        ++listados;
        return r["CCod_Est"].toLongLong() == 1102 && r.text("NroFormula") == "000005" &&
               r.text("DFechaVac") == "2010-05-03";
    });
    hijo<QPushButton>("chameleonButton12")->click();
    QCOMPARE(listados, 3);   // the three formularios left, none of them the deleted one
}

// A No answer leaves Registro, the log and the grid as they were, and the formulario stays
// deletable.
void tst_eliminacion::respuestaNoNoCambiaNada() {
    abre();
    buscaFormulario(1102, "000005", "2010-05-03");
    const QStringList antes = volcado();
    e->respuestas << QMessageBox::No;
    hijo<QPushButton>("chameleonButton5")->click();
    QCOMPARE(volcado(), antes);
    QVERIFY(registisEli().isEmpty());
    QCOMPARE(hijo<QTableWidget>("Grid1")->item(0, 2)->text(), QString("41111111"));
    QVERIFY(hijo<QPushButton>("chameleonButton5")->isEnabled());
}

void tst_eliminacion::modificarPorNumeroEstablecimientoYFecha() {
    abre();
    // chameleonButton6 opens the key boxes for typing.
    hijo<QPushButton>("chameleonButton6")->click();
    auto* numero = hijo<QLineEdit>("Text3");
    auto* codigo = hijo<QLineEdit>("txtcodigo");
    QVERIFY(numero->isEnabled());
    QTest::keyClicks(numero, "5");
    QTest::keyClick(numero, Qt::Key_Return);
    // Return pads the number with zeros to six digits: "5" becomes "000005".
    QCOMPARE(numero->text(), QString("000005"));
    // The code box is read-only, so an establishment comes only from the search that Enter opens.
    QVERIFY(codigo->isReadOnly());

    // Enter on the empty code box: the directorate's establishments.
    QStringList titulos;
    e->alModal = eligeEnBusqueda([](const Row& r) { return r["CCod_Est"].toLongLong() == 1102; }, &titulos);
    QTest::keyClick(codigo, Qt::Key_Return);
    QCOMPARE(titulos, QStringList{"ESTABLECIMIENTOS DE LA DIRECCION DE SALUD DIRECCION REGIONAL DE SALUD VALLEVERDE"});
    QCOMPARE(codigo->text(), QString("1102"));
    QCOMPARE(hijo<QLineEdit>("txtestablecimiento")->text(), QString("VALLEVERDE CENTRO"));

    // The change of the date loads the formulario of that day.
    hijo<QDateEdit>("DTPicker1")->setDate(QDate(2010, 5, 4));
    QCOMPARE(hijo<QTableWidget>("Grid1")->item(0, 2)->text(), QString("44444444"));
    hijo<QDateEdit>("DTPicker1")->setDate(QDate(2010, 5, 2));
    QCOMPARE(e->ultimoTexto(), kNoExiste);
    QCOMPARE(hijo<QTableWidget>("Grid1")->item(0, 2)->text(), QString());
    QVERIFY(!hijo<QPushButton>("chameleonButton5")->isEnabled());
    hijo<QDateEdit>("DTPicker1")->setDate(QDate(2010, 5, 3));
    // Back on the 3rd, the third row's document shows that all three persons loaded.
    QCOMPARE(hijo<QTableWidget>("Grid1")->item(2, 2)->text(), QString("41111111"));

    hijo<QPushButton>("chameleonButton5")->click();
    QCOMPARE(filas(1102, "000005", "2010-05-03"), 0);
    QCOMPARE(filas(1102, "000005", "2010-05-04"), 1);
    QCOMPARE(registisEli(), QStringList{"1102/000005/2010-05-03"});
}

void tst_eliminacion::cabeceraEditadaNoRedirigeLaEliminacion() {
    abre();
    buscaFormulario(1102, "000005", "2010-05-03");
    // Whatever reaches the key boxes after the load, the shown formulario is deleted.
    hijo<QLineEdit>("Text3")->setText("000006");
    hijo<QLineEdit>("txtcodigo")->setText("1104");
    hijo<QPushButton>("chameleonButton5")->click();
    QCOMPARE(filas(1102, "000005", "2010-05-03"), 0);
    QCOMPARE(filas(1102, "000006", "2010-05-03"), 1);
    QCOMPARE(filas(1104, "000005", "2010-05-03"), 1);
    QCOMPARE(registisEli(), QStringList{"1102/000005/2010-05-03"});
}

void tst_eliminacion::fallaAMitadNoDejaNadaAMedias() {
    abre();
    buscaFormulario(1102, "000005", "2010-05-03");
    // The trigger aborts every DELETE on Registro, making the deletion fail after it has started.
    gConexion.exec("CREATE TRIGGER falla_prueba BEFORE DELETE ON Registro "
                   "BEGIN SELECT RAISE(ABORT, 'disco lleno de prueba'); END");
    const QStringList antes = volcado();
    hijo<QPushButton>("chameleonButton5")->click();
    // Two messages: the question, then the error with the database text under the title "Sistema".
    QCOMPARE(e->mensajes.size(), 2);
    QCOMPARE(e->mensajes[1].title, QString("Sistema"));
    QVERIFY(e->mensajes[1].text.contains("disco lleno de prueba"));
    QCOMPARE(volcado(), antes);
    // Neither Registro nor the log changed, so the log entry and the deletion are undone together
    // on failure.
    QVERIFY(registisEli().isEmpty());
    // The formulario is still shown and can be deleted once the fault is gone.
    QCOMPARE(hijo<QTableWidget>("Grid1")->item(0, 2)->text(), QString("41111111"));
    gConexion.exec("DROP TRIGGER falla_prueba");
    // No answer is queued; the same loaded formulario is deleted once the trigger is dropped.
    hijo<QPushButton>("chameleonButton5")->click();
    QCOMPARE(filas(1102, "000005", "2010-05-03"), 0);
    QCOMPARE(registisEli(), QStringList{"1102/000005/2010-05-03"});
}

void tst_eliminacion::formularioDesaparecidoLoDice() {
    abre();
    buscaFormulario(1102, "000005", "2010-05-03");
    // Removed meanwhile (a received deletion): nothing to log, and the user is told.
    gConexion.exec("DELETE FROM Registro WHERE CCod_Est = 1102 AND NroFormula = '000005' AND DFechaVac = '2010-05-03'");
    hijo<QPushButton>("chameleonButton5")->click();
    QCOMPARE(e->ultimoTexto(), kNoExiste);
    QVERIFY(registisEli().isEmpty());
    QCOMPARE(hijo<QLineEdit>("Text3")->text(), QString());
    QVERIFY(!hijo<QPushButton>("chameleonButton5")->isEnabled());
}

void tst_eliminacion::claveYaEliminadaSeAnotaOtraVez() {
    // Deleted before, received again since: the log takes the key a second time.
    gConexion.exec("INSERT INTO RegisEli (CCod_Est, NroFormula, DFechaVac) VALUES (1102, '000006', '2010-05-03')");
    // EliminaFormulario is called without the screen; with one matching row it returns 1.
    QCOMPARE(eliminacion::EliminaFormulario(gConexion, {1102, "000006", QDate(2010, 5, 3)}), 1);
    QCOMPARE(registisEli(), (QStringList{"1102/000006/2010-05-03", "1102/000006/2010-05-03"}));
    // Rows of one formulario whose number was stored in two ways: both keys logged.
    insertaFormulario(1201, "7", "2010-05-05", {{"46666666", "00", "010101", "M", 50, "A", 0, 1, 1, 1}});
    insertaFormulario(1201, "000007", "2010-05-05", {{"47777777", "00", "010101", "M", 50, "A", 0, 1, 1, 1}});
    // Asking for "000007" also removed the row stored as "7", returning 2 and adding two log
    // entries; a third call finds nothing, returns 0 and logs nothing.
    QCOMPARE(eliminacion::EliminaFormulario(gConexion, {1201, "000007", QDate(2010, 5, 5)}), 2);
    QCOMPARE(registisEli().size(), 4);
    QCOMPARE(eliminacion::EliminaFormulario(gConexion, {1201, "000007", QDate(2010, 5, 5)}), 0);
    QCOMPARE(registisEli().size(), 4);
}

void tst_eliminacion::administradorRechazado_data() {
    // Three spellings of the same login, so the check must ignore letter case.
    QTest::addColumn<QString>("login");
    QTest::newRow("mayusculas") << "ADMIN";
    QTest::newRow("minusculas") << "admin";
    QTest::newRow("mezcla") << "Admin";
}

void tst_eliminacion::administradorRechazado() {
    QFETCH(QString, login);
    // gUsuario is set before abre, because the refusal happens while the screen loads.
    gUsuario = login;
    abre();
    QCOMPARE(e->textos(), QStringList{QString::fromUtf8(
                              "El Registro del Formulario no pueder ser realizado por el Usuario Administrador...!!!")});
    QCOMPARE(e->mensajes[0].title, QString("Sistema"));
    // Search, modify, delete and new are all disabled; only chameleonButton1 stays usable.
    for (const char* b : {"chameleonButton6", "chameleonButton12", "chameleonButton5", "chameleonButton7"})
        QVERIFY2(!hijo<QPushButton>(b)->isEnabled(), b);
    QVERIFY(hijo<QPushButton>("chameleonButton1")->isEnabled());
    const QStringList antes = volcado();
    // A click on a disabled button emits nothing, so no row or log entry may change.
    hijo<QPushButton>("chameleonButton5")->click();
    QCOMPARE(volcado(), antes);
    QVERIFY(registisEli().isEmpty());
}

void tst_eliminacion::grabarOcultoYNadaLlegaALaBase() {
    abre();
    auto* grabar = hijo<QPushButton>("chameleonBGrabar");
    auto* nuevo = hijo<QPushButton>("chameleonButton7");
    QVERIFY(grabar->isHidden());
    QVERIFY(nuevo->isHidden());
    buscaFormulario(1102, "000005", "2010-05-03");
    QVERIFY(grabar->isHidden());
    QVERIFY(!grabar->isEnabled());
    const QStringList antes = volcado();
    // The formulario counter in T_Sistema must stay the same too, not only the rows.
    const QVariant sistema = gConexion.scalar("SELECT NNro_Formulario FROM T_Sistema");

    // Type over a document and an age, then cancel.
    auto* g = hijo<QTableWidget>("Grid1");
    g->setFocus();
    g->setCurrentCell(0, 2);
    // Pressing 9 opens the editor with "9"; seven more digits make the eight of "99999999".
    QTest::keyClick(g, Qt::Key_9);
    auto* editor = hijo<QLineEdit>("Text7");
    QVERIFY(editor->isVisible());
    QTest::keyClicks(editor, "9999999");
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(g->item(0, 2)->text(), QString("99999999"));
    grabar->click();
    // Both the hidden button and its Alt+G shortcut must write nothing.
    QTest::keyClick(m_pantalla, Qt::Key_G, Qt::AltModifier);
    QCOMPARE(volcado(), antes);
    // chameleonButton8 drops the edit and empties the screen, still without touching the database.
    hijo<QPushButton>("chameleonButton8")->click();
    QCOMPARE(volcado(), antes);
    QCOMPARE(gConexion.scalar("SELECT NNro_Formulario FROM T_Sistema"), sistema);
    QVERIFY(!hijo<QPushButton>("chameleonButton5")->isEnabled());
    QCOMPARE(g->item(0, 2)->text(), QString());
    QCOMPARE(g->item(0, 3)->text(), QString("00"));
    QVERIFY(!g->isEnabled());
}

void tst_eliminacion::teclasDeLaGrilla() {
    abre();
    buscaFormulario(1102, "000005", "2010-05-03");
    auto* g = hijo<QTableWidget>("Grid1");
    auto* editor = hijo<QLineEdit>("Text7");
    g->setFocus();

    // "7" on the document opens the editor with "7" alone.
    g->setCurrentCell(0, 2);
    QTest::keyClick(g, Qt::Key_7);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->text(), QString("7"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!editor->isVisible());
    QCOMPARE(g->item(0, 2)->text(), QString());   // Esc on the document empties it

    // The main keyboard's "0" on an age does nothing; the keypad's opens the editor.
    g->setCurrentCell(3, 6);
    QTest::keyClick(g, Qt::Key_0);
    QVERIFY(!editor->isVisible());
    QTest::keyClick(g, Qt::Key_Minus, Qt::KeypadModifier);
    // This key opens the editor with "M" already in it.
    QCOMPARE(editor->text(), QString("M"));
    editor->clear();
    QTest::keyClicks(editor, "25a");
    QTest::keyClick(editor, Qt::Key_Return);
    // "25a" is padded to three digits and upper-cased to "025A", and the cursor moves on to column
    // 7.
    QCOMPARE(g->item(3, 6)->text(), QString("025A"));
    QCOMPARE(g->currentColumn(), 7);

    // A refused age keeps the editor open over the cell, the text normalised.
    g->setCurrentCell(3, 6);
    QTest::keyClick(g, Qt::Key_5);
    QTest::keyClick(editor, Qt::Key_M);
    QTest::keyClick(editor, Qt::Key_Return);
    // "5M" becomes "005M" and is refused for too few months; the editor stays open with the
    // normalised text.
    QCOMPARE(e->ultimoTexto(), QString::fromUtf8("El número de meses es menor a lo permitido, verificar...!!!"));
    QCOMPARE(editor->text(), QString("005M"));
    QVERIFY(editor->isVisible());
    QTest::keyClick(editor, Qt::Key_Escape);
    // Esc after the refusal restores the cell's previous "025A".
    QCOMPARE(g->item(3, 6)->text(), QString("025A"));

    // Backspace on a month of pregnancy opens the editor on the cell's text.
    g->setCurrentCell(0, 8);
    QTest::keyClick(g, Qt::Key_Backspace);
    QCOMPARE(editor->text(), QString("5"));
    QTest::keyClick(editor, Qt::Key_Period);   // ends the edit without the rule
    QCOMPARE(g->item(0, 8)->text(), QString("5"));
    // The period ends the edit and moves to column 9, the dose.
    QCOMPARE(g->currentColumn(), 9);

    // "3" on the dose opens nothing; Enter on an empty required cell marks it.
    QTest::keyClick(g, Qt::Key_3);
    QVERIFY(!editor->isVisible());
    g->setCurrentCell(1, 8);
    QTest::keyClick(g, Qt::Key_Return);
    // The second person's month of pregnancy is empty, so Enter paints it pink and still moves on.
    QCOMPARE(g->item(1, 8)->background().color(), QColor(255, 192, 192));
    QCOMPARE(g->currentColumn(), 9);

    // Enter on the last cell of the last row hands the focus to the deletion.
    g->setCurrentCell(g->rowCount() - 1, 11);
    QTest::keyClick(g, Qt::Key_Return);
    // Row 20, column 11 is the grid's last cell.
    QCOMPARE(m_pantalla->focusWidget(), hijo<QPushButton>("chameleonButton5"));
}

void tst_eliminacion::puntoDeEstablecimiento() {
    // A point tied to establishment 1102 fills and locks the code box on opening.
    e->configuraPunto(4, 11, "01", "01", 1102);
    abre();
    QCOMPARE(hijo<QLineEdit>("txtcodigo")->text(), QString("1102"));
    QCOMPARE(hijo<QLineEdit>("txtestablecimiento")->text(), QString("VALLEVERDE CENTRO"));
    QVERIFY(!hijo<QLineEdit>("txtcodigo")->isEnabled());
    buscaFormulario(1102, "000006", "2010-05-03");
    hijo<QPushButton>("chameleonButton5")->click();
    QCOMPARE(filas(1102, "000006", "2010-05-03"), 0);
    // After the deletion even the fixed establishment's code and name are cleared.
    QCOMPARE(hijo<QLineEdit>("txtcodigo")->text(), QString());
    QCOMPARE(hijo<QLineEdit>("txtestablecimiento")->text(), QString());
}

// What a person sees: the grid from its first row and first column, all its
// columns without a horizontal scroll, and captions and prompts not cut.
void tst_eliminacion::seVeEntera() {
    abre();
    // The wait lets layout and scrolling settle before positions are measured.
    QTest::qWait(50);
    auto* g = hijo<QTableWidget>("Grid1");
    // True when both scroll bars are at 0 and the first document cell lies wholly inside the
    // viewport.
    auto vePrimeraFila = [g] {
        const QRect celda = g->visualItemRect(g->item(0, 2));
        return g->verticalScrollBar()->value() == 0 && g->horizontalScrollBar()->value() == 0 &&
               g->viewport()->rect().contains(celda);
    };
    QVERIFY(vePrimeraFila());
    QVERIFY(g->horizontalHeader()->length() <= g->viewport()->width());
    // Twice the focus frame margin plus one on each side, so the widest row number "20" must fit
    // in column 0 with room for the frame.
    const int margen = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
    QVERIFY(QFontMetrics(g->item(19, 0)->font()).horizontalAdvance("20") + margen <= g->columnWidth(0));

    auto* eliminar = hijo<QPushButton>("chameleonButton5");
    QVERIFY(eliminar->width() >= eliminar->sizeHint().width());
    // Right edge from twips: (12840 + 1815) / 15 = 14655 / 15 = 977 pixels, left edge plus width.
    QCOMPARE(eliminar->geometry().right() + 1, (12840 + 1815) / 15);   // its right edge stays

    auto* lista = hijo<QComboBox>("DataComboInst");
    QStyleOptionComboBox opt;
    opt.initFrom(lista);
    // The combo must be as wide as the style needs for its placeholder text plus frame and arrow.
    const QSize texto(lista->fontMetrics().horizontalAdvance(lista->placeholderText()), lista->fontMetrics().height());
    QVERIFY(lista->width() >= lista->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, texto, lista).width());

    buscaFormulario(1102, "000005", "2010-05-03");
    QTest::qWait(50);
    QCOMPARE(g->item(0, 2)->text(), QString("41111111"));
    // Loading a formulario must not scroll the grid away from its first row and column.
    QVERIFY(vePrimeraFila());
}

// Creates the application and runs every slot of tst_eliminacion in order.
QTEST_MAIN(tst_eliminacion)
#include "tst_eliminacion.moc"
