// "MODIFICACION DE CARNETS": the opened state, the edit row that follows the
// chosen row, "&Grabar" only while a row is chosen, and the correction: it
// changes exactly the rows of the chosen row's formulario, jornada and card,
// and a correction that would put a dose twice on a card changes nothing.
#include "app/registro_pantallas.h"
#include "core/pantallas.h"
#include "fixture_carnets.h"
#include "platform/rowsmodel.h"
#include "queries/frmConsultaCarnet.h"
#include "support/entorno.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

namespace {

// Card DVV0000100: formulario 000010 of establishment 1102 in format 1,
// first jornada, doses 1 and 2 (K1a, K1b); beside it the same card in another
// jornada, formulario number, establishment and format, and another card in
// the same formulario. N*: a formulario without a format. D2 holds dose 2 of
// card DVV0000200, D3 dose 1 of card DVV0000300 the day before K1d.
void siembraCorreccion() {
    fixture::inserta({
        {"K1a", 1, "DVV0000100", 1, "ANA", "ROJAS", 1102, "010101", "000010", 1, "2009-05-10"},
        {"K1b", 1, "DVV0000100", 2, "ANA", "ROJAS", 1102, "010101", "000010", 1, "2009-06-20"},
        {"K1c", 2, "DVV0000100", 1, "ANA", "ROJAS", 1102, "010101", "000010", 1, "2009-05-10"},
        {"K1d", 1, "DVV0000100", 3, "ANA", "ROJAS", 1102, "010101", "000011", 1, "2009-05-10"},
        {"K1e", 1, "DVV0000100", 1, "ANA", "ROJAS", 1104, "010101", "000010", 1, "2009-05-10"},
        {"K1f", 1, "DVV0000100", 1, "ANA", "ROJAS", 1102, "010101", "000010", 2, "2009-05-10"},
        {"K9", 1, "DVV0000900", 1, "LUIS", "ROJAS", 1102, "010101", "000010", 1, "2009-05-10"},
        {"N1", 1, "DVV0000700", 1, "EVA", "ROJAS", 1102, "010101", "000030", QVariant(), "2009-05-10"},
        {"N2", 1, "DVV0000700", 2, "EVA", "ROJAS", 1102, "010101", "000030", QVariant(), "2009-07-10"},
        {"D2", 1, "DVV0000200", 2, "PEDRO", "DIAZ", 1102, "010101", "000020", 1, "2009-05-10"},
        {"D3", 1, "DVV0000300", 1, "JOSE", "DIAZ", 1102, "010101", "000021", 1, "2009-05-09"},
    });
}

// Every row as "id:card:names:surnames", in insertion order.
QStringList registros() {
    QStringList out;
    for (const Row& r : gConexion.query("SELECT CDireccion, NroCarnet, Nombre, Apellidos FROM Registro ORDER BY rowid"))
        out << r.text("CDireccion") + ":" + r.text("NroCarnet") + ":" + r.text("Nombre") + ":" + r.text("Apellidos");
    return out;
}

struct Pantalla {
    Entorno e;
    frmConsultaCarnet* f = nullptr;
    Pantalla() {
        e.configuraPunto(1, 11);
        siembraCorreccion();
        f = new frmConsultaCarnet;
        f->load();
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
    }
    ~Pantalla() { delete f; }
    void consulta(const QString& apellidos, const QString& digitos = {}) {
        f->DataCombo1->setCurrentText("DVV");
        f->Text1->setText(digitos);
        f->Text3->setText(apellidos);
        QTest::mouseClick(f->chameleonButton2, Qt::LeftButton);
    }
    int filaDe(const QString& id) const {
        for (int i = 0; i < f->modelo()->rowCount(); ++i)
            if (f->modelo()->rowAt(i).text("CDireccion") == id) return i;
        return -1;
    }
    void elige(const QString& id) {
        const int fila = filaDe(id);
        QVERIFY2(fila >= 0, qPrintable(id));
        const QModelIndex celda = f->modelo()->index(fila, 3);
        f->DataGrid1->scrollTo(celda);
        QTest::mouseClick(f->DataGrid1->viewport(), Qt::LeftButton, {}, f->DataGrid1->visualRect(celda).center());
    }
};

}  // namespace

class tst_frmconsultacarnet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void alAbrir();
    void filaElegidaLlenaLaEdicion();
    void grabarSoloConFilaElegida();
    void nombresEnMayusculas();
    void correccion_data();
    void correccion();
    void refrescoSinFilas();
    void enElRegistro();
};

void tst_frmconsultacarnet::alAbrir() {
    Pantalla p;
    auto* f = p.f;
    QCOMPARE(f->windowTitle(), "MODIFICACION DE CARNETS");
    QVERIFY(f->Option4->isChecked());
    QVERIFY(f->Option6->isChecked());
    QVERIFY(f->Option9->isChecked());
    QVERIFY(!f->Frame1->isVisible());
    QVERIFY(!f->Frame3->isVisible());
    QVERIFY(f->Frame2->isVisible());
    QCOMPARE(f->chameleonButton2->text(), "&Consultar");
    QVERIFY(!f->chameleonButton4->isEnabled());
    QVERIFY(!f->chameleonButton3->isEnabled());
    QCOMPARE(f->DataCombo1->currentText(), "DSZ");
    QCOMPARE(f->DataCombo2->currentText(), "DSZ");
    QCOMPARE(f->tituloGrilla(), "CONSULTA");
    QCOMPARE(f->modelo()->columnCount(), 16);
    QCOMPARE(f->modelo()->headerData(15, Qt::Horizontal).toString(), "formato");

    // duplicates are sought in every jornada: the frame stays hidden
    fixture::elige(f->Option5);
    QVERIFY(!f->Frame1->isVisible());
    QVERIFY(f->Frame3->isVisible());
    QVERIFY(!f->DataGrid1->isColumnHidden(0));
    QTest::mouseClick(f->chameleonButton2, Qt::LeftButton);
    QCOMPARE(f->modelo()->rowCount(), 4);      // K1a, K1c, K1e, K1f: card and dose 1 four times
    QVERIFY(p.e.mensajes.isEmpty());
}

void tst_frmconsultacarnet::filaElegidaLlenaLaEdicion() {
    Pantalla p;
    p.consulta("ROJAS");
    p.elige("K9");
    QCOMPARE(p.f->DataCombo2->currentText(), "DVV");
    QCOMPARE(p.f->TxtCarnet->text(), "0000900");
    QCOMPARE(p.f->txtNombres->text(), "LUIS");
    QCOMPARE(p.f->TxtApellidos->text(), "ROJAS");
    // a card whose directorate is not in the list still shows its acronym
    gConexion.exec("UPDATE Registro SET NroCarnet = 'XYZ0001234' WHERE CDireccion = 'K9'");
    p.consulta("ROJAS");
    p.elige("K9");
    QCOMPARE(p.f->DataCombo2->currentText(), "XYZ");
    QCOMPARE(p.f->TxtCarnet->text(), "0001234");
}

void tst_frmconsultacarnet::grabarSoloConFilaElegida() {
    Pantalla p;
    auto* f = p.f;
    p.consulta("ROJAS");
    QVERIFY(f->modelo()->rowCount() > 0);
    QVERIFY(!f->chameleonButton4->isEnabled());
    QCOMPARE(f->txtNombres->text(), QString());      // a consult leaves the edit row as it was
    p.elige("K1a");
    QVERIFY(f->chameleonButton4->isEnabled());
    fixture::elige(f->Option5);    // empties the grid
    QCOMPARE(f->modelo()->rowCount(), 0);
    QVERIFY(!f->chameleonButton4->isEnabled());
    f->chameleonButton4_Click();                      // no row: nothing is asked or written
    QVERIFY(p.e.mensajes.isEmpty());

    fixture::elige(f->Option4);
    p.consulta("ROJAS");
    p.elige("K1a");
    f->txtNombres->setText("ANITA");
    QTest::mouseClick(f->chameleonButton4, Qt::LeftButton);
    // the refresh shows the rows again with none chosen
    QVERIFY(f->modelo()->rowCount() > 0);
    QVERIFY(!f->chameleonButton4->isEnabled());
    QCOMPARE(f->txtNombres->text(), QString());
}

void tst_frmconsultacarnet::nombresEnMayusculas() {
    Pantalla p;
    p.f->txtNombres->setFocus();
    fixture::teclea(p.f->txtNombres, QString::fromUtf8("josé 2º"));
    QCOMPARE(p.f->txtNombres->text(), QString::fromUtf8("JOSÉ 2º"));
    // the card box takes any key
    p.f->TxtCarnet->setFocus();
    QTest::keyClicks(p.f->TxtCarnet, "12a");
    QCOMPARE(p.f->TxtCarnet->text(), "12a");
}

void tst_frmconsultacarnet::correccion_data() {
    QTest::addColumn<QString>("fila");
    QTest::addColumn<QStringList>("edicion");          // acronym, digits, names, surnames
    QTest::addColumn<bool>("si");                      // the answer to the question
    QTest::addColumn<QStringList>("mensajes");         // the start of each text shown
    QTest::addColumn<QStringList>("cambiadas");

    const QString carnet = QString::fromUtf8(" Esta seguro de cambiar el número de carnet:  ");
    const QString nombres = QString::fromUtf8(" Esta seguro de cambiar los Nombres y Apellidos del número de carnet:  ");
    const QString repetida = QString::fromUtf8(
        " Este número de Carnet ya fue registrado en la Base de Datos para esta jornada con la misma Dosis Nº ");

    QTest::newRow("cambia el carnet") << "K1b" << QStringList{"DVV", "555", "ANA", "ROJAS"} << true
                                      << QStringList{carnet + "DVV0000100 por: DVV0000555 , verifique...!!! "}
                                      << QStringList{"K1a", "K1b"};
    QTest::newRow("cambia carnet y nombres") << "K1a" << QStringList{"DSZ", "0000555", "ANITA ", "ROJAS DIAZ"} << true
                                             << QStringList{carnet + "DVV0000100 por: DSZ0000555"}
                                             << QStringList{"K1a", "K1b"};
    QTest::newRow("cambia los nombres") << "K1a" << QStringList{"DVV", "100", "ANITA", "ROJAS"} << true
                                        << QStringList{nombres + "DVV0000100, verifique...!!! "}
                                        << QStringList{"K1a", "K1b"};
    QTest::newRow("formulario sin formato") << "N2" << QStringList{"DVV", "701", "EVA", "ROJAS"} << true
                                            << QStringList{carnet + "DVV0000700 por: DVV0000701"}
                                            << QStringList{"N1", "N2"};
    // the chosen row's dose 1 is free on the new card, but K1b's dose 2 is not
    QTest::newRow("dosis de otra fila repetida") << "K1a" << QStringList{"DVV", "200", "ANA", "ROJAS"} << true
                                                 << QStringList{carnet, repetida + "2 , verifique...!!! "}
                                                 << QStringList{};
    QTest::newRow("dosis elegida repetida") << "K1b" << QStringList{"DVV", "200", "ANA", "ROJAS"} << true
                                            << QStringList{carnet, repetida + "2 , verifique...!!! "} << QStringList{};
    QTest::newRow("dosis rechazada por intervalo")
        << "K1d" << QStringList{"DVV", "300", "ANA", "ROJAS"} << true
        << QStringList{carnet, QString::fromUtf8("La diferencia entre la dosis ingresada y la registrada")}
        << QStringList{};
    QTest::newRow("respuesta no") << "K1a" << QStringList{"DVV", "555", "ANA", "ROJAS"} << false
                                  << QStringList{carnet} << QStringList{};
    QTest::newRow("apellidos en blanco") << "K1a" << QStringList{"DVV", "555", "ANA", "  "} << true << QStringList{}
                                         << QStringList{};
    QTest::newRow("nada cambia") << "K1a" << QStringList{"DVV", "100", " ANA", "ROJAS"} << true << QStringList{}
                                 << QStringList{};
}

void tst_frmconsultacarnet::correccion() {
    QFETCH(QString, fila);
    QFETCH(QStringList, edicion);
    QFETCH(bool, si);
    QFETCH(QStringList, mensajes);
    QFETCH(QStringList, cambiadas);
    Pantalla p;
    p.consulta("ROJAS");
    p.elige(fila);
    p.f->DataCombo2->setCurrentText(edicion[0]);
    p.f->TxtCarnet->setText(edicion[1]);
    p.f->txtNombres->setText(edicion[2]);
    p.f->TxtApellidos->setText(edicion[3]);
    if (!si) p.e.respuestas << QMessageBox::No;

    QStringList esperados = registros();
    const QString nuevo = edicion[0] + QString("0000000" + edicion[1]).right(7);
    for (QString& r : esperados)
        if (cambiadas.contains(r.section(':', 0, 0))) r = r.section(':', 0, 0) + ":" + nuevo + ":" + edicion[2] + ":" + edicion[3];

    QTest::mouseClick(p.f->chameleonButton4, Qt::LeftButton);

    QCOMPARE(p.e.mensajes.size(), mensajes.size());
    for (int i = 0; i < mensajes.size(); ++i)
        QVERIFY2(p.e.mensajes[i].text.startsWith(mensajes[i]), qPrintable(p.e.mensajes[i].text));
    if (!mensajes.isEmpty()) {
        QCOMPARE(p.e.mensajes[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(p.e.mensajes[0].icon, QMessageBox::NoIcon);
        QCOMPARE(p.e.mensajes[0].title, "Sistema");
    }
    QCOMPARE(registros(), esperados);
}

// The consult searched the old card: after the correction nothing is found,
// the grid is empty and the edit row keeps its texts.
void tst_frmconsultacarnet::refrescoSinFilas() {
    Pantalla p;
    p.consulta("", "900");
    QCOMPARE(p.f->modelo()->rowCount(), 1);
    p.elige("K9");
    p.f->TxtCarnet->setText("901");
    QTest::mouseClick(p.f->chameleonButton4, Qt::LeftButton);
    QCOMPARE(p.e.ultimoTexto(), "No existe datos, ingrese nuevos valores...!!!");
    QCOMPARE(p.f->modelo()->rowCount(), 0);
    QVERIFY(!p.f->chameleonButton3->isEnabled());
    QVERIFY(!p.f->chameleonButton4->isEnabled());
    QCOMPARE(p.f->TxtCarnet->text(), "901");
    QCOMPARE(p.f->txtNombres->text(), "LUIS");
    QCOMPARE(gConexion.scalar("SELECT NroCarnet FROM Registro WHERE CDireccion = 'K9'").toString(), "DVV0000901");
}

void tst_frmconsultacarnet::enElRegistro() {
    Entorno e;
    e.configuraPunto(1, 11);
    RegistraPantallas();
    QVERIFY(pantallas::existe("frmConsultaCarnet"));
    QCOMPARE(pantallas::muestra("frmConsultaCarnet"), 0);
    QCOMPARE(e.modales, QStringList{"frmConsultaCarnet"});
}

QTEST_MAIN(tst_frmconsultacarnet)
#include "tst_frmconsultacarnet.moc"
