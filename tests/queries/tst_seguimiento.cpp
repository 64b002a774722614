// The follow-up list: which rows of cninos each level and choice lists, the
// screen's states (load, options, cascade, "Limpiar", empty results), the
// refusal of "HOSPITAL" without a hospital, the grid's ten columns and their
// export, the report's formula and parameters, the preview, and the Excel
// listing that takes over when the report's data cannot be opened.
#include "app/registro_pantallas.h"
#include "core/arranque.h"
#include "core/frmprincipal.h"
#include "core/descripcion.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "reporting/habitosreporte.h"
#include "core/pantallas.h"
#include "platform/appfolder.h"
#include "platform/reportpreview.h"
#include "platform/rowcounter.h"
#include "platform/rowsmodel.h"
#include "platform/xlsx.h"
#include "queries/exportagrilla.h"
#include "queries/frmseguimiento.h"
#include "queries/seguimiento.h"
#include "support/entorno.h"
#include "support/lecturafallida.h"
#include "support/pantallaabierta.h"
#include "../platform/lector_xlsx.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QScopeGuard>
#include <QtTest>
#include <sqlite3.h>

using namespace seguimiento;

namespace {

// Children with their first dose (in cninos) and rows that are not: an
// adult, a child who already has the second dose, and a child vaccinated at
// an institution outside the ministry (ESS0001), which no level of the
// follow-up reaches. 2401 belongs to the other directorate, in a network with
// the same code "01".
void siembra() {
    gConexion.exec(
        "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, NroDosis, Edad, "
        "TipoEdad, Sexo, CCod_Ubi) VALUES "
        "(1102, '000010', '2010-05-03', 1, '01000001', '00', 1, 8, 'M', 'F', '010101'),"
        "(1104, '000011', '2010-05-04', 1, '01000002', '00', 1, 3, 'A', 'M', '010102'),"
        "(1105, '000012', '2010-05-04', 1, '01000003', '00', 1, 9, 'A', 'F', '010102'),"
        "(1201, '000013', '2010-05-05', 1, '01000004', '00', 1, 6, 'M', 'M', '010201'),"
        "(1301, '000014', '2010-05-06', 1, '01000005', '00', 1, 5, 'A', 'F', '030101'),"
        "(2401, '000015', '2010-05-06', 1, '01000006', '00', 1, 4, 'A', 'M', '020101'),"
        "(1102, '000016', '2010-05-07', 1, '01000007', '00', 1, 30, 'A', 'F', '010101'),"
        "(1102, '000017', '2010-05-07', 1, '01000008', '00', 1, 7, 'A', 'M', '010101'),"
        "(1102, '000018', '2010-06-07', 1, '01000008', '00', 2, 7, 'A', 'M', '010101'),"
        "('ESS0001', '000019', '2010-05-08', 1, '01000009', '00', 1, 2, 'A', 'F', '010101')");
}

struct Pantalla : PantallaAbierta<frmseguimiento> {
    QStringList abiertos;
    explicit Pantalla(bool sembrar = true)
        : PantallaAbierta(11, [this, sembrar] {
              if (sembrar) siembra();
              // called only once the screen is open, when abiertos is built
              seams::setDesktopHandler([this](const QUrl& u) {
                  abiertos << u.toLocalFile();
                  return true;
              });
          }) {}
    ~Pantalla() {
        cierra();
        seams::setDesktopHandler({});
        for (const QString& a : abiertos) QDir(QFileInfo(a).absolutePath()).removeRecursively();
    }
    static bool elige(QComboBox* lista, const QString& codigo) {
        const int i = lista->findData(codigo);
        if (i < 0) {
            // codes bound as numbers
            for (int k = 0; k < lista->count(); ++k)
                if (lista->itemData(k).toString() == codigo) return lista->setCurrentIndex(k), true;
            return false;
        }
        lista->setCurrentIndex(i);
        return true;
    }
    // Reads the grid's rows to the last, as the export does.
    void leeTodas() {
        while (f->modelo()->canFetchMore()) f->modelo()->readOn();
    }
    QStringList documentos() const {
        QStringList d;
        const int c = int(f->modelo()->allRows().columns.indexOf("NRODNI"));
        for (int i = 0; i < f->modelo()->rowCount(); ++i) d << f->modelo()->rowAt(i)[c].toString();
        d.sort();
        return d;
    }
};

}  // namespace

class tst_seguimiento : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void consulta_data();
    void consulta();
    void reglas_data();
    void reglas();
    void formulaYListadoEligenLoMismo_data();
    void formulaYListadoEligenLoMismo();
    void estadoAlAbrir();
    void cascada();
    void opcionesVacianLimpiarNo();
    void hospitalSinElegir_data();
    void hospitalSinElegir();
    void grillaYExportacion();
    void vistaPrevia_data();
    void vistaPrevia();
    void listadoCuandoFaltanDatos_data();
    void listadoCuandoFaltanDatos();
    void otrosErroresDelReporte();
    void menuSeguimiento();
    void consultaQueFalla();
    void primerasFilasYLuegoElTotal();
    void conteoQueSeDeja_data();
    void conteoQueSeDeja();
    void vistaDeUnaVersionAnterior();
    void listadoConLaGrillaAbierta();
    void vistaPreviaConLaGrillaAbierta();
    void lecturaQueFalla_data();
    void lecturaQueFalla();
};

// Option and lists as the user leaves them, against the rows listed.
void tst_seguimiento::consulta_data() {
    QTest::addColumn<bool>("hospital");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("microred");
    QTest::addColumn<QString>("establecimiento");
    QTest::addColumn<QStringList>("esperados");
    const QString d = "010000";
    QTest::newRow("sin elección: todo cninos, otras DISAs incluidas")
        << false << "" << "" << "" << QStringList{d + "0100", d + "0200", d + "0300", d + "0400", d + "0500", d + "0600"};
    QTest::newRow("red: sólo la DISA de la instalación")
        << false << "01" << "" << "" << QStringList{d + "0100", d + "0200", d + "0300"};
    QTest::newRow("otra red") << false << "02" << "" << "" << QStringList{d + "0400"};
    QTest::newRow("red y microred") << false << "01" << "02" << "" << QStringList{d + "0200", d + "0300"};
    QTest::newRow("microred de un establecimiento") << false << "01" << "01" << "" << QStringList{d + "0100"};
    QTest::newRow("establecimiento") << false << "01" << "02" << "1105" << QStringList{d + "0300"};
    QTest::newRow("red sin filas") << false << "04" << "" << "" << QStringList{};
    QTest::newRow("hospital preelegido") << true << "" << "" << "" << QStringList{d + "0400"};
    QTest::newRow("otro hospital") << true << "" << "" << "1103" << QStringList{};
}

void tst_seguimiento::consulta() {
    QFETCH(bool, hospital);
    QFETCH(QString, red);
    QFETCH(QString, microred);
    QFETCH(QString, establecimiento);
    QFETCH(QStringList, esperados);
    Pantalla p;
    if (hospital) {
        p.f->Option2->click();
    } else {
        if (!red.isEmpty()) QVERIFY(Pantalla::elige(p.f->DataCombo3, red));
        if (!microred.isEmpty()) QVERIFY(Pantalla::elige(p.f->DataCombo1, microred));
    }
    if (!establecimiento.isEmpty()) QVERIFY(Pantalla::elige(p.f->DataCombo2, establecimiento));
    p.f->chameleonButton2->click();

    QCOMPARE(p.documentos(), esperados);
    QCOMPARE(p.f->Label1->text(), QString("Total %1 registros").arg(esperados.size()));
    QCOMPARE(p.f->chameleonButton3->isEnabled(), !esperados.isEmpty());
    if (esperados.isEmpty()) {
        QCOMPARE(p.e.textos(), QStringList{QString::fromUtf8(kSinDatos)});
        QCOMPARE(p.e.mensajes.first().title, QString("Sistema"));
        QCOMPARE(p.e.mensajes.first().icon, QMessageBox::Information);
    } else {
        QVERIFY(p.e.mensajes.isEmpty());
    }
    // the screen lists exactly what the statement of its case selects
    const Sentencia s = ConsultaSeguimiento(p.f->Eleccion());
    QCOMPARE(gConexion.query(s.sql, s.valores).size(), esperados.size());
}

void tst_seguimiento::reglas_data() {
    QTest::addColumn<int>("nivel");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("microred");
    QTest::addColumn<QString>("establecimiento");
    QTest::addColumn<int>("caso");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QList<int>>("ranuras");
    QTest::addColumn<QString>("condicionListado");
    QTest::addColumn<QVariantList>("valoresListado");
    const QString b = QString::fromUtf8(kFormulaBase);
    const int red = int(Nivel::Red), hosp = int(Nivel::Hospital);
    QTest::newRow("todo") << red << "" << "" << "" << int(Caso::Todos) << b << QList<int>{0, 1, 2, 3, 4, 7, 8, 9}
                          << "" << QVariantList{};
    QTest::newRow("red") << red << "02" << "" << "" << int(Caso::Red) << "{TEstablec.CCOD_DISA}=11 and {TEstablec.CCOD_RED}='02' and " + b
                         << QList<int>{0, 1, 2, 3, 4, 7, 8, 9} << " WHERE CNINOS.CCod_DISA = ? AND CNINOS.CCOD_RED = ?" << QVariantList{11, "02"};
    // a network with an establishment shown but no micro-network: the network's rows
    QTest::newRow("red con establecimiento sin microred")
        << red << "02" << "" << "1201" << int(Caso::Red) << "{TEstablec.CCOD_DISA}=11 and {TEstablec.CCOD_RED}='02' and " + b
        << QList<int>{0, 1, 2, 3, 4, 7, 8, 9} << " WHERE CNINOS.CCod_DISA = ? AND CNINOS.CCOD_RED = ?" << QVariantList{11, "02"};
    QTest::newRow("establecimiento") << red << "01" << "02" << "1105" << int(Caso::Establecimiento)
                                     << "{Registro.CCod_Est}=1105 and " + b << QList<int>{0, 1, 2, 3, 4, 7, 8, 9}
                                     << " WHERE CNINOS.CCod_Est = ?" << QVariantList{1105LL};
    QTest::newRow("microred") << red << "01" << "02" << "" << int(Caso::MicroRed)
                              << "{TEstablec.CCOD_DISA}=11 and {TEstablec.CCOD_MRED}='02' and  {TEstablec.CCOD_RED}='01' and " + b
                              << QList<int>{0, 1, 2, 3, 4, 7, 8, 9}
                              << " WHERE CNINOS.CCod_DISA = ? AND CNINOS.CCOD_RED = ? AND CNINOS.CCod_MREC = ?"
                              << QVariantList{11, "01", "02"};
    QTest::newRow("hospital") << hosp << "01" << "" << "1201" << int(Caso::Hospital)
                              << "{Registro.CCod_Est}=1201 and " + b << QList<int>{0, 1, 2, 3, 4, 7, 8, 9}
                              << " WHERE CNINOS.CCod_Est = ?" << QVariantList{1201LL};
    // a code never reaches a formula or a statement as written: quotes are doubled, values bound
    QTest::newRow("código con comilla") << red << "0'1" << "" << "" << int(Caso::Red)
                                        << "{TEstablec.CCOD_DISA}=11 and {TEstablec.CCOD_RED}='0''1' and " + b
                                        << QList<int>{0, 1, 2, 3, 4, 7, 8, 9}
                                        << " WHERE CNINOS.CCod_DISA = ? AND CNINOS.CCOD_RED = ?" << QVariantList{11, "0'1"};
}

void tst_seguimiento::reglas() {
    QFETCH(int, nivel);
    QFETCH(QString, red);
    QFETCH(QString, microred);
    QFETCH(QString, establecimiento);
    QFETCH(int, caso);
    QFETCH(QString, formula);
    QFETCH(QList<int>, ranuras);
    QFETCH(QString, condicionListado);
    QFETCH(QVariantList, valoresListado);
    Eleccion e;
    e.nivel = Nivel(nivel);
    e.red = red;
    e.microred = microred;
    e.establecimiento = establecimiento;
    e.textoRed = "RED DE SALUD RIO CLARO - [Activo]";
    e.textoMicroRed = "MICRORED PUERTO ALEGRE - [Activo]";
    e.textoEstablecimiento = "C.S. PUERTO ALEGRE - [Activo]";
    e.disa = 11;
    QCOMPARE(int(CasoDe(e)), caso);
    QCOMPARE(FormulaSeguimiento(e), formula);

    const report::Parameters p = ParametrosSeguimiento(e, "DIRECCION REGIONAL");
    QList<int> puestos;
    for (int i = 0; i < 12; ++i)
        if (!p.field(i).isEmpty()) puestos << i;
    QCOMPARE(puestos, ranuras);
    const QStringList nombres{"descrireporte", "descridisa", "descrired", "descrimicrored", "descestabled",
                              "", "", "descDepartamento", "descProvincia", "descDistrito"};
    for (int i : ranuras) QVERIFY2(p.field(i).startsWith(nombres[i] + " ; ") && p.field(i).endsWith("; TRUE"),
                                 qPrintable(p.field(i)));
    // no slot of the heading is left blank: a level the case takes whole reads "TODAS"/"TODOS"
    const Caso c = CasoDe(e);
    const bool conRed = c == Caso::Red || c == Caso::MicroRed || c == Caso::Establecimiento;
    const bool conMicroRed = c == Caso::MicroRed || c == Caso::Establecimiento;
    const bool conEstablecimiento = c == Caso::Establecimiento || c == Caso::Hospital;
    QCOMPARE(p.value("descrired"), conRed ? e.textoRed : QString("TODAS"));
    QCOMPARE(p.value("descrimicrored"), conMicroRed ? e.textoMicroRed : QString("TODAS"));
    QCOMPARE(p.value("descestabled"), conEstablecimiento ? e.textoEstablecimiento : QString("TODOS"));
    for (const char* lugar : {"descDepartamento", "descProvincia", "descDistrito"})
        QCOMPARE(p.value(lugar), QString("TODOS"));
    QCOMPARE(p.value("descridisa"), QString("DIRECCION REGIONAL"));
    QCOMPARE(p.value("descrireporte"), DescripcionPrograma());

    const Sentencia l = ListadoSeguimiento(e);
    QVERIFY(l.sql.startsWith("SELECT CNINOS.CCod_DISA, CNINOS.CNom_DISA,"));
    QCOMPARE(l.sql.mid(l.sql.indexOf(" FROM CNINOS") + 12), condicionListado);
    QCOMPARE(l.valores, valoresListado);
    QCOMPARE(EncabezadosListado().size(), 15);
}

void tst_seguimiento::formulaYListadoEligenLoMismo_data() {
    QTest::addColumn<int>("nivel");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("microred");
    QTest::addColumn<QString>("establecimiento");
    QTest::addColumn<QVariant>("disa");
    QTest::addColumn<QStringList>("formularios");
    const int red = int(Nivel::Red), hosp = int(Nivel::Hospital);
    const QVariant dvv = 11;
    // every child of the catalog's establishments; the institution outside
    // the ministry (000019) is in none of the three, as the report's join
    // with the establishments leaves it out
    QTest::newRow("todo, otras DISAs incluidas, sin instituciones de fuera")
        << red << "" << "" << "" << dvv << QStringList{"000010", "000011", "000012", "000013", "000014", "000015"};
    // network 01 of the other directorate (2401) stays out
    QTest::newRow("red 01") << red << "01" << "" << "" << dvv << QStringList{"000010", "000011", "000012"};
    QTest::newRow("red 02") << red << "02" << "" << "" << dvv << QStringList{"000013"};
    QTest::newRow("red sin filas") << red << "04" << "" << "" << dvv << QStringList{};
    QTest::newRow("microred 01 01") << red << "01" << "01" << "" << dvv << QStringList{"000010"};
    QTest::newRow("microred 01 02") << red << "01" << "02" << "" << dvv << QStringList{"000011", "000012"};
    QTest::newRow("establecimiento") << red << "01" << "02" << "1105" << dvv << QStringList{"000012"};
    QTest::newRow("hospital") << hosp << "" << "" << "1201" << dvv << QStringList{"000013"};
    QTest::newRow("hospital sin filas") << hosp << "" << "" << "1103" << dvv << QStringList{};
    // no directorate to name: network 01 of every directorate, in all three
    QTest::newRow("red 01 sin DISA")
        << red << "01" << "" << "" << QVariant(QString()) << QStringList{"000010", "000011", "000012", "000015"};
    QTest::newRow("microred 01 01 sin DISA") << red << "01" << "01" << "" << QVariant() << QStringList{"000010", "000015"};
}

// For every case the grid, the report and the Excel listing that stands in
// for it select the same children.
void tst_seguimiento::formulaYListadoEligenLoMismo() {
    QFETCH(int, nivel);
    QFETCH(QString, red);
    QFETCH(QString, microred);
    QFETCH(QString, establecimiento);
    QFETCH(QVariant, disa);
    QFETCH(QStringList, formularios);
    Entorno entorno;
    entorno.configuraPunto(1, 11);
    siembra();
    Eleccion e;
    e.nivel = Nivel(nivel);
    e.red = red;
    e.microred = microred;
    e.establecimiento = establecimiento;
    e.disa = disa;
    const auto columna = [](const Sentencia& s, const QString& nombre) {
        const ResultSet filas = gConexion.query(s.sql, s.valores);
        int c = 0;
        while (c < filas.columns.size() && !filas.columns[c].endsWith(nombre, Qt::CaseInsensitive)) ++c;
        QStringList f;
        for (const Row& r : filas) f << r[c].toString();
        f.sort();
        return f;
    };
    QCOMPARE(columna(ConsultaSeguimiento(e), "NroFormula"), formularios);
    QCOMPARE(columna(ListadoSeguimiento(e), "NroFormula"), formularios);

    report::Definition d = report::Definition::load(appfolder::file(kReporteSeguimiento));
    const report::Selection sel = report::compileFormula(FormulaSeguimiento(e), d);
    d.select = "r.NroFormula";
    d.groupBy.clear();
    d.orderBy.clear();
    QCOMPARE(columna({d.statement(sel.sql), sel.values}, "NroFormula"), formularios);
}

void tst_seguimiento::estadoAlAbrir() {
    Pantalla p;
    QCOMPARE(p.f->windowTitle(), QString("SEGUIMIENTO DE VACUNADOS"));
    QVERIFY(p.f->Option1->isChecked());
    QCOMPARE(p.f->DataCombo3->count(), 4);
    QCOMPARE(p.f->DataCombo3->itemText(3), QString("RED DE SALUD LOS SAUCES - [Inactivo]"));
    for (QComboBox* l : {p.f->DataCombo3, p.f->DataCombo1, p.f->DataCombo2}) QCOMPARE(l->currentIndex(), -1);
    QVERIFY(p.f->Label1->text().isEmpty());
    QVERIFY(!p.f->chameleonButton3->isEnabled());
    QVERIFY(p.f->lvButtons_H3->isEnabled());
    QVERIFY(!p.f->LblMensaje->isVisible());
    QVERIFY(!p.f->ProBar->isVisible());
    QVERIFY(!p.f->Label5->isVisible());
    QCOMPARE(p.f->Label5->text(), QString("DIRECCION REGIONAL DE SALUD VALLEVERDE"));
    QCOMPARE(p.f->modelo()->rowCount(), 0);
    QVERIFY(p.e.mensajes.isEmpty());

    // a result, then closing and opening again starts from the load
    QVERIFY(Pantalla::elige(p.f->DataCombo3, "01"));
    p.f->Option2->click();
    p.f->chameleonButton2->click();
    p.f->chameleonButton1->click();
    QVERIFY(!p.f->isVisible());
    p.f->load();
    QVERIFY(p.f->Option1->isChecked());
    QVERIFY(p.f->DataCombo3->isVisibleTo(p.f));
    QCOMPARE(p.f->DataCombo3->currentIndex(), -1);
    QCOMPARE(p.f->modelo()->rowCount(), 0);
    QVERIFY(p.f->Label1->text().isEmpty());
    QVERIFY(!p.f->chameleonButton3->isEnabled());
}

void tst_seguimiento::cascada() {
    Pantalla p;
    QVERIFY(Pantalla::elige(p.f->DataCombo3, "01"));
    QCOMPARE(p.f->DataCombo1->count(), 2);
    QCOMPARE(p.f->DataCombo1->currentIndex(), -1);
    QVERIFY(Pantalla::elige(p.f->DataCombo1, "02"));
    QVERIFY(p.f->DataCombo2->isVisibleTo(p.f));
    QCOMPARE(p.f->DataCombo2->count(), 3);
    QCOMPARE(p.f->DataCombo2->itemText(0), QString("P.S. EL MIRADOR - [Inactivo]"));
    QCOMPARE(p.f->DataCombo2->currentIndex(), -1);
    QVERIFY(Pantalla::elige(p.f->DataCombo2, "1105"));
    // changing the micro-network clears the establishment choice
    QVERIFY(Pantalla::elige(p.f->DataCombo1, "01"));
    QCOMPARE(p.f->DataCombo2->currentIndex(), -1);
    QCOMPARE(p.f->DataCombo2->count(), 3);      // REGIONAL, VALLEVERDE CENTRO, DE SALUD DEL NIÑO
    // changing the network clears the micro-network and establishment choices
    QVERIFY(Pantalla::elige(p.f->DataCombo2, "1102"));
    QVERIFY(Pantalla::elige(p.f->DataCombo3, "02"));
    QCOMPARE(p.f->DataCombo1->currentIndex(), -1);
    QCOMPARE(p.f->DataCombo2->currentIndex(), -1);
    // a network without micro-networks offers none of another network's
    gConexion.exec("DELETE FROM T_MicroRed WHERE CCod_DISA = 11 AND CCod_RED = '03'");
    QVERIFY(Pantalla::elige(p.f->DataCombo3, "03"));
    QCOMPARE(p.f->DataCombo1->count(), 0);
    QCOMPARE(p.f->DataCombo2->count(), 0);
}

void tst_seguimiento::opcionesVacianLimpiarNo() {
    Pantalla p;
    auto resultado = [&] {
        p.f->Option1->click();
        QVERIFY(Pantalla::elige(p.f->DataCombo3, "01"));
        p.f->chameleonButton2->click();
        QCOMPARE(p.f->modelo()->rowCount(), 3);
    };
    resultado();
    // "Limpiar" changes the filter only
    p.f->LblMensaje->setVisible(true);
    p.f->ProBar->setVisible(true);
    p.f->ProBar->setValue(40);
    p.f->Command1->click();
    QCOMPARE(p.f->modelo()->rowCount(), 3);
    QCOMPARE(p.f->Label1->text(), QString("Total 3 registros"));
    QVERIFY(p.f->chameleonButton3->isEnabled());
    QCOMPARE(p.f->DataCombo3->currentIndex(), -1);
    QVERIFY(!p.f->LblMensaje->isVisible());
    QVERIFY(!p.f->ProBar->isVisible());
    QCOMPARE(p.f->ProBar->value(), 0);
    // either option empties the result
    for (QRadioButton* o : {p.f->Option2, p.f->Option1}) {
        resultado();
        o->click();
        QCOMPARE(p.f->modelo()->rowCount(), 0);
        QVERIFY(p.f->Label1->text().isEmpty());
        QVERIFY(!p.f->chameleonButton3->isEnabled());
    }
    // "HOSPITAL" hides the network lists; "RED" shows them, keeping their choices
    p.f->Option2->click();
    QVERIFY(!p.f->DataCombo3->isVisible());
    QVERIFY(!p.f->DataCombo1->isVisible());
    QVERIFY(!p.f->Label10->isVisible());
    QVERIFY(p.f->DataCombo2->isVisible());
    QCOMPARE(p.f->DataCombo2->currentText(), QString("DE APOYO RIO CLARO"));
    p.f->Option1->click();
    QVERIFY(p.f->DataCombo3->isVisible());
    QCOMPARE(CodigoTexto(p.f->DataCombo3), QString("01"));
    QCOMPARE(p.f->DataCombo2->count(), 0);
    QVERIFY(p.e.mensajes.isEmpty());
}

void tst_seguimiento::hospitalSinElegir_data() {
    QTest::addColumn<QString>("boton");
    QTest::newRow("ejecutar") << "chameleonButton2";
    QTest::newRow("vista previa") << "lvButtons_H3";
}

void tst_seguimiento::hospitalSinElegir() {
    QFETCH(QString, boton);
    Pantalla p;
    // a directorate without hospitals: the list stays empty and disabled
    gConexion.exec("UPDATE T_Establec SET CCodTEst = '02' WHERE CCOD_DISA = 11 AND CCodTEst IN ('01', '04')");
    p.f->Option2->click();
    QCOMPARE(p.f->DataCombo2->count(), 0);
    QVERIFY(!p.f->DataCombo2->isEnabled());
    p.f->findChild<QPushButton*>(boton)->click();
    QCOMPARE(p.e.textos(), QStringList{QString::fromUtf8(kEligeHospital)});
    QCOMPARE(p.e.mensajes.first().title, QString("Sistema"));
    QCOMPARE(p.f->modelo()->rowCount(), 0);
    QVERIFY(p.f->Label1->text().isEmpty());
    QVERIFY(!p.vista());
    QVERIFY(!QFile::exists(appfolder::file(kArchivoListado)));
    // back at "RED", the establishment list can be used again
    p.f->Option1->click();
    QVERIFY(p.f->DataCombo2->isEnabled());
}

void tst_seguimiento::grillaYExportacion() {
    Pantalla p;
    p.f->chameleonButton2->click();
    const QHeaderView* h = p.f->DataGrid1->horizontalHeader();
    QStringList titulos;
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (!p.f->DataGrid1->isColumnHidden(l))
            titulos << p.f->modelo()->headerData(l, Qt::Horizontal).toString();
    }
    const QStringList diez{QString::fromUtf8("Nº DNI"), "Edad", "Tipo Edad", "Sexo", "Residencia",
                           "Establecimiento", "Microred", "Red", "Fecha Vacunacion", "Nro Formulario"};
    QCOMPARE(titulos, diez);

    p.f->chameleonButton3->click();
    QCOMPARE(p.abiertos.size(), 1);
    const QJsonObject libro = lector::lee(p.abiertos.first());
    QVERIFY2(!libro.isEmpty(), "openpyxl could not read the workbook");
    for (int k = 0; k < diez.size(); ++k) {
        const QJsonObject c = lector::celda(libro, QString(QChar('A' + k)) + "1");
        QCOMPARE(c["valor"].toString(), diez[k]);
        QCOMPARE(c["color"].toString(), QString("FF0000FF"));
    }
    QVERIFY(!libro["celdas"].toObject().contains("K1"));
    // rows in the grid's order; documents keep their zeros, dates are date
    // cells shown as the grid shows them
    for (int j = 0; j < p.f->modelo()->rowCount(); ++j) {
        const Row& r = p.f->modelo()->rowAt(j);
        const QString fila = QString::number(j + 2);
        QCOMPARE(lector::valor(libro, "A" + fila).toString(), r["NRODNI"].toString());
        QCOMPARE(lector::valor(libro, "B" + fila).toInt(), r["Edad"].toInt());
        const QJsonObject fecha = lector::celda(libro, "I" + fila);
        QCOMPARE(fecha["valor"].toString(), r["DFechaVac"].toString() + "T00:00:00");
        QCOMPARE(fecha["tipo"].toString(), QString("d"));
        QCOMPARE(fecha["formato"].toString(), QString("dd/mm/yyyy"));
        QCOMPARE(lector::valor(libro, "J" + fila).toString(), r["NroFormula"].toString());
    }
    QCOMPARE(lector::valor(libro, "A2").toString().left(2), QString("01"));
    // the only box says where the opened workbook is
    QCOMPARE(p.e.textos(), QStringList{TextoLibroAbierto(p.abiertos.first())});
}

void tst_seguimiento::vistaPrevia_data() {
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("microred");
    QTest::addColumn<QString>("establecimiento");
    QTest::addColumn<int>("filas");
    QTest::addColumn<QString>("descrired");
    // the list is of children still waiting for their second dose: 01000008,
    // who had it, and the adult are in neither the grid nor the preview; the
    // other directorate's network 01 is in neither under network 01
    QTest::newRow("todo") << "" << "" << "" << 6 << "TODAS";
    QTest::newRow("red 01") << "01" << "" << "" << 3 << "RED DE SALUD VALLEVERDE - [Activo]";
    QTest::newRow("red y microred") << "01" << "02" << "" << 2 << "RED DE SALUD VALLEVERDE - [Activo]";
    QTest::newRow("establecimiento") << "01" << "01" << "1102" << 1 << "RED DE SALUD VALLEVERDE - [Activo]";
}

// The preview lists the same children as the grid for the same choices.
void tst_seguimiento::vistaPrevia() {
    QFETCH(QString, red);
    QFETCH(QString, microred);
    QFETCH(QString, establecimiento);
    QFETCH(int, filas);
    QFETCH(QString, descrired);
    Pantalla p;
    if (!red.isEmpty()) QVERIFY(Pantalla::elige(p.f->DataCombo3, red));
    if (!microred.isEmpty()) QVERIFY(Pantalla::elige(p.f->DataCombo1, microred));
    if (!establecimiento.isEmpty()) QVERIFY(Pantalla::elige(p.f->DataCombo2, establecimiento));
    p.f->chameleonButton2->click();
    const QStringList grilla = p.documentos();
    QCOMPARE(grilla.size(), filas);
    p.f->lvButtons_H3->click();
    QVERIFY2(p.e.mensajes.isEmpty(), qPrintable(p.e.ultimoTexto()));
    report::Preview* v = p.vista();
    QVERIFY(v);
    if (QTest::currentDataTag() == QString("todo")) {
        // the landscape page's whole width in the window, its title included
        QVERIFY(QTest::qWaitForWindowExposed(v));
        QVERIFY(v->fitsWidth());
        auto* area = v->findChild<QScrollArea*>("areaPaginas");
        QTRY_VERIFY(v->findChild<QWidget*>("paginaReporte")->width() <= area->viewport()->width());
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        if (const QString capturas = qEnvironmentVariable("KELTO_CAPTURAS"); !capturas.isEmpty()) {
            QTest::qWait(300);
            v->screen()->grabWindow(0).save(capturas + "/vistaprevia-seguimiento.png");
        }
    }
    QStringList vista;
    for (int i = 0; v->run().hasPage(i); ++i)
        for (const report::Band& b : v->run().page(i).bands)
            if (b.kind == report::Band::Detail) vista << b.cells.value(0) + b.cells.value(1);
    vista.sort();
    QCOMPARE(vista, grilla);
    QCOMPARE(v->run().parameter("descrired"), descrired);
    if (!establecimiento.isEmpty())
        QCOMPARE(v->run().parameter("descestabled"), p.f->DataCombo2->currentText());
    QVERIFY(p.f->lvButtons_H3->isEnabled());
    QVERIFY(!QFile::exists(appfolder::file(kArchivoListado)));
}

void tst_seguimiento::listadoCuandoFaltanDatos_data() {
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("microred");
    QTest::addColumn<QStringList>("formularios");
    // the children still without their second dose of this directorate's
    // network 01, as in the grid and the preview: not the other
    // directorate's network of the same code (000015)
    QTest::newRow("red 01 de la DISA") << "01" << "" << QStringList{"000010", "000011", "000012"};
    QTest::newRow("microred") << "01" << "02" << QStringList{"000011", "000012"};
}

void tst_seguimiento::listadoCuandoFaltanDatos() {
    QFETCH(QString, red);
    QFETCH(QString, microred);
    QFETCH(QStringList, formularios);
    Pantalla p;
    // the report file cannot be opened: the listing takes over
    QVERIFY(QFile::remove(appfolder::file(kReporteSeguimiento)));
    QVERIFY(Pantalla::elige(p.f->DataCombo3, red));
    if (!microred.isEmpty()) QVERIFY(Pantalla::elige(p.f->DataCombo1, microred));
    // Every statement that reads the follow-up view is counted: the listing
    // reads it once, not once more to count for the progress bar.
    int lecturasDeLaVista = 0;
    sqlite3_trace_v2(
        gConexion.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* contador, void*, void* texto) {
            if (QString::fromUtf8(static_cast<const char*>(texto)).contains("CNINOS", Qt::CaseInsensitive))
                ++*static_cast<int*>(contador);
            return 0;
        },
        &lecturasDeLaVista);
    p.f->lvButtons_H3->click();
    sqlite3_trace_v2(gConexion.handle(), 0, nullptr, nullptr);
    QCOMPARE(lecturasDeLaVista, 1);
    // The rows kept for the listing are gone with it.
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM " + gConexion.scratchSchema() +
                              ".sqlite_master WHERE name LIKE 'listado_seguimiento%'")
                 .toInt(),
             0);
    const QString ruta = appfolder::file(kArchivoListado);
    QCOMPARE(p.e.textos(), QStringList{"el archivo excel se encuentra generado en " + QDir::toNativeSeparators(ruta)});
    QVERIFY(!p.vista());
    QVERIFY(p.f->LblMensaje->isVisible());
    QVERIFY(p.f->ProBar->isVisible());
    QCOMPARE(p.f->ProBar->value(), 100);
    const QFile::Permissions otros = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                     QFile::WriteOther | QFile::ExeOther;
    QVERIFY(!(QFile::permissions(ruta) & otros));

    const QJsonObject libro = lector::lee(ruta);
    QVERIFY2(!libro.isEmpty(), "openpyxl could not read the listing");
    const QStringList encabezados = EncabezadosListado();
    for (int k = 0; k < encabezados.size(); ++k)
        QCOMPARE(lector::valor(libro, XlsxWorkbook::columnName(k + 1) + "1").toString(), encabezados[k]);
    QStringList leidos;
    for (int fila = 2; lector::celda(libro, "A" + QString::number(fila)).contains("valor"); ++fila) {
        const QString f = QString::number(fila);
        QCOMPARE(lector::valor(libro, "C" + f).toString(), red);     // "01" keeps its zero
        QVERIFY(lector::valor(libro, "J" + f).toString().contains('/'));
        leidos << lector::valor(libro, "I" + f).toString();
    }
    leidos.sort();
    QCOMPARE(leidos, formularios);
    // "Limpiar" hides the progress again
    p.f->Command1->click();
    QVERIFY(!p.f->LblMensaje->isVisible());
}

void tst_seguimiento::otrosErroresDelReporte() {
    Pantalla p;
    // a report file that lacks a field the network's formula names
    const QString rpt = appfolder::file(kReporteSeguimiento);
    QFile f(rpt);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray texto = f.readAll();
    f.close();
    texto.replace("\"TEstablec.CCOD_RED\"", "\"TEstablec.OTRO\"");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto);
    f.close();
    QVERIFY(Pantalla::elige(p.f->DataCombo3, "01"));
    p.f->lvButtons_H3->click();
    QCOMPARE(p.e.mensajes.size(), 1);
    QCOMPARE(p.e.mensajes.first().title, QString("Sistema"));
    QCOMPARE(p.e.mensajes.first().icon, QMessageBox::Critical);
    QVERIFY2(p.e.ultimoTexto().contains("CCOD_RED"), qPrintable(p.e.ultimoTexto()));
    QVERIFY(!p.vista());
    QVERIFY(!QFile::exists(appfolder::file(kArchivoListado)));
    QVERIFY(!p.f->LblMensaje->isVisible());
}

// "Reportes" > "Seguimiento" opens this screen, for any user.
void tst_seguimiento::menuSeguimiento() {
    Entorno e;
    e.configuraPunto(1, 11);
    e.ingresaUsuario("JPEREZ", "12345678");
    pantallas::limpia();
    RegistraPantallas();
    OlvidaPrincipal();
    MuestraPrincipal();
    auto* item = Principal()->findChild<QAction*>("MnuSeg");
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    item->trigger();
    QCOMPARE(e.modales, QStringList{"frmseguimiento"});
    auto* f = qobject_cast<frmseguimiento*>(pantallas::instancia("frmseguimiento"));
    QVERIFY(f);
    QCOMPARE(f->DataCombo3->count(), 4);
    QVERIFY(e.mensajes.isEmpty());
    OlvidaPrincipal();
    pantallas::limpia();
}

// A statement that cannot run is shown in the "Sistema" box; the former
// result does not stay on screen as if it were the answer.
void tst_seguimiento::consultaQueFalla() {
    Pantalla p;
    p.f->chameleonButton2->click();
    QCOMPARE(p.f->modelo()->rowCount(), 6);
    gConexion.exec("DROP VIEW cninos");
    p.f->chameleonButton2->click();
    QCOMPARE(p.e.mensajes.size(), 1);
    QCOMPARE(p.e.mensajes.first().title, QString("Sistema"));
    QCOMPARE(p.e.mensajes.first().icon, QMessageBox::Critical);
    QVERIFY2(p.e.ultimoTexto().contains("cninos"), qPrintable(p.e.ultimoTexto()));
    QCOMPARE(p.f->modelo()->rowCount(), 0);
    QVERIFY(p.f->Label1->text().isEmpty());
    QVERIFY(!p.f->chameleonButton3->isEnabled());
    QVERIFY(p.f->isVisible());
}

namespace {

// Children of 1102 with random documents beyond the grid's first read: each
// one's first dose, and for every fifth of them the second dose as well.
// Returns how many still wait for their second dose.
int siembraMuchos(int ninos) {
    gConexion.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, NroDosis, Edad, "
        "TipoEdad, Sexo, CCod_Ubi) "
        "SELECT 1102, printf('%06d', 100 + i / 20), '2010-05-10', 1 + i % 20, printf('%08d', 20000000 + i * 7919), "
        "'00', d.dosis, 4, 'A', 'F', '010101' FROM n, (SELECT 1 AS dosis UNION ALL SELECT 2) d "
        "WHERE d.dosis = 1 OR i % 5 = 0",
        {ninos});
    return ninos - ninos / 5;
}

}  // namespace

// The grid shows its first rows at once, without a count of the whole
// selection; the total follows from the event loop, which runs between the
// slices of the count, and is the number of rows the grid holds once read.
void tst_seguimiento::primerasFilasYLuegoElTotal() {
    Pantalla p;
    const int esperados = 6 + siembraMuchos(3000);
    p.f->conteo()->slice = std::chrono::milliseconds(0);     // a slice of a few rows each time
    int vueltas = 0;
    QTimer reloj;
    connect(&reloj, &QTimer::timeout, [&] { ++vueltas; });
    reloj.start(0);
    const auto cache = [] { return gConexion.scalar("PRAGMA cache_size").toLongLong(); };
    const qint64 antes = cache();
    p.f->chameleonButton2->click();
    QCOMPARE(p.f->modelo()->rowCount(), RowsModel::kLote);
    QCOMPARE(p.f->Label1->text(), QString::fromUtf8("Total … registros"));
    QVERIFY(p.f->chameleonButton3->isEnabled());
    QVERIFY(p.f->conteo()->running());
    // the count's lookups keep their pages in a larger cache, for the count only
    QCOMPARE(cache(), -32768LL);
    QTRY_VERIFY(!p.f->conteo()->running());
    QCOMPARE(cache(), antes);
    QCOMPARE(p.f->Label1->text(), QString("Total %1 registros").arg(esperados));
    QVERIFY2(vueltas > 10, qPrintable(QString::number(vueltas)));
    p.leeTodas();
    QCOMPARE(p.f->modelo()->rowCount(), esperados);
    QVERIFY(p.e.mensajes.isEmpty());
}

void tst_seguimiento::conteoQueSeDeja_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("texto");     // the count text left behind
    QTest::newRow("RED") << "Option1" << "";
    QTest::newRow("HOSPITAL") << "Option2" << "";
    // the screen closes; its next opening starts without a count text
    QTest::newRow("Salir") << "chameleonButton1" << QString::fromUtf8("Total … registros");
}

// A count under way goes with the rows it counts: an option or "&Salir"
// drops it, and no total of a former result shows up afterwards.
void tst_seguimiento::conteoQueSeDeja() {
    QFETCH(QString, control);
    QFETCH(QString, texto);
    Pantalla p;
    siembraMuchos(3000);
    p.f->conteo()->slice = std::chrono::milliseconds(0);
    const qint64 antes = gConexion.scalar("PRAGMA cache_size").toLongLong();
    p.f->chameleonButton2->click();
    QVERIFY(p.f->conteo()->running());
    qobject_cast<QAbstractButton*>(p.f->findChild<QWidget*>(control))->click();
    QVERIFY(!p.f->conteo()->running());
    QCOMPARE(gConexion.scalar("PRAGMA cache_size").toLongLong(), antes);
    QTest::qWait(50);
    QCOMPARE(p.f->Label1->text(), texto);
    QVERIFY(p.e.mensajes.isEmpty());
}

// A database made by an earlier version keeps its own definition of the
// follow-up list, which took the rows of institutions outside the ministry;
// once the program has opened it, it lists what a new installation lists.
void tst_seguimiento::vistaDeUnaVersionAnterior() {
    Pantalla p;
    const QString actual = gConexion.scalar("SELECT sql FROM sqlite_master WHERE name = 'cninos'").toString();
    QString anterior = actual;
    anterior.replace("JOIN T_Establec e       ON", "LEFT JOIN T_Establec e  ON")
        .replace(" INDEXED BY IX_Registro_SegundaDosis", "");
    QVERIFY(anterior != actual);
    gConexion.execScript("DROP INDEX IX_Registro_SegundaDosis; DROP VIEW cninos; " + anterior);
    p.f->chameleonButton2->click();
    QCOMPARE(p.documentos().size(), 7);

    AbreConexion();
    QCOMPARE(gConexion.scalar("SELECT sql FROM sqlite_master WHERE name = 'cninos'").toString(), actual);
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'IX_Registro_SegundaDosis'").toInt(), 1);
    p.f->chameleonButton2->click();
    QCOMPARE(p.documentos().size(), 6);
    // a database already of this version is left as it is
    const qint64 version = gConexion.scalar("PRAGMA schema_version").toLongLong();
    AbreConexion();
    QCOMPARE(gConexion.scalar("PRAGMA schema_version").toLongLong(), version);
}

// The grid keeps reading its rows as it scrolls, and its count may still
// run, while the listing takes over from a report that cannot be opened: the
// listing is written, and written again the next time.
void tst_seguimiento::listadoConLaGrillaAbierta() {
    Pantalla p;
    const int esperados = 6 + siembraMuchos(3000);
    QVERIFY(QFile::remove(appfolder::file(kReporteSeguimiento)));
    p.f->conteo()->slice = std::chrono::milliseconds(0);
    p.f->chameleonButton2->click();
    QVERIFY(p.f->modelo()->canFetchMore());
    for (int vez = 0; vez < 2; ++vez) {
        p.f->lvButtons_H3->click();
        QCOMPARE(p.e.textos().size(), vez + 1);
        QVERIFY2(p.e.ultimoTexto().startsWith("el archivo excel se encuentra generado en "), qPrintable(p.e.ultimoTexto()));
        // the rows kept for it are gone, though its table waits for the grid's statement
        const QString esquema = gConexion.scratchSchema();
        for (const Row& t : gConexion.query("SELECT name FROM " + esquema +
                                            ".sqlite_master WHERE name LIKE 'listado_seguimiento%'"))
            QCOMPARE(gConexion.scalar("SELECT count(*) FROM " + esquema + "." + t.text("name")).toInt(), 0);
    }
    QTRY_COMPARE(p.f->Label1->text(), QString("Total %1 registros").arg(esperados));
}

// A preview opened and closed while the grid still reads its rows, and its
// count still runs, leaves both going: the grid scrolls to its last row and
// the total is the whole selection's.
void tst_seguimiento::vistaPreviaConLaGrillaAbierta() {
    Pantalla p;
    const int esperados = 6 + siembraMuchos(3000);
    p.f->conteo()->slice = std::chrono::milliseconds(0);
    p.f->chameleonButton2->click();
    QVERIFY(p.f->conteo()->running());
    p.f->lvButtons_H3->click();
    QVERIFY2(p.e.mensajes.isEmpty(), qPrintable(p.e.ultimoTexto()));
    report::Preview* v = p.vista();
    QVERIFY(v);
    QVERIFY(v->run().hasPage(0));
    delete v;
    QTRY_COMPARE(p.f->Label1->text(), QString("Total %1 registros").arg(esperados));
    p.leeTodas();
    QCOMPARE(p.f->modelo()->rowCount(), esperados);
    QVERIFY(p.e.mensajes.isEmpty());
}

void tst_seguimiento::lecturaQueFalla_data() {
    QTest::addColumn<QString>("cuando");
    QTest::newRow("al desplazarse") << "desplaza";
    QTest::newRow("al desplazarse mientras cuenta") << "cuenta";
    QTest::newRow("al exportar") << "exporta";
    QTest::newRow("en el conteo") << "conteo";
}

// The follow-up list's statement fails at its row 301 (a damaged disk, a
// temporary block that does not verify): met by the grid as it scrolls,
// with or without its count under way, by the export's read, or by the
// count. The failure is shown once in the "Sistema" box, no part of the
// result stays on screen as if it were the answer, the count stops, the
// screen stays open, and the next query lists and counts the whole result.
void tst_seguimiento::lecturaQueFalla() {
    QFETCH(QString, cuando);
    Pantalla p;
    const int esperados = 6 + siembraMuchos(3000);
    lecturafallida::registra(gConexion);
    auto sinFalla = qScopeGuard([] { lecturafallida::valor().clear(); });
    const QString vista = gConexion.scalar("SELECT sql FROM sqlite_master WHERE name = 'cninos'").toString();
    QString leida = vista;
    leida.replace("CREATE VIEW cninos AS", "CREATE VIEW cninos_leida AS");
    QVERIFY(leida != vista);
    gConexion.execScript("DROP VIEW cninos; " + leida +
                         "; CREATE VIEW cninos AS SELECT * FROM cninos_leida WHERE falla_lectura(NRODNI)");
    p.f->conteo()->slice = std::chrono::milliseconds(0);
    // the 301st row of the grid's statement
    p.f->chameleonButton2->click();
    p.leeTodas();
    QCOMPARE(p.f->modelo()->rowCount(), esperados);
    const int dni = int(p.f->modelo()->allRows().columns.indexOf("NRODNI"));
    lecturafallida::valor() = p.f->modelo()->rowAt(300)[dni].toString().toUtf8();
    QTRY_VERIFY(!p.f->conteo()->running());
    p.e.limpiaMensajes();

    p.f->chameleonButton2->click();
    QCOMPARE(p.f->modelo()->rowCount(), RowsModel::kLote);
    QVERIFY(p.f->conteo()->running());
    if (cuando == "desplaza") {
        // the grid alone meets it
        p.f->conteo()->stop();
        p.f->DataGrid1->scrollToBottom();
    } else if (cuando == "cuenta") {
        // the view's read, before the count has taken its first slice
        p.f->modelo()->fetchMore();
        QVERIFY(p.f->conteo()->running());
    } else if (cuando == "exporta") {
        p.f->chameleonButton3->click();
        QVERIFY(p.abiertos.isEmpty());
    }
    QTRY_COMPARE(p.e.mensajes.size(), 1);
    QTest::qWait(50);
    QCOMPARE(p.e.mensajes.size(), 1);
    QCOMPARE(p.e.mensajes.first().title, QString("Sistema"));
    QCOMPARE(p.e.mensajes.first().icon, QMessageBox::Critical);
    // the engine's words after a lead-in that says what could not be done
    const QString entrada = QString::fromUtf8(cuando == "conteo" ? seguimiento::kFallaConteo : kFallaLecturaGrilla);
    QVERIFY2(p.e.ultimoTexto().startsWith(entrada), qPrintable(p.e.ultimoTexto()));
    QVERIFY2(p.e.ultimoTexto().mid(entrada.size()).contains(lecturafallida::kTexto), qPrintable(p.e.ultimoTexto()));
    QCOMPARE(p.f->modelo()->rowCount(), 0);
    QVERIFY(!p.f->modelo()->canFetchMore());
    QVERIFY(p.f->Label1->text().isEmpty());
    QVERIFY(!p.f->chameleonButton3->isEnabled());
    QVERIFY(!p.f->conteo()->running());
    QVERIFY(p.f->isVisible());
    QVERIFY(p.abiertos.isEmpty());

    lecturafallida::valor().clear();
    p.f->chameleonButton2->click();
    QTRY_COMPARE(p.f->Label1->text(), QString("Total %1 registros").arg(esperados));
    p.leeTodas();
    QCOMPARE(p.f->modelo()->rowCount(), esperados);
    QCOMPARE(p.e.mensajes.size(), 1);
}

QTEST_MAIN(tst_seguimiento)
#include "tst_seguimiento.moc"
