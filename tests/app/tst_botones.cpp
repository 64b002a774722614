// Enter on a focused command button presses it, on every screen of the
// program, as the space bar does; Enter in a field still goes to the next
// field. On the user, supervisor and vaccinator screens a whole "Nuevo" then
// "Grabar" done with Enter reaches the save's first check.
#include "app/registro_pantallas.h"
#include "core/busqueda.h"
#include "core/globales.h"
#include "core/pantallas.h"
#include "support/entorno.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

class tst_botones : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void enterPresionaCadaBoton_data();
    void enterPresionaCadaBoton();
    void nuevoYGrabarConEnter_data();
    void nuevoYGrabarConEnter();

private:
    QDialog* abre(const QString& nombre);
    std::unique_ptr<Entorno> e;
};

void tst_botones::initTestCase() { RegistraPantallas(); }

void tst_botones::init() {
    e = std::make_unique<Entorno>();
    e->configuraPunto(1, 11);
    e->ingresaUsuario("ADMIN", "41234567");
}

void tst_botones::cleanup() { e.reset(); }

QDialog* tst_botones::abre(const QString& nombre) {
    QDialog* d = pantallas::instancia(nombre);
    if (auto* c = dynamic_cast<Cargable*>(d)) c->load();
    d->show();
    d->activateWindow();
    if (!QTest::qWaitForWindowActive(d)) qWarning("window not active");
    return d;
}

void tst_botones::enterPresionaCadaBoton_data() {
    QTest::addColumn<QString>("pantalla");
    for (const char* n : {"frmconfigura", "frmAcerca", "Backup", "frmRestaurar", "frmCompactar", "FrmUsuario",
                          "frmSupervisor", "frmVacunador", "frmcampañaKELTO", "frmcampañaKELTO_D1", "frmbuscar",
                          "frmbuscarF", "frmcumplimiento", "frmRecepcion", "frmConsolida", "frmCobertura",
                          "frmReporte", "frmProdu", "frmProduDig", "frmseguimiento", "frmRepetidos",
                          "frmConsultaCarnet", "FrmExportar", "frmactualiza", "frmEnvioRango", "frmReportes_Varios"})
        QTest::newRow(n) << QString::fromUtf8(n);
}

// Every button the screen offers when it opens, with what it does set
// aside: Enter and the keypad's Enter each press it once; a held Enter does
// not repeat it.
void tst_botones::enterPresionaCadaBoton() {
    QFETCH(QString, pantalla);
    QVERIFY(pantallas::existe(pantalla));
    const bool distrito = pantalla == "frmbuscarF";
    gTituloBusca = distrito ? "DISTRITO DE RESIDENCIA" : "ESTABLECIMIENTOS";
    gMensaje = distrito ? "Ingrese Distrito a Buscar:" : "Ingrese Establecimiento a Buscar:";
    QDialog* d = abre(pantalla);
    const QStringList alAbrir = e->textos();
    int probados = 0;
    for (QPushButton* b : d->findChildren<QPushButton*>()) {
        if (!b->isVisibleTo(d) || !b->isEnabled() || b->focusPolicy() == Qt::NoFocus) continue;
        b->disconnect(SIGNAL(clicked(bool)));
        QSignalSpy pulsado(b, &QAbstractButton::clicked);
        b->setFocus();
        QCOMPARE(QApplication::focusWidget(), b);
        QTest::keyClick(b, Qt::Key_Return);
        QVERIFY2(pulsado.count() == 1, qPrintable(b->objectName() + " " + b->text()));
        QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(pulsado.count(), 2);
        QKeyEvent sostenido(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
        QApplication::sendEvent(b, &sostenido);
        QCOMPARE(pulsado.count(), 2);
        ++probados;
    }
    QVERIFY(probados > 0);
    QCOMPARE(e->textos(), alAbrir);
}

void tst_botones::nuevoYGrabarConEnter_data() {
    QTest::addColumn<QString>("pantalla");
    QTest::addColumn<QString>("nuevo");
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QString>("grabar");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("usuarios") << "FrmUsuario" << "chameleonButton2" << "Text7" << "chameleonButton1"
                              << "Falta ingresar D.N.I. del Usuario...!!!";
    QTest::newRow("supervisores") << "frmSupervisor" << "chameleonButton1" << "TxtDni" << "chameleonButton4"
                                  << "No ingreso el Apellido Paterno del Supervisor...!";
    QTest::newRow("vacunadores") << "frmVacunador" << "chameleonButton1" << "TxtDni" << "chameleonButton4"
                                 << "No ingreso el Apellido Paterno del Vacunador...!";
}

// The save itself, reached with the keyboard alone: "Nuevo" opens the empty
// boxes with the focus in the document, and Enter on "Grabar" runs the
// save, whose first check speaks.
void tst_botones::nuevoYGrabarConEnter() {
    QFETCH(QString, pantalla);
    QFETCH(QString, nuevo);
    QFETCH(QString, documento);
    QFETCH(QString, grabar);
    QFETCH(QString, mensaje);
    QDialog* d = abre(pantalla);
    auto* botonNuevo = d->findChild<QPushButton*>(nuevo);
    auto* botonGrabar = d->findChild<QPushButton*>(grabar);
    QVERIFY(botonNuevo && botonGrabar);
    QVERIFY(!botonGrabar->isEnabled());
    botonNuevo->setFocus();
    QTest::keyClick(botonNuevo, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d->findChild<QLineEdit*>(documento));
    QVERIFY(botonGrabar->isEnabled());
    botonGrabar->setFocus();
    QTest::keyClick(botonGrabar, Qt::Key_Return);
    QCOMPARE(e->textos(), QStringList{mensaje});
    QCOMPARE(e->mensajes.first().title, QString("Sistema"));
}

QTEST_MAIN(tst_botones)
#include "tst_botones.moc"
