// The formulario entry screen driven as a user drives it: object names and
// real key events, over the delivered database in a temporary folder. Only
// the search dialogs are answered at the modal seam.
#include "core/arranque.h"
#include "core/frmprincipal.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "core/pantallas.h"
#include "platform/formats.h"
#include "registration/frmcampanaKELTO.h"
#include "registration/reglas.h"
#include "support/entorno.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QtTest>
#include <memory>

namespace {
// Registry name under which init registers the screen and abre instantiates it. It holds a
// non-ASCII letter, so it is built from UTF-8 rather than from a plain literal.
const QString kPantalla = QString::fromUtf8("frmcampañaKELTO");
// Vaccinator document that init inserts into T_Vacunador as 'VACUNADOR UNO'. nuevoConCabecera
// types it, so the header lookup finds that name.
const QString kVacunador = "42222222";
// Supervisor document that init inserts into Integrante as 'SUPERVISORA UNO'. A second supervisor,
// 41111112, is only reachable through the supervisor search in cabeceraPorBusqueda.
const QString kSupervisor = "41111111";
}  // namespace

// Each slot gets a new Entorno in init and loses it in cleanup. The Registro counts the tests
// assert assume a slot never sees rows another slot wrote.
class tst_registro_ui : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    // QtTest runs these private slots in declaration order, each wrapped by init and cleanup. Each
    // slot opens its own screen through abre.
    void cargaDisponeGrillaYBotones();
    void pantallaRecienAbiertaSeVeEntera();
    void establecimientoDeNivelCuatroYAdministrador();
    void cabeceraPorCodigo();
    void codigoCeroNoEsEstablecimiento();
    void cabeceraPorDocumentoDesconocido();
    void cabeceraPorBusqueda();
    void busquedasCorrenSobreLaBase();
    void grillaPideCabecera();
    void navegacionConEnterYDistrito();
    void editorFiltraYConfirma();
    void segundaDosisPrellenada();
    void segundaDosisDemasiadoPronto();
    void formularioBuscadoCargadoYCancelado();
    void claveDelCargadoNoCambia();
    void modificarSinFilasNoDejaGrabar();
    void dosisExcluyeSoloElCargado();
    void formularioMasLargoQueLaGrilla();
    void eliminaFilaSubeLasDeAbajo();
    void formularioTecleadoGrabadoYEncontrado();
    void editorAbiertoPasaPorSusReglasAlGrabar();
    void valorSinReglasNoLlegaALaBase();
    void documentoSinReglasEnFilaCargada();
    void sinJornadaActivaNoHayLimiteInferior();
    void cuentaDelDiaEnElPanel();
    void ayudasDeCodigosSegunSusTablas();
    void dosFormulariosSeguidosEnLaPantalla();

private:
    // The screen, opened as the main window opens it.
    frmcampañaKELTO* abre();
    // Finds a child of the open screen by object name. It needs abre to have set m_f first, and it
    // returns null for a name the screen does not have.
    template <class T> T* w(const char* name) { return m_f->findChild<T*>(name); }
    QLineEdit* caja(const char* name) { return w<QLineEdit>(name); }
    QPushButton* boton(const char* name) { return w<QPushButton>(name); }
    QTableWidget* grid() { return w<QTableWidget>("Grid1"); }
    // fila is the 1-based row number the user reads in column 0, while col is the 0-based grid
    // column. For example, celda(1, 2) reads item(0, 2), the first row's document. It dereferences
    // the item, so it only suits cells the screen has filled with items.
    QString celda(int fila, int col) { return grid()->item(fila - 1, col)->text(); }
    // Background colour of the same 1-based cell. The tests use it for the shading of the month
    // column and the pink mark on an empty age.
    QColor color(int fila, int col) { return grid()->item(fila - 1, col)->background().color(); }
    // QTest delivers the key straight to x, focused or not. Tests that check focus moves therefore
    // set the focus first where the screen's handler depends on it.
    void enter(QWidget* x) { QTest::keyClick(x, Qt::Key_Return); }
    // A new formulario with the header filled by code and document.
    void nuevoConCabecera(const QString& est = "1102");
    // Types a cell as a user does: the first key on the grid opens the editor.
    void escribe(int fila, int col, const QString& texto, bool confirma = true);
    // Presses Enter on the grid itself with no editor open. The screen's Enter rules then run on
    // the text already in the cell, which is how tests recheck a cell filled with setText or by a
    // raw key.
    void enterEnGrilla(int fila, int col);
    // A stored formulario, written row by row.
    void guarda(qint64 est, const QString& nro, const QDate& fecha, const QList<QStringList>& filas);
    // Answers the district search with a district, the others as given.
    void respondeBusquedas(QHash<QString, QVariantList> porTitulo);

    // Recreated in each init and reset in cleanup, so each slot gets its own environment, message
    // log and modal answers.
    std::unique_ptr<Entorno> e;
    // Non-owning pointer to the screen that pantallas::instancia returned. cleanup only forgets
    // it.
    frmcampañaKELTO* m_f = nullptr;
};

// Builds the environment, adds the people the header lookups resolve, and makes both search screen
// names open an empty QDialog. Each dialog's result then comes from e->alModal. Registering
// kPantalla here is what abre relies on for its static_cast.
void tst_registro_ui::init() {
    e = std::make_unique<Entorno>();
    e->configuraPunto(2, 11, "01");
    e->ingresaUsuario("ana", "40000001");
    // The ? binds kSupervisor to the first row only. The second supervisor's document is written
    // into the statement as a literal.
    gConexion.exec("INSERT INTO Integrante (DNI, CNombre) VALUES (?, 'SUPERVISORA UNO'), ('41111112', 'SUPERVISOR DOS')",
                   {kSupervisor});
    gConexion.exec("INSERT INTO T_Vacunador (DNI, CNombre) VALUES (?, 'VACUNADOR UNO')", {kVacunador});
    // The search dialogs are answered at the modal seam.
    for (const char* n : {"frmbuscar", "frmbuscarF"})
        if (!pantallas::existe(n)) pantallas::registra(n, [](QWidget* p) { return new QDialog(p); });
    pantallas::registra(kPantalla, [](QWidget* p) { return new frmcampañaKELTO(p); });
    // Starts every slot with only the district search answered. Any other title returns empty
    // values, which the screen treats as a cancelled search.
    respondeBusquedas({});
}

// Drops the screen pointer before the environment, so nothing left from this slot points into a
// torn-down environment.
void tst_registro_ui::cleanup() {
    m_f = nullptr;
    e.reset();
}

// Order matters: the screen is loaded before it is shown, and then activated.
// QApplication::focusWidget, which many checks compare, follows only an active window. A failed
// wait only warns, and the focus checks that follow then fail on their own.
frmcampañaKELTO* tst_registro_ui::abre() {
    // This cast holds because init registered a frmcampañaKELTO factory under kPantalla.
    m_f = static_cast<frmcampañaKELTO*>(pantallas::instancia(kPantalla));
    m_f->load();
    m_f->show();
    m_f->activateWindow();
    if (!QTest::qWaitForWindowActive(m_f)) qWarning("window not active");
    return m_f;
}

// Maps a search dialog's title, as read from gTituloBusca when the dialog opens, to the values the
// search hands back. The map is copied into the lambda, so later changes to the caller's hash do
// not reach it. Every dialog is reported as accepted with 1.
void tst_registro_ui::respondeBusquedas(QHash<QString, QVariantList> porTitulo) {
    // The district answer is added unless the caller gives one. Passing {} under this title
    // therefore makes the district pick come back empty, as navegacionConEnterYDistrito does.
    if (!porTitulo.contains("DISTRITO DE RESIDENCIA"))
        porTitulo["DISTRITO DE RESIDENCIA"] = {"010102", "SAN ISIDRO DEL VALLE - VALLEVERDE - VALLEVERDE"};
    e->alModal = [porTitulo](QDialog*) {
        const QVariantList r = porTitulo.value(gTituloBusca);
        // gResultado is already sized by the screen before the dialog opens, and the loop only
        // fills it. For a missing title or a short list, r.value(k) yields invalid QVariants,
        // while extra values in r are ignored.
        for (int k = 0; k < gResultado.size(); ++k) gResultado[k] = r.value(k);
        return 1;
    };
}

// Fills the header in the order the screen moves focus: new formulario, establishment code,
// institution type, vaccinator, then supervisor. It ends with the grid focused on row 1's
// document, as cabeceraPorCodigo checks. The default 1102 reads back as VALLEVERDE CENTRO.
void tst_registro_ui::nuevoConCabecera(const QString& est) {
    QTest::mouseClick(boton("chameleonButton7"), Qt::LeftButton);
    QTest::keyClicks(caja("txtcodigo"), est);
    enter(caja("txtcodigo"));
    // The type is set directly because the combo has no Enter step. Without a type, the supervisor
    // search reports it missing (see cabeceraPorBusqueda).
    w<QComboBox>("DataComboInst")->setCurrentIndex(0);
    QTest::keyClicks(caja("Text4"), kVacunador);
    enter(caja("Text4"));
    QTest::keyClicks(caja("TxtDni"), kSupervisor);
    enter(caja("TxtDni"));
}

// The first character sent to the grid opens the editor Text7. selectAll makes the full typed text
// replace that first character instead of following it. For example, escribe(1, 7, "30a") sends
// '3' to the grid, then types "30a", and Enter leaves "030A" in the cell. With confirma false the
// editor stays open, for tests of what the save does with it.
void tst_registro_ui::escribe(int fila, int col, const QString& texto, bool confirma) {
    grid()->setCurrentCell(fila - 1, col);
    grid()->setFocus();
    QTest::keyClick(grid(), texto.at(0).toLatin1());
    QLineEdit* ed = caja("Text7");
    // A failed QVERIFY2 here returns from escribe only. The calling test goes on and usually fails
    // at its next check.
    QVERIFY2(ed->isVisible(), qPrintable(QString("editor closed at %1,%2").arg(fila).arg(col)));
    ed->selectAll();
    QTest::keyClicks(ed, texto);
    if (confirma) enter(ed);
}

void tst_registro_ui::enterEnGrilla(int fila, int col) {
    grid()->setCurrentCell(fila - 1, col);
    grid()->setFocus();
    enter(grid());
}

// Each inner list is one row in the order the comment gives, and NCod_Reg counts 1, 2, 3 within
// this call. Two calls for the same formulario therefore both start at 1, as in
// claveDelCargadoNoCambia. The columns not in the list are fixed: institution '02', creator
// '49999999' and group '05'. Later tests read back the '02' and the creator.
void tst_registro_ui::guarda(qint64 est, const QString& nro, const QDate& fecha, const QList<QStringList>& filas) {
    // dni, orden, ubigeo, dosis, edad, tipo, sexo, mesges, riesgo, comor
    int n = 0;
    // ++n sits in the parameter list, so it is evaluated once per row, and the first row gets 1.
    for (const QStringList& f : filas)
        gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, "
                       "CCod_Ubi, NroDosis, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, CSuperDNI, "
                       "FecReg, HoraReg, CUsuCreaDNI, CCod_GpoE) VALUES (?, ?, ?, ?, ?, ?, '02', ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, '2010-05-01', '08:00:00', '49999999', '05')",
                       {est, nro, formats::dbDate(fecha), ++n, f[0], f[1], f[2], f[3].toInt(), f[4].toInt(), f[5], f[6],
                        f[7].toInt(), f[8].toInt(), f[9].toInt(), kVacunador, kSupervisor});
}

// ---------------------------------------------------------------------------

void tst_registro_ui::cargaDisponeGrillaYBotones() {
    // The title joins the form name with the configured directorate's name from the database.
    abre();
    QCOMPARE(m_f->windowTitle(), QString("FORMULARIO INFLUENZA KELTO - DIRECCION DE SALUD "
                                         "DIRECCION REGIONAL DE SALUD VALLEVERDE"));
    QTableWidget* g = grid();
    // 20 rows is the usual grid size. formularioMasLargoQueLaGrilla shows it comes from
    // T_Filas.NFila.
    QCOMPARE(g->rowCount(), 20);
    QCOMPARE(g->columnCount(), 13);
    QCOMPARE(g->horizontalHeaderItem(1)->text(), QString("DNI"));
    // Column 1 holds a DNI but stays hidden. The visible document is column 2.
    QVERIFY(g->isColumnHidden(1));
    QCOMPARE(g->horizontalHeaderItem(5)->text(), QString("  Distrito de Residencia  "));
    QCOMPARE(g->horizontalHeaderItem(9)->text(), QString::fromUtf8("  NºDosis  "));
    // The district-name column has no fixed width. It is checked inside a range because it shrinks
    // to let all 13 columns fit the row.
    QVERIFY(g->columnWidth(5) <= 300 && g->columnWidth(5) >= 250);   // gives up what the row lacks to fit
    QCOMPARE(g->columnWidth(12), 20);
    // Column 0 numbers the rows 1 to 20, so the last row reads "20".
    QCOMPARE(celda(20, 0), QString("20"));
    // Every empty row starts with child order "00". After a cancel,
    // formularioBuscadoCargadoYCancelado expects the same value back.
    QCOMPARE(celda(7, 3), QString("00"));
    // Column 8, the month of pregnancy, is shaded grey on row 2 and white on row 3.
    QCOMPARE(color(2, 8), QColor(224, 224, 224));
    QCOMPARE(color(3, 8), QColor(255, 255, 255));
    // The grid stays disabled until a header exists. The new, modify, load and first buttons are
    // the only ones enabled.
    QVERIFY(!g->isEnabled());
    for (const char* b : {"chameleonButton7", "chameleonButton6", "chameleonButton12", "chameleonButton1"})
        QVERIFY2(boton(b)->isEnabled(), b);
    for (const char* b : {"chameleonBGrabar", "chameleonButton8", "chameleonButton4", "chameleonButton2",
                          "chameleonButton3", "chameleonButton9"})
        QVERIFY2(!boton(b)->isEnabled(), b);
    QCOMPARE(w<QComboBox>("DataComboInst")->placeholderText(),
             QString::fromUtf8("-- Seleccione un Tipo de Institución --"));
    QCOMPARE(w<QComboBox>("DataComboInst")->currentIndex(), -1);
    // The picker starts on 2010-05-10, the date the save message later prints as 10/05/2010.
    QCOMPARE(w<QDateEdit>("DTPicker1")->date(), QDate(2010, 5, 10));
    QVERIFY(caja("txtcodigo")->text().isEmpty());
    // Opening the screen must raise no message at all.
    QVERIFY(e->mensajes.isEmpty());
}

// What the user sees first: row 1 of the grid, whole two-digit row numbers,
// every column without scrolling sideways, the whole institution placeholder.
void tst_registro_ui::pantallaRecienAbiertaSeVeEntera() {
    // A QVERIFY2 failing inside this lambda returns from the lambda only. The text in cuando tells
    // which call failed. The right edge of column 12 must lie inside the viewport, so every column
    // shows without scrolling sideways.
    auto compruebaVista = [this](const char* cuando) {
        QTableWidget* g = grid();
        QVERIFY2(g->rowAt(0) == 0, cuando);
        QVERIFY2(g->columnAt(0) == 0, cuando);
        QVERIFY2(!g->horizontalScrollBar()->isVisible(), cuando);
        const int ultima = g->columnViewportPosition(12) + g->columnWidth(12);
        QVERIFY2(ultima <= g->viewport()->width(), cuando);
    };
    abre();
    compruebaVista("opened");
    QTableWidget* g = grid();
    // The option is sized for "99", the widest two-digit row number, in the grid's own style.
    // Column 0 must be at least that wide so no row number is cut.
    QStyleOptionViewItem op;
    op.initFrom(g);
    op.text = "99";
    op.features = QStyleOptionViewItem::HasDisplay;
    QVERIFY(g->columnWidth(0) >= g->style()->sizeFromContents(QStyle::CT_ItemViewItem, &op, QSize(), g).width());

    // The placeholder must fit the combo's edit field as the style draws it for a non-editable
    // combo, which is measured with the combo's font.
    QComboBox* lista = w<QComboBox>("DataComboInst");
    QStyleOptionComboBox oc;
    oc.initFrom(lista);
    oc.editable = false;
    const QRect campo = lista->style()->subControlRect(QStyle::CC_ComboBox, &oc, QStyle::SC_ComboBoxEditField, lista);
    QVERIFY(lista->fontMetrics().horizontalAdvance(lista->placeholderText()) <= campo.width());

    // A loaded formulario opens on its first row too.
    guarda(1102, "000007", QDate(2010, 5, 10), {{"30000003", "00", "010101", "1", "45", "A", "M", "0", "6", "1"}});
    respondeBusquedas({{"FORMULARIOS REGISTRADOS",
                        {1102, "CENTRO DE SALUD", "VALLEVERDE CENTRO", "000007", "2010-05-10"}}});
    QTest::mouseClick(boton("chameleonButton12"), Qt::LeftButton);
    QCOMPARE(celda(1, 2), QString("30000003"));
    compruebaVista("loaded");
}

void tst_registro_ui::establecimientoDeNivelCuatroYAdministrador() {
    // With this configuration the establishment 1102 is preset. Opening fills its code and name
    // and disables the code box.
    e->configuraPunto(4, 11, "01", "01", 1102);
    abre();
    QCOMPARE(caja("txtcodigo")->text(), QString("1102"));
    QCOMPARE(caja("txtestablecimiento")->text(), QString("VALLEVERDE CENTRO"));
    QVERIFY(!caja("txtcodigo")->isEnabled());
    // "&Cancelar" empties the preset establishment until the next opening.
    QTest::mouseClick(boton("chameleonButton7"), Qt::LeftButton);
    QTest::mouseClick(boton("chameleonButton8"), Qt::LeftButton);
    QVERIFY(caja("txtcodigo")->text().isEmpty());

    // Logging in as "Admin" makes the next opening refuse the work. Every QPushButton on the
    // screen must be disabled except chameleonButton1.
    e->ingresaUsuario("Admin", "99999999");
    abre();
    // The message is compared exactly, spelling included, so any change to the text breaks this
    // test.
    QCOMPARE(e->ultimoTexto(), QString::fromUtf8("El Registro del Formulario no pueder ser realizado por el "
                                                  "Usuario Administrador...!!!"));
    QCOMPARE(e->mensajes.last().title, QString("Sistema"));
    const auto botones = m_f->findChildren<QPushButton*>();
    for (QPushButton* b : botones)
        QCOMPARE(b->isEnabled(), b->objectName() == QLatin1String("chameleonButton1"));
}

void tst_registro_ui::cabeceraPorCodigo() {
    abre();
    QTest::mouseClick(boton("chameleonButton7"), Qt::LeftButton);
    // The new button sends the focus to the establishment code.
    QCOMPARE(QApplication::focusWidget(), caja("txtcodigo"));
    QVERIFY(!caja("Text3")->isEnabled());      // the number is given at the save
    // The letter never reaches the box, so "1202" is looked up and resolves to PUERTO ALEGRE.
    QTest::keyClicks(caja("txtcodigo"), "12a02");   // the letter is refused
    enter(caja("txtcodigo"));
    QCOMPARE(caja("txtestablecimiento")->text(), QString("PUERTO ALEGRE"));
    QCOMPARE(QApplication::focusWidget(), w<QComboBox>("DataComboInst"));
    // Another directorate's code is found too.
    caja("txtcodigo")->setFocus();
    caja("txtcodigo")->setText("2403");
    enter(caja("txtcodigo"));
    QCOMPARE(caja("txtestablecimiento")->text(), QString("CHACRAPAMPA"));

    // keyClicks reaches Text4 without focusing it. The focus is set before Enter because the next
    // check expects the screen to move it on to TxtDni.
    QTest::keyClicks(caja("Text4"), kVacunador);
    caja("Text4")->setFocus();
    enter(caja("Text4"));
    QCOMPARE(caja("Text5")->text(), QString("VACUNADOR UNO"));
    QCOMPARE(QApplication::focusWidget(), caja("TxtDni"));
    QTest::keyClicks(caja("TxtDni"), kSupervisor);
    enter(caja("TxtDni"));
    QCOMPARE(caja("txtsupervisor")->text(), QString("SUPERVISORA UNO"));
    // A known supervisor hands the focus to row 1's document cell, and Label6 shows that cell's
    // hint.
    QCOMPARE(QApplication::focusWidget(), grid());
    QCOMPARE(grid()->currentRow(), 0);
    QCOMPARE(grid()->currentColumn(), 2);
    QCOMPARE(w<QLabel>("Label6")->text(),
             QString("Escribir Documento de Identidad (DNI) y luego pulse la tecla [Enter] para confirmar "));
    // The whole header was resolved without a single search dialog or message.
    QVERIFY(e->modales.isEmpty());
    QVERIFY(e->mensajes.isEmpty());
}

void tst_registro_ui::codigoCeroNoEsEstablecimiento() {
    abre();
    QTest::mouseClick(boton("chameleonButton7"), Qt::LeftButton);
    QTest::keyClicks(caja("txtcodigo"), "0");
    enter(caja("txtcodigo"));
    // Code 0 is not looked up as an establishment: Enter opens the search. The default answers
    // carry no establishment title, so the search comes back empty and both boxes stay empty.
    QCOMPARE(e->modales, QStringList{"frmbuscar"});     // Enter on an unknown code opens the search
    QVERIFY(caja("txtcodigo")->text().isEmpty());
    QVERIFY(caja("txtestablecimiento")->text().isEmpty());
    // Leaving the box with code 0 empties it.
    caja("txtcodigo")->setFocus();
    QTest::keyClicks(caja("txtcodigo"), "00");
    caja("Text4")->setFocus();
    QVERIFY(caja("txtcodigo")->text().isEmpty());
}

void tst_registro_ui::cabeceraPorDocumentoDesconocido() {
    abre();
    QTest::mouseClick(boton("chameleonButton7"), Qt::LeftButton);
    caja("Text4")->setFocus();
    QTest::keyClicks(caja("Text4"), "12345678");
    // The unknown document opens the "VACUNADORES" search. With no answer for that title it
    // returns empty, the box is emptied, and the focus stays in Text4.
    enter(caja("Text4"));       // unknown: the box is emptied and the list opens; cancelled
    QCOMPARE(e->modales, QStringList{"frmbuscar"});
    QCOMPARE(gTituloBusca, QString("VACUNADORES"));
    QVERIFY(caja("Text4")->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), caja("Text4"));
    // Leaving the supervisor's box with an unknown document empties both boxes.
    caja("TxtDni")->setFocus();
    QTest::keyClicks(caja("TxtDni"), kSupervisor);
    // The supervisor is known, but moving into the grid needs an establishment first. The screen
    // reports that and sends the focus to txtcodigo.
    enter(caja("TxtDni"));      // the grid refuses the focus: no establishment yet
    QCOMPARE(e->ultimoTexto(), QString("Falta ingresar Establecimiento, verifique...!!!"));
    QCOMPARE(QApplication::focusWidget(), caja("txtcodigo"));
    caja("TxtDni")->setFocus();
    // setText then a focus change covers the leave path. An unknown document there empties both
    // the document and the name.
    caja("TxtDni")->setText("87654321");
    caja("Text4")->setFocus();
    QVERIFY(caja("TxtDni")->text().isEmpty());
    QVERIFY(caja("txtsupervisor")->text().isEmpty());
}

void tst_registro_ui::cabeceraPorBusqueda() {
    // Answers are keyed by the exact dialog titles, including the directorate's name. A title that
    // differs in any character gets an empty answer.
    respondeBusquedas({{"ESTABLECIMIENTOS DE LA DIRECCION DE SALUD DIRECCION REGIONAL DE SALUD VALLEVERDE",
                        {1104, "CENTRO DE SALUD", "SAN ISIDRO DEL VALLE", "SAN ISIDRO DEL VALLE", "010102"}},
                       {"VACUNADORES", {kVacunador, "VACUNADOR UNO"}},
                       {"SUPERVISORES", {"41111112", "SUPERVISOR DOS"}}});
    abre();
    QTest::mouseClick(boton("chameleonButton7"), Qt::LeftButton);
    // Enter on an empty code opens the establishment search, whose answer fills the code and the
    // name.
    enter(caja("txtcodigo"));
    QCOMPARE(caja("txtcodigo")->text(), QString("1104"));
    QCOMPARE(caja("txtestablecimiento")->text(), QString("SAN ISIDRO DEL VALLE"));
    // chameleonButton9 opens the vaccinator search. Its answer fills Text4 and moves the focus on
    // to TxtDni.
    QTest::mouseClick(boton("chameleonButton9"), Qt::LeftButton);
    QCOMPARE(caja("Text4")->text(), kVacunador);
    QCOMPARE(QApplication::focusWidget(), caja("TxtDni"));
    // "&S" without an institution type: the supervisor is filled, then the message.
    QTest::mouseClick(boton("chameleonButton2"), Qt::LeftButton);
    QCOMPARE(caja("TxtDni")->text(), QString("41111112"));
    QCOMPARE(caja("txtsupervisor")->text(), QString("SUPERVISOR DOS"));
    QCOMPARE(e->ultimoTexto(), QString::fromUtf8(" Debe seleccionar el tipo de institución, verifique...!!!"));
    QCOMPARE(e->mensajes.last().icon, QMessageBox::Critical);
    QCOMPARE(QApplication::focusWidget(), w<QComboBox>("DataComboInst"));
    // Three searches, one for each of the three steps, all under the frmbuscar name.
    QCOMPARE(e->modales, (QStringList{"frmbuscar", "frmbuscar", "frmbuscar"}));
}

// The searches' statements are the screen's own: run them as the dialog does.
void tst_registro_ui::busquedasCorrenSobreLaBase() {
    guarda(1102, "000007", QDate(2010, 5, 3), {{"10000001", "00", "010101", "1", "25", "A", "F", "0", "6", "1"}});
    QStringList titulos;
    QList<int> filas;
    // This answer runs the search's own statement against the database: gNroCampos of the gCampo
    // values joined as the column list, FROM gTablas. The first row of the result becomes the
    // answer, and an empty result answers with invalid values like a cancel. The titles and row
    // counts are kept for the checks below.
    e->alModal = [&](QDialog*) {
        QStringList items;
        const QVariant* campos[] = {&gCampo1, &gCampo2, &gCampo3, &gCampo4, &gCampo5};
        for (int k = 0; k < gNroCampos.toInt(); ++k) items << campos[k]->toString();
        const ResultSet rs = gConexion.query("SELECT " + items.join(" , ") + " FROM " + gTablas);
        titulos << gTituloBusca;
        filas << rs.size();
        for (int k = 0; k < gResultado.size(); ++k) gResultado[k] = rs.isEmpty() ? QVariant() : rs[0][k];
        return 1;
    };
    abre();
    QTest::mouseClick(boton("chameleonButton7"), Qt::LeftButton);
    // The establishment search answers with the first row its statement returns, here 1101.
    QTest::mouseClick(boton("chameleonButton3"), Qt::LeftButton);
    QCOMPARE(caja("txtcodigo")->text(), QString("1101"));    // the directorate's first establishment
    // Cancel, then load: the formulario search finds the single row stored above.
    QTest::mouseClick(boton("chameleonButton8"), Qt::LeftButton);
    QTest::mouseClick(boton("chameleonButton12"), Qt::LeftButton);
    QCOMPARE(caja("Text3")->text(), QString("000007"));
    QCOMPARE(titulos, (QStringList{"ESTABLECIMIENTOS DE LA DIRECCION DE SALUD DIRECCION REGIONAL DE SALUD VALLEVERDE",
                                   "FORMULARIOS REGISTRADOS"}));
    // The establishment statement returns 11 rows, and the formulario statement returns 1.
    QCOMPARE(filas[0], 11);     // the establishments of directorate 11
    QCOMPARE(filas[1], 1);
    grid()->setCurrentCell(0, 4);
    grid()->setFocus();
    // F2 on the district cell opens the district search. Its statement returns 13 rows, and the
    // first, 010101, lands in the cell.
    QTest::keyClick(grid(), Qt::Key_F2);
    QCOMPARE(filas.size(), 3);
    QCOMPARE(filas[2], 13);     // every district but "all"
    QCOMPARE(celda(1, 4), QString("010101"));
}

void tst_registro_ui::grillaPideCabecera() {
    abre();
    QTest::mouseClick(boton("chameleonButton7"), Qt::LeftButton);
    QTest::keyClicks(caja("txtcodigo"), "1102");
    enter(caja("txtcodigo"));
    // Focusing the grid with only an establishment gives exactly one message about the vaccinator
    // and sends the focus to Text4.
    grid()->setFocus();
    QCOMPARE(e->ultimoTexto(), QString("Falta ingresar Vacunador, verifique...!!!"));
    QCOMPARE(e->mensajes.size(), 1);
    QCOMPARE(QApplication::focusWidget(), caja("Text4"));
}

void tst_registro_ui::navegacionConEnterYDistrito() {
    abre();
    nuevoConCabecera();
    QVERIFY(e->mensajes.isEmpty());
    // Trace of one row: document, then Enter on the order "00", then the district pick. The
    // district pick fills the code in column 4 and the name in column 5 and skips to column 6.
    escribe(1, 2, "10000001");
    QCOMPARE(celda(1, 2), QString("10000001"));
    QCOMPARE(grid()->currentColumn(), 3);
    QCOMPARE(w<QLabel>("Label6")->text(), QString::fromUtf8("Escribir Orden de acuerdo el número de Hijo de la "
                                                            "Madre, DNI: 10000001 y luego pulse la tecla [Enter] "));
    enter(grid());                                   // "00": the row checks find nothing
    QCOMPARE(grid()->currentColumn(), 4);
    enter(grid());                                   // the district pick
    QCOMPARE(celda(1, 4), QString("010102"));
    QCOMPARE(celda(1, 5), QString("SAN ISIDRO DEL VALLE - VALLEVERDE - VALLEVERDE"));
    QCOMPARE(grid()->currentColumn(), 6);
    QCOMPARE(gTituloBusca, QString("DISTRITO DE RESIDENCIA"));
    // An empty male age is allowed but marked pink, and the cursor goes on to the female age.
    enter(grid());                                   // empty male age: marked, moves on
    QCOMPARE(grid()->currentColumn(), 7);
    QCOMPARE(color(1, 6), QColor(255, 192, 192));
    escribe(1, 7, "30a");
    // "30a" is padded to three digits and the unit letter upper-cased.
    QCOMPARE(celda(1, 7), QString("030A"));
    QCOMPARE(grid()->currentColumn(), 8);
    enter(grid());                                   // empty month of pregnancy: no message
    QCOMPARE(grid()->currentColumn(), 9);
    QVERIFY(e->mensajes.isEmpty());
    // An empty dose is mandatory: the message appears and the cursor stays on column 9.
    enter(grid());                                   // empty dose: refused, the cursor stays
    QCOMPARE(e->ultimoTexto(), QString("Debe registrarse los datos obligatorios,verifique...!!!"));
    QCOMPARE(grid()->currentColumn(), 9);
    escribe(1, 9, "1");
    escribe(1, 10, "6");
    escribe(1, 11, "1");
    // Confirming co-morbidity moves to the next row's document cell. Pressing Enter on that cell
    // again gives the same result.
    QCOMPARE(grid()->currentRow(), 1);               // co-morbidity leads to the next row's document
    QCOMPARE(grid()->currentColumn(), 2);
    enterEnGrilla(1, 11);
    QCOMPARE(grid()->currentRow(), 1);
    QCOMPARE(grid()->currentColumn(), 2);

    // F2 on the district with a cancel leaves the row as it is.
    respondeBusquedas({{"DISTRITO DE RESIDENCIA", {}}});
    grid()->setCurrentCell(1, 4);
    QTest::keyClick(grid(), Qt::Key_F2);
    QVERIFY(celda(2, 4).isEmpty());
    QCOMPARE(grid()->currentColumn(), 4);
    // On the last row, co-morbidity hands the focus to "&Grabar".
    enterEnGrilla(20, 11);
    QCOMPARE(QApplication::focusWidget(), boton("chameleonBGrabar"));
}

void tst_registro_ui::editorFiltraYConfirma() {
    abre();
    nuevoConCabecera();
    // Seven digits are refused: the message appears, the editor stays open with its text selected,
    // and the cell is not written.
    escribe(1, 2, "1234567");
    QCOMPARE(e->ultimoTexto(), QString("La longitud del DNI debe ser 8,verifique...!!!"));
    QVERIFY(caja("Text7")->isVisible());
    QCOMPARE(caja("Text7")->selectedText(), QString("1234567"));
    QVERIFY(celda(1, 2).isEmpty());
    // Typing replaces the selected text. Once 'b' is dropped, the remaining characters make
    // exactly the eight digits that are written.
    QTest::keyClicks(caja("Text7"), "1b2345678");    // b is refused; the length limit is 8
    QCOMPARE(caja("Text7")->text(), QString("12345678"));
    enter(caja("Text7"));
    QCOMPARE(celda(1, 2), QString("12345678"));
    QVERIFY(!caja("Text7")->isVisible());
    // Child order 1 is written 01.
    escribe(1, 3, "1");
    QCOMPARE(celda(1, 3), QString("01"));
    // Months out of range, and two ages.
    escribe(1, 6, "12m");
    QCOMPARE(e->ultimoTexto(), QString::fromUtf8("El número de meses a excedido, verificar y todo caso registralo "
                                                 "como años...!!!"));
    QCOMPARE(caja("Text7")->text(), QString("012M"));
    caja("Text7")->setText("8m");
    enter(caja("Text7"));
    QCOMPARE(celda(1, 6), QString("008M"));
    // A female age on a row whose male age is already set is refused. The editor stays open with
    // "5a".
    escribe(1, 7, "5a");
    QCOMPARE(e->ultimoTexto(), QString::fromUtf8("No debe existir más de una Edad (Masculino y Femenino)..!!!"));
    // Esc changes nothing; the editor stays open.
    QTest::keyClick(caja("Text7"), Qt::Key_Escape);
    QVERIFY(caja("Text7")->isVisible());
    QVERIFY(m_f->isVisible());
    // Delete and the arrows edit the text as in any text box: no cell is written.
    caja("Text7")->setText("25a");
    caja("Text7")->setCursorPosition(0);
    // The desktop's keyboard gives Delete the text "\x7f".
    QKeyEvent suprime(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    QApplication::sendEvent(caja("Text7"), &suprime);
    QVERIFY(caja("Text7")->isVisible());
    QCOMPARE(caja("Text7")->text(), QString("5a"));
    QVERIFY(celda(1, 7).isEmpty());
}

// A child's first dose 30 days before: confirming the order fills the row.
void tst_registro_ui::segundaDosisPrellenada() {
    // The first dose is stored on 2010-04-10, 30 days before the screen's 2010-05-10.
    guarda(1104, "000003", QDate(2010, 4, 10), {{"20000002", "01", "010103", "1", "3", "A", "F", "0", "4", "2"}});
    abre();
    nuevoConCabecera();
    escribe(1, 2, "20000002");
    // Confirming order "01" prefills the row. The district comes from the stored row. The age goes
    // to column 7 because the stored sex is F. The dose is one above the stored 1. Risk and
    // co-morbidity are copied. The cursor then goes to the district cell.
    escribe(1, 3, "01");
    QCOMPARE(celda(1, 4), QString("010103"));
    QCOMPARE(celda(1, 5), QString("LOS SAUCES - VALLEVERDE - VALLEVERDE"));
    QCOMPARE(celda(1, 7), QString("003A"));
    QVERIFY(celda(1, 6).isEmpty());
    QCOMPARE(celda(1, 9), QString("2"));
    QCOMPARE(celda(1, 10), QString("4"));
    QCOMPARE(celda(1, 11), QString("2"));
    QCOMPARE(grid()->currentColumn(), 4);
    // The same by the grid's Enter on the order cell of another row.
    escribe(2, 2, "20000002");
    // setText skips the editor's rules. The grid's Enter on the order cell still finds row 1
    // holding the same document and order in this formulario.
    grid()->item(1, 3)->setText("01");
    enterEnGrilla(2, 3);
    QCOMPARE(e->ultimoTexto(), QString("Este DNI y el Orden (Hijo) ya fueron ingresados,verifique...!!!"));
}

// First dose 20 days before: a second dose put into the cell without its
// rules is flagged by the row check, and the save refuses it as well.
void tst_registro_ui::segundaDosisDemasiadoPronto() {
    // The first dose is 20 days before the screen date. Confirming the order therefore prefills
    // nothing.
    guarda(1104, "000003", QDate(2010, 4, 20), {{"20000002", "00", "010103", "1", "3", "A", "M", "0", "4", "1"}});
    abre();
    nuevoConCabecera();
    escribe(1, 2, "20000002");
    enterEnGrilla(1, 3);
    QVERIFY(celda(1, 4).isEmpty());                 // 20 days: no prefill
    // Dose 2 so soon is refused with the 28-day message, which names the formulario of the first
    // dose.
    escribe(1, 9, "2");
    QVERIFY(e->ultimoTexto().startsWith(QString::fromUtf8(
        "La diferencia entre la primera y segunda dosis mínimo debe ser de 28 días ,verifique en el formulario:000003")));
    // A hyphen writes the editor's text as it stands.
    QTest::keyClick(caja("Text7"), Qt::Key_Minus);
    QCOMPARE(celda(1, 9), QString("2"));
    e->limpiaMensajes();
    enterEnGrilla(1, 9);
    QVERIFY(e->ultimoTexto().startsWith(QString::fromUtf8("La diferencia entre la primera y segunda dosis mínimo")));
    QCOMPARE(grid()->currentColumn(), 9);
}

void tst_registro_ui::formularioBuscadoCargadoYCancelado() {
    // Three stored rows test the load: ages routed by sex, child order, the joined district name,
    // and the loaded-row marker in column 12.
    guarda(1104, "000012", QDate(2010, 5, 3),
           {{"10000001", "00", "010101", "1", "25", "A", "F", "0", "6", "1"},
            {"10000002", "00", "010102", "1", "40", "A", "M", "0", "3", "2"},
            {"10000003", "01", "010102", "2", "8", "M", "F", "0", "4", "1"}});
    respondeBusquedas({{"FORMULARIOS REGISTRADOS",
                        {1104, "CENTRO DE SALUD", "SAN ISIDRO DEL VALLE", "000012", "2010-05-03"}}});
    abre();
    QTest::mouseClick(boton("chameleonButton12"), Qt::LeftButton);
    QCOMPARE(caja("Text3")->text(), QString("000012"));
    QCOMPARE(caja("txtcodigo")->text(), QString("1104"));
    QCOMPARE(w<QDateEdit>("DTPicker1")->date(), QDate(2010, 5, 3));
    QCOMPARE(w<QComboBox>("DataComboInst")->currentData().toString(), QString("02"));
    QCOMPARE(caja("Text5")->text(), QString("VACUNADOR UNO"));
    QCOMPARE(caja("txtsupervisor")->text(), QString("SUPERVISORA UNO"));
    // Age goes to column 7 for F and column 6 for M. Row 3's "8", "M" becomes "008M".
    QCOMPARE(celda(1, 7), QString("025A"));
    QVERIFY(celda(1, 6).isEmpty());
    QVERIFY(celda(1, 8).isEmpty());
    QCOMPARE(celda(2, 6), QString("040A"));
    QCOMPARE(celda(3, 7), QString("008M"));
    QCOMPARE(celda(3, 3), QString("01"));
    QCOMPARE(celda(3, 5), QString("SAN ISIDRO DEL VALLE - VALLEVERDE - VALLEVERDE"));
    // Only loaded rows carry "1" in column 12. Row 4 is empty.
    for (int r = 1; r <= 3; ++r) QCOMPARE(celda(r, 12), QString("1"));
    QVERIFY(celda(4, 12).isEmpty());
    QVERIFY(grid()->isEnabled());
    // Once loaded, the three header searches are disabled and save is enabled.
    for (const char* b : {"chameleonButton2", "chameleonButton9", "chameleonButton3"}) QVERIFY(!boton(b)->isEnabled());
    QVERIFY(boton("chameleonBGrabar")->isEnabled());
    QVERIFY(e->mensajes.isEmpty());

    // A loaded row skips the dose lookups that would find its own stored row.
    enterEnGrilla(1, 9);
    QVERIFY(e->mensajes.isEmpty());
    // A changed document empties the row's marker.
    escribe(2, 2, "10000009");
    QVERIFY(celda(2, 12).isEmpty());

    // Cancel resets the grid to its empty state ("00" orders), disables it, clears the header and
    // focuses the new button. The stored rows stay untouched.
    QTest::mouseClick(boton("chameleonButton8"), Qt::LeftButton);
    QVERIFY(celda(1, 2).isEmpty());
    QCOMPARE(celda(1, 3), QString("00"));
    QVERIFY(!grid()->isEnabled());
    QVERIFY(caja("Text3")->text().isEmpty());
    QVERIFY(caja("txtcodigo")->text().isEmpty());
    QVERIFY(boton("chameleonButton7")->isEnabled());
    QVERIFY(!boton("chameleonBGrabar")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), boton("chameleonButton7"));
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro").toInt(), 3);
}

// Once loaded, the formulario's number and establishment are locked; the save
// writes under the key it was loaded with.
void tst_registro_ui::claveDelCargadoNoCambia() {
    // The same number and establishment are stored on two dates. The picker's date selects which
    // of them is loaded.
    guarda(1104, "000012", QDate(2010, 5, 3), {{"10000001", "00", "010101", "1", "25", "A", "F", "0", "6", "1"}});
    guarda(1104, "000012", QDate(2010, 5, 4), {{"10000005", "00", "010101", "1", "33", "A", "M", "0", "6", "1"}});
    abre();
    QTest::mouseClick(boton("chameleonButton6"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), caja("Text3"));
    // "12" is padded to six digits on Enter. The code box then becomes read-only and takes the
    // focus for the establishment.
    QTest::keyClicks(caja("Text3"), "12");
    enter(caja("Text3"));
    QCOMPARE(caja("Text3")->text(), QString("000012"));
    QVERIFY(caja("txtcodigo")->isReadOnly());
    QCOMPARE(QApplication::focusWidget(), caja("txtcodigo"));
    caja("txtcodigo")->setText("1104");     // as a pick from "&E" would leave it
    w<QDateEdit>("DTPicker1")->setDate(QDate(2010, 5, 3));
    QCOMPARE(celda(1, 2), QString("10000001"));
    QVERIFY(!caja("Text3")->isEnabled());
    QVERIFY(!caja("txtcodigo")->isEnabled());
    QVERIFY(!boton("chameleonButton3")->isEnabled());
    // The date reloads the same formulario of another day...
    w<QDateEdit>("DTPicker1")->setDate(QDate(2010, 5, 4));
    QCOMPARE(celda(1, 2), QString("10000005"));
    // ...and a header edited behind the user's back is not what gets saved.
    caja("Text3")->setText("000099");
    caja("txtcodigo")->setText("1101");
    escribe(1, 6, "34a");
    // The queued Yes answers the save's confirmation question.
    e->respuestas = {QMessageBox::Yes};
    QTest::mouseClick(boton("chameleonBGrabar"), Qt::LeftButton);
    QVERIFY2(e->textos().join("|").contains(QString::fromUtf8("fue grabado")), qPrintable(e->textos().join("|")));
    // Nothing was written under the edited header values.
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro WHERE CCod_Est = 1101 OR NroFormula = '000099'").toInt(),
             0);
    const auto fila = gConexion.queryOne("SELECT * FROM Registro WHERE DFechaVac = '2010-05-04'");
    QVERIFY(fila);
    // The day's row was replaced, not added, as the total of 2 below shows. The male age 34
    // replaced the stored 33. The creator stays the one guarda wrote, while the modifier is the
    // logged-in user.
    QCOMPARE(fila->text("NroFormula"), QString("000012"));
    QCOMPARE(fila->number("CCod_Est"), 1104);
    QCOMPARE(fila->number("Edad"), 34);
    QCOMPARE(fila->text("CUsuCreaDNI"), QString("49999999"));     // creation stamps kept
    QCOMPARE(fila->text("CUsuModDNI"), QString("40000001"));
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro").toInt(), 2);
}

void tst_registro_ui::modificarSinFilasNoDejaGrabar() {
    guarda(1104, "000012", QDate(2010, 5, 3), {{"10000001", "00", "010101", "1", "25", "A", "F", "0", "6", "1"}});
    respondeBusquedas({{"FORMULARIOS REGISTRADOS",
                        {1104, "CENTRO DE SALUD", "SAN ISIDRO DEL VALLE", "000012", "2010-05-03"}}});
    abre();
    QTest::mouseClick(boton("chameleonButton12"), Qt::LeftButton);
    QVERIFY(boton("chameleonBGrabar")->isEnabled());
    // A date with no rows for this key clears the grid, disables it and disables save, with one
    // message.
    w<QDateEdit>("DTPicker1")->setDate(QDate(2010, 5, 5));
    QCOMPARE(e->ultimoTexto(), QString::fromUtf8(" No existe datos para el Número de formulario y establecimiento "
                                                 ", verifique...!!!"));
    QVERIFY(celda(1, 2).isEmpty());
    QVERIFY(!grid()->isEnabled());
    QVERIFY(!boton("chameleonBGrabar")->isEnabled());
    const int antes = e->mensajes.size();
    // invokeMethod bypasses the mouse. A disabled QAbstractButton ignores click(), so the message
    // count stays unchanged.
    QMetaObject::invokeMethod(boton("chameleonBGrabar"), "click");
    QCOMPARE(e->mensajes.size(), antes);
    // Back to its own date, the formulario is there again.
    w<QDateEdit>("DTPicker1")->setDate(QDate(2010, 5, 3));
    QCOMPARE(celda(1, 2), QString("10000001"));
    QVERIFY(boton("chameleonBGrabar")->isEnabled());
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro").toInt(), 1);
}

// Another establishment's formulario with the same number still counts.
void tst_registro_ui::dosisExcluyeSoloElCargado() {
    // Same number 000012, but at establishment 1102. The loaded formulario is 1104's, so only
    // 1104's own rows are skipped by the lookups.
    guarda(1102, "000012", QDate(2010, 4, 20), {{"30000003", "00", "010101", "1", "45", "A", "M", "0", "6", "1"}});
    guarda(1104, "000012", QDate(2010, 5, 3), {{"10000001", "00", "010101", "1", "25", "A", "F", "0", "6", "1"}});
    respondeBusquedas({{"FORMULARIOS REGISTRADOS",
                        {1104, "CENTRO DE SALUD", "SAN ISIDRO DEL VALLE", "000012", "2010-05-03"}}});
    abre();
    QTest::mouseClick(boton("chameleonButton12"), Qt::LeftButton);
    escribe(2, 2, "30000003");
    enterEnGrilla(2, 3);
    // The message names the other establishment's formulario by code and name.
    QCOMPARE(e->ultimoTexto(), QString("Este DNI y el Orden (Hijo) ya fueron ingresados anteriormente en el "
                                       "formulario:000012 del Establecimiento (1102) VALLEVERDE CENTRO, verifique...!!!"));
}

void tst_registro_ui::formularioMasLargoQueLaGrilla() {
    QList<QStringList> filas;
    for (int i = 1; i <= 3; ++i)
        filas << QStringList{QString("1000000%1").arg(i), "00", "010101", "1", "25", "A", "F", "0", "6", "1"};
    guarda(1104, "000012", QDate(2010, 5, 3), filas);
    // NFila set to 2 makes the next opening's grid 2 rows long.
    gConexion.exec("UPDATE T_Filas SET NFila = 2");
    respondeBusquedas({{"FORMULARIOS REGISTRADOS",
                        {1104, "CENTRO DE SALUD", "SAN ISIDRO DEL VALLE", "000012", "2010-05-03"}}});
    abre();
    QCOMPARE(grid()->rowCount(), 2);
    // Loading 3 stored rows grows the grid to 3 and numbers the new row. After the save the next
    // formulario gets the usual NFila rows again.
    QTest::mouseClick(boton("chameleonButton12"), Qt::LeftButton);
    QCOMPARE(grid()->rowCount(), 3);
    QCOMPARE(celda(3, 2), QString("10000003"));
    QCOMPARE(celda(3, 0), QString("3"));
    e->respuestas = {QMessageBox::Yes};
    QTest::mouseClick(boton("chameleonBGrabar"), Qt::LeftButton);
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro").toInt(), 3);
    QCOMPARE(grid()->rowCount(), 2);     // the next formulario has the usual rows
}

void tst_registro_ui::eliminaFilaSubeLasDeAbajo() {
    QList<QStringList> filas;
    for (int i = 1; i <= 5; ++i)
        filas << QStringList{QString("1000000%1").arg(i), "00", "010101", "1", "25", "A", "F", "0", "6", "1"};
    guarda(1104, "000012", QDate(2010, 5, 3), filas);
    respondeBusquedas({{"FORMULARIOS REGISTRADOS",
                        {1104, "CENTRO DE SALUD", "SAN ISIDRO DEL VALLE", "000012", "2010-05-03"}}});
    abre();
    QTest::mouseClick(boton("chameleonButton12"), Qt::LeftButton);
    // Row index 2 is the third row, holding 10000003.
    grid()->setCurrentCell(2, 6);
    e->respuestas = {QMessageBox::No};
    // The first delete is answered No and changes nothing.
    QTest::mouseClick(boton("chameleonButton4"), Qt::LeftButton);
    QCOMPARE(celda(3, 2), QString("10000003"));
    // The second delete removes row 3. Rows 4 and 5 move up with their markers, row 5 ends fully
    // empty (no "00" order), and the cursor lands on row 3's document.
    QTest::mouseClick(boton("chameleonButton4"), Qt::LeftButton);
    QCOMPARE(e->ultimoTexto(), QString("Seguro de Eliminar este Registro ?"));
    QCOMPARE(celda(3, 2), QString("10000004"));
    QCOMPARE(celda(4, 2), QString("10000005"));
    QCOMPARE(celda(4, 12), QString("1"));
    QVERIFY(celda(5, 2).isEmpty());
    QVERIFY(celda(5, 3).isEmpty());
    QCOMPARE(grid()->currentRow(), 2);
    QCOMPARE(grid()->currentColumn(), 2);
}

// A whole formulario typed cell by cell, saved, numbered and found again.
void tst_registro_ui::formularioTecleadoGrabadoYEncontrado() {
    abre();
    nuevoConCabecera("1102");
    struct Fila { QString dni, orden, edadM, edadF, mes, dosis, riesgo, comor; };
    // Row 2 repeats row 1's document with order 1, a second child of the same mother. Row 3 has a
    // male age and no month.
    const QList<Fila> filas = {{"10000001", "", "", "25a", "5", "1", "2", "1"},
                               {"10000001", "1", "", "8m", "", "1", "4", "1"},
                               {"10000003", "", "70a", "", "", "1", "3", "2"}};
    int r = 0;
    for (const Fila& f : filas) {
        ++r;
        escribe(r, 2, f.dni);
        if (!f.orden.isEmpty()) escribe(r, 3, f.orden);
        grid()->setCurrentCell(r - 1, 4);
        // Insert on the district cell gets the district through the search, answered 010102 by
        // default. Every reloaded row therefore reads 010102.
        QTest::keyClick(grid(), Qt::Key_Insert);
        if (!f.edadM.isEmpty()) escribe(r, 6, f.edadM);
        if (!f.edadF.isEmpty()) escribe(r, 7, f.edadF);
        if (!f.mes.isEmpty()) escribe(r, 8, f.mes);
        escribe(r, 9, f.dosis);
        escribe(r, 10, f.riesgo);
        escribe(r, 11, f.comor);
    }
    QVERIFY2(e->mensajes.isEmpty(), qPrintable(e->textos().join("|")));
    e->respuestas = {QMessageBox::Yes};
    QTest::mouseClick(boton("chameleonBGrabar"), Qt::LeftButton);
    const QStringList t = e->textos();
    // Exactly two texts are shown: the confirmation with the establishment and date, then the
    // number given, 000001.
    QCOMPARE(t.size(), 2);
    QCOMPARE(t[0], QString::fromUtf8("Va a ser registrado el Formulario \ndel Establecimiento ::  VALLEVERDE CENTRO\n"
                                     "con Fecha de Vacunación ::  10/05/2010\n Desea Grabar los Registros "
                                     "Ingresados...?"));
    QCOMPARE(t[1], QString::fromUtf8("El Formulario del Establecimiento VALLEVERDE CENTRO fue Grabado con el Nº :::>   "
                                     "000001 , anótelo... "));
    // gRespuesta holds "6" after the confirmation was answered Yes.
    QCOMPARE(gRespuesta, QString("6"));
    // The screen waits for the next formulario with the same establishment and date.
    QVERIFY(caja("Text3")->text().isEmpty());
    QVERIFY(caja("Text4")->text().isEmpty());
    QCOMPARE(caja("txtcodigo")->text(), QString("1102"));
    QCOMPARE(w<QComboBox>("DataComboInst")->currentIndex(), -1);
    QVERIFY(!grid()->isEnabled());
    QCOMPARE(QApplication::focusWidget(), boton("chameleonButton7"));
    // The number counter in T_Sistema stores the last number given.
    QCOMPARE(gConexion.scalar("SELECT NNro_Formulario FROM T_Sistema").toInt(), 1);

    respondeBusquedas({{"FORMULARIOS REGISTRADOS",
                        {1102, "CENTRO DE SALUD", "VALLEVERDE CENTRO", "000001", "2010-05-10"}}});
    QTest::mouseClick(boton("chameleonButton12"), Qt::LeftButton);
    r = 0;
    for (const Fila& f : filas) {
        ++r;
        QCOMPARE(celda(r, 2), f.dni);
        // Order "1" reads back as "01", and an empty order as "00".
        QCOMPARE(celda(r, 3), f.orden.isEmpty() ? QString("00") : QString("0" + f.orden));
        QCOMPARE(celda(r, 4), QString("010102"));
        QCOMPARE(celda(r, 6), f.edadM.isEmpty() ? QString() : QString("0" + f.edadM.toUpper()));
        // Female ages read back as the last four characters of "000" plus the upper-cased text:
        // "25a" gives "00025A", which becomes "025A", and "8m" gives "0008M", which becomes
        // "008M". Male ages get one leading zero, so "70a" reads "070A".
        QCOMPARE(celda(r, 7), f.edadF.isEmpty() ? QString() : QString(QString("000") + f.edadF.toUpper()).right(4));
        QCOMPARE(celda(r, 8), f.mes);
        QCOMPARE(celda(r, 9), f.dosis);
        QCOMPARE(celda(r, 10), f.riesgo);
        QCOMPARE(celda(r, 11), f.comor);
    }
    QVERIFY(celda(4, 2).isEmpty());
    // The group code is set by the screen at save, not fixed as guarda's '05'. Row 2 gets "01".
    QCOMPARE(gConexion.scalar("SELECT CCod_GpoE FROM Registro WHERE NCod_Reg = 2").toString(), QString("01"));
}

// A value left open in the editor goes through its Enter rules before the save.
void tst_registro_ui::editorAbiertoPasaPorSusReglasAlGrabar() {
    abre();
    nuevoConCabecera();
    escribe(1, 2, "10000001");
    grid()->setCurrentCell(0, 4);
    QTest::keyClick(grid(), Qt::Key_F2);
    escribe(1, 6, "40a");
    escribe(1, 9, "1");
    escribe(1, 10, "6");
    // Co-morbidity 9 is typed and left open in the editor, never confirmed.
    escribe(1, 11, "9", false);      // co-morbidity 9: above the table's largest code
    // The save first runs the open editor's Enter rules. The message appears, the editor stays
    // open, and nothing is written.
    QTest::mouseClick(boton("chameleonBGrabar"), Qt::LeftButton);
    QCOMPARE(e->ultimoTexto(), QString::fromUtf8("El valor para el código de Co-Morbilidad no es válido, "
                                                 "verifique...!!!"));
    QVERIFY(caja("Text7")->isVisible());
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro").toInt(), 0);
    // The corrected value is still only in the editor. The save takes it through the same rules
    // and stores 2.
    caja("Text7")->setText("2");     // corrected and still open: saved with it
    e->respuestas = {QMessageBox::Yes};
    QTest::mouseClick(boton("chameleonBGrabar"), Qt::LeftButton);
    QCOMPARE(gConexion.scalar("SELECT CCod_CoMor FROM Registro").toInt(), 2);
}

// A key that writes the editor's text without the rules cannot get a wrong
// value into the database: the save runs every cell rule again.
void tst_registro_ui::valorSinReglasNoLlegaALaBase() {
    abre();
    nuevoConCabecera();
    escribe(1, 2, "10000001");
    grid()->setCurrentCell(0, 4);
    QTest::keyClick(grid(), Qt::Key_F2);
    escribe(1, 6, "40a");
    escribe(1, 9, "1");
    escribe(1, 10, "6");
    escribe(1, 11, "9", false);
    // The period key writes the raw "9" into the cell, bypassing the cell's rules.
    QTest::keyClick(caja("Text7"), Qt::Key_Period);     // writes "9" as it stands
    QCOMPARE(celda(1, 11), QString("9"));
    // The save reruns every cell rule. It reports co-morbidity, puts the cursor on row 1, column
    // 11, and writes nothing.
    QTest::mouseClick(boton("chameleonBGrabar"), Qt::LeftButton);
    QVERIFY2(e->ultimoTexto().contains("Co-Morbilidad"), qPrintable(e->ultimoTexto()));
    QCOMPARE(grid()->currentRow(), 0);
    QCOMPARE(grid()->currentColumn(), 11);
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro").toInt(), 0);
}

// A loaded row whose document is written without the rules is no longer the
// row that was loaded: the lookups against Registro hold it to account.
void tst_registro_ui::documentoSinReglasEnFilaCargada() {
    guarda(1102, "000005", QDate(2010, 4, 20), {{"30000003", "00", "010101", "1", "45", "A", "M", "0", "6", "1"}});
    guarda(1104, "000012", QDate(2010, 5, 3), {{"10000001", "00", "010101", "1", "25", "A", "F", "0", "6", "1"}});
    respondeBusquedas({{"FORMULARIOS REGISTRADOS",
                        {1104, "CENTRO DE SALUD", "SAN ISIDRO DEL VALLE", "000012", "2010-05-03"}}});
    abre();
    QTest::mouseClick(boton("chameleonButton12"), Qt::LeftButton);
    QCOMPARE(celda(1, 12), QString("1"));
    // The document is written raw with the hyphen. The marker is cleared, so the row no longer
    // skips the Registro lookups.
    escribe(1, 2, "30000003", false);
    QTest::keyClick(caja("Text7"), Qt::Key_Minus);
    QCOMPARE(celda(1, 2), QString("30000003"));
    QVERIFY(celda(1, 12).isEmpty());
    e->respuestas = {QMessageBox::Yes};
    QTest::mouseClick(boton("chameleonBGrabar"), Qt::LeftButton);
    // The save finds the same document and order in formulario 000005 and refuses. The database
    // keeps only that one row for the document.
    QVERIFY2(e->ultimoTexto().contains("000005"), qPrintable(e->ultimoTexto()));
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro WHERE CNroDNI = '30000003'").toInt(), 1);
}

void tst_registro_ui::sinJornadaActivaNoHayLimiteInferior() {
    const QString fuera = QString::fromUtf8("La fecha no corresponde a la fecha de inicio de la Vacunación KELTO... "
                                            "verifique, Gracias !!!");
    // Types a complete row dated 2010-03-01 and saves with No queued. The screen is then cancelled
    // so the next try starts from a new formulario. The messages cleared before the save make the
    // returned texts come from the save alone.
    auto intenta = [&] {
        nuevoConCabecera();
        w<QDateEdit>("DTPicker1")->setDate(QDate(2010, 3, 1));
        escribe(1, 2, "10000001");
        grid()->setCurrentCell(0, 4);
        QTest::keyClick(grid(), Qt::Key_F2);
        escribe(1, 6, "40a");
        escribe(1, 9, "1");
        escribe(1, 10, "6");
        escribe(1, 11, "1");
        e->limpiaMensajes();
        e->respuestas = {QMessageBox::No};
        QTest::mouseClick(boton("chameleonBGrabar"), Qt::LeftButton);
        QTest::mouseClick(boton("chameleonButton8"), Qt::LeftButton);
        return e->textos();
    };
    abre();
    // With an active jornada the early date is refused outright, and no confirmation is asked.
    QCOMPARE(intenta(), QStringList{fuera});
    // With no jornada active and the screen opened again, the same date reaches the confirmation.
    // Answered No, it stores nothing.
    gConexion.exec("UPDATE T_Jornada SET BActivo = 0");
    m_f->hide();
    abre();
    const QStringList t = intenta();
    QCOMPARE(t.size(), 1);
    QVERIFY(t[0].startsWith("Va a ser registrado el Formulario"));
}

// After a save the main window's user panel counts the user's rows of today.
void tst_registro_ui::cuentaDelDiaEnElPanel() {
    // The main window is shown first so its user panel exists. The panel text is kept to compare
    // after a refused save.
    MuestraPrincipal();
    const QString antes = Principal()->Panel(3);
    abre();
    nuevoConCabecera();
    escribe(1, 2, "10000001");
    grid()->setCurrentCell(0, 4);
    QTest::keyClick(grid(), Qt::Key_F2);
    escribe(1, 6, "40a");
    escribe(1, 9, "1");
    escribe(1, 10, "6");
    escribe(1, 11, "1");
    e->respuestas = {QMessageBox::No};
    QTest::mouseClick(boton("chameleonBGrabar"), Qt::LeftButton);
    // Answering No at the confirmation saves nothing, and the panel does not change.
    QCOMPARE(Principal()->Panel(3), antes);
    e->respuestas = {QMessageBox::Yes};
    QTest::mouseClick(boton("chameleonBGrabar"), Qt::LeftButton);
    QVERIFY2(e->textos().join("|").contains("fue Grabado"), qPrintable(e->textos().join("|")));
    // After the Yes, the panel shows the user and the count of their rows of today.
    QCOMPARE(Principal()->Panel(3), QString("ana - ANA PEREZ [ Registros ingresados: 1 ]"));
    OlvidaPrincipal();
}

// The hints of the risk and co-morbidity cells offer the codes that their
// tables hold, 1 to the largest, as the cells' rules accept them.
void tst_registro_ui::ayudasDeCodigosSegunSusTablas() {
    abre();
    nuevoConCabecera();
    // Moving the current cell alone updates Label6 with that column's hint.
    grid()->setCurrentCell(0, registro::ColCoMor);
    QCOMPARE(w<QLabel>("Label6")->text(),
             QString::fromUtf8(" Escribir el código de Co-Morbilidad:1,2,3,4,5,6,7,8 y luego pulse la tecla [Enter]"));
    grid()->setCurrentCell(0, registro::ColRiesgo);
    QCOMPARE(w<QLabel>("Label6")->text(), QString::fromUtf8(" Escribir el código de Población en Riesgo: 1,2,3,4,5,6 "
                                                            "y luego pulse la tecla [Enter] "));
    m_f->close();
    // A catalog that brings more codes: the next opening offers them.
    gConexion.exec("INSERT INTO T_CoMorbilidad (CCod_CoMor, CDes_CoMor) VALUES (9, 'NUEVA'), (10, 'OTRA')");
    gConexion.exec("DELETE FROM T_GrpoRi WHERE CCod_GRi > 4");
    abre();
    nuevoConCabecera();
    grid()->setCurrentCell(0, registro::ColCoMor);
    QVERIFY2(w<QLabel>("Label6")->text().contains(":1,2,3,4,5,6,7,8,9,10 y luego"), qPrintable(w<QLabel>("Label6")->text()));
    grid()->setCurrentCell(0, registro::ColRiesgo);
    QVERIFY2(w<QLabel>("Label6")->text().contains(": 1,2,3,4 y luego"), qPrintable(w<QLabel>("Label6")->text()));
}

// Two formularios saved one after the other on the same open screen: the
// second one's save finds what the first wrote, is numbered after it, and
// the screen's work survives its closing and a connection opened again.
void tst_registro_ui::dosFormulariosSeguidosEnLaPantalla() {
    // Types a complete row 1 on an open header. The district comes through F2 with the default
    // answer.
    const auto fila = [this](const QString& dni, const QString& edad) {
        escribe(1, 2, dni);
        grid()->setCurrentCell(0, 4);
        QTest::keyClick(grid(), Qt::Key_F2);
        escribe(1, 6, edad);
        escribe(1, 9, "1");
        escribe(1, 10, "6");
        escribe(1, 11, "1");
    };
    // Clears the messages and queues a Yes so the returned texts are those of this save alone.
    const auto graba = [this] {
        e->limpiaMensajes();
        e->respuestas = {QMessageBox::Yes};
        QTest::mouseClick(boton("chameleonBGrabar"), Qt::LeftButton);
        return e->textos();
    };
    abre();
    nuevoConCabecera();
    fila("10000001", "40a");
    QVERIFY2(graba().join("|").contains(QString::fromUtf8("Grabado con el Nº :::>   000001")),
             qPrintable(e->textos().join("|")));

    // The next formulario: a person typed afresh, then the document changed
    // to the one just saved (the document's own rule looks nothing up).
    nuevoConCabecera();
    fila("10000002", "35a");
    // The document is changed to the one already saved. The document's own rule does no lookup, so
    // only the save can catch it.
    escribe(1, 2, "10000001");
    // Exactly one text: the save refuses before asking for confirmation, naming formulario 000001
    // and establishment 1102. Nothing is written.
    QCOMPARE(graba(), QStringList{"Este DNI y el Orden (Hijo) ya fueron ingresados anteriormente en el formulario:"
                                  "000001 Codigo de Establecimiento 1102, verifique...!!!"});
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro").toInt(), 1);
    // With a new document the save goes through as 000002 and keeps the age 35 typed earlier.
    escribe(1, 2, "10000003");
    QVERIFY2(graba().join("|").contains(QString::fromUtf8("Grabado con el Nº :::>   000002")),
             qPrintable(e->textos().join("|")));
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro WHERE NroFormula = '000002' AND CNroDNI = '10000003' "
                              "AND Edad = 35").toInt(),
             1);

    // Closed, the connection opened again, and opened: the screen saves on.
    m_f->close();
    // The database connection is closed and opened again while the screen is closed. The next save
    // must still find the earlier rows and continue the numbering at 000003.
    gConexion.close();
    AbreConexion();
    abre();
    nuevoConCabecera();
    fila("10000004", "50a");
    escribe(1, 2, "10000003");
    QVERIFY2(graba().join("|").contains("formulario:000002 Codigo de Establecimiento 1102"),
             qPrintable(e->textos().join("|")));
    escribe(1, 2, "10000004");
    QVERIFY2(graba().join("|").contains(QString::fromUtf8("Grabado con el Nº :::>   000003")),
             qPrintable(e->textos().join("|")));
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro").toInt(), 3);
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_MAIN(tst_registro_ui)
#include "tst_registro_ui.moc"
