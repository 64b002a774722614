// Every screen's date field with the screen's action: the clerk clicks into
// the field, types a date and clicks the action's button with the mouse at
// once, without leaving the field first. A date that does not exist stops the
// action (nothing sent, marked, saved, deleted, previewed or written) and is
// told in a message naming the field, the focus left in the field; a valid
// one is the date the action uses. The window's close button meets a refused
// date the same way: the window stays open.
//
// The screens are opened by name from the program's registry over the real
// database in a temporary folder; only the person (message boxes, file
// dialogs, the search dialogs) is answered at the seams.
#include "../platform/lector_xlsx.h"
#include "app/registro_pantallas.h"
#include "core/globales.h"
#include "core/pantallas.h"
#include "platform/campofecha.h"
#include "platform/reportpreview.h"
#include "platform/seams.h"
#include "support/entorno.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

const QString kVacunador = "42222222";
const QString kSupervisor = "41111111";

int personas = 0;

// One row of a formulario in Registro, of a person of its own.
void registro(qint64 est, const QString& nro, const QString& fecha, int fila = 1) {
    gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, "
                   "CCod_Ubi, NroDosis, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, CSuperDNI, "
                   "FecReg, HoraReg, CUsuCreaDNI, CCod_GpoE, CCtrlEnvio) VALUES (?, ?, ?, ?, ?, '00', '01', "
                   "'010101', 1, 40, 'A', 'F', 0, 3, 2, ?, ?, '2010-05-01', '08:00:00', '49999999', '05', '0')",
                   {est, nro, fecha, fila, QString("1%1").arg(++personas, 7, 10, QChar('0')), kVacunador, kSupervisor});
}

void elige(QDialog* d, const char* lista, const QVariant& codigo) {
    auto* c = d->findChild<QComboBox*>(lista);
    QVERIFY2(c, lista);
    const int i = c->findData(codigo);
    QVERIFY2(i >= 0, qPrintable(QString(lista) + " " + codigo.toString()));
    c->setCurrentIndex(i);
}

void pulsa(QDialog* d, const char* boton) {
    auto* b = d->findChild<QAbstractButton*>(boton);
    QVERIFY2(b, boton);
    b->click();
}

// A whole formulario typed on the registration screen: "&Nuevo", the header
// by code and document, one person.
void formularioNuevo(Entorno& e, QDialog* d) {
    gConexion.exec("INSERT INTO Integrante (DNI, CNombre) VALUES (?, 'SUPERVISORA UNO')", {kSupervisor});
    gConexion.exec("INSERT INTO T_Vacunador (DNI, CNombre) VALUES (?, 'VACUNADOR UNO')", {kVacunador});
    e.alModal = [](QDialog*) {
        if (gTituloBusca == "DISTRITO DE RESIDENCIA") gResultado = {"010102", "SAN ISIDRO DEL VALLE"};
        return 1;
    };
    auto caja = [d](const char* n) { return d->findChild<QLineEdit*>(n); };
    QTest::mouseClick(d->findChild<QPushButton*>("chameleonButton7"), Qt::LeftButton);
    for (const auto& [nombre, texto] : {std::pair{"txtcodigo", QString("1102")}, {"Text4", kVacunador},
                                        {"TxtDni", kSupervisor}}) {
        if (QString(nombre) == "Text4") d->findChild<QComboBox*>("DataComboInst")->setCurrentIndex(0);
        QTest::keyClicks(caja(nombre), texto);
        QTest::keyClick(caja(nombre), Qt::Key_Return);
    }
    auto* grid = d->findChild<QTableWidget*>("Grid1");
    auto escribe = [&](int col, const QString& texto) {
        grid->setCurrentCell(0, col);
        grid->setFocus();
        QTest::keyClick(grid, texto.at(0).toLatin1());
        QLineEdit* ed = caja("Text7");
        ed->selectAll();
        QTest::keyClicks(ed, texto);
        QTest::keyClick(ed, Qt::Key_Return);
    };
    escribe(2, "10000003");
    grid->setCurrentCell(0, 4);
    QTest::keyClick(grid, Qt::Key_Insert);      // the district, from its search
    escribe(6, "70a");
    escribe(9, "1");
    escribe(10, "3");
    escribe(11, "2");
    QVERIFY2(e.mensajes.isEmpty(), qPrintable(e.textos().join("|")));
}

// The deletion screen with the formulario of 03/05 found and loaded, and
// another of the same number on 04/05.
void formularioBuscado(Entorno& e, QDialog* d) {
    registro(1102, "000001", "2010-05-03");
    registro(1102, "000001", "2010-05-04");
    e.alModal = [](QDialog*) {
        if (gTituloBusca == "FORMULARIOS REGISTRADOS")
            gResultado = {1102, "CENTRO DE SALUD", "VALLEVERDE CENTRO", "000001", "2010-05-03"};
        return 1;
    };
    QTest::mouseClick(d->findChild<QPushButton*>("chameleonButton12"), Qt::LeftButton);
    QVERIFY2(e.mensajes.isEmpty(), qPrintable(e.textos().join("|")));
}

// Cards of the earlier layout that the pre-printed formularios list, by
// the day of each: QUISPE 15/04, CONDORI 03/05 and ROJAS 20/06; the print
// asked for network 01, all its micro-networks.
void tarjetas(Entorno&, QDialog* d) {
    gConexion.exec(
        "INSERT INTO Registro (CCod_Est, NroFormula, Fecha, NJornada, CFormato, VacuDNI, NroCarnet, Nombre, Apellidos, "
        "CDireccion, Edad, TipoEdad, Sexo, NroDosis, CCod_Ubi, CCod_INS, NCod_Reg, CCod_DisaPunto) VALUES "
        "(1102, '000030', '2010-04-15', 1, 1, '40000001', 'DVV0000009', 'ANA', 'QUISPE', 'JR. LIMA 1', 8, 'M', 'F', "
        " 'P', '010101', '01', 1, 11),"
        "(1102, '000031', '2010-05-03', 1, 1, '40000001', 'DVV0000001', 'LUIS', 'CONDORI', 'JR. LIMA 2', 5, 'A', 'M', "
        " 'P', '010101', '01', 1, 11),"
        "(1102, '000032', '2010-06-20', 1, 1, '40000001', 'DVV0000002', 'ROSA', 'ROJAS', 'JR. LIMA 3', 7, 'A', 'F', "
        " 'P', '010101', '01', 1, 11)");
    gConexion.exec("INSERT INTO T_MicroRed (CCod_DISA, CCod_RED, CCod_MREC, CDes_MRed, MRECEST) VALUES "
                   "(11, '01', '00', 'TODAS', '1')");
    pulsa(d, "Option1");
    d->findChild<QComboBox*>("DataCombo3")->setCurrentIndex(-1);    // its micro-networks read again
    elige(d, "DataCombo3", "01");
    elige(d, "DataCombo1", "00");
}

struct Caso {
    const char* pantalla;
    const char* campo;
    const char* boton;
    const char* valida;     // a date the field takes
    const char* usada;      // how the action's trace shows that it used it
    std::function<void(Entorno&, QDialog*)> prepara;    // data, and the screen made ready to act
    const char* ausente = "";   // what the trace would show had the date shown before been used
};

const QList<Caso>& casos() {
    static const QList<Caso> c = {
        {"frmEnvioRango", "DTPicker1", "chameleonButton2", "12/05/2010",
         "zip: 4110212052010.zip | enviados: 2010-05-03 2010-05-06 2010-05-12 |", [](Entorno&, QDialog*) {}},
        {"frmEnvioRango", "DTPicker2", "chameleonButton2", "04/05/2010", "enviados: 2010-05-06 |",
         [](Entorno&, QDialog*) {}},
        {"frmcampañaKELTO", "DTPicker1", "chameleonBGrabar", "03/05/2010", "1102/000001/2010-05-03",
         formularioNuevo},
        {"frmcampañaKELTO_D1", "DTPicker1", "chameleonButton5", "04/05/2010", "eliminados: 1102/000001/2010-05-04 |",
         formularioBuscado},
        {"frmcumplimiento", "DTPicker1", "lvButtons_H2", "03/05/2010", "03/05/2010", [](Entorno&, QDialog*) {}},
        {"frmcumplimiento", "DTPicker2", "lvButtons_H2", "12/05/2010", "12/05/2010", [](Entorno&, QDialog*) {}},
        {"frmConsolida", "DTPicker1", "lvButtons_H3", "03/05/2010", "03/05/2010",
         [](Entorno&, QDialog* d) {
             pulsa(d, "Option9");
             elige(d, "DataCombo4", "01");
             elige(d, "DataCombo5", "00");
         }},
        {"frmConsolida", "DTPicker2", "lvButtons_H3", "12/05/2010", "12/05/2010",
         [](Entorno&, QDialog* d) {
             pulsa(d, "Option9");
             elige(d, "DataCombo4", "01");
             elige(d, "DataCombo5", "00");
         }},
        // The campaign day's dates at the load (01/04 to 30/06); cards of the earlier layout.
        {"frmReporte", "DTPicker1", "chameleonButton1", "03/05/2010", "CONDORI", tarjetas, "QUISPE"},
        {"frmReporte", "DTPicker2", "chameleonButton1", "12/05/2010", "QUISPE", tarjetas, "ROJAS"},
        {"frmProdu", "DTPicker1", "chameleonButton2", "03/05/2010", "03/05/2010", [](Entorno&, QDialog*) {}},
        {"frmProdu", "DTPicker2", "chameleonButton2", "12/05/2010", "12/05/2010", [](Entorno&, QDialog*) {}},
        {"frmProduDig", "DTPicker1", "chameleonButton2", "03/05/2010", "03/05/2010", [](Entorno&, QDialog*) {}},
        {"frmProduDig", "DTPicker2", "chameleonButton2", "12/05/2010", "12/05/2010", [](Entorno&, QDialog*) {}},
        {"frmReportes_Varios", "DTPicker1", "CmdEjecutar", "12/05/2010", "12/05/2010",
         [](Entorno& e, QDialog* d) {
             d->findChild<QComboBox*>("ComboLista")->setCurrentIndex(0);
             e.rutas << QDir(e.temporal()).filePath("gestion.xlsx");
         }},
    };
    return c;
}

// What the actions leave behind, read the same way before and after a
// click: screens and dialogs asked for, the previews shown (title,
// parameters, first page), the packages in the send's folder, the
// formularios and their send mark, the deletions logged, the workbooks
// written.
QString rastro(Entorno& e) {
    QStringList r;
    r << "pantallas: " + e.modales.join(' ') << QString("dialogos: %1").arg(e.dialogos.size());
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* v = qobject_cast<report::Preview*>(w);
        if (!v || !v->isVisible()) continue;
        QStringList p{v->windowTitle()};
        for (const QString& n : v->run().definition().parameters) p << n + "=" + v->run().parameter(n);
        if (v->run().hasPage(0))
            for (const report::Band& b : v->run().page(0).bands)
                p << (b.text.isEmpty() ? b.cells.join(' ') : b.text);
        r << "vista: " + p.join(" ; ");
    }
    const QDir envio(QDir(e.carpeta()).filePath("Envio"));
    r << "zip: " + envio.entryList({"*.zip"}, QDir::Files).join(' ');
    r << "enviados: " + gConexion
                            .scalar("SELECT group_concat(DFechaVac, ' ') FROM (SELECT DISTINCT DFechaVac FROM Registro "
                                    "WHERE CCtrlEnvio = '1' ORDER BY 1)")
                            .toString();
    r << "formularios: " + gConexion
                               .scalar("SELECT group_concat(x, ' ') FROM (SELECT DISTINCT CCod_Est || '/' || "
                                       "NroFormula || '/' || DFechaVac AS x FROM Registro ORDER BY 1)")
                               .toString();
    r << "eliminados: " + gConexion
                              .scalar("SELECT group_concat(x, ' ') FROM (SELECT CCod_Est || '/' || NroFormula || "
                                      "'/' || DFechaVac AS x FROM RegisEli ORDER BY 1)")
                              .toString();
    for (const QString& libro : QDir(e.temporal()).entryList({"*.xlsx"}, QDir::Files)) {
        QStringList celdas;
        const QJsonObject x = lector::lee(QDir(e.temporal()).filePath(libro));
        const QJsonObject c = x["celdas"].toObject();
        for (auto it = c.begin(); it != c.end(); ++it) celdas << it.value().toObject()["valor"].toVariant().toString();
        r << "libro " + libro + ": " + celdas.join(" ; ");
    }
    return r.join(" | ") + " |";
}

}  // namespace

class tst_fechayaccion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void clicEnLaAccion_data();
    void clicEnLaAccion();
    void cierreDeLaVentana_data();
    void cierreDeLaVentana();

private:
    // The screen, opened as the main window opens it, made ready by `c`.
    QDialog* abre(const Caso& c);
    std::unique_ptr<Entorno> e;
};

void tst_fechayaccion::initTestCase() { RegistraPantallas(); }

void tst_fechayaccion::init() {
    e = std::make_unique<Entorno>();
    e->configuraPunto(4, 11, "01", "01", 1102);
    e->ingresaUsuario("digita", "43333333");
    // Formularios of May, pending: the send, the reports and the statistics have rows.
    registro(1102, "000011", "2010-05-03");
    registro(1102, "000012", "2010-05-06");
    registro(1102, "000013", "2010-05-12");
}

void tst_fechayaccion::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<report::Preview*>(w)) delete w;
    e.reset();
}

QDialog* tst_fechayaccion::abre(const Caso& c) {
    QDialog* d = pantallas::instancia(QString::fromUtf8(c.pantalla));
    if (!d) return nullptr;
    if (auto* cargable = dynamic_cast<Cargable*>(d)) cargable->load();
    d->show();
    d->activateWindow();
    if (!QTest::qWaitForWindowActive(d)) qWarning("window not active");
    c.prepara(*e, d);
    return d;
}

void tst_fechayaccion::clicEnLaAccion_data() {
    QTest::addColumn<int>("caso");
    QTest::addColumn<QString>("entrada");
    for (int i = 0; i < casos().size(); ++i) {
        const Caso& c = casos()[i];
        QTest::addRow("%s %s %s, no existe", c.pantalla, c.campo, c.boton) << i << "31/04/2010";
        QTest::addRow("%s %s %s, válida", c.pantalla, c.campo, c.boton) << i << QString(c.valida);
    }
}

void tst_fechayaccion::clicEnLaAccion() {
    QFETCH(int, caso);
    QFETCH(QString, entrada);
    const Caso& c = casos()[caso];
    QDialog* d = abre(c);
    QVERIFY(d);
    auto* campo = d->findChild<ui::CampoFecha*>(c.campo);
    auto* boton = d->findChild<QPushButton*>(c.boton);
    QVERIFY(campo && boton);
    QVERIFY(campo->isVisible() && campo->isEnabled());
    QVERIFY2(boton->isEnabled(), "the action could run with the date shown");
    const QDate antes = campo->date();
    QTest::mouseClick(campo->caja(), Qt::LeftButton);
    QVERIFY(campo->hasFocus());
    QTest::keyClicks(campo, entrada);
    QVERIFY(campo->enEdicion());
    e->limpiaMensajes();
    const QString previo = rastro(*e);

    QTest::mouseClick(boton, Qt::LeftButton);
    QCoreApplication::processEvents();

    const QString despues = rastro(*e);
    QStringList rechazos;
    for (const auto& m : e->mensajes)
        if (m.text.contains("escrita en")) rechazos << m.text;
    if (entrada == "31/04/2010") {
        QCOMPARE(despues, previo);
        QCOMPARE(e->mensajes.size(), 1);
        QCOMPARE(rechazos.size(), 1);
        QVERIFY2(rechazos.first().contains("La fecha 31/04/2010, escrita en \"" + campo->nombre() + "\", no existe"),
                 qPrintable(rechazos.first()));
        QCOMPARE(e->mensajes.first().title, QString("Sistema"));
        QCOMPARE(e->mensajes.first().icon, QMessageBox::Information);
        QCOMPARE(campo->date(), antes);
        QCOMPARE(campo->text(), antes.toString("dd/MM/yyyy"));
        QVERIFY(campo->hasFocus());
        QVERIFY(!campo->enEdicion());
    } else {
        QVERIFY2(rechazos.isEmpty(), qPrintable(rechazos.join("|")));
        QCOMPARE(campo->date(), QDate::fromString(entrada, "dd/MM/yyyy"));
        QVERIFY2(despues != previo && despues.contains(QString::fromUtf8(c.usada)) &&
                     (!*c.ausente || !despues.contains(QString::fromUtf8(c.ausente))),
                 qPrintable(despues + "\n" + e->textos().join("|")));
    }
}

void tst_fechayaccion::cierreDeLaVentana_data() {
    QTest::addColumn<int>("caso");
    QStringList vistas;
    for (int i = 0; i < casos().size(); ++i) {
        const QString pantalla = QString::fromUtf8(casos()[i].pantalla);
        if (vistas.contains(pantalla)) continue;
        vistas << pantalla;
        QTest::addRow("%s", casos()[i].pantalla) << i;
    }
}

// The window's close button, as the window manager sends it: with a refused
// date the window stays open and the message names the field; the next
// close, with nothing typed, closes it.
void tst_fechayaccion::cierreDeLaVentana() {
    QFETCH(int, caso);
    const Caso& c = casos()[caso];
    QDialog* d = abre(c);
    QVERIFY(d);
    auto* campo = d->findChild<ui::CampoFecha*>(c.campo);
    QVERIFY(campo);
    const QDate antes = campo->date();
    QTest::mouseClick(campo->caja(), Qt::LeftButton);
    QTest::keyClicks(campo, "31/04/2010");
    e->limpiaMensajes();
    d->windowHandle()->close();
    QCoreApplication::processEvents();
    QVERIFY(d->isVisible());
    QCOMPARE(e->mensajes.size(), 1);
    QVERIFY2(e->ultimoTexto().contains("escrita en \"" + campo->nombre() + "\", no existe"),
             qPrintable(e->ultimoTexto()));
    QCOMPARE(campo->date(), antes);
    d->windowHandle()->close();
    QTRY_VERIFY(!d->isVisible());
}

QTEST_MAIN(tst_fechayaccion)
#include "tst_fechayaccion.moc"
