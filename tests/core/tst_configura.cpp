// The configuration screen: its lists, its checks, the establishment search
// and what a save leaves behind.
#include "core/arranque.h"
#include "core/frmbuscar.h"
#include "core/frmconfigura.h"
#include "core/frmprincipal.h"
#include "core/globales.h"
#include "core/pantallas.h"
#include "platform/rowsmodel.h"
#include "support/entorno.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

// Each test starts logged in as ADMIN, with no main window left from an earlier test; the
// destructor drops the main window again so a save in one test is not seen by the next.
struct Instalacion : Entorno {
    Instalacion() {
        pantallas::limpia();
        pantallas::registra("frmconfigura", [](QWidget* p) { return new frmconfigura(p); });
        pantallas::registra("frmbuscar", [](QWidget* p) { return new frmbuscar(p); });
        OlvidaPrincipal();
        ingresaUsuario("ADMIN", "40506070");
        gNomUsuario = "ROSA";
    }
    ~Instalacion() {
        OlvidaPrincipal();
        pantallas::limpia();
    }
    // Opens the screen as a modal through the registry and returns its instance for inspection.
    frmconfigura* abre() {
        pantallas::muestra("frmconfigura");
        return static_cast<frmconfigura*>(pantallas::instancia("frmconfigura"));
    }
};

// Items are compared by their data as text, so both 11 and "11" find the same entry.
void elige(QComboBox* c, const QVariant& codigo) {
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toString() == codigo.toString()) {
            c->setCurrentIndex(i);
            return;
        }
    QFAIL(qPrintable("no code " + codigo.toString() + " in " + c->objectName()));
}

// Lists the item data of each entry, in display order.
QStringList codigos(QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemData(i).toString();
    return r;
}

}  // namespace

class tst_configura : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cargaListasActivas();
    void verificaciones_data();
    void verificaciones();
    void nivelRed();
    void nivelMicrored();
    void otraDisaVaciaLaRedYLaMicrored();
    void busquedaSinDisa();
    void busquedaMuestraEstablecimientoSinRed();
    void cancelarBusquedaNoCambiaNada();
    void otraDisaOlvidaElEstablecimiento();
};

void tst_configura::cargaListasActivas() {
    Instalacion e;
    // An inactive directorate whose name would sort first; its absence from the lists shows that
    // inactive rows are left out.
    gConexion.exec("INSERT INTO T_DISAS (CCod_DISA, CNom_DISA, DISCEST) VALUES (30, 'AAA INACTIVA', '0')");
    frmconfigura* f = e.abre();
    QCOMPARE(e.modales, QStringList{"frmconfigura"});
    QCOMPARE(f->windowTitle(), QString("CONFIGURACION DEL SISTEMA"));
    QCOMPARE(f->SSTab1->count(), 4);
    QCOMPARE(f->SSTab1->tabText(3), QString("ESTABLECIMIENTO/HOSPITAL"));
    QCOMPARE(f->SSTab1->currentIndex(), 0);
    // Each of the four tabs has its own directorate list, all loaded the same way, sorted by name,
    // with nothing chosen.
    for (QComboBox* c : {f->DataCombo1, f->DataCombo2, f->DataCombo4, f->DataCombo7}) {
        QCOMPARE(codigos(c), (QStringList{"24", "11"}));    // by name; the inactive one left out
        QCOMPARE(c->currentText(), QString());
    }
    // The network list stays empty until a directorate is chosen.
    QCOMPARE(f->DataCombo3->count(), 0);
}

void tst_configura::verificaciones_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("disa");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("foco");
    const QString sinDisa = "No ha elegido la DISA/DIRESA, verifique...!!!";
    const QString sinRed = "No ha elegido la RED, verifique...!!!";
    // Columns: the tab, the directorate and network to choose (empty means none), the one expected
    // message and the widget that must then hold focus.
    QTest::newRow("disa") << 0 << "" << "" << sinDisa << "DataCombo1";
    QTest::newRow("red sin disa") << 1 << "" << "" << sinDisa << "DataCombo2";
    QTest::newRow("red sin red") << 1 << "11" << "" << sinRed << "DataCombo3";
    QTest::newRow("microred sin disa") << 2 << "" << "" << sinDisa << "DataCombo4";
    QTest::newRow("microred sin red") << 2 << "11" << "" << sinRed << "DataCombo5";
    QTest::newRow("microred sin microred") << 2 << "11" << "01" << "No ha elegido la MICRORED, verifique...!!!"
                                           << "DataCombo6";
    // On the establishment tab a directorate alone is not enough: a search result is also needed.
    QTest::newRow("establecimiento") << 3 << "11" << "" << "Debe Seleccionar un Establecimiento...!"
                                     << "chameleonButton1";
}

void tst_configura::verificaciones() {
    QFETCH(int, tab);
    QFETCH(QString, disa);
    QFETCH(QString, red);
    QFETCH(QString, mensaje);
    QFETCH(QString, foco);
    Instalacion e;
    frmconfigura* f = e.abre();
    f->SSTab1->setCurrentIndex(tab);
    // The directorate list to fill is picked by the tab index, 0 to 3.
    QComboBox* listaDisa[4] = {f->DataCombo1, f->DataCombo2, f->DataCombo4, f->DataCombo7};
    if (!disa.isEmpty()) elige(listaDisa[tab], disa);
    // Only the micro-network rows give a network, and DataCombo5 is the network list of tab 2.
    if (!red.isEmpty()) elige(f->DataCombo5, red);
    // chameleonButton3 is the save button.
    f->chameleonButton3->click();
    QCOMPARE(e.textos(), QStringList{mensaje});
    // Only the establishment tab warns with the title "Mensaje"; the others use an information box
    // titled "Sistema".
    QCOMPARE(e.mensajes[0].title, QString(tab == 3 ? "Mensaje" : "Sistema"));
    QCOMPARE(e.mensajes[0].icon, tab == 3 ? QMessageBox::Warning : QMessageBox::Information);
    QCOMPARE(f->focusWidget()->objectName(), foco);
    QVERIFY(f->isVisible());
    // A refused save leaves no main window and no T_Sistema row.
    QVERIFY(!Principal());
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Sistema").toInt(), 0);
}

void tst_configura::nivelRed() {
    Instalacion e;
    frmconfigura* f = e.abre();
    f->SSTab1->setCurrentIndex(1);
    elige(f->DataCombo2, 11);
    // The networks of directorate 11 are listed without the inactive one, and none is chosen.
    QCOMPARE(codigos(f->DataCombo3), (QStringList{"01", "02", "03"}));   // the inactive 04 left out
    QCOMPARE(f->DataCombo3->currentText(), QString());                     // no network "00"
    elige(f->DataCombo3, "02");
    f->chameleonButton3->click();
    QVERIFY(!f->isVisible());
    // The entry point is "Red", two blanks and the network name; it also ends the main window
    // title and fills panel 4.
    QCOMPARE(gPuntoDigitacion.toString(), QString("Red  RED DE SALUD RIO CLARO"));
    // A network-level save stores type "2", micro-network "00" and establishment 0.
    QCOMPARE(gTipo.toString(), QString("2"));
    QCOMPARE(gCodRed.toString(), QString("02"));
    QCOMPARE(gCodMRed.toString(), QString("00"));
    QCOMPARE(gCodEst, qint64(0));
    QVERIFY(PrincipalVisible());
    QCOMPARE(Principal()->windowTitle(),
             QString::fromUtf8("CAMPAÑA DE VACUNACION CONTRA LA INFLUENZA 'KELTO' 2010 - Red  RED DE SALUD RIO CLARO"));
    QCOMPARE(Principal()->Panel(3), QString("ADMIN - ROSA"));
    QCOMPARE(Principal()->Panel(4), QString("Red  RED DE SALUD RIO CLARO"));
    // The same choice is written to T_Sistema.
    auto fila = gConexion.queryOne("SELECT * FROM T_Sistema");
    QCOMPARE(fila->text("CTipo"), QString("2"));
    QCOMPARE(fila->text("CCod_RED"), QString("02"));
    QCOMPARE(fila->text("CCod_MREC"), QString("00"));
}

void tst_configura::nivelMicrored() {
    Instalacion e;
    frmconfigura* f = e.abre();
    f->SSTab1->setCurrentIndex(2);
    elige(f->DataCombo4, 24);
    elige(f->DataCombo5, "01");
    QCOMPARE(codigos(f->DataCombo6), (QStringList{"01", "02"}));
    elige(f->DataCombo6, "02");
    f->chameleonButton3->click();
    QCOMPARE(gPuntoDigitacion.toString(), QString("Microred  MICRORED CHACRAPAMPA"));
    auto fila = gConexion.queryOne("SELECT * FROM T_Sistema");
    // A micro-network save stores type "3" together with its directorate, network and
    // micro-network codes.
    QCOMPARE(fila->text("CTipo"), QString("3"));
    QCOMPARE(fila->number("CCod_Disa"), 24);
    QCOMPARE(fila->text("CCod_RED"), QString("01"));
    QCOMPARE(fila->text("CCod_MREC"), QString("02"));
    QCOMPARE(fila->number("CCOD_EST"), 0);
}

void tst_configura::otraDisaVaciaLaRedYLaMicrored() {
    Instalacion e;
    // A network without active micro-networks.
    gConexion.exec("INSERT INTO T_Red (CCod_DISA, CCod_RED, CDes_RED, REDCEST) VALUES (24, '05', 'RED NUEVA', '1')");
    frmconfigura* f = e.abre();
    f->SSTab1->setCurrentIndex(2);
    elige(f->DataCombo4, 11);
    elige(f->DataCombo5, "01");
    elige(f->DataCombo6, "01");
    // Changing the directorate clears the chosen network and empties the micro-network list.
    elige(f->DataCombo4, 24);
    QCOMPARE(f->DataCombo5->currentText(), QString());
    QCOMPARE(f->DataCombo6->count(), 0);
    elige(f->DataCombo5, "05");
    QCOMPARE(f->DataCombo6->count(), 0);
    f->chameleonButton3->click();
    // Saving with no micro-network to choose is refused with the usual message.
    QCOMPARE(e.textos(), QStringList{"No ha elegido la MICRORED, verifique...!!!"});
}

void tst_configura::busquedaSinDisa() {
    Instalacion e;
    frmconfigura* f = e.abre();
    f->SSTab1->setCurrentIndex(3);
    f->chameleonButton1->click();
    QCOMPARE(e.textos(), QStringList{"No ha elegido la DISA/DIRESA, verifique...!!!"});
    QCOMPARE(e.mensajes[0].title, QString("Sistema"));
    QCOMPARE(f->focusWidget(), f->DataCombo7);
    // The search is not opened without a directorate.
    QCOMPARE(e.modales, QStringList{"frmconfigura"});     // no search opened
}

// The search lists the directorate's active establishments, an establishment
// whose network and micro-network rows are missing included.
void tst_configura::busquedaMuestraEstablecimientoSinRed() {
    Instalacion e;
    // An active establishment of directorate 24 whose network and micro-network codes match no
    // rows.
    gConexion.exec("INSERT INTO T_Establec (CCod_Est, CNom_EST, CCodTEst, CCOD_DPTO, CCOD_PROV, CCOD_DIST, "
                   "CCOD_DISA, CCOD_RED, CCOD_MRED, ESTCEST) "
                   "VALUES (2999, 'NUEVO SIN RED', '03', '02', '01', '01', 24, '09', '09', '1')");
    QStringList nombres;
    QString titulo;
    // The hook replaces the modal run of the search: it records the title and loaded names, types
    // "sin red", accepts, and returns 0.
    e.alModal = [&](QDialog* d) {
        if (auto* b = qobject_cast<frmbuscar*>(d)) {
            titulo = b->windowTitle();
            for (int i = 0; i < b->modelo->rowCount(); ++i) nombres << b->modelo->rowAt(i).text("CNOM_EST");
            b->show();
            QTest::keyClicks(b->txtbusca, "sin red");
            b->cmdaceptar->click();
        }
        return 0;
    };
    // A title set beforehand shows that the screen leaves gTituloBusca unchanged.
    gTituloBusca = "ANTERIOR";
    frmconfigura* f = e.abre();
    f->SSTab1->setCurrentIndex(3);
    elige(f->DataCombo7, 24);
    f->chameleonButton1->click();
    QCOMPARE(titulo, QString("Busquedad ANTERIOR"));     // the screen sets no title of its own
    // The seven active establishments of directorate 24, by name, including the one without a
    // network.
    QCOMPARE(nombres, (QStringList{"ALTO PAMPAS", "ANDINO DE SALUD MENTAL", "CHACRAPAMPA", "LAGUNA NEGRA",
                                   "NUEVO SIN RED", "REGIONAL DE SIERRAZUL", "SANTA ROSA DE LAS NIEVES"}));
    QCOMPARE(f->Text1->text(), QString("2999"));
    QCOMPARE(f->Text2->text(), QString("PUESTO DE SALUD NUEVO SIN RED"));
    QCOMPARE(f->focusWidget(), f->chameleonButton3);
    // The screen fills six result slots, and slot 3 is null when no network row exists.
    QCOMPARE(gResultado.size(), 6);
    QVERIFY(gResultado[3].isNull());       // no network row
    f->chameleonButton3->click();
    // The save takes the establishment code and its own network code "09" from the chosen row.
    QCOMPARE(gCodEst, qint64(2999));
    QCOMPARE(gCodRed.toString(), QString("09"));
    QCOMPARE(gPuntoDigitacion.toString(), QString("PUESTO DE SALUD NUEVO SIN RED"));
}

void tst_configura::cancelarBusquedaNoCambiaNada() {
    Instalacion e;
    bool cancelar = false;
    e.alModal = [&](QDialog* d) {
        if (auto* b = qobject_cast<frmbuscar*>(d)) {
            b->show();
            if (cancelar) {
                QTest::keyClick(b->txtbusca, Qt::Key_Escape);
            } else {
                QTest::keyClicks(b->txtbusca, "regional");
                b->cmdaceptar->click();
            }
        }
        return 0;
    };
    frmconfigura* f = e.abre();
    f->SSTab1->setCurrentIndex(3);
    elige(f->DataCombo7, 11);
    f->chameleonButton1->click();
    // The first search accepts the regional hospital, 1101.
    QCOMPARE(f->Text1->text(), QString("1101"));
    QCOMPARE(f->Text2->text(), QString("HOSPITAL REGIONAL DE VALLEVERDE"));
    cancelar = true;
    f->chameleonButton1->click();
    // The second search is cancelled: the result is cleared, but the fields keep the earlier
    // choice.
    QVERIFY(!gResultado[0].isValid());
    QCOMPARE(f->Text1->text(), QString("1101"));
    QCOMPARE(f->Text2->text(), QString("HOSPITAL REGIONAL DE VALLEVERDE"));
    f->chameleonButton3->click();
    // Saving uses the kept establishment and its micro-network "01".
    QCOMPARE(gCodEst, qint64(1101));
    QCOMPARE(gCodMRed.toString(), QString("01"));
}

void tst_configura::otraDisaOlvidaElEstablecimiento() {
    Instalacion e;
    e.alModal = [&](QDialog* d) {
        if (auto* b = qobject_cast<frmbuscar*>(d)) {
            b->show();
            b->cmdaceptar->click();
        }
        return 0;
    };
    frmconfigura* f = e.abre();
    f->SSTab1->setCurrentIndex(3);
    elige(f->DataCombo7, 11);
    f->chameleonButton1->click();
    QVERIFY(!f->Text1->text().isEmpty());
    // Switching tabs keeps what each tab holds.
    f->SSTab1->setCurrentIndex(0);
    f->SSTab1->setCurrentIndex(3);
    QVERIFY(!f->Text1->text().isEmpty());
    // Choosing another directorate clears the chosen establishment, so the save is refused.
    elige(f->DataCombo7, 24);
    QCOMPARE(f->Text1->text(), QString());
    QCOMPARE(f->Text2->text(), QString());
    f->chameleonButton3->click();
    QCOMPARE(e.textos(), QStringList{"Debe Seleccionar un Establecimiento...!"});
}

QTEST_MAIN(tst_configura)
#include "tst_configura.moc"
