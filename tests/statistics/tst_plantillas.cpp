// The delivered templates: every one is in the assets, opens with our filler
// and with an outside reader, and leaves free the cells that its report
// writes (the headings it fills, the TOTAL row 11 and the rows from 12).
#include "../platform/lector_xlsx.h"
#include "platform/xlsx.h"
#include "statistics/plantillas.h"

#include <QDir>
#include <QtTest>

class tst_plantillas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plantilla_data();
    void plantilla();
};

void tst_plantillas::plantilla_data() {
    using namespace plantillas;
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QStringList>("libres");      // cells that the report writes
    QTest::addColumn<QString>("encabezado");      // a heading the template holds in row 10
    const QStringList edad = {"A6", "H6"};
    QTest::newRow("Libro1") << kLibro1 << QStringList{"A1"} << QString();
    QTest::newRow("vacunados lugar") << kVacunadosLugar << edad << "S10";
    QTest::newRow("vacunados procedencia") << kVacunadosProcedencia << edad << "O10";
    QTest::newRow("comorbilidad lugar") << kComorbilidadLugar << edad << "S10";
    QTest::newRow("comorbilidad procedencia") << kComorbilidadProcedencia << edad << "O10";
    QTest::newRow("indígena lugar") << kIndigenaLugar << edad << "S10";
    QTest::newRow("indígena procedencia") << kIndigenaProcedencia << edad << "O10";
    QTest::newRow("gestantes lugar") << kGestantesLugar << QStringList{"C6", "C7"} << "G10";
    QTest::newRow("gestantes procedencia") << kGestantesProcedencia << QStringList{"B6", "B7"} << "C10";
    QTest::newRow("trabajadores lugar") << kTrabajadoresLugar << QStringList{"B7", "B8"} << "I10";
    QTest::newRow("trabajadores procedencia") << kTrabajadoresProcedencia << QStringList{"B7", "B8"} << "E10";
}

void tst_plantillas::plantilla() {
    QFETCH(QString, archivo);
    QFETCH(QStringList, libres);
    QFETCH(QString, encabezado);
    const QString ruta = QDir(KELTO_ASSETS_DIR).filePath(archivo);
    QVERIFY2(QFileInfo::exists(ruta), qPrintable(ruta));

    XlsxWorkbook libro = XlsxWorkbook::open(ruta);
    QVERIFY(libro.lastRow() <= 11);
    for (const QString& c : libres) QVERIFY2(!libro.cell(c).isValid(), qPrintable(c));
    for (int col = 1; col <= 19; ++col) QVERIFY(!libro.cell(11, col).isValid());

    const QJsonObject x = lector::lee(ruta);
    QVERIFY2(!x.isEmpty(), "openpyxl could not read the template");
    if (!encabezado.isEmpty()) {
        QVERIFY(!lector::valor(x, encabezado).toString().isEmpty());
        QVERIFY(!lector::valor(x, "A3").toString().isEmpty());     // the report's title
    }
}

QTEST_GUILESS_MAIN(tst_plantillas)
#include "tst_plantillas.moc"
