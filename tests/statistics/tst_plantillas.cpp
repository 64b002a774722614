// The delivered templates: every one is in the assets, opens with our filler
// and with an outside reader, and leaves free the cells that its report
// writes (the headings it fills, the TOTAL row 11 and the rows from 12).
// Their texts fit where a spreadsheet program draws them: the title within
// its merged range, each word of a heading within its column, and names on
// one line.
#include "../platform/lector_xlsx.h"
#include "disposicion_xlsx.h"
#include "platform/xlsx.h"
#include "statistics/plantillas.h"

#include <QDir>
#include <QJsonArray>
#include <QtTest>


class tst_plantillas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plantilla_data();
    void plantilla();
    void textosCaben_data();
    void textosCaben();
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

void tst_plantillas::textosCaben_data() {
    using namespace plantillas;
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<int>("columnasDeNombre");    // A, or A to E by establishment
    QTest::newRow("vacunados lugar") << kVacunadosLugar << 5;
    QTest::newRow("vacunados procedencia") << kVacunadosProcedencia << 1;
    QTest::newRow("comorbilidad lugar") << kComorbilidadLugar << 5;
    QTest::newRow("comorbilidad procedencia") << kComorbilidadProcedencia << 1;
    QTest::newRow("indígena lugar") << kIndigenaLugar << 5;
    QTest::newRow("indígena procedencia") << kIndigenaProcedencia << 1;
    QTest::newRow("gestantes lugar") << kGestantesLugar << 5;
    QTest::newRow("gestantes procedencia") << kGestantesProcedencia << 1;
    QTest::newRow("trabajadores lugar") << kTrabajadoresLugar << 5;
    QTest::newRow("trabajadores procedencia") << kTrabajadoresProcedencia << 1;
}

void tst_plantillas::textosCaben() {
    QFETCH(QString, archivo);
    QFETCH(int, columnasDeNombre);
    const QJsonObject x = disposicion(QDir(KELTO_ASSETS_DIR).filePath(archivo));
    QVERIFY2(!x.isEmpty(), "the template's XML could not be read");
    const QJsonObject anchos = x["anchos"].toObject();
    auto ancho = [&](int c) { return anchos.value(QString::number(c)).toDouble(8.43); };
    // the width a cell's text has: its merged range's, else its column's
    auto anchoDe = [&](int col, int fila) {
        for (const auto u : x["uniones"].toArray()) {
            const QJsonArray r = u.toArray();
            if (r[0].toInt() == col && r[1].toInt() == fila) {
                double w = 0;
                for (int c = r[0].toInt(); c <= r[2].toInt(); ++c) w += ancho(c);
                return w;
            }
        }
        return ancho(col);
    };
    int titulos = 0, encabezados = 0;
    for (const auto v : x["celdas"].toArray()) {
        const QJsonObject c = v.toObject();
        const int col = c["col"].toInt(), fila = c["fila"].toInt();
        const QString texto = c["texto"].toString();
        const double sz = c["sz"].toDouble();
        const bool negrita = c["b"].toBool();
        if (fila == 3 || fila == 4) {
            // the title and the unit: whole within their merged range
            ++titulos;
            const double necesario = anchoTexto(texto, sz, negrita), disponible = anchoDe(col, fila);
            QVERIFY2(necesario <= disponible,
                     qPrintable(QString("%1: %2 of %3").arg(texto).arg(necesario).arg(disponible)));
            QVERIFY2(c["shrink"].toBool(), qPrintable(texto));
        } else if (fila >= 8 && fila <= 10) {
            // a heading wraps between words: its longest word fits its width;
            // a label beside them is on one line and fits whole
            if (!c["wrap"].toBool()) {
                QVERIFY2(anchoTexto(texto, sz, negrita) <= anchoDe(col, fila), qPrintable(texto));
                continue;
            }
            ++encabezados;
            for (const QString& palabra : texto.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                QVERIFY2(anchoTexto(palabra, sz, negrita) <= anchoDe(col, fila),
                         qPrintable(palabra + " in " + texto));
        }
    }
    QCOMPARE(titulos, 2);
    QVERIFY(encabezados >= 3);
    // names stay on one line: their rows keep the height they have
    const QJsonObject columnas = x["columnas"].toObject();
    for (int c = 1; c <= columnasDeNombre; ++c) {
        QVERIFY2(columnas.contains(QString::number(c)), qPrintable(QString::number(c)));
        QVERIFY2(!columnas[QString::number(c)].toObject()["wrap"].toBool(), qPrintable(QString::number(c)));
    }
}

QTEST_GUILESS_MAIN(tst_plantillas)
#include "tst_plantillas.moc"
