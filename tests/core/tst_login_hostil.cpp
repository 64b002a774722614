// The login against hostile login codes typed through real key events, the
// administrator's test against look-alike letters, and the secrets that the
// process must not keep (the typed password, core files).
#include "core/arranque.h"
#include "core/frmprincipal.h"
#include "core/frmseguridad.h"
#include "core/globales.h"
#include "core/pantallas.h"
#include "platform/coredumps.h"
#include "platform/passwords.h"
#include "support/entorno.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <sys/prctl.h>
#include <sys/resource.h>

class tst_login_hostil : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loginRechazado_data();
    void loginRechazado();
    void loginAsciiEntra();
    void esAdministrador_data();
    void esAdministrador();
    void sinVolcadoDeMemoria();
};

namespace {

struct Instalacion : Entorno {
    Instalacion() {
        pantallas::limpia();
        OlvidaPrincipal();
        configuraPunto(2, 11, "01");
        gUsuario = gDniUsuario = gNomUsuario = QVariant();
        gConexion.exec("UPDATE T_Usuario SET CCla_Usu = ? WHERE CUsuario = 'ADMIN'", {passwords::hash("clave")});
    }
    ~Instalacion() {
        OlvidaPrincipal();
        pantallas::limpia();
    }
    // An account as a package from the level below may bring it.
    void cuenta(const QString& login) {
        gConexion.exec("INSERT INTO T_Usuario (CUsuario, CCla_Usu, CApP_Usu, CApM_Usu, CNombre, DNI) "
                       "VALUES (?, ?, 'PEREZ', 'LOPEZ', 'ANA', '40000009')",
                       {login, passwords::hash("clave")});
    }
};

// Types into a box: ASCII through key clicks, anything else as the one key
// event with text that an input method or a compose key sends.
void teclea(QLineEdit* box, const QString& texto) {
    for (const QChar c : texto) {
        if (c.unicode() < 128) {
            QTest::keyClick(box, c.toLatin1());
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
        }
    }
}

void ingresa(frmseguridad& login, const QString& usuario, const QString& clave) {
    login.show();
    login.txtusuario->clear();
    login.txtusuario->setFocus();
    teclea(login.txtusuario, usuario);
    QTest::keyClick(login.txtusuario, Qt::Key_Return);
    login.txtclave->clear();
    teclea(login.txtclave, clave);
    QTest::keyClick(login.txtclave, Qt::Key_Return);
    QTest::keyClick(login.chameleonButton1, Qt::Key_Return);
}

}  // namespace

void tst_login_hostil::loginRechazado_data() {
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("cuenta");     // an account with that login exists ("" none)
    QTest::newRow("cinco blancos") << "     " << "";
    QTest::newRow("i sin punto") << QString::fromUtf8("admın") << QString::fromUtf8("admın");
    QTest::newRow("I con punto") << QString::fromUtf8("ADMİN") << QString::fromUtf8("ADMİN");
    QTest::newRow("ancho completo") << QString::fromUtf8("ａｄｍｉｎ") << QString();
    QTest::newRow("espacio de ancho cero") << QString::fromUtf8("admin\u200b") << QString::fromUtf8("admin\u200b");
    QTest::newRow("marca de dirección") << QString::fromUtf8("\u202eadmin") << QString();
    QTest::newRow("eñe") << QString::fromUtf8("peña") << QString::fromUtf8("peña");
    QTest::newRow("comillas") << "admin'--" << QString();
    QTest::newRow("blanco dentro") << "ad min" << "ad min";
}

// A login code is ASCII letters and digits: anything else is an unknown
// user, even when an account holds that very code.
void tst_login_hostil::loginRechazado() {
    QFETCH(QString, tecleado);
    QFETCH(QString, cuenta);
    Instalacion e;
    if (!cuenta.isNull()) e.cuenta(cuenta);
    frmseguridad login;
    QVERIFY(login.load());
    ingresa(login, tecleado, "clave");
    QCOMPARE(e.textos(), QStringList{"Usuario Incorrecto, verifique...."});
    QCOMPARE(e.mensajes[0].title, QString("Acceso denegado"));
    QVERIFY(!gUsuario.isValid());
    QVERIFY(!PrincipalVisible());
    QVERIFY(login.isVisible());
}

// The proposed login in any case logs in; once the login has used the
// password, its box no longer holds it.
void tst_login_hostil::loginAsciiEntra() {
    Instalacion e;
    frmseguridad login;
    QVERIFY(login.load());
    ingresa(login, "AdMiN", "Clave");
    QVERIFY2(e.mensajes.isEmpty(), qPrintable(e.textos().join("|")));
    QCOMPARE(gUsuario.toString(), QString("ADMIN"));
    QVERIFY(PrincipalVisible());
    QVERIFY(!login.isVisible());
    QVERIFY(login.txtclave->text().isEmpty());
}

void tst_login_hostil::esAdministrador_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<bool>("es");
    QTest::newRow("ADMIN") << "ADMIN" << true;
    QTest::newRow("admin") << "admin" << true;
    QTest::newRow("aDmIn") << "aDmIn" << true;
    QTest::newRow("i sin punto") << QString::fromUtf8("admın") << false;
    QTest::newRow("I con punto") << QString::fromUtf8("ADMİN") << false;
    QTest::newRow("ancho completo") << QString::fromUtf8("ａｄｍｉｎ") << false;
    QTest::newRow("ese larga") << QString::fromUtf8("ADMIN\u017f") << false;
    QTest::newRow("con blanco") << "admin " << false;
    QTest::newRow("vacío") << "" << false;
}

// Upper-casing maps other letters onto ASCII ones; the test compares ASCII.
void tst_login_hostil::esAdministrador() {
    QFETCH(QString, usuario);
    QFETCH(bool, es);
    gUsuario = usuario;
    QCOMPARE(EsAdministrador(), es);
    gUsuario = QVariant();
}

// The key and the typed passwords live in the process's memory: no core
// file may carry them away.
void tst_login_hostil::sinVolcadoDeMemoria() {
    QVERIFY(coredumps::disable());
    QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    rlimit lim{};
    QCOMPARE(getrlimit(RLIMIT_CORE, &lim), 0);
    QCOMPARE(lim.rlim_cur, rlim_t(0));
    QCOMPARE(lim.rlim_max, rlim_t(0));
}

QTEST_MAIN(tst_login_hostil)
#include "tst_login_hostil.moc"
