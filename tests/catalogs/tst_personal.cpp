// Supervisors and vaccinators over the real database: people created and
// found, and a change of document carried into Registro all or nothing.
#include "app/registro_pantallas.h"
#include "busqueda.h"
#include "catalogs/frmPersonal.h"
#include "core/globales.h"
#include "core/pantallas.h"
#include "support/entorno.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Each slot opens frmSupervisor or frmVacunador through the screen registry. It drives the screen
// through its buttons while Entorno records message boxes and answers modal dialogs through
// alModal and respuestas.
class tst_personal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs init before every test function. The registry is emptied and filled again, so
    // each test starts with fresh screens. A plain QDialog is registered under "frmbuscar" when
    // RegistraPantallas has not done so, which gives the search a dialog that Busqueda::elige can
    // intercept.
    void init();
    void aperturaEnConsulta_data();
    void aperturaEnConsulta();
    void creadoYTextosRecortados_data();
    void creadoYTextosRecortados();
    void cambioDeDocumento_data();
    void cambioDeDocumento();
    void establecimientoNoDorvaYNuevoVuelveADorva();
    void busquedaDeEstablecimientos();
    void documentoAlEnterEnModificacion();
};

namespace {
// The directorate configured for the point. kDisa + 1 marks an establishment outside it.
const int kDisa = 12;

// A directorate with one health centre, another directorate's establishment
// and an institution outside the ministry.
void catalogo(Entorno& e) {
    // The point must be configured before the screens open, because their establishment checks use
    // this directorate. Of the three establishments, 1234 is active (ESTCEST "1"), 1240 is
    // inactive and 5678 belongs to the next directorate.
    e.configuraPunto(1, kDisa);
    gConexion.exec("INSERT INTO T_Ubigeo (CCodUbi, CCod_Dpto, CCod_Prov, CCod_Dist, CDesUbi) "
                   "VALUES ('150101', '15', '01', '01', 'LIMA')");
    const char* ins = "INSERT INTO T_Establec (CCod_Est, CNom_EST, CCodTEst, CCOD_DPTO, CCOD_PROV, CCOD_DIST, "
                      "CCOD_DISA, CCOD_RED, CCOD_MRED, ESTCEST) VALUES (?, ?, ?, '15', '01', '01', ?, '01', '01', ?)";
    gConexion.exec(ins, {1234, "SAN JUAN", "02", kDisa, "1"});
    gConexion.exec(ins, {1240, "EL CARMEN", "03", kDisa, "0"});
    gConexion.exec(ins, {5678, "DE OTRA DISA", "02", kDisa + 1, "1"});
    gConexion.exec("INSERT INTO Institucion (CCod_INS, CUnionIns, CDesIns) VALUES ('05', 'INS01', 'POLICIA')");
}

// Returns null unless showing the screen recorded exactly one new modal. It also returns null if
// the window does not become active, and the focus checks in the tests depend on that active
// window.
frmPersonal* abre(Entorno& e, const QString& pantalla) {
    const int antes = e.modales.size();
    pantallas::muestra(pantalla);
    auto* f = qobject_cast<frmPersonal*>(pantallas::instancia(pantalla));
    if (!f || e.modales.size() != antes + 1) return nullptr;
    f->activateWindow();
    if (!QTest::qWaitForWindowActive(f)) return nullptr;
    return f;
}

// The boxes in order are document, paternal surname, maternal surname, names and establishment
// code.
void llena(frmPersonal* f, const QString& dni, const QString& pat, const QString& mat, const QString& nom,
           const QString& est) {
    f->TxtDni->setText(dni);
    f->Text1->setText(pat);
    f->Text2->setText(mat);
    f->Text3->setText(nom);
    f->Text4->setText(est);
}

// The formula number is zero-padded to six digits, so nro 3 becomes "000003". Ordering by
// NroFormula then follows nro. Every row uses establishment 1234, and CCtrlEnvio defaults to "0".
void registro(int nro, const QVariant& supervisor, const QVariant& vacunador, const QString& envio = "0") {
    gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, "
                   "CSuperDNI, CVacuDNI, CCtrlEnvio) VALUES (1234, ?, '2010-05-03', 1, '70000000', '00', ?, ?, ?)",
                   {QString::number(nro).rightJustified(6, '0'), supervisor, vacunador, envio});
}

// Collects one column of Registro in formula order. The column name is pasted into the SQL, so
// callers pass only fixed column names.
QStringList columna(const QString& col) {
    QStringList l;
    for (const Row& r : gConexion.query("SELECT " + col + " FROM Registro ORDER BY NroFormula")) l << r.text(col);
    return l;
}
}  // namespace

void tst_personal::init() {
    pantallas::limpia();
    RegistraPantallas();
    if (!pantallas::existe("frmbuscar")) pantallas::registra("frmbuscar", [](QWidget* p) { return new QDialog(p); });
}

void tst_personal::aperturaEnConsulta_data() {
    QTest::addColumn<QString>("pantalla");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("supervisores") << "frmSupervisor" << "SUPERVISORES";
    QTest::newRow("vacunadores") << "frmVacunador" << "VACUNADORES";
}

// In browse mode every text box is empty and disabled, and DORVA is checked and locked. Buttons 1,
// 3 and 5 are enabled, while button 2 (modify) and button 4 (save) are disabled.
void tst_personal::aperturaEnConsulta() {
    QFETCH(QString, pantalla);
    QFETCH(QString, titulo);
    Entorno e;
    catalogo(e);
    frmPersonal* f = abre(e, pantalla);
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), titulo);
    // The registry must create the subclass whose class name equals the screen name.
    QCOMPARE(QString(f->metaObject()->className()), pantalla);
    for (QLineEdit* b : {f->TxtDni, f->Text1, f->Text2, f->Text3, f->Text4, f->Label14}) {
        QVERIFY(b->text().isEmpty());
        QVERIFY(!b->isEnabled());
    }
    QVERIFY(f->Check1->isChecked());
    QVERIFY(!f->Check1->isEnabled());
    QVERIFY(f->chameleonButton1->isEnabled());
    QVERIFY(f->chameleonButton3->isEnabled());
    QVERIFY(f->chameleonButton5->isEnabled());
    QVERIFY(!f->chameleonButton2->isEnabled());
    QVERIFY(!f->chameleonButton4->isEnabled());
    QCOMPARE(f->Check1->text(), QString("DORVA"));
    QCOMPARE(f->chameleonButton4->text(), QString("&Grabar"));
}

void tst_personal::creadoYTextosRecortados_data() {
    QTest::addColumn<QString>("pantalla");
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("palabra");
    QTest::newRow("supervisor") << "frmSupervisor" << "Integrante" << "Supervisor";
    QTest::newRow("vacunador") << "frmVacunador" << "T_Vacunador" << "Vacunador";
}

void tst_personal::creadoYTextosRecortados() {
    QFETCH(QString, pantalla);
    QFETCH(QString, tabla);
    QFETCH(QString, palabra);
    Entorno e;
    catalogo(e);
    frmPersonal* f = abre(e, pantalla);
    QVERIFY(f);
    f->chameleonButton1->click();
    QCOMPARE(QApplication::focusWidget(), f->TxtDni);
    llena(f, "11111111", " RAMOS ", "  ", " LUIS ", " 5678 ");
    // 5678 is an establishment of the next directorate, so the save is refused and focus goes to
    // the establishment box.
    f->chameleonButton4->click();
    QCOMPARE(e.textos(), QStringList{"Codigo de Establecimiento Mal registrado...!"});
    QCOMPARE(QApplication::focusWidget(), f->Text4);
    f->Text3->setText("");
    e.limpiaMensajes();
    // The establishment is still 5678 here, yet the missing name is what gets reported, so the
    // name is checked before the establishment.
    f->chameleonButton4->click();
    QCOMPARE(e.textos(), QStringList{"No ingreso el Nombre del " + palabra + "...!"});

    f->Text3->setText(" LUIS ");
    f->Text4->setText(" 1234 ");
    e.limpiaMensajes();
    f->chameleonButton4->click();
    // The saved row has trimmed texts and a Null maternal surname. CNombre joins paternal surname,
    // maternal surname and names with single spaces, so the empty maternal surname leaves two
    // spaces in "RAMOS  LUIS".
    QCOMPARE(e.textos(), QStringList{"Se ingreso los datos correctamente"});
    const auto fila = gConexion.queryOne("SELECT * FROM " + tabla);
    QVERIFY(fila);
    QCOMPARE(fila->text("DNI"), QString("11111111"));
    QCOMPARE(fila->text("CApP_Int"), QString("RAMOS"));
    QVERIFY(fila->value("CApM_Int").isNull());
    QCOMPARE(fila->text("CNom_Int"), QString("LUIS"));
    QCOMPARE(fila->text("CNombre"), QString("RAMOS  LUIS"));
    QCOMPARE(fila->text("CCod_Est"), QString("1234"));
    QCOMPARE(fila->number("BChkEnvio"), 0);
    QCOMPARE(fila->number("codenviado"), 0);
    // Browse again, the saved person still shown.
    QVERIFY(!f->TxtDni->isEnabled());
    QVERIFY(!f->chameleonButton4->isEnabled());
    QVERIFY(!f->chameleonButton2->isEnabled());
    // Only the saved values are trimmed; the box keeps what was typed.
    QCOMPARE(f->Text1->text(), QString(" RAMOS "));

    // The same document again for a new person.
    f->chameleonButton1->click();
    llena(f, "11111111", "OTRO", "", "OTRO", "1234");
    e.limpiaMensajes();
    f->chameleonButton4->click();
    QCOMPARE(e.textos(), QStringList{QString::fromUtf8("Número de DNI ya Existe")});
    // The refused duplicate leaves the table at one row.
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM " + tabla).toInt(), 1);
}

void tst_personal::cambioDeDocumento_data() {
    QTest::addColumn<QString>("pantalla");
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("propia");     // the column of Registro that names the person
    QTest::addColumn<QString>("otra");
    QTest::newRow("supervisor") << "frmSupervisor" << "Integrante" << "CSuperDNI" << "CVacuDNI";
    QTest::newRow("vacunador") << "frmVacunador" << "T_Vacunador" << "CVacuDNI" << "CSuperDNI";
}

void tst_personal::cambioDeDocumento() {
    QFETCH(QString, pantalla);
    QFETCH(QString, tabla);
    QFETCH(QString, propia);
    QFETCH(QString, otra);
    Entorno e;
    catalogo(e);
    // The person starts with BChkEnvio and codenviado at 1, so the check after the move can see
    // BChkEnvio reset to 0.
    gConexion.exec("INSERT INTO " + tabla +
                   " (DNI, CNombre, CApP_Int, CApM_Int, CNom_Int, CCod_Est, BChkEnvio, codenviado) "
                   "VALUES ('11111111', 'RAMOS SOTO LUIS', 'RAMOS', 'SOTO', 'LUIS', '1234', 1, 1)");
    // Rows naming the person in its role, in the other role, and someone else.
    const bool esSupervisor = propia == "CSuperDNI";
    // The person's document always goes into its own role's column and the other document into the
    // other column. For vaccinators this swaps the arguments to registro.
    auto fila = [&](int nro, const char* enSuRol, const char* enLaOtra, const QString& envio = "0") {
        if (esSupervisor) registro(nro, enSuRol, enLaOtra, envio);
        else registro(nro, enLaOtra, enSuRol, envio);
    };
    // Rows 1 and 2 name the person in its own role, and row 1 is already sent ("1"). Row 3 names
    // the person only in the other role, and row 4 names someone else. Only rows 1 and 2 may
    // follow the change of document.
    fila(1, "11111111", "22222222", "1");
    fila(2, "11111111", "22222222");
    fila(3, "33333333", "11111111");
    fila(4, "44444444", "22222222");

    frmPersonal* f = abre(e, pantalla);
    QVERIFY(f);
    Busqueda b;
    // Accepts the search row whose first column holds the document.
    e.alModal = b.elige(0, "11111111");
    f->chameleonButton3->click();
    QCOMPARE(b.veces, 1);
    QCOMPARE(f->TxtDni->text(), QString("11111111"));
    QCOMPARE(f->Text2->text(), QString("SOTO"));
    QCOMPARE(f->Label14->text(), QString("SAN JUAN"));
    QCOMPARE(f->Text4->text(), QString("1234"));
    QVERIFY(f->chameleonButton2->isEnabled());
    // After the search the modify button must hold focus.
    QCOMPARE(QApplication::focusWidget(), f->chameleonButton2);

    f->chameleonButton2->click();
    // Modify keeps the previous document in gdni, and the save compares it with TxtDni.
    QCOMPARE(f->gdni, QString("11111111"));
    QVERIFY(f->TxtDni->isEnabled());
    QVERIFY(f->Check1->isEnabled());
    QVERIFY(!f->chameleonButton3->isEnabled());
    QCOMPARE(QApplication::focusWidget(), f->Text1);

    // Declined: nothing changes anywhere, the screen stays in Modify.
    f->TxtDni->setText("55555555");
    // A No answer to the confirmation must leave Registro and the person untouched. The screen
    // also stays in modify mode with the new text.
    e.respuestas = {QMessageBox::No};
    f->chameleonButton4->click();
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(e.mensajes[0].title, QString("Pregunta..."));
    QVERIFY(e.mensajes[0].text.startsWith("Los datos que han sido registrados por este " +
                                          QString(esSupervisor ? "Supervisor" : "Vacunador")));
    QCOMPARE(columna(propia), (QStringList{"11111111", "11111111", "33333333", "44444444"}));
    QCOMPARE(f->TxtDni->text(), QString("55555555"));
    QVERIFY(f->chameleonButton4->isEnabled());

    // A failure half-way leaves every row as it was.
    gConexion.exec("CREATE TRIGGER no_borra BEFORE DELETE ON " + tabla +
                   " BEGIN SELECT RAISE(ABORT, 'borrado rechazado'); END");
    e.limpiaMensajes();
    f->chameleonButton4->click();
    QCOMPARE(e.mensajes.size(), 2);
    QCOMPARE(e.mensajes[1].icon, QMessageBox::Critical);
    QVERIFY(e.mensajes[1].text.contains("borrado rechazado"));
    QCOMPARE(columna(propia), (QStringList{"11111111", "11111111", "33333333", "44444444"}));
    QCOMPARE(gConexion.scalar("SELECT group_concat(DNI) FROM " + tabla).toString(), QString("11111111"));
    QVERIFY(f->chameleonButton4->isEnabled());

    // Accepted: the person and its rows move together.
    gConexion.exec("DROP TRIGGER no_borra");
    e.limpiaMensajes();
    f->chameleonButton4->click();
    QCOMPARE(e.textos().last(), QString("Se ingreso los datos correctamente"));
    // Rows 1 and 2 take the new document. Row 3 keeps the old one in the other role, and no
    // CCtrlEnvio value changes.
    QCOMPARE(columna(propia), (QStringList{"55555555", "55555555", "33333333", "44444444"}));
    QCOMPARE(columna(otra), (QStringList{"22222222", "22222222", "11111111", "22222222"}));
    QCOMPARE(columna("CCtrlEnvio"), (QStringList{"1", "0", "0", "0"}));
    const auto persona = gConexion.query("SELECT * FROM " + tabla);
    QCOMPARE(persona.size(), 1);
    QCOMPARE(persona[0].text("DNI"), QString("55555555"));
    QCOMPARE(persona[0].text("CNombre"), QString("RAMOS SOTO LUIS"));
    // The moved person's BChkEnvio is reset to 0.
    QCOMPARE(persona[0].number("BChkEnvio"), 0);
    QVERIFY(!f->chameleonButton4->isEnabled());
    QVERIFY(!f->Check1->isEnabled());

    // Modified again without changing the document: no question.
    e.alModal = b.elige(0, "55555555");
    f->chameleonButton3->click();
    f->chameleonButton2->click();
    f->Text3->setText("LUIS ALBERTO");
    e.limpiaMensajes();
    f->chameleonButton4->click();
    QCOMPARE(e.textos(), QStringList{"Se ingreso los datos correctamente"});
    QCOMPARE(gConexion.scalar("SELECT CNom_Int FROM " + tabla).toString(), QString("LUIS ALBERTO"));
    QCOMPARE(columna(propia), (QStringList{"55555555", "55555555", "33333333", "44444444"}));
}

void tst_personal::establecimientoNoDorvaYNuevoVuelveADorva() {
    Entorno e;
    catalogo(e);
    // A vaccinator whose establishment is the institution code INS01 and whose maternal surname is
    // Null.
    gConexion.exec("INSERT INTO T_Vacunador (DNI, CNombre, CApP_Int, CApM_Int, CNom_Int, CCod_Est) "
                   "VALUES ('11111111', 'ROJAS  ANA', 'ROJAS', NULL, 'ANA', 'INS01')");
    frmPersonal* f = abre(e, "frmVacunador");
    QVERIFY(f);
    Busqueda b;
    e.alModal = b.elige(0, "11111111");
    f->chameleonButton3->click();
    QCOMPARE(f->Text2->text(), QString());
    // The name shown is the establishment's whose code is the text's numeric
    // value: for an institution's code, the delivered "all" row 0.
    QCOMPARE(f->Label14->text(), QString("TODOS LOS ESTABLECIMIENTOS"));
    // The box comes back checked even though INS01 is not in the establishment catalog. Saving it
    // unchanged is therefore refused with the catalog message.
    QVERIFY(f->Check1->isChecked());
    f->chameleonButton2->click();
    f->chameleonButton4->click();
    QCOMPARE(e.textos(), QStringList{"Codigo de Establecimiento Mal registrado...!"});
    f->Check1->setChecked(false);
    f->Text4->setText("XYZ");
    e.limpiaMensajes();
    f->chameleonButton4->click();
    // With DORVA unchecked the code must be an institution's, so "XYZ" is refused and "INS01" is
    // accepted.
    QCOMPARE(e.textos(), QStringList{"Codigo de Establecimiento No DORVA Mal registrado...!"});
    f->Text4->setText("INS01");
    e.limpiaMensajes();
    f->chameleonButton4->click();
    QCOMPARE(e.textos(), QStringList{"Se ingreso los datos correctamente"});
    // The unchecked state survives the save.
    QVERIFY(!f->Check1->isChecked());

    // A new person is given an establishment of the catalog again.
    f->chameleonButton1->click();
    // New checks and locks DORVA again, whatever the previous person had.
    QVERIFY(f->Check1->isChecked());
    QVERIFY(!f->Check1->isEnabled());
    llena(f, "22222222", "SOTO", "", "EVA", "1240");
    e.limpiaMensajes();
    f->chameleonButton4->click();
    QCOMPARE(e.textos(), QStringList{"Se ingreso los datos correctamente"});

    // "&Nuevo" in the middle of a modification leaves no way to mark the new
    // person as outside the ministry.
    Busqueda otra;
    // A separate Busqueda for the second person, who has document 22222222 and establishment 1240.
    e.alModal = otra.elige(0, "22222222");
    f->chameleonButton3->click();
    f->chameleonButton2->click();
    QVERIFY(f->Check1->isEnabled());
    f->Check1->setChecked(false);
    f->chameleonButton1->click();
    QVERIFY(f->Check1->isChecked());
    QVERIFY(!f->Check1->isEnabled());
}

void tst_personal::busquedaDeEstablecimientos() {
    Entorno e;
    catalogo(e);
    frmPersonal* f = abre(e, "frmSupervisor");
    QVERIFY(f);
    // The establishment search is enabled once the screen is in new mode.
    f->chameleonButton1->click();
    QVERIFY(f->cmdBuscar->isEnabled());
    Busqueda b;
    e.alModal = b.elige(0, "1234");
    f->cmdBuscar->click();
    QCOMPARE(b.veces, 1);
    // The directorate's establishments only, inactive ones included, by code.
    QStringList codigos;
    // The search returns 1234 and the inactive 1240 in code order, and leaves out 5678 from the
    // next directorate. Its rows also carry the district's CCodUbi from T_Ubigeo.
    for (const Row& r : b.filas) codigos << r[0].toString();
    QCOMPARE(codigos, (QStringList{"1234", "1240"}));
    QCOMPARE(b.filas[0].text("CCodUbi"), QString("150101"));
    QCOMPARE(f->Text4->text(), QString("1234"));
    QCOMPARE(f->Label14->text(), QString("C.S. SAN JUAN"));
    // Choosing an establishment fills the code and the name label, then moves focus to the save
    // button.
    QCOMPARE(QApplication::focusWidget(), f->chameleonButton4);
    QCOMPARE(gTituloBusca, QString("ESTABLECIMIENTOS"));
}

// During a modification, Enter in the document box accepts the person's own document silently and
// moves on to the paternal surname. Another supervisor's document is refused with focus kept. A
// vaccinator's document lives in another table, so it passes without a new message.
void tst_personal::documentoAlEnterEnModificacion() {
    Entorno e;
    catalogo(e);
    gConexion.exec("INSERT INTO Integrante (DNI, CNombre, CApP_Int, CNom_Int, CCod_Est) VALUES "
                   "('11111111', 'A  B', 'A', 'B', '1234'), ('22222222', 'C  D', 'C', 'D', '1234')");
    gConexion.exec("INSERT INTO T_Vacunador (DNI, CNombre, CApP_Int, CNom_Int, CCod_Est) VALUES "
                   "('33333333', 'E  F', 'E', 'F', '1234')");
    frmPersonal* f = abre(e, "frmSupervisor");
    QVERIFY(f);
    Busqueda b;
    e.alModal = b.elige(0, "11111111");
    f->chameleonButton3->click();
    f->chameleonButton2->click();
    f->TxtDni->setFocus();
    // A document equal to the one being modified counts as the person's own, not as an existing
    // one.
    QTest::keyClick(f->TxtDni, Qt::Key_Return);              // its own document
    QVERIFY(e.mensajes.isEmpty());
    QCOMPARE(QApplication::focusWidget(), f->Text1);
    f->TxtDni->setFocus();
    f->TxtDni->setText("22222222");
    QTest::keyClick(f->TxtDni, Qt::Key_Return);
    QCOMPARE(e.textos(), QStringList{QString::fromUtf8("Número de DNI ya Existe")});
    QCOMPARE(QApplication::focusWidget(), f->TxtDni);
    f->TxtDni->setText("33333333");                          // a vaccinator's: not this screen's
    QTest::keyClick(f->TxtDni, Qt::Key_Return);
    // The count stays at 1 because only the earlier refusal was recorded.
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(QApplication::focusWidget(), f->Text1);
}

QTEST_MAIN(tst_personal)
#include "tst_personal.moc"
