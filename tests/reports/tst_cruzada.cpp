// The compliance crosstab of the "Vacunados" screen: its columns, the order
// of its date columns, its sums for every scope, its date checks, and the
// flex-grid fill with its highlighting, which a refill sets afresh.
#include "core/globales.h"
#include "reporting/habitosreporte.h"
#include "platform/widgets.h"
#include "reports/cruzada.h"
#include "reports/frmcumplimiento.h"
#include "support/entorno.h"
#include "support/pantallaabierta.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QtTest>

namespace {

// Vaccinations of network 01 (two micro-networks), network 02, an
// institution outside the ministry, an establishment of another directorate
// and a day outside the range. June 1st comes after May 10th, though its
// short date sorts before it as a text.
void siembra() {
    gConexion.exec(
        "INSERT INTO Registro (CNroDNI, CCod_Est, DFechaVac) VALUES "
        "('01', 1102, '2010-05-10'), ('02', 1102, '2010-05-10'), ('03', 1102, '2010-06-01'), "
        "('04', 1102, '2010-05-09'), ('05', 1104, '2010-05-10'), ('06', 1201, '2010-06-01'), "
        "('07', 1201, '2010-06-01'), ('08', 1201, '2010-06-01'), ('09', 'ESS0001', '2010-05-10'), "
        "('10', 2401, '2010-05-10'), ('11', 1102, '2010-07-01'), ('12', 1102, '2010-07-01')");
}

// Pantalla holds the open screen as f and the test environment as e, whose mensajes and modales
// record what the screen showed.
struct Pantalla : PantallaAbierta<frmcumplimiento> {
    // The range, set as a person would: the end first, so that no check fires.
    void fechas(const QDate& desde, const QDate& hasta) {
        f->DTPicker2->setDate(hasta);
        f->DTPicker1->setDate(desde);
        // The pickers keep exactly the dates given: neither setDate was undone by a check.
        QCOMPARE(f->DTPicker1->date(), desde);
        QCOMPARE(f->DTPicker2->date(), hasta);
    }
    // A start later than the end, which the pickers' own checks would undo.
    void fechasInvertidas() {
        // Blocking both pickers' signals lets a start of 10 May stand against an end of 9 May,
        // which their checks would otherwise refuse.
        const QSignalBlocker b1(f->DTPicker1), b2(f->DTPicker2);
        f->DTPicker2->setDate(QDate(2010, 5, 9));
        f->DTPicker1->setDate(QDate(2010, 5, 10));
    }
};

// The grid as lines: the headings, then each row, cells joined by '|'.
QStringList lineas(const QTableWidget* g) {
    // A missing header item or cell reads as an empty text, so an unfilled grid still compares
    // line by line.
    QStringList out;
    QStringList cab;
    for (int c = 0; c < g->columnCount(); ++c)
        cab << (g->horizontalHeaderItem(c) ? g->horizontalHeaderItem(c)->text() : QString());
    out << cab.join('|');
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList celdas;
        for (int c = 0; c < g->columnCount(); ++c) celdas << (g->item(r, c) ? g->item(r, c)->text() : QString());
        out << celdas.join('|');
    }
    return out;
}

ResultSet consulta(const QString& sql) { return gConexion.query(sql); }

enum class Formato { Comun, Resaltado };

// Every cell of a row shows the same format, all of its parts.
Formato formatoDeFila(const QTableWidget* g, int r) {
    // Formato(-1) is neither enumerator, so any QCOMPARE against a row with a cell in mixed format
    // fails. The same happens for a row where some cells are highlighted and others plain. A plain
    // cell has no foreground set at all, so leftover colour from an earlier fill also counts as
    // mixed.
    int resaltadas = 0;
    for (int c = 0; c < g->columnCount(); ++c) {
        const QTableWidgetItem* it = g->item(r, c);
        const bool resaltada = it->font().bold() && it->foreground().color() == ui::colorBgr(0x800000) &&
                               it->background().color() == ui::colorBgr(0xC0C0FF);
        const bool comun = !it->font().bold() && !it->data(Qt::ForegroundRole).isValid() &&
                           it->background().color() == ui::colorBgr(0xFFFFFF);
        if (!resaltada && !comun) return Formato(-1);
        resaltadas += resaltada;
    }
    // With four columns, four highlighted cells give Resaltado, none give Comun, and any count in
    // between gives Formato(-1).
    return resaltadas == 0 ? Formato::Comun : resaltadas == g->columnCount() ? Formato::Resaltado : Formato(-1);
}

}  // namespace

class tst_cruzada : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cruzada_data();
    void cruzada();
    void sinFilasDejaElGridVacio();
    void fallaDeLaConsultaSeMuestra();
    void fechasInvertidas_data();
    void fechasInvertidas();
    void alcanceSinElegir_data();
    void alcanceSinElegir();
    void resaltada_data();
    void resaltada();
    void llenarGridRestableceElFormato();
};

void tst_cruzada::cruzada_data() {
    QTest::addColumn<int>("alcance");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("microred");
    QTest::addColumn<QDate>("desde");
    QTest::addColumn<QDate>("hasta");
    QTest::addColumn<QStringList>("esperado");
    // Five fixed headings, then one column per vaccination day.
    const QString fijas = "Red|MicroRed|Establecimiento|Otro|Total Vacunado|";
    // Each scope text fills Red, MicroRed, Establecimiento and Otro; the establishment outside the
    // ministry has only Otro.
    const QString seguro = "|||POLICLINICO DEL SEGURO VALLEVERDE|";
    const QString rioClaro = "RED DE SALUD RIO CLARO|MICRORED RIO CLARO|DE APOYO RIO CLARO||";
    const QString sierrazul = "RED DE SALUD SIERRAZUL|MICRORED SIERRAZUL|REGIONAL DE SIERRAZUL||";
    const QString sanIsidro = "RED DE SALUD VALLEVERDE|MICRORED SAN ISIDRO|SAN ISIDRO DEL VALLE||";
    const QString centro = "RED DE SALUD VALLEVERDE|MICRORED VALLEVERDE CENTRO|VALLEVERDE CENTRO||";
    const QDate mayo1(2010, 5, 1), mayo10(2010, 5, 10), junio30(2010, 6, 30);

    // every row of the range, whatever its network or directorate; the
    // dates in date order
    QTest::newRow("Option1")
        << int(cumplimiento::Alcance::Todos) << "" << "" << mayo1 << junio30
        << QStringList{fijas + "09/05/2010|10/05/2010|01/06/2010", seguro + "1||1|", rioClaro + "3|||3",
                       sierrazul + "1||1|", sanIsidro + "1||1|", centro + "4|1|2|1"};
    // Only 10 May: RIO CLARO, whose three rows are all on 1 June, drops out. VALLEVERDE CENTRO
    // counts its two rows of that day.
    QTest::newRow("Option1 un solo día")
        << int(cumplimiento::Alcance::Todos) << "" << "" << mayo10 << mayo10
        << QStringList{fijas + "10/05/2010", seguro + "1|1", sierrazul + "1|1", sanIsidro + "1|1", centro + "2|2"};
    // the network's code, as the list holds it, matches in every directorate
    QTest::newRow("Option2")
        << int(cumplimiento::Alcance::Red) << "01" << "" << mayo1 << junio30
        << QStringList{fijas + "09/05/2010|10/05/2010|01/06/2010", sierrazul + "1||1|", sanIsidro + "1||1|",
                       centro + "4|1|2|1"};
    // Network 02 holds only RIO CLARO, so a single date column, 1 June, appears.
    QTest::newRow("Option2 red 02")
        << int(cumplimiento::Alcance::Red) << "02" << "" << mayo1 << junio30
        << QStringList{fijas + "01/06/2010", rioClaro + "3|3"};
    // Micro-network 02 of network 01 is SAN ISIDRO, with its one row of 10 May.
    QTest::newRow("Option2 y Micro Red")
        << int(cumplimiento::Alcance::MicroRed) << "01" << "02" << mayo1 << junio30
        << QStringList{fijas + "10/05/2010", sanIsidro + "1|1"};
}

void tst_cruzada::cruzada() {
    QFETCH(int, alcance);
    QFETCH(QString, red);
    QFETCH(QString, microred);
    QFETCH(QDate, desde);
    QFETCH(QDate, hasta);
    QFETCH(QStringList, esperado);
    Pantalla p;
    siembra();
    frmcumplimiento* f = p.f;
    // The grid stays hidden until a crosstab is run.
    QVERIFY(!f->GridCruzada->isVisible());
    // Option2 opens the network list and Option3 the micro-network list. Entries are chosen by the
    // code each list item holds as data.
    if (alcance != int(cumplimiento::Alcance::Todos)) {
        f->Option2->click();
        f->DataCombo1->setCurrentIndex(f->DataCombo1->findData(red));
        if (alcance == int(cumplimiento::Alcance::MicroRed)) {
            f->Option3->click();
            f->DataCombo2->setCurrentIndex(f->DataCombo2->findData(microred));
        }
    }
    p.fechas(desde, hasta);
    // Messages from opening and choosing are cleared, so only what the run shows is checked.
    p.e.limpiaMensajes();
    f->lvButtons_H3->click();
    QVERIFY2(p.e.mensajes.isEmpty(), qPrintable(p.e.textos().join("|")));
    QVERIFY(f->GridCruzada->isVisible());
    QCOMPARE(lineas(f->GridCruzada), esperado);
    QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->GridCruzada));
    QCOMPARE(f->GridCruzada->selectionBehavior(), QAbstractItemView::SelectRows);
    // columns of 1500 twips, wider where a text needs it to show whole
    const QTableWidget* g = f->GridCruzada;
    QCOMPARE(g->columnWidth(g->columnCount() - 1), ui::twips(1500));
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c)
            QVERIFY(g->fontMetrics().horizontalAdvance(g->item(r, c)->text()) < g->columnWidth(c));
    // Column 2, the establishment name, is wider than 1500 twips because its longest text needs
    // it.
    QVERIFY(g->columnWidth(2) > ui::twips(1500));
    QCOMPARE(f->GridCruzada->verticalHeader()->width(), ui::twips(300));

    // elegir gives the same crosstab and leaves the focus where it was
    f->GridCruzada->setRowCount(0);
    // The grid is emptied first, so the comparison sees elegir's own refill. The focus sits on the
    // picker to show that elegir does not move it.
    f->DTPicker1->setFocus();
    f->elegir();
    QCOMPARE(lineas(f->GridCruzada), esperado);
    QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->DTPicker1));
    QVERIFY(p.e.mensajes.isEmpty());
}

void tst_cruzada::sinFilasDejaElGridVacio() {
    Pantalla p;
    siembra();
    frmcumplimiento* f = p.f;
    p.fechas(QDate(2010, 5, 1), QDate(2010, 6, 30));
    f->lvButtons_H3->click();
    QVERIFY(f->GridCruzada->rowCount() > 0);
    // A range with no vaccinations empties the grid to no rows and no columns, yet leaves it
    // visible and shows no message.
    p.fechas(QDate(2011, 1, 1), QDate(2011, 1, 31));
    f->lvButtons_H3->click();
    QVERIFY(p.e.mensajes.isEmpty());
    QVERIFY(f->GridCruzada->isVisible());
    QCOMPARE(f->GridCruzada->rowCount(), 0);
    QCOMPARE(f->GridCruzada->columnCount(), 0);
    // the next opening of the screen starts without the grid
    f->load();
    QVERIFY(!f->GridCruzada->isVisible());
    // Loading again also restores the screen's size of 9000 by 7350 twips.
    QCOMPARE(f->size(), QSize(ui::twips(9000), ui::twips(7350)));
}

void tst_cruzada::fallaDeLaConsultaSeMuestra() {
    Pantalla p;
    frmcumplimiento* f = p.f;
    // Without the Cumplimiento view, the crosstab's query fails. One critical message titled
    // "Sistema" names the view, and the grid stays hidden.
    gConexion.exec("DROP VIEW Cumplimiento");
    f->lvButtons_H3->click();
    QCOMPARE(p.e.mensajes.size(), 1);
    QVERIFY2(p.e.ultimoTexto().contains("Cumplimiento"), qPrintable(p.e.ultimoTexto()));
    QCOMPARE(p.e.mensajes.first().title, QString("Sistema"));
    QCOMPARE(p.e.mensajes.first().icon, QMessageBox::Critical);
    QVERIFY(!f->GridCruzada->isVisible());
}

void tst_cruzada::fechasInvertidas_data() {
    QTest::addColumn<bool>("boton");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("foco");
    // The two paths refuse an inverted range with different texts and send the focus to different
    // pickers.
    QTest::newRow("Ejecutar") << true << "El Rango de Fecha es incorrecta, verifique...!!!" << "DTPicker2";
    QTest::newRow("elegir") << false << "La Fecha de Inicio no puede ser mayor a la Fecha Final...!!!" << "DTPicker1";
}

void tst_cruzada::fechasInvertidas() {
    QFETCH(bool, boton);
    QFETCH(QString, mensaje);
    QFETCH(QString, foco);
    Pantalla p;
    siembra();
    frmcumplimiento* f = p.f;
    // The focus starts away from both pickers, so the final focus is where the check put it.
    f->Option2->setFocus();
    p.fechasInvertidas();
    p.e.limpiaMensajes();
    if (boton) f->lvButtons_H3->click();
    else f->elegir();
    QCOMPARE(p.e.textos(), QStringList{mensaje});
    QCOMPARE(p.e.mensajes.first().title, QString("Sistema"));
    QCOMPARE(p.e.mensajes.first().icon, QMessageBox::Information);
    QCOMPARE(f->focusWidget()->objectName(), foco);
    QVERIFY(!f->GridCruzada->isVisible());
    QCOMPARE(f->GridCruzada->columnCount(), 0);
}

// A scope whose list has no choice is refused, never an empty crosstab.
void tst_cruzada::alcanceSinElegir_data() {
    QTest::addColumn<bool>("microred");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("foco");
    QTest::newRow("red") << false << "Elija la Red del reporte...!!!" << "DataCombo1";
    QTest::newRow("micro red") << true << "Elija la Micro Red del reporte...!!!" << "DataCombo2";
}

void tst_cruzada::alcanceSinElegir() {
    QFETCH(bool, microred);
    QFETCH(QString, mensaje);
    QFETCH(QString, foco);
    Pantalla p;
    siembra();
    frmcumplimiento* f = p.f;
    f->Option2->click();
    if (microred) {
        f->Option3->click();
        // An index of -1 leaves the list with no choice, as if none had been made.
        f->DataCombo2->setCurrentIndex(-1);
    } else {
        f->DataCombo1->setCurrentIndex(-1);
    }
    // Both the preview button and the run button refuse with the same message and focus. No modal
    // window opens, and the grid stays hidden.
    for (const bool vistaPrevia : {false, true}) {
        p.e.limpiaMensajes();
        (vistaPrevia ? f->lvButtons_H2 : f->lvButtons_H3)->click();
        QCOMPARE(p.e.textos(), QStringList{mensaje});
        QCOMPARE(f->focusWidget()->objectName(), foco);
        QVERIFY(p.e.modales.isEmpty());
        QVERIFY(!f->GridCruzada->isVisible());
    }
}

void tst_cruzada::resaltada_data() {
    QTest::addColumn<QString>("select");
    QTest::addColumn<bool>("esperado");
    // Resaltada reads the fourth field: a number or numeric text below 3 is highlighted, including
    // zero, negatives and decimals. Three or more, non-numeric text, NULL, or a row of only three
    // fields are not. A fifth field does not count.
    QTest::newRow("número bajo 3") << "SELECT 'a', 'b', 'c', 2" << true;
    QTest::newRow("cero") << "SELECT 'a', 'b', 'c', 0" << true;
    QTest::newRow("negativo") << "SELECT 'a', 'b', 'c', -1" << true;
    QTest::newRow("decimal bajo 3") << "SELECT 'a', 'b', 'c', 2.5" << true;
    QTest::newRow("tres") << "SELECT 'a', 'b', 'c', 3" << false;
    QTest::newRow("texto numérico") << "SELECT 'a', 'b', 'c', '1'" << true;
    QTest::newRow("texto numérico alto") << "SELECT 'a', 'b', 'c', '12'" << false;
    QTest::newRow("texto") << "SELECT 'a', 'b', 'c', 'ESSALUD'" << false;
    QTest::newRow("nulo") << "SELECT 'a', 'b', 'c', NULL" << false;
    QTest::newRow("tres campos") << "SELECT 1, 1, 1" << false;
    QTest::newRow("quinto campo no cuenta") << "SELECT 'a', 'b', 'c', 5, 1" << false;
}

void tst_cruzada::resaltada() {
    QFETCH(QString, select);
    QFETCH(bool, esperado);
    Entorno e;
    // Entorno provides gConexion, against which each literal select is run.
    const ResultSet rs = consulta(select);
    QCOMPARE(rs.size(), 1);
    QCOMPARE(cruzada::Resaltada(rs[0]), esperado);
}

void tst_cruzada::llenarGridRestableceElFormato() {
    Pantalla p;
    siembra();
    frmcumplimiento* f = p.f;
    QTableWidget* g = f->GridCruzada;
    // vaccinated per establishment and day: fewer than 3 is highlighted
    f->llenar_Grid(consulta("SELECT CNom_EST, Fecha, CDesIns, Vacunado FROM Cumplimiento "
                            "WHERE CNom_EST LIKE 'VALLEVERDE%' OR CNom_EST LIKE 'DE APOYO%' ORDER BY CNom_EST, Fecha"),
                   g);
    // Headings come from the result's column names. The Vacunado values are 3 for DE APOYO, which
    // stays plain, and 1, 2, 1 and 2 for the VALLEVERDE CENTRO days, all below 3 and so
    // highlighted.
    QCOMPARE(lineas(g), (QStringList{"CNom_EST|Fecha|CDesIns|Vacunado", "DE APOYO RIO CLARO|2010-06-01||3",
                                     "VALLEVERDE CENTRO|2010-05-09||1", "VALLEVERDE CENTRO|2010-05-10||2",
                                     "VALLEVERDE CENTRO|2010-06-01||1", "VALLEVERDE CENTRO|2010-07-01||2"}));
    const QList<Formato> primera{Formato::Comun, Formato::Resaltado, Formato::Resaltado, Formato::Resaltado,
                                 Formato::Resaltado};
    for (int r = 0; r < g->rowCount(); ++r) QCOMPARE(formatoDeFila(g, r), primera[r]);

    // a refill over the same cells: the plain rows lose every part of the
    // earlier highlighting, and the grid takes the new size
    f->llenar_Grid(consulta("SELECT 'x' AS a, 'y' AS b, 'z' AS c, 10 AS d UNION ALL SELECT 'x', 'y', 'z', 1 "
                            "UNION ALL SELECT 'x', 'y', 'z', 7"),
                   g);
    // The first and third rows now hold 10 and 7 and must lose every part of the highlighting they
    // had: bold, foreground and background. Only the second row, with 1, keeps it.
    QCOMPARE(lineas(g), (QStringList{"a|b|c|d", "x|y|z|10", "x|y|z|1", "x|y|z|7"}));
    const QList<Formato> segunda{Formato::Comun, Formato::Resaltado, Formato::Comun};
    for (int r = 0; r < g->rowCount(); ++r) QCOMPARE(formatoDeFila(g, r), segunda[r]);

    // no record: the grid stays as it was
    f->llenar_Grid(consulta("SELECT 1 AS uno WHERE 0"), g);
    // An empty result changes neither the contents nor the formats left by the previous fill.
    QCOMPARE(lineas(g), (QStringList{"a|b|c|d", "x|y|z|10", "x|y|z|1", "x|y|z|7"}));
    QCOMPARE(formatoDeFila(g, 1), Formato::Resaltado);

    // the crosstab refills the same grid: nothing highlighted stays so
    p.fechas(QDate(2010, 5, 1), QDate(2010, 6, 30));
    f->lvButtons_H3->click();
    // Over 1 May to 30 June, the crosstab gives its five establishment rows, and it highlights
    // none of them, even where counts fall below 3.
    QCOMPARE(g->rowCount(), 5);
    for (int r = 0; r < g->rowCount(); ++r) QCOMPARE(formatoDeFila(g, r), Formato::Comun);
}

QTEST_MAIN(tst_cruzada)
#include "tst_cruzada.moc"
