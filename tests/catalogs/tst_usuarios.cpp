// The user accounts screen over the real database: the administrator's first
// run, and ordinary accounts created, found and modified.
#include "app/registro_pantallas.h"
#include "busqueda.h"
#include "catalogs/FrmUsuario.h"
#include "catalogs/campos_catalogos.h"
#include "core/globales.h"
#include "core/pantallas.h"
#include "platform/passwords.h"
#include "support/entorno.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class tst_usuarios : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void primeraVezHastaLaConfiguracion();
    void primeraVezConPuntoConfigurado();
    void cuentaCreadaEncontradaYModificada();
    void teclasDeLosCamposYLoginGenerado();
    void documentoAlEnter_data();
    void documentoAlEnter();
    void loginLargoYClaveEnBlancoRechazados();
    void busquedaCanceladaNoCambiaNada();
    void coloresDeLosCampos();
    void loginConEnieNoSeRepite();
    void errorAlLeerClaveSeMuestra();
    void letrasEnMayusculasAlTeclear_data();
    void letrasEnMayusculasAlTeclear();
};

namespace {
// The administrator's state right after the login's first-password path.
void loginPrimeraVez(const QString& clave) {
    gConexion.exec("UPDATE T_Usuario SET CCla_Usu = ? WHERE CUsuario = 'ADMIN'", {passwords::hash(clave)});
    gUsuario = "ADMIN";
    gNomUsuario = "ADMIN ADMIN";
    gPrimeraVez = "1";
    gApePaterno = gApeMaterno = gNombres = "ADMIN";
    gDniUsuario = "99999999";
    gClave = clave;
}

FrmUsuario* abre(Entorno& e) {
    const int antes = e.modales.size();
    pantallas::muestra("FrmUsuario");
    auto* f = qobject_cast<FrmUsuario*>(pantallas::instancia("FrmUsuario"));
    if (!f || e.modales.size() != antes + 1) return nullptr;
    f->activateWindow();
    if (!QTest::qWaitForWindowActive(f)) return nullptr;
    return f;
}

void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

// Typed key by key, letters outside ASCII included.
void teclea(QWidget* w, const QString& texto) {
    for (QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

void escribe(QLineEdit* box, const QString& texto) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, texto);
}
}  // namespace

void tst_usuarios::init() {
    pantallas::limpia();
    RegistraPantallas();
    // The search dialog is stood in for by Busqueda through the modal seam.
    if (!pantallas::existe("frmbuscar")) pantallas::registra("frmbuscar", [](QWidget* p) { return new QDialog(p); });
}

void tst_usuarios::primeraVezHastaLaConfiguracion() {
    Entorno e;
    if (!pantallas::existe("frmconfigura"))
        pantallas::registra("frmconfigura", [](QWidget* p) { return new QDialog(p); });
    loginPrimeraVez("Secreta");
    FrmUsuario* f = abre(e);
    QVERIFY(f);
    QVERIFY(f->enPrimeraVez());

    // The boxes show what the login left; only the login box stays closed.
    QCOMPARE(f->Text1->text(), QString("ADMIN"));
    QVERIFY(f->Text1->isReadOnly());
    QCOMPARE(f->Text7->text(), QString("99999999"));
    QCOMPARE(f->Text5->text(), QString("ADMIN"));
    QCOMPARE(f->Text3->text(), QString("Secreta"));
    QCOMPARE(f->Text4->text(), QString("Secreta"));
    QVERIFY(!f->Text7->isReadOnly());
    QVERIFY(f->chameleonButton1->isEnabled());
    QVERIFY(!f->chameleonButton3->isEnabled());
    QCOMPARE(QApplication::focusWidget(), f->chameleonButton2);

    f->chameleonButton1->click();
    QCOMPARE(e.textos(), QStringList{QString::fromUtf8("Número de DNI no es correcto")});
    QCOMPARE(QApplication::focusWidget(), f->Text7);

    escribe(f->Text7, "41234567");
    e.limpiaMensajes();
    f->chameleonButton1->click();
    QCOMPARE(e.textos(), QStringList{"Debe de cambiarse los apellidos"});
    QCOMPARE(QApplication::focusWidget(), f->Text5);
    QCOMPARE(gConexion.scalar("SELECT DNI FROM T_Usuario WHERE CUsuario = 'ADMIN'").toString(),
             QString("99999999"));

    escribe(f->Text5, "quispe");
    enter(f->Text5);
    escribe(f->Text6, "mamani");
    enter(f->Text6);
    escribe(f->Text2, "rosa");
    enter(f->Text2);
    QCOMPARE(f->Text1->text(), QString("ADMIN"));   // never regenerated in the first run
    e.limpiaMensajes();
    f->chameleonButton1->click();
    QCOMPARE(e.textos(), (QStringList{"Se ingreso los datos correctamente",
                                      QString::fromUtf8("Falta Configurar Punto de Digitación....")}));
    QCOMPARE(e.mensajes[0].icon, QMessageBox::Warning);
    QCOMPARE(e.modales.last(), QString("frmconfigura"));
    QVERIFY(!f->isVisible());

    const auto admin = gConexion.queryOne("SELECT * FROM T_Usuario WHERE CUsuario = 'ADMIN'");
    QVERIFY(admin);
    QCOMPARE(admin->text("CUsuario"), QString("ADMIN"));      // the login is not rewritten
    QCOMPARE(admin->text("DNI"), QString("41234567"));
    QCOMPARE(admin->text("CApP_Usu"), QString("QUISPE"));
    QCOMPARE(admin->text("CNom_Usu"), QString("QUISPE MAMANI ROSA"));
    QCOMPARE(admin->text("CNombre"), QString("ROSA"));
    QCOMPARE(admin->number("Activo"), 1);
    QCOMPARE(admin->text("DFecha"), QString("2010-05-10"));
    QVERIFY(passwords::verify(admin->text("CCla_Usu"), "SECRETA"));
    QVERIFY(!admin->text("CCla_Usu").contains("ecreta", Qt::CaseInsensitive));
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Usuario").toInt(), 1);

    // The login's values stay as they were, but for the name that the
    // status bar shows from here on: the names entered, not "ADMIN ADMIN".
    QCOMPARE(gDniUsuario.toString(), QString("99999999"));
    QCOMPARE(gPrimeraVez, QString("1"));
    QCOMPARE(gApePaterno.toString(), QString("ADMIN"));
    QCOMPARE(gNomUsuario.toString(), QString("ROSA QUISPE"));

    // Opened again in the same run, the account is complete: an ordinary opening.
    f = abre(e);
    QVERIFY(f);
    QVERIFY(!f->enPrimeraVez());
    QVERIFY(f->Text7->text().isEmpty());
    QVERIFY(f->Text7->isReadOnly());
    QVERIFY(!f->chameleonButton1->isEnabled());
}

void tst_usuarios::primeraVezConPuntoConfigurado() {
    Entorno e;
    e.configuraPunto(1, 12);
    loginPrimeraVez("clave");
    FrmUsuario* f = abre(e);
    QVERIFY(f);
    f->Text7->setText("41234567");
    f->Text5->setText("QUISPE");
    f->Text6->setText("MAMANI");
    f->chameleonButton1->click();
    QCOMPARE(e.textos(), QStringList{"Se ingreso los datos correctamente"});
    QVERIFY(f->isVisible());
    QVERIFY(!e.modales.contains("frmconfigura"));
    QVERIFY(f->Text5->isReadOnly());                     // browse state
    QVERIFY(!f->chameleonButton1->isEnabled());
    QCOMPARE(f->Text5->text(), QString("QUISPE"));       // the boxes keep the saved texts
}

void tst_usuarios::cuentaCreadaEncontradaYModificada() {
    Entorno e;
    e.configuraPunto(1, 12);
    e.ingresaUsuario("admin", "99999999");
    FrmUsuario* f = abre(e);
    QVERIFY(f);
    QVERIFY(f->Text7->isReadOnly());
    QVERIFY(!f->chameleonButton1->isEnabled());

    f->chameleonButton2->click();
    QCOMPARE(QApplication::focusWidget(), f->Text7);
    QTest::keyClicks(f->Text7, "45678912");
    enter(f->Text7);
    QCOMPARE(QApplication::focusWidget(), f->Text5);
    QTest::keyClicks(f->Text5, "perez");
    enter(f->Text5);
    QCOMPARE(f->Text5->text(), QString("PEREZ"));
    QTest::keyClicks(f->Text6, "gomez");
    enter(f->Text6);
    QTest::keyClicks(f->Text2, "juan carlos");
    enter(f->Text2);
    QCOMPARE(QApplication::focusWidget(), f->Text1);     // a new account goes on to its login
    QCOMPARE(f->Text1->text(), QString("JPEREZG"));
    enter(f->Text1);
    QTest::keyClicks(f->Text3, "Clave1");
    enter(f->Text3);
    QTest::keyClicks(f->Text4, "Clave1");
    enter(f->Text4);
    QCOMPARE(QApplication::focusWidget(), f->chameleonButton1);
    QVERIFY(e.mensajes.isEmpty());
    f->chameleonButton1->click();
    QCOMPARE(e.textos(), QStringList{"Se ingreso los datos correctamente"});

    auto fila = gConexion.queryOne("SELECT * FROM T_Usuario WHERE DNI = '45678912'");
    QVERIFY(fila);
    QCOMPARE(fila->text("CUsuario"), QString("jperezg"));
    QCOMPARE(fila->text("CNom_Usu"), QString("PEREZ GOMEZ JUAN CARLOS"));
    const QString hashOriginal = fila->text("CCla_Usu");
    QVERIFY(passwords::verify(hashOriginal, "CLAVE1"));

    // Found through the search: the password never reaches the screen.
    Busqueda b;
    e.alModal = b.elige(0, "jperezg");
    f->lvButtons_H2->click();
    QCOMPARE(b.veces, 1);
    QCOMPARE(b.filas.size(), 2);
    for (const Row& r : b.filas)
        for (const QVariant& v : r.values()) QVERIFY(!v.toString().startsWith("$argon2"));
    QCOMPARE(f->Text1->text(), QString("jperezg"));
    QCOMPARE(f->Text2->text(), QString("JUAN CARLOS"));
    QCOMPARE(f->Text7->text(), QString("45678912"));
    QVERIFY(f->Text3->text().isEmpty());
    QVERIFY(f->Text4->text().isEmpty());
    QVERIFY(f->chameleonButton3->isEnabled());
    QCOMPARE(QApplication::focusWidget(), f->chameleonButton3);

    // Modified without retyping the password: the stored one stays.
    f->chameleonButton3->click();
    QVERIFY(f->Text1->isReadOnly());
    QVERIFY(f->Text7->isReadOnly());
    QCOMPARE(QApplication::focusWidget(), f->Text5);
    escribe(f->Text2, "juan");
    enter(f->Text2);
    QCOMPARE(QApplication::focusWidget(), f->Text3);     // a modified account goes on to its password
    enter(f->Text3);
    enter(f->Text4);
    QCOMPARE(QApplication::focusWidget(), f->chameleonButton1);
    e.limpiaMensajes();
    e.ahora = e.ahora.addDays(3);
    f->chameleonButton1->click();
    QCOMPARE(e.textos(), QStringList{"Se ingreso los datos correctamente"});
    fila = gConexion.queryOne("SELECT * FROM T_Usuario WHERE DNI = '45678912'");
    QCOMPARE(fila->text("CCla_Usu"), hashOriginal);
    QVERIFY(passwords::verify(fila->text("CCla_Usu"), "clave1"));
    QCOMPARE(fila->text("CNombre"), QString("JUAN"));
    QCOMPARE(fila->text("CNom_Usu"), QString("PEREZ GOMEZ JUAN"));
    QCOMPARE(fila->text("CUsuario"), QString("jperezg"));
    QCOMPARE(fila->text("DFecha"), QString("2010-05-13"));

    // And with a new one, typed twice.
    f->lvButtons_H2->click();
    f->chameleonButton3->click();
    f->Text3->setText("Nueva");
    f->Text4->setText("nueva");
    e.limpiaMensajes();
    f->chameleonButton1->click();
    QCOMPARE(e.textos(), QStringList{"No coincide la contraseña"});
    QCOMPARE(gConexion.scalar("SELECT CCla_Usu FROM T_Usuario WHERE DNI = '45678912'").toString(), hashOriginal);
    f->Text4->setText("Nueva");
    f->chameleonButton1->click();
    const QString nuevo = gConexion.scalar("SELECT CCla_Usu FROM T_Usuario WHERE DNI = '45678912'").toString();
    QVERIFY(passwords::verify(nuevo, "nueva"));
    QVERIFY(!passwords::verify(nuevo, "clave1"));
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Usuario").toInt(), 2);

    // The same login or document again is refused for a new account.
    f->chameleonButton2->click();
    f->Text7->setText("45678912");
    f->Text5->setText("OTRO");
    f->Text6->setText("OTRO");
    f->Text2->setText("OTRO");
    f->Text1->setText("JPerezG");
    f->Text3->setText("x");
    f->Text4->setText("x");
    e.limpiaMensajes();
    f->chameleonButton1->click();
    QCOMPARE(e.textos(), QStringList{"Usuario ya se encuentra registrado en la Base de Datos"});
    f->Text1->setText("otro");
    f->chameleonButton1->click();
    QCOMPARE(e.ultimoTexto(), QString::fromUtf8("Número de DNI ya Existe"));
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Usuario").toInt(), 2);
}

void tst_usuarios::teclasDeLosCamposYLoginGenerado() {
    Entorno e;
    e.configuraPunto(1, 12);
    FrmUsuario* f = abre(e);
    QVERIFY(f);
    f->chameleonButton2->click();
    QTest::keyClicks(f->Text7, "12ab34");
    QCOMPARE(f->Text7->text(), QString("1234"));
    f->Text5->setFocus();
    teclea(f->Text5, QString::fromUtf8("peña3á["));
    QCOMPARE(f->Text5->text(), QString::fromUtf8("PEÑA["));     // capitals as typed
    enter(f->Text5);
    QCOMPARE(f->Text5->text(), QString::fromUtf8("PEÑA["));
    QCOMPARE(QApplication::focusWidget(), f->Text6);
    // Leaving the paternal surname alone gave the login so far.
    QCOMPARE(f->Text1->text(), QString::fromUtf8("PEÑA["));
    // A name box of blanks keeps the focus on Enter.
    QTest::keyClicks(f->Text6, "  ");
    enter(f->Text6);
    QCOMPARE(QApplication::focusWidget(), f->Text6);
    QCOMPARE(f->Text6->text(), QString("  "));
    // A login box holding the administrator's login is not replaced.
    f->Text1->setText("admin");
    f->Text2->setFocus();
    QTest::keyClicks(f->Text2, "luis");
    f->Text3->setFocus();
    QCOMPARE(f->Text2->text(), QString("LUIS"));
    QCOMPARE(f->Text1->text(), QString("admin"));
    // Both password boxes empty on Enter.
    enter(f->Text4);
    QCOMPARE(e.textos(), QStringList{QString::fromUtf8("Debe ingresar contraseña")});
    QCOMPARE(QApplication::focusWidget(), f->Text3);
}

void tst_usuarios::documentoAlEnter_data() {
    QTest::addColumn<QString>("dni");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("foco");
    QTest::newRow("ocho ceros") << "00000000" << QString::fromUtf8(" El Nº de DNI no puede ser cero, cambielo...!!! ")
                                << "Text7";
    QTest::newRow("siete dígitos") << "1234567" << QString::fromUtf8("Ingrese 8 dígitos") << "Text7";
    QTest::newRow("de otra cuenta") << "99999999" << QString::fromUtf8("Número de DNI ya Existe") << "Text7";
    QTest::newRow("libre") << "12345678" << "" << "Text5";
}

void tst_usuarios::documentoAlEnter() {
    QFETCH(QString, dni);
    QFETCH(QString, mensaje);
    QFETCH(QString, foco);
    Entorno e;
    FrmUsuario* f = abre(e);
    QVERIFY(f);
    f->chameleonButton2->click();
    QTest::keyClicks(f->Text7, dni);
    enter(f->Text7);
    QCOMPARE(e.textos(), mensaje.isEmpty() ? QStringList() : QStringList{mensaje});
    QCOMPARE(QApplication::focusWidget()->objectName(), foco);
}

void tst_usuarios::loginLargoYClaveEnBlancoRechazados() {
    Entorno e;
    e.configuraPunto(1, 12);
    FrmUsuario* f = abre(e);
    QVERIFY(f);
    f->chameleonButton2->click();
    f->Text7->setText("45678912");
    f->Text5->setFocus();
    QTest::keyClicks(f->Text5, "villanueva santisteban");
    f->Text6->setFocus();
    QTest::keyClicks(f->Text6, "lopez");
    f->Text2->setFocus();
    QTest::keyClicks(f->Text2, "maria");
    f->Text3->setFocus();
    // The generated login is shown whole, so that it is not cut silently.
    QCOMPARE(f->Text1->text(), QString("MVILLANUEVA SANTISTEBANL"));
    f->Text3->setText("abc");
    f->Text4->setText("abc");
    f->chameleonButton1->click();
    QCOMPARE(e.textos(), QStringList{QString::fromUtf8("El Usuario - Login no puede tener más de 15 caracteres...!!!")});
    QCOMPARE(QApplication::focusWidget(), f->Text1);

    f->Text1->setText("mvillanueva");
    f->Text3->setText("   ");
    f->Text4->setText("   ");
    e.limpiaMensajes();
    f->chameleonButton1->click();
    QCOMPARE(e.textos(), QStringList{"La contraseña no puede ser solo espacios en blanco...!!!"});
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Usuario WHERE DNI = '45678912'").toInt(), 0);

    f->Text3->setText(" Abc ");
    f->Text4->setText(" Abc ");
    f->chameleonButton1->click();
    const auto fila = gConexion.queryOne("SELECT * FROM T_Usuario WHERE DNI = '45678912'");
    QVERIFY(fila);
    QCOMPARE(fila->text("CUsuario"), QString("mvillanueva"));
    QVERIFY(passwords::verify(fila->text("CCla_Usu"), "abc"));
}

void tst_usuarios::busquedaCanceladaNoCambiaNada() {
    Entorno e;
    e.configuraPunto(1, 12);
    FrmUsuario* f = abre(e);
    QVERIFY(f);
    f->chameleonButton2->click();
    f->Text7->setText("45678912");
    f->Text5->setText("PEREZ");
    Busqueda b;
    e.alModal = b.elige(0, "nadie");
    f->lvButtons_H2->click();
    QCOMPARE(b.veces, 1);
    QCOMPARE(f->Text7->text(), QString("45678912"));
    QCOMPARE(f->Text5->text(), QString("PEREZ"));
    QVERIFY(!f->Text5->isReadOnly());
    QVERIFY(f->chameleonButton1->isEnabled());
    QVERIFY(!f->chameleonButton3->isEnabled());
}

void tst_usuarios::coloresDeLosCampos() {
    Entorno e;
    FrmUsuario* f = abre(e);
    QVERIFY(f);
    auto fondo = [](QLineEdit* b) { return b->palette().color(QPalette::Base); };
    QCOMPARE(fondo(f->Text7), catalogos::colorGris());
    f->chameleonButton2->click();
    QCOMPARE(QApplication::focusWidget(), f->Text7);
    QCOMPARE(fondo(f->Text7), catalogos::colorFoco());
    QCOMPARE(fondo(f->Text5), catalogos::colorBlanco());
    f->Text2->setFocus();
    QCOMPARE(fondo(f->Text7), catalogos::colorBlanco());      // the document box leaves white
    f->Text3->setFocus();
    QCOMPARE(fondo(f->Text2), catalogos::colorRealce());      // the names box takes the 3-D highlight
}

// Logins come from the names, and "Ñ" is a letter of them; a login code is
// ASCII letters and digits only, so a generated login with "Ñ" must be
// written again before the account is saved. An account with such a login
// (brought by a package) is still found and modified by its login, whatever
// the case of its letters.
void tst_usuarios::loginConEnieNoSeRepite() {
    Entorno e;
    e.configuraPunto(1, 12);
    FrmUsuario* f = abre(e);
    QVERIFY(f);
    const QString soloAscii = QString::fromUtf8("El Usuario - Login solo puede tener letras sin tilde ni Ñ (A-Z) y "
                                                "dígitos (0-9), verifique...!!!");
    auto nueva = [&](const QString& dni, const QString& materno, const QString& nombre) {
        f->chameleonButton2->click();
        f->Text7->setText(dni);
        f->Text5->setFocus();
        teclea(f->Text5, QString::fromUtf8("peña"));
        f->Text6->setFocus();
        QTest::keyClicks(f->Text6, materno);
        f->Text2->setFocus();
        QTest::keyClicks(f->Text2, nombre);
        f->Text3->setFocus();
        f->Text3->setText("abc");
        f->Text4->setText("abc");
        e.limpiaMensajes();
        f->chameleonButton1->click();
    };
    nueva("45678912", "gomez", "juan");
    QCOMPARE(f->Text1->text(), QString::fromUtf8("JPEÑAG"));
    QCOMPARE(e.textos(), QStringList{soloAscii});
    QCOMPARE(QApplication::focusWidget(), f->Text1);
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Usuario WHERE DNI = '45678912'").toInt(), 0);
    escribe(f->Text1, "JPENAG");
    e.limpiaMensajes();
    f->chameleonButton1->click();
    QCOMPARE(e.textos(), QStringList{"Se ingreso los datos correctamente"});
    QCOMPARE(gConexion.scalar("SELECT CUsuario FROM T_Usuario WHERE DNI = '45678912'").toString(),
             QString("jpenag"));

    // Blanks, look-alike letters and signs are no login either.
    for (const QString& login : {QString("     "), QString::fromUtf8("admın"), QString("ana'--"), QString("a b")}) {
        nueva("45678913", "garcia", "jose");
        f->Text1->setText(login);
        e.limpiaMensajes();
        f->chameleonButton1->click();
        QCOMPARE(e.textos(), QStringList{soloAscii});
    }
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Usuario WHERE DNI = '45678913'").toInt(), 0);

    // The account of a package, found again by its login when it is modified.
    gConexion.exec("INSERT INTO T_Usuario (CUsuario, CCla_Usu, CApP_Usu, CApM_Usu, CNombre, DNI) "
                   "VALUES (?, ?, 'PEÑA', 'GARCIA', 'JOSE', '45678914')",
                   {QString::fromUtf8("jpeñag"), passwords::hash("abc")});
    Busqueda b;
    e.alModal = b.elige(6, "45678914");
    f->lvButtons_H2->click();
    f->chameleonButton3->click();
    f->Text1->setText(QString::fromUtf8("JPEÑAG"));
    f->Text2->setText("JOSE LUIS");
    e.limpiaMensajes();
    f->chameleonButton1->click();
    QCOMPARE(e.textos(), QStringList{"Se ingreso los datos correctamente"});
    QCOMPARE(gConexion.scalar("SELECT CNombre FROM T_Usuario WHERE DNI = '45678914'").toString(),
             QString("JOSE LUIS"));
}

// A failure while reading an account's stored password is shown, not taken
// for an account without one.
void tst_usuarios::errorAlLeerClaveSeMuestra() {
    Entorno e;
    e.configuraPunto(1, 12);
    gConexion.exec("INSERT INTO T_Usuario (CUsuario, CCla_Usu, CApP_Usu, CApM_Usu, CNombre, DNI) "
                   "VALUES ('jperezg', ?, 'PEREZ', 'GOMEZ', 'JUAN', '45678912')",
                   {passwords::hash("abc")});
    FrmUsuario* f = abre(e);
    QVERIFY(f);
    Busqueda b;
    e.alModal = b.elige(6, "45678912");
    f->lvButtons_H2->click();
    f->chameleonButton3->click();
    gConexion.exec("ALTER TABLE T_Usuario RENAME TO T_Usuario_fuera");
    e.limpiaMensajes();
    f->Text3->setFocus();
    enter(f->Text4);
    gConexion.exec("ALTER TABLE T_Usuario_fuera RENAME TO T_Usuario");
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(e.mensajes[0].icon, QMessageBox::Critical);
    QVERIFY2(e.mensajes[0].text.contains("T_Usuario"), qPrintable(e.mensajes[0].text));
    QVERIFY(e.textos() != QStringList{QString::fromUtf8("Debe ingresar contraseña")});
    QVERIFY(QApplication::focusWidget() != f->chameleonButton1);
}

// The name and login boxes write every letter as a capital, whatever the key
// event's text says: a Shift whose event still carries the small letter, or
// no Shift at all. The password boxes keep what is typed.
void tst_usuarios::letrasEnMayusculasAlTeclear_data() {
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("Ap. Paterno") << "Text5" << QString::fromUtf8("PPÑA");
    QTest::newRow("Ape. Materno") << "Text6" << QString::fromUtf8("PPÑA");
    QTest::newRow("Nombre") << "Text2" << QString::fromUtf8("PPÑA");
    QTest::newRow("Login") << "Text1" << QString::fromUtf8("PPÑA");
    QTest::newRow("Contraseña") << "Text3" << QString::fromUtf8("ppña");
}

void tst_usuarios::letrasEnMayusculasAlTeclear() {
    QFETCH(QString, caja);
    QFETCH(QString, esperado);
    Entorno e;
    e.configuraPunto(1, 12);
    FrmUsuario* f = abre(e);
    QVERIFY(f);
    f->chameleonButton2->click();
    auto* box = f->findChild<QLineEdit*>(caja);
    QVERIFY(box);
    box->setFocus();
    // Shift+P whose text is "p", a plain p, Shift+ñ whose text is "ñ", a plain a.
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_P, QString("p"), Qt::ShiftModifier);
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_P, QString("p"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Ntilde, QString::fromUtf8("ñ"), Qt::ShiftModifier);
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_A, QString("a"), Qt::NoModifier);
    QCOMPARE(box->text(), esperado);
    // Typing over a selection replaces it, as a typed key does.
    box->selectAll();
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_X, QString("x"), Qt::ShiftModifier);
    QCOMPARE(box->text(), caja == "Text3" ? QString("x") : QString("X"));
}

QTEST_MAIN(tst_usuarios)
#include "tst_usuarios.moc"
