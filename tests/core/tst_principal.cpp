// The main window: its menus and toolbar, the administrator test, the status
// panels, the directorate's names read at load, the end of the program, and
// the About box.
#include "app/registro_pantallas.h"
#include "core/arranque.h"
#include "core/frmacerca.h"
#include "core/frmprincipal.h"
#include "core/globales.h"
#include "core/pantallas.h"
#include "support/entorno.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {

// Every test starts from an empty registry refilled with all the program's screens and from no
// main window, and leaves the same way for the next test.
struct Instalacion : Entorno {
    Instalacion() {
        pantallas::limpia();
        RegistraPantallas();
        OlvidaPrincipal();
    }
    ~Instalacion() {
        OlvidaPrincipal();
        pantallas::limpia();
    }
    // Only the named screens stand in the registry, each a plain dialog under
    // the screen's name: enough to see which one an item opens, whatever
    // screens the program has by now.
    void soloPantallas(const QStringList& nombres) {
        // Clears first, so none of the program's screens registered by the constructor stay
        // behind.
        pantallas::limpia();
        // Each factory builds a bare QDialog under the given parent, so e.modales records only
        // which name an item opened.
        for (const QString& n : nombres) pantallas::registra(n, [](QWidget* p) { return new QDialog(p); });
    }
};

// Finds an action by object name under the main window. qFatal stops the whole run instead of
// failing one test, so a renamed action cannot pass unnoticed.
QAction* accion(const char* name) {
    auto* a = Principal()->findChild<QAction*>(name);
    if (!a) qFatal("no action %s", name);
    return a;
}

}  // namespace

class tst_principal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void administrador_data();
    void administrador();
    void itemsSinPantallaDeshabilitados();
    void produccionOculta();
    void panelesYReloj();
    void nombresDeLaDisa();
    void disaSinSede();
    void salir();
    void cerrarLaVentanaTermina();
    void acerca();
};

void tst_principal::administrador_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<bool>("admin");
    QTest::newRow("ADMIN") << "ADMIN" << true;
    QTest::newRow("admin en minúsculas") << "admin" << true;
    QTest::newRow("otro usuario") << "PEPE" << false;
    QTest::newRow("parecido") << "ADMIN2" << false;
}

// Only the three named screens are registered, so each item opens a plain dialog. mnu11, mnu12,
// mnu14 and B1 are triggered in that order; mnu14 and B1 both lead to FrmUsuario, which is why it
// appears twice.
void tst_principal::administrador() {
    QFETCH(QString, usuario);
    QFETCH(bool, admin);
    Instalacion e;
    e.soloPantallas({"frmSupervisor", "frmVacunador", "FrmUsuario"});
    e.configuraPunto(1, 11);
    e.ingresaUsuario(usuario, "12345678");
    QCOMPARE(EsAdministrador(), admin);
    MuestraPrincipal();
    accion("mnu11")->trigger();
    accion("mnu12")->trigger();
    accion("mnu14")->trigger();
    accion("B1")->trigger();
    if (admin) {
        QVERIFY(e.mensajes.isEmpty());
        QCOMPARE(e.modales, (QStringList{"frmSupervisor", "frmVacunador", "FrmUsuario", "FrmUsuario"}));
    } else {
        QVERIFY(e.modales.isEmpty());
        QCOMPARE(e.textos(), (QStringList{"Solo el Usuario Administrador, puede ingresar supervisores...!!!",
                                          "Solo el Usuario Administrador, puede ingresar vacunadores...!!!",
                                          "Solo el Usuario Administrador, puede ingresar usuarios registradores...!!!",
                                          "Solo el Usuario Administrador, puede ingresar usuarios registradores...!!!"}));
        for (const auto& m : e.mensajes) {
            QCOMPARE(m.title, QString("Sistema"));
            QCOMPARE(m.icon, QMessageBox::Information);
        }
    }
    // The Ctrl+S shortcut is checked after the other checks, for both kinds of user.
    QCOMPARE(accion("mnu11")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
}

// An item whose screen the program does not have is not offered; each
// offered item opens its own screen.
void tst_principal::itemsSinPantallaDeshabilitados() {
    Instalacion e;
    e.configuraPunto(1, 11);
    e.ingresaUsuario("ADMIN", "12345678");
    // The registry is cut down after the login but before MuestraPrincipal, so which items are
    // enabled is judged when the window is shown.
    e.soloPantallas({"frmEnvioRango", "frmAcerca"});
    MuestraPrincipal();
    QVERIFY(accion("mnu43")->isEnabled());
    QVERIFY(accion("mnu26")->isEnabled());
    QVERIFY(accion("B4")->isEnabled());
    for (const char* n : {"mnu11", "mnu12", "mnu14", "B1", "mnu21", "B3", "mnu29", "mnu27", "B5", "MnuSeg",
                          "mnu34", "mnu36", "mnureport", "mnubackup", "mnurestaurar", "mnuexportar",
                          "mnuactualiza"})
        QVERIFY2(!accion(n)->isEnabled(), n);
    // B2 and B6 stay enabled without any registered screen; B6 is the exit (see salir).
    QVERIFY(accion("B2")->isEnabled());
    QVERIFY(accion("B6")->isEnabled());
    accion("mnu26")->trigger();
    accion("B4")->trigger();
    accion("B2")->trigger();     // does nothing
    // mnu26 and B4 both open frmEnvioRango, and B2 opens nothing, so there are two entries.
    QCOMPARE(e.modales, (QStringList{"frmEnvioRango", "frmEnvioRango"}));
    QVERIFY(e.mensajes.isEmpty());
}

void tst_principal::produccionOculta() {
    Instalacion e;
    e.configuraPunto(1, 11);
    MuestraPrincipal();
    auto* menu = Principal()->findChild<QMenu*>("mnuproduccion");
    QVERIFY(menu);
    QCOMPARE(menu->title(), QString::fromUtf8("Producción de ..."));
    // The production menu exists with its actions but is not shown.
    QVERIFY(!menu->menuAction()->isVisible());
    QVERIFY(accion("mnuvacu"));
    QVERIFY(accion("mnudigita"));
    auto* reportes = Principal()->findChild<QMenu*>("mnu3");
    QStringList visibles;
    for (QAction* a : reportes->actions())
        if (a->isVisible()) visibles << a->text();
    // Only these four report items are visible, in this order; the rest of mnu3 is hidden.
    QCOMPARE(visibles, (QStringList{"Seguimiento", "Vacunados",
                                    QString::fromUtf8("Consolidado por Lugar de Residencia ó Vacunación"),
                                    QString::fromUtf8("Gestión")}));
}

void tst_principal::panelesYReloj() {
    Instalacion e;
    // An establishment-level point (type 4, code 2502), so the title and panel 4 carry the
    // establishment's bare name.
    e.configuraPunto(4, 24, "02", "01", 2502);
    e.ingresaUsuario("PEPE", "12345678");
    MuestraPrincipal();
    QCOMPARE(Principal()->windowTitle(), QString("VACUNACION CONTRA LA INFLUENZA KELTO 2010 - SANTA ROSA DE LAS NIEVES"));
    QVERIFY(Principal()->isMaximized());
    // The time and date come from the environment's clock, e.ahora, shown as HH:mm:ss and
    // dd/MM/yyyy.
    QCOMPARE(Principal()->Panel(1), QString("10:00:00"));
    QCOMPARE(Principal()->Panel(2), QString("10/05/2010"));
    QCOMPARE(Principal()->Panel(3), QString("PEPE - ANA PEREZ"));
    QCOMPARE(Principal()->Panel(4), QString("SANTA ROSA DE LAS NIEVES"));
    QCOMPARE(Principal()->findChild<QLabel*>("Panel3")->toolTip(), QString("Nombre del Usuario"));
    // The time and date panels keep themselves up to date.
    e.ahora = QDateTime(QDate(2010, 5, 11), QTime(8, 5, 9));
    // QTRY_COMPARE polls because the panels are refreshed by the window's own timer, not when
    // e.ahora is set.
    QTRY_COMPARE(Principal()->Panel(1), QString("08:05:09"));
    QCOMPARE(Principal()->Panel(2), QString("11/05/2010"));
    // Another screen writes the user's panel.
    EscribePanel(3, "PEPE - 5 registros");
    QCOMPARE(Principal()->Panel(3), QString("PEPE - 5 registros"));
}

void tst_principal::nombresDeLaDisa() {
    Instalacion e;
    e.configuraPunto(1, 24);
    MuestraPrincipal();
    // Loading the main window reads the directorate's name and its department, province and
    // district, codes and names.
    QCOMPARE(gNomDisa, QString("DIRECCION REGIONAL DE SALUD SIERRAZUL"));
    QCOMPARE(gCodDpto.toString(), QString("02"));
    QCOMPARE(gCodProv.toString(), QString("01"));
    QCOMPARE(gCodDist, QString("01"));
    QCOMPARE(gDesDpto.toString(), QString("SIERRAZUL"));
    QCOMPARE(gDesProv.toString(), QString("SIERRAZUL"));
    QCOMPARE(gDesDist.toString(), QString("SIERRAZUL"));
}

// A directorate with no location rows still loads: the department name reads "0", province and
// district stay empty, and no message is raised.
void tst_principal::disaSinSede() {
    Instalacion e;
    gConexion.exec("INSERT INTO T_DISAS (CCod_DISA, CNom_DISA, DISCEST) VALUES (31, 'SIN SEDE', '1')");
    e.configuraPunto(1, 31);
    MuestraPrincipal();
    QVERIFY(PrincipalVisible());
    QCOMPARE(gNomDisa, QString("SIN SEDE"));
    QCOMPARE(gDesDpto.toString(), QString("0"));
    QCOMPARE(gDesProv.toString(), QString());
    QCOMPARE(gDesDist.toString(), QString());
    QVERIFY(e.mensajes.isEmpty());
}

void tst_principal::salir() {
    Instalacion e;
    e.configuraPunto(1, 11);
    MuestraPrincipal();
    // One queued No answers the first question, so the window stays and the program goes on.
    e.respuestas << QMessageBox::No;
    accion("B6")->trigger();
    QCOMPARE(e.textos(), QStringList{"Desea Salir del Sistema...?"});
    QCOMPARE(e.mensajes[0].title, QString("Pregunta..."));
    QCOMPARE(e.mensajes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(PrincipalVisible());
    QVERIFY(!ProgramaTerminado());
    // The second trigger has no queued answer, and this time the program ends and the window is
    // gone.
    accion("B6")->trigger();
    QVERIFY(ProgramaTerminado());
    QVERIFY(!PrincipalVisible());
}

void tst_principal::cerrarLaVentanaTermina() {
    Instalacion e;
    e.configuraPunto(1, 11);
    MuestraPrincipal();
    // Closing the window directly ends the program without asking anything.
    Principal()->close();
    QVERIFY(ProgramaTerminado());
    QVERIFY(e.mensajes.isEmpty());
}

void tst_principal::acerca() {
    Instalacion e;
    e.configuraPunto(1, 11);
    MuestraPrincipal();
    accion("mnu43")->trigger();
    QCOMPARE(e.modales, QStringList{"frmAcerca"});
    // The cast relies on the registry holding the real frmAcerca, which RegistraPantallas in the
    // constructor provides.
    auto* a = static_cast<frmAcerca*>(pantallas::instancia("frmAcerca"));
    QCOMPARE(a->windowTitle(), QString("Acerca de KELTO"));
    QCOMPARE(a->lblTitle->text(), QString("KELTO"));
    QCOMPARE(a->lblVersion->text(), QString::fromUtf8("Versión 1.0.0"));
    QVERIFY(a->findChild<QLabel*>("lblDescription")->text().contains("\"KELTO\" - 2010"));
    // Escape does not close the About box; only Command1 does, and the main window stays up.
    QTest::keyClick(a, Qt::Key_Escape);
    QVERIFY(a->isVisible());
    a->Command1->click();
    QVERIFY(!a->isVisible());
    QVERIFY(PrincipalVisible());
}

QTEST_MAIN(tst_principal)
#include "tst_principal.moc"
