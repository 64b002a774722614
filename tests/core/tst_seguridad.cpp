// The login and the first-run chain of a new installation, driven through the
// screens' object names, the registry of screens and the seams.
#include "app/registro_pantallas.h"
#include "catalogs/FrmUsuario.h"
#include "core/arranque.h"
#include "core/frmbuscar.h"
#include "core/frmconfigura.h"
#include "core/frmprincipal.h"
#include "core/frmseguridad.h"
#include "core/globales.h"
#include "core/pantallas.h"
#include "platform/passwords.h"
#include "support/entorno.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

// A test's installation with the shell's screens registered and, at its end,
// the main window gone.
struct Instalacion : Entorno {
    // Only the configuration and search screens are registered, with no user screen, so the
    // first-run chain stops where that screen would open unless a test adds it with
    // RegistraPantallas.
    Instalacion() {
        pantallas::limpia();
        pantallas::registra("frmconfigura", [](QWidget* p) { return new frmconfigura(p); });
        pantallas::registra("frmbuscar", [](QWidget* p) { return new frmbuscar(p); });
        OlvidaPrincipal();
    }
    ~Instalacion() {
        OlvidaPrincipal();
        pantallas::limpia();
    }
};

// Sets both texts and clicks the accept button directly, with no key events or focus moves, so the
// login need not even be shown.
void ingresa(frmseguridad& login, const QString& usuario, const QString& clave) {
    login.txtusuario->setText(usuario);
    login.txtclave->setText(clave);
    login.chameleonButton1->click();
}

// kTitulo is the title on an ordinary start; kTituloConfigura is the one shown right after a
// configuration done in the same run.
const QString kTitulo = "VACUNACION CONTRA LA INFLUENZA KELTO 2010 - ";
const QString kTituloConfigura = QString::fromUtf8("CAMPAÑA DE VACUNACION CONTRA LA INFLUENZA 'KELTO' 2010 - ");

// Compares as strings, so an int 11 matches an entry whose data is "11". It returns -1 when
// absent, and setCurrentIndex(-1) then leaves nothing chosen.
int indiceDe(QComboBox* c, const QVariant& codigo) {
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toString() == codigo.toString()) return i;
    return -1;
}

// The configuration at the directorate level, as the user does it.
int configuraDisa(QDialog* d, int disa) {
    auto* f = qobject_cast<frmconfigura*>(d);
    if (!f) return 0;
    f->SSTab1->setCurrentIndex(0);
    f->DataCombo1->setCurrentIndex(indiceDe(f->DataCombo1, disa));
    f->chameleonButton3->click();
    return 1;
}

}  // namespace

class tst_seguridad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void instalacionConfigurada_data();
    void instalacionConfigurada();
    void nombreDelPunto_data();
    void nombreDelPunto();
    void teclasEnter();
    void salirNoTocaLaBase();
    void primeraClaveDelAdministrador();
    void primeraClaveVaciaSeRechaza();
    void primerArranqueNivel1HastaLaVentanaPrincipal();
    void primerArranqueNivel4HastaLaVentanaPrincipal();
    void salirDeLaConfiguracionTerminaElPrograma();
    void cadenaCompletaConLaPantallaDeUsuarios();
    void salirDeLaPantallaDeUsuariosTerminaElPrograma();
    void tipoVacioMandaAConfigurar();
};

// The password is matched trimmed and in any case, the login likewise. Injected text is just an
// unknown login, and ADMIN has no stored password in this setup, so an empty one is refused.
void tst_seguridad::instalacionConfigurada_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("clave correcta") << "PEPE" << "secreta" << "";
    QTest::newRow("clave en mayúsculas") << "PEPE" << "SeCReTa" << "";
    QTest::newRow("clave con blancos") << "PEPE" << "  secreta " << "";
    QTest::newRow("login en minúsculas") << " pepe" << "secreta" << "";
    QTest::newRow("clave equivocada") << "PEPE" << "otra" << "Clave Incorrecta, verifique....";
    QTest::newRow("clave vacía") << "PEPE" << "" << "Clave Incorrecta, verifique....";
    QTest::newRow("usuario desconocido") << "NADIE" << "secreta" << "Usuario Incorrecto, verifique....";
    QTest::newRow("usuario inyectado") << "x' OR '1'='1" << "secreta" << "Usuario Incorrecto, verifique....";
    QTest::newRow("sin clave guardada") << "ADMIN" << "" << "Clave Incorrecta, verifique....";
}

void tst_seguridad::instalacionConfigurada() {
    QFETCH(QString, usuario);
    QFETCH(QString, clave);
    QFETCH(QString, mensaje);
    Instalacion e;
    e.configuraPunto(1, 11);
    e.ingresaUsuario("PEPE", "12345678", "secreta");
    // The globals set while seeding are cleared, so a success can only come from the login itself.
    LimpiaGlobales();
    frmseguridad login;
    QVERIFY(login.load());
    login.show();
    ingresa(login, usuario, clave);

    if (mensaje.isEmpty()) {
        QVERIFY(e.mensajes.isEmpty());
        QVERIFY(!login.isVisible());
        QVERIFY(PrincipalVisible());
        QVERIFY(Principal()->isMaximized());
        QCOMPARE(Principal()->windowTitle(), kTitulo + "DIRECCION REGIONAL DE SALUD VALLEVERDE");
        QCOMPARE(Principal()->Panel(4), QString("DIRECCION REGIONAL DE SALUD VALLEVERDE"));
        QCOMPARE(Principal()->Panel(3), QString("PEPE - ANA PEREZ"));
        QCOMPARE(gUsuario.toString(), QString("PEPE"));
        QCOMPARE(gDniUsuario.toString(), QString("12345678"));
        // Type "1" is the directorate level, with network "00" and establishment 0.
        QCOMPARE(gTipo.toString(), QString("1"));
        QCOMPARE(gCodDisa.toInt(), 11);
        QCOMPARE(gCodRed.toString(), QString("00"));
        QCOMPARE(gCodEst, qint64(0));
        QVERIFY(!ProgramaTerminado());
    } else {
        QCOMPARE(e.textos(), QStringList{mensaje});
        QCOMPARE(e.mensajes[0].title, QString("Acceso denegado"));
        QCOMPARE(e.mensajes[0].icon, QMessageBox::Critical);
        QVERIFY(login.isVisible());
        QVERIFY(!Principal());
        // An unknown user puts focus back on the user box; a wrong password puts it on the
        // password box.
        QCOMPARE(login.focusWidget(),
                 mensaje.startsWith("Usuario") ? login.txtusuario : login.txtclave);
        // The typed texts stay, the password lower-cased, for another try.
        QCOMPARE(login.txtclave->text(), clave.toLower());
        QCOMPARE(login.txtusuario->text(), usuario);
    }
}

// The point's name depends on the level: a network gets the prefix "Red ", a micro-network
// "MicroRed ", an establishment its bare name. A missing directorate row gives "0" and a missing
// network row gives "".
void tst_seguridad::nombreDelPunto_data() {
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("disa");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("mred");
    QTest::addColumn<qint64>("est");
    QTest::addColumn<QString>("punto");
    QTest::newRow("red") << 2 << 11 << "02" << "00" << qint64(0) << "Red RED DE SALUD RIO CLARO";
    QTest::newRow("microred") << 3 << 24 << "01" << "02" << qint64(0) << "MicroRed MICRORED CHACRAPAMPA";
    QTest::newRow("establecimiento") << 4 << 24 << "02" << "01" << qint64(2502) << "SANTA ROSA DE LAS NIEVES";
    QTest::newRow("disa sin fila") << 1 << 99 << "00" << "00" << qint64(0) << "0";
    QTest::newRow("red sin fila") << 2 << 11 << "77" << "00" << qint64(0) << "";
}

void tst_seguridad::nombreDelPunto() {
    QFETCH(int, tipo);
    QFETCH(int, disa);
    QFETCH(QString, red);
    QFETCH(QString, mred);
    QFETCH(qint64, est);
    QFETCH(QString, punto);
    Instalacion e;
    e.configuraPunto(tipo, disa, red, mred, est);
    e.ingresaUsuario("PEPE", "12345678", "secreta");
    LimpiaGlobales();
    frmseguridad login;
    QVERIFY(login.load());
    // The login is typed in lower case against the stored "PEPE".
    ingresa(login, "pepe", "secreta");
    QVERIFY(PrincipalVisible());
    QCOMPARE(gPuntoDigitacion.toString(), punto);
    // The title is the prefix plus the point's name, even when that name is empty.
    QCOMPARE(Principal()->windowTitle(), kTitulo + punto);
    QCOMPARE(gCodEst, est);
}

void tst_seguridad::teclasEnter() {
    Instalacion e;
    e.configuraPunto(1, 11);
    e.ingresaUsuario("PEPE", "12345678", "secreta");
    frmseguridad login;
    QVERIFY(login.load());
    login.show();
    login.txtusuario->setText("PEPE");
    login.txtclave->setText("secreta");
    QCOMPARE(login.txtclave->displayText(), QString("*******"));     // the password shows as asterisks
    // Return in the user box moves focus to the password box and selects its whole text.
    QTest::keyClick(login.txtusuario, Qt::Key_Return);
    QCOMPARE(login.focusWidget(), login.txtclave);
    QCOMPARE(login.txtclave->selectedText(), QString("secreta"));
    QTest::keyClick(login.txtclave, Qt::Key_Return);
    QCOMPARE(login.focusWidget(), login.chameleonButton1);
    // Return in the password box only moves focus to the accept button.
    QVERIFY(!Principal());       // Enter in the password box does not log in by itself
    QTest::keyClick(login.chameleonButton1, Qt::Key_Return);
    QVERIFY(PrincipalVisible());
}

// A fresh installation whose ADMIN has no password: leaving with chameleonButton2 ends the
// program, writes no password and raises no message.
void tst_seguridad::salirNoTocaLaBase() {
    Instalacion e;
    frmseguridad login;
    QVERIFY(login.load());
    login.show();
    login.txtclave->setText("algo");
    QTest::keyClick(&login, Qt::Key_Escape);      // Esc does nothing
    QVERIFY(login.isVisible());
    QVERIFY(!ProgramaTerminado());
    login.chameleonButton2->click();
    QVERIFY(ProgramaTerminado());
    QVERIFY(!login.isVisible());
    QVERIFY(gConexion.scalar("SELECT CCla_Usu FROM T_Usuario").isNull());
    QVERIFY(e.mensajes.isEmpty());
}

// A fresh installation: the proposed "admin" with a password partly in
// capitals. The user screen is not part of this registry, so the chain stops
// there as if the user had left it.
void tst_seguridad::primeraClaveDelAdministrador() {
    // In a fresh installation, load() proposes the login; it is used as shown. No FrmUsuario is
    // registered, so after the two warnings no screen opens and the program ends.
    Instalacion e;
    frmseguridad login;
    QVERIFY(login.load());
    login.show();
    ingresa(login, login.txtusuario->text(), " MiClave ");

    QCOMPARE(e.textos(), (QStringList{QString::fromUtf8("Recuerde su contraseña...!!!"),
                                      "Falta actualizar los datos de: DNI,  Nombres, Apellidos del ADMIN"}));
    for (const auto& m : e.mensajes) {
        QCOMPARE(m.title, QString("Sistema"));
        QCOMPARE(m.icon, QMessageBox::Warning);
    }
    // " MiClave " is stored as a hash of "miclave": trimmed and lower-cased, with no plain text in
    // the column, and verified in either case.
    const QString guardada = gConexion.scalar("SELECT CCla_Usu FROM T_Usuario WHERE CUsuario = 'ADMIN'").toString();
    QVERIFY(!guardada.contains("miclave", Qt::CaseInsensitive));
    QVERIFY(passwords::verify(guardada, "miclave"));
    QVERIFY(passwords::verify(guardada, "MICLAVE"));
    QCOMPARE(gUsuario.toString(), QString("ADMIN"));
    // A first run leaves gPrimeraVez "1", placeholder names "ADMIN", the DNI 99999999 and gClave
    // in lower case.
    QCOMPARE(gPrimeraVez, QString("1"));
    QCOMPARE(gApePaterno.toString(), QString("ADMIN"));
    QCOMPARE(gApeMaterno.toString(), QString("ADMIN"));
    QCOMPARE(gNombres.toString(), QString("ADMIN"));
    QCOMPARE(gDniUsuario.toString(), QString("99999999"));
    QCOMPARE(gClave, QString("miclave"));
    QCOMPARE(gNomUsuario.toString(), QString("ADMIN ADMIN"));
    QVERIFY(!login.isVisible());
    QVERIFY(e.modales.isEmpty());
    QVERIFY(!PrincipalVisible());
    QVERIFY(ProgramaTerminado());
}

// Blanks alone count as an empty password; the message quotes the login as typed, and nothing is
// stored.
void tst_seguridad::primeraClaveVaciaSeRechaza() {
    Instalacion e;
    frmseguridad login;
    QVERIFY(login.load());
    login.show();
    ingresa(login, "admin", "   ");
    QCOMPARE(e.textos(), QStringList{QString::fromUtf8("Asigne una contraseña para el Usuario [admin]...!!!")});
    QCOMPARE(login.focusWidget(), login.txtclave);
    QVERIFY(login.isVisible());
    QVERIFY(gConexion.scalar("SELECT CCla_Usu FROM T_Usuario").isNull());
    QVERIFY(!ProgramaTerminado());

    // With the password set but the account not completed, an empty password
    // is refused with its own text; a wrong one is denied.
    gConexion.exec("UPDATE T_Usuario SET CCla_Usu = ?", {passwords::hash("buena")});
    e.limpiaMensajes();
    ingresa(login, "admin", "");
    QCOMPARE(e.textos(), QStringList{QString::fromUtf8("Ingrese su contraseña...!!!")});
    e.limpiaMensajes();
    ingresa(login, "admin", "mala");
    QCOMPARE(e.textos(), QStringList{"Clave Incorrecta, verifique...."});
    QCOMPARE(e.mensajes[0].title, QString("Acceso denegado"));
    QVERIFY(login.isVisible());
}

// The whole first run at the directorate level: the first password, the
// account completed (as the user screen leaves it), the configuration and the
// main window; then a second start logs straight in.
void tst_seguridad::primerArranqueNivel1HastaLaVentanaPrincipal() {
    // The first block runs the first-password step; with no user screen registered it ends the
    // program, and the scope destroys that login before the next one.
    Instalacion e;
    {
        frmseguridad login;
        QVERIFY(login.load());
        ingresa(login, "admin", "Clave1");
        QVERIFY(ProgramaTerminado());
    }
    OlvidaPrincipal();
    // Writes the account data directly, as the user screen would leave it, so the next login goes
    // on to the configuration.
    gConexion.exec("UPDATE T_Usuario SET DNI = '40506070', CApP_Usu = 'QUISPE', CApM_Usu = 'MAMANI', "
                   "CNombre = 'ROSA', CNom_Usu = 'QUISPE MAMANI ROSA' WHERE CUsuario = 'ADMIN'");
    e.limpiaMensajes();
    e.alModal = [](QDialog* d) { return configuraDisa(d, 11); };
    {
        frmseguridad login;
        QVERIFY(login.load());
        login.show();
        // "CLAVE1" matches the "Clave1" given on the first run, since both are lower-cased.
        ingresa(login, "admin", "CLAVE1");
        QVERIFY(!login.isVisible());
    }
    QCOMPARE(e.modales, QStringList{"frmconfigura"});
    // The missing configuration is announced first, and then the configuration screen's save
    // confirms.
    QCOMPARE(e.textos(), (QStringList{QString::fromUtf8("Falta Configurar Punto de Digitación...."),
                                      QString::fromUtf8("Información fue Grabada correctamente...")}));
    QCOMPARE(e.mensajes[1].title, QString("Mensaje"));
    QVERIFY(!ProgramaTerminado());
    QVERIFY(PrincipalVisible());
    QCOMPARE(Principal()->windowTitle(), kTituloConfigura + "DIRECCION REGIONAL DE SALUD VALLEVERDE");
    // Right after the configuration, panel 3 shows the login with only the first name; a later
    // start shows name and surname.
    QCOMPARE(Principal()->Panel(3), QString("ADMIN - ROSA"));
    QCOMPARE(Principal()->Panel(4), QString("DIRECCION REGIONAL DE SALUD VALLEVERDE"));
    QCOMPARE(gNomDisa, QString("DIRECCION REGIONAL DE SALUD VALLEVERDE"));
    QCOMPARE(gDesDpto.toString(), QString("VALLEVERDE"));

    // The single configuration row: directorate 11, its acronym, network and micro-network "00",
    // establishment 0 with an empty text copy, the date from the environment's clock, and form
    // number 0.
    auto fila = gConexion.queryOne("SELECT * FROM T_Sistema");
    QVERIFY(fila);
    QCOMPARE(fila->number("CCod_Disa"), 11);
    QCOMPARE(fila->text("CAcro_DISA"), QString("DVV"));
    QCOMPARE(fila->text("CCod_RED"), QString("00"));
    QCOMPARE(fila->text("CCod_MREC"), QString("00"));
    QCOMPARE(fila->text("CTipo"), QString("1"));
    QCOMPARE(fila->number("CCOD_EST"), 0);
    QCOMPARE(fila->text("CCOD_EST1"), QString(""));
    QCOMPARE(fila->text("Fecha"), QString("10/05/2010"));
    QCOMPARE(fila->text("Activo"), QString("1"));
    QCOMPARE(fila->number("NNro_Formulario"), 0);

    // A second start.
    OlvidaPrincipal();
    LimpiaGlobales();
    e.limpiaMensajes();
    e.modales.clear();
    frmseguridad login;
    QVERIFY(login.load());
    ingresa(login, "admin", "clave1");
    QVERIFY(e.mensajes.isEmpty());
    QVERIFY(e.modales.isEmpty());
    QCOMPARE(Principal()->windowTitle(), kTitulo + "DIRECCION REGIONAL DE SALUD VALLEVERDE");
    QCOMPARE(gDniUsuario.toString(), QString("40506070"));
    QCOMPARE(gNomUsuario.toString(), QString("ROSA QUISPE"));
}

// The same at the establishment level, the establishment picked through the
// search dialog opened over the configuration screen.
void tst_seguridad::primerArranqueNivel4HastaLaVentanaPrincipal() {
    Instalacion e;
    // The password and names are already set, so the login goes straight to the configuration.
    gConexion.exec("UPDATE T_Usuario SET CCla_Usu = ?, DNI = '40506070', CApP_Usu = 'QUISPE', "
                   "CApM_Usu = 'MAMANI', CNombre = 'ROSA'",
                   {passwords::hash("clave1")});
    QString nombreEnLista;
    e.alModal = [&](QDialog* d) {
        if (auto* f = qobject_cast<frmconfigura*>(d)) {
            // Tab 3 is the establishment level. Choosing directorate 24 and clicking
            // chameleonButton1 opens frmbuscar, whose pick fills Text2 before the save with
            // chameleonButton3.
            f->SSTab1->setCurrentIndex(3);
            f->DataCombo7->setCurrentIndex(indiceDe(f->DataCombo7, 24));
            f->chameleonButton1->click();
            nombreEnLista = f->Text2->text();
            f->chameleonButton3->click();
        } else if (auto* b = qobject_cast<frmbuscar*>(d)) {
            b->show();
            // Types "santa", searches with Return, then Return on the grid takes the found row.
            QTest::keyClicks(b->txtbusca, "santa");
            QTest::keyClick(b->txtbusca, Qt::Key_Return);
            QTest::keyClick(b->DataGrid1, Qt::Key_Return);
        }
        return 0;
    };
    frmseguridad login;
    QVERIFY(login.load());
    ingresa(login, "admin", "clave1");
    QCOMPARE(e.modales, (QStringList{"frmconfigura", "frmbuscar"}));
    // The configuration shows the establishment's full name; later starts show its bare name.
    QCOMPARE(nombreEnLista, QString("PUESTO DE SALUD SANTA ROSA DE LAS NIEVES"));
    QVERIFY(PrincipalVisible());
    QCOMPARE(Principal()->windowTitle(), kTituloConfigura + "PUESTO DE SALUD SANTA ROSA DE LAS NIEVES");
    QCOMPARE(gTipo.toString(), QString("4"));
    QCOMPARE(gCodEst, qint64(2502));
    QCOMPARE(gCodRed.toString(), QString("02"));
    QCOMPARE(gCodMRed.toString(), QString("01"));
    QCOMPARE(gNomDisa, QString("DIRECCION REGIONAL DE SALUD SIERRAZUL"));
    QCOMPARE(gDesProv.toString(), QString("SIERRAZUL"));
    QCOMPARE(gDesDist.toString(), QString("SIERRAZUL"));

    // CCOD_EST holds the code as a number and CCOD_EST1 the same code as text.
    auto fila = gConexion.queryOne("SELECT * FROM T_Sistema");
    QCOMPARE(fila->number("CCod_Disa"), 24);
    QCOMPARE(fila->text("CAcro_DISA"), QString("DSZ"));
    QCOMPARE(fila->text("CCod_RED"), QString("02"));
    QCOMPARE(fila->text("CCod_MREC"), QString("01"));
    QCOMPARE(fila->text("CTipo"), QString("4"));
    QCOMPARE(fila->number("CCOD_EST"), 2502);
    QCOMPARE(fila->text("CCOD_EST1"), QString("2502"));

    // The next start names the point by its establishment.
    OlvidaPrincipal();
    LimpiaGlobales();
    frmseguridad otro;
    QVERIFY(otro.load());
    // The login is given in capitals this time, and it is still accepted.
    ingresa(otro, "ADMIN", "clave1");
    QCOMPARE(Principal()->windowTitle(), kTitulo + "SANTA ROSA DE LAS NIEVES");
    QCOMPARE(Principal()->Panel(4), QString("SANTA ROSA DE LAS NIEVES"));
}

void tst_seguridad::salirDeLaConfiguracionTerminaElPrograma() {
    Instalacion e;
    gConexion.exec("UPDATE T_Usuario SET CCla_Usu = ?, CApP_Usu = 'QUISPE'", {passwords::hash("clave1")});
    // The handler reports -1 when Esc has closed the screen. Otherwise it leaves with
    // chameleonButton2, which ends the program with no configuration row written.
    e.alModal = [](QDialog* d) {
        auto* f = qobject_cast<frmconfigura*>(d);
        f->show();
        QTest::keyClick(f, Qt::Key_Escape);       // Esc does not leave the screen
        if (!f->isVisible()) return -1;
        f->chameleonButton2->click();
        return 0;
    };
    frmseguridad login;
    QVERIFY(login.load());
    ingresa(login, "admin", "clave1");
    QCOMPARE(e.modales, QStringList{"frmconfigura"});
    QVERIFY(ProgramaTerminado());
    QVERIFY(!PrincipalVisible());
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Sistema").toInt(), 0);
}

// A configuration row whose level is empty sends even a correct login to the
// configuration, which then completes that row instead of adding another.
void tst_seguridad::tipoVacioMandaAConfigurar() {
    Instalacion e;
    e.ingresaUsuario("PEPE", "12345678", "secreta");
    // A blank type counts as unconfigured even with a directorate and a form number set.
    gConexion.exec("INSERT INTO T_Sistema (CCod_Disa, CTipo, NNro_Formulario) VALUES (11, ' ', 7)");
    e.alModal = [](QDialog* d) { return configuraDisa(d, 24); };
    frmseguridad login;
    QVERIFY(login.load());
    ingresa(login, "PEPE", "secreta");
    // value(0) gives an empty string instead of failing when no message was raised.
    QCOMPARE(e.textos().value(0), QString::fromUtf8("Falta Configurar Punto de Digitación...."));
    QVERIFY(PrincipalVisible());
    // The blank row is completed in place: one row, type "1", directorate changed to 24, form
    // number 7 kept.
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Sistema").toInt(), 1);
    auto fila = gConexion.queryOne("SELECT * FROM T_Sistema");
    QCOMPARE(fila->text("CTipo"), QString("1"));
    QCOMPARE(fila->number("CCod_Disa"), 24);
    QCOMPARE(fila->number("NNro_Formulario"), 7);
}

// The whole chain with every screen of the program: the first password, the
// administrator's own data on the user screen, the configuration, the main window.
void tst_seguridad::cadenaCompletaConLaPantallaDeUsuarios() {
    Instalacion e;
    // Registers every screen of the program, FrmUsuario included, on top of the constructor's two.
    RegistraPantallas();
    QStringList clavesMostradas;
    e.alModal = [&](QDialog* d) {
        if (auto* u = qobject_cast<FrmUsuario*>(d)) {
            // The user screen opens with the login, the placeholder DNI and the first password
            // already lower-cased.
            clavesMostradas << u->Text1->text() << u->Text7->text() << u->Text3->text();
            u->show();
            u->Text7->setText("40506070");
            u->Text5->setText("QUISPE");
            u->Text6->setText("MAMANI");
            u->Text2->setText("ROSA");
            // The handler completes the account on the user screen and saves; any other dialog is
            // handled by configuraDisa with directorate 24.
            u->chameleonButton1->click();
            return 0;
        }
        return configuraDisa(d, 24);
    };
    frmseguridad login;
    QVERIFY(login.load());
    login.show();
    ingresa(login, "admin", "Primera");
    QCOMPARE(e.modales, (QStringList{"FrmUsuario", "frmconfigura"}));
    QCOMPARE(clavesMostradas, (QStringList{"ADMIN", "99999999", "primera"}));
    QVERIFY(!ProgramaTerminado());
    QVERIFY(PrincipalVisible());
    // Both screens are hidden once the chain reaches the main window.
    QVERIFY(!pantallas::instancia("FrmUsuario")->isVisible());
    QVERIFY(!pantallas::instancia("frmconfigura")->isVisible());
    QCOMPARE(Principal()->windowTitle(), kTituloConfigura + "DIRECCION REGIONAL DE SALUD SIERRAZUL");
    auto admin = gConexion.queryOne("SELECT * FROM T_Usuario WHERE CUsuario = 'ADMIN'");
    QCOMPARE(admin->text("DNI"), QString("40506070"));
    QVERIFY(passwords::verify(admin->text("CCla_Usu"), "primera"));
    QCOMPARE(gConexion.scalar("SELECT CTipo FROM T_Sistema").toString(), QString("1"));

    // The next start logs straight in.
    OlvidaPrincipal();
    LimpiaGlobales();
    e.modales.clear();
    e.limpiaMensajes();
    frmseguridad otro;
    QVERIFY(otro.load());
    // The password stored on the user screen is accepted in capitals on the next start.
    ingresa(otro, "admin", "PRIMERA");
    QVERIFY(e.modales.isEmpty());
    QVERIFY(e.mensajes.isEmpty());
    QCOMPARE(Principal()->windowTitle(), kTitulo + "DIRECCION REGIONAL DE SALUD SIERRAZUL");
    QCOMPARE(Principal()->Panel(3), QString("ADMIN - ROSA QUISPE"));
}

void tst_seguridad::salirDeLaPantallaDeUsuariosTerminaElPrograma() {
    Instalacion e;
    RegistraPantallas();
    // The handler returns -1 for any dialog but the user screen, where lvButtons_H1 leaves.
    e.alModal = [](QDialog* d) {
        auto* u = qobject_cast<FrmUsuario*>(d);
        if (!u) return -1;
        u->show();
        u->lvButtons_H1->click();
        return 0;
    };
    frmseguridad login;
    QVERIFY(login.load());
    ingresa(login, "admin", "primera");
    QCOMPARE(e.modales, QStringList{"FrmUsuario"});
    QVERIFY(ProgramaTerminado());
    // Leaving the user screen ends the program before any configuration row is written.
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Sistema").toInt(), 0);
}

QTEST_MAIN(tst_seguridad)
#include "tst_seguridad.moc"
