// The workbook filler: a template in, cells, formulas and styles out, read
// back by a reader outside our code; the template itself never changes.
#include "lector_xlsx.h"
#include "platform/xlsx.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

namespace {

// Hashes the whole file with SHA-256 so a later comparison proves the template is unchanged byte
// for byte; an unreadable file yields an empty array.
QByteArray huella(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A template as a spreadsheet program makes one: two sheets, the second
// active; shared strings; a column with its own number format; a bold,
// formatted total row; cells already in rows 1 and 12.
void creaPlantilla(const QString& path) {
    // The workbook is written only at workbook_close; "Otra" is added first so that "Datos", made
    // active with worksheet_activate, is the second sheet and not the default first one.
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet* otra = workbook_add_worksheet(wb, "Otra");
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Datos");
    worksheet_write_string(otra, 0, 0, "no tocar", nullptr);
    lxw_format* entero = workbook_add_format(wb);
    format_set_num_format(entero, "#,##0");
    lxw_format* total = workbook_add_format(wb);
    format_set_bold(total);
    // Column indexes are zero-based here, so 5 is F; a value later written into F12 must inherit
    // this "#,##0" format.
    worksheet_set_column(ws, 5, 5, 12, entero);          // F
    // Indexes 1 to 3 are B:D, one width-9 range; the later setColumnWidth on C has to split it and
    // leave B and D at this width.
    worksheet_set_column(ws, 1, 3, 9, nullptr);          // B:D share one col element
    // Row index 10 is sheet row 11 (height 15, bold), so a new cell written into A11 must take
    // this bold row format.
    worksheet_set_row(ws, 10, 15, total);                // row 11
    worksheet_write_string(ws, 0, 0, "TITULO", nullptr);
    // Row index 11 is sheet row 12; A12 and E12 already exist, so new cells in row 12 land around
    // them and E12 gets overwritten.
    worksheet_write_string(ws, 11, 0, "primera", nullptr);
    worksheet_write_string(ws, 11, 4, "quinta", nullptr);
    worksheet_write_formula(ws, 2, 0, "=1+1", nullptr);
    worksheet_activate(ws);
    workbook_close(wb);
}

}  // namespace

class tst_xlsx : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void direcciones_data();
    void direcciones();
    void plantillaLlenadaYLeidaPorOtroLector();
    void libroNuevoConEncabezadoResaltado();
    void guardarReemplazaSoloAlTerminar();
    void plantillaFaltanteODanada_data();
    void plantillaFaltanteODanada();
};

// Each row gives an address and its expected 1-based row and column; a row of 0 marks an address
// that must be rejected ("A0" has row zero, "B" has no digits).
void tst_xlsx::direcciones_data() {
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<int>("fila");
    QTest::addColumn<int>("columna");
    QTest::newRow("minúsculas") << "a11" << 11 << 1;
    QTest::newRow("S") << "S12" << 12 << 19;
    QTest::newRow("Z") << "z1" << 1 << 26;
    QTest::newRow("AA") << "AA3" << 3 << 27;
    QTest::newRow("absoluta") << "$B$7" << 7 << 2;
    QTest::newRow("fila 0") << "A0" << 0 << 0;
    QTest::newRow("sin fila") << "B" << 0 << 0;
}

void tst_xlsx::direcciones() {
    QFETCH(QString, direccion);
    QFETCH(int, fila);
    QFETCH(int, columna);
    int r = 0, c = 0;
    // Returns whether the address is valid and fills r and c 1-based; for example "AA3" gives
    // column 26 + 1 = 27 and row 3.
    const bool valida = XlsxWorkbook::parseAddress(direccion, r, c);
    QCOMPARE(valida, fila > 0);
    if (valida) {
        QCOMPARE(r, fila);
        QCOMPARE(c, columna);
        // Round trip: "$B$7" parses to (7, 2), and columnName(2) + "7" is "B7", the input
        // uppercased with '$' removed.
        QCOMPARE(XlsxWorkbook::columnName(c) + QString::number(r), direccion.toUpper().remove('$'));
    }
}

void tst_xlsx::plantillaLlenadaYLeidaPorOtroLector() {
    QTemporaryDir dir;
    const QString plantilla = dir.filePath("plantilla.xlsx");
    creaPlantilla(plantilla);
    // The hash is taken before open, so the comparison after save covers both opening and saving.
    const QByteArray antes = huella(plantilla);

    XlsxWorkbook libro = XlsxWorkbook::open(plantilla);
    // The active sheet is the one the template activated, not the first sheet.
    QCOMPARE(libro.activeSheetName(), QString("Datos"));
    QCOMPARE(libro.cell("A12").toString(), QString("primera"));     // a shared string of the template
    // Out of order on purpose: later rows first, right cells before left ones.
    libro.setNumber(14, 6, 7);
    // Leading and trailing spaces, non-ASCII letters and the XML-special characters <, &, > and "
    // must all come back unchanged.
    libro.setText(12, 3, QString::fromUtf8(" Ñandú <&> \"x\" "));
    // The numeric setters take a 1-based row and column, so (12, 6) is F12, a column with its own
    // format.
    libro.setNumber(12, 6, 1234);
    libro.setNumber(12, 2, 2.5);
    // The literal is split so the hex escape \x01 does not swallow the following 'c'; the reader
    // then sees "concontrol", with the control character gone.
    libro.setText(13, 1, QString::fromUtf8("con\x01" "control"));
    libro.setText("A6", "DISA/DIRESA/GERESA: VALLEVERDE");
    // A lowercase address is accepted; A11 sits in the template's bold row.
    libro.setText("a11", "TOTAL");
    // The formula is stored with its leading '=' and cell() returns it as that same text.
    libro.setFormula("F11", "=SUM(F12:F65536)");
    // E12 already holds the template's "quinta"; this write replaces it.
    libro.setText("E12", "reemplazada");
    libro.setValue(15, 1, QVariant());                 // Null writes nothing
    // A qint64 variant is written as the number 9.
    libro.setValue(15, 2, QVariant(qint64(9)));
    // Row 1 already holds the template's "TITULO"; the reader must see it bold, with the blue
    // color in ARGB form as FF0000FF.
    libro.setRowFont(1, true, QColor(Qt::blue));
    libro.setColumnWidth(3, 30);                       // C leaves the B:D range
    // Written values can be read back before saving.
    QCOMPARE(libro.cell(12, 6).toDouble(), 1234.0);
    QCOMPARE(libro.cell("f11").toString(), QString("=SUM(F12:F65536)"));
    const QString salida = dir.filePath("salida.xlsx");
    // Saving to a separate path leaves the template file itself unmodified.
    libro.save(salida);

    QCOMPARE(huella(plantilla), antes);
    // An empty object means the outside reader failed to load the file.
    const QJsonObject x = lector::lee(salida);
    QVERIFY2(!x.isEmpty(), "openpyxl could not read the workbook");
    QCOMPARE(x["activa"].toString(), QString("Datos"));
    QVERIFY(x["ordenado"].toBool());
    QVERIFY(x["recalculo"].toBool());
    // Besides the flags, the reader reports the package part list, and the saved workbook must
    // carry no xl/calcChain.xml part.
    QVERIFY(!x["partes"].toArray().contains("xl/calcChain.xml"));
    QCOMPARE(lector::valor(x, "A6").toString(), QString("DISA/DIRESA/GERESA: VALLEVERDE"));
    QCOMPARE(lector::valor(x, "C12").toString(), QString::fromUtf8(" Ñandú <&> \"x\" "));
    QCOMPARE(lector::valor(x, "A13").toString(), QString("concontrol"));
    QCOMPARE(lector::valor(x, "A12").toString(), QString("primera"));
    QCOMPARE(lector::valor(x, "E12").toString(), QString("reemplazada"));
    QCOMPARE(lector::valor(x, "F12").toDouble(), 1234.0);
    QCOMPARE(lector::valor(x, "B12").toDouble(), 2.5);
    QCOMPARE(lector::valor(x, "F14").toDouble(), 7.0);
    QCOMPARE(lector::valor(x, "B15").toDouble(), 9.0);
    // The null value created no cell at all, not even an empty one.
    QVERIFY(!x["celdas"].toObject().contains("A15"));
    QCOMPARE(lector::valor(x, "F11").toString(), QString("=SUM(F12:F65536)"));
    QCOMPARE(lector::valor(x, "A3").toString(), QString("=1+1"));
    // A new cell takes its column's style, and in a formatted row the row's.
    QCOMPARE(lector::celda(x, "F12")["formato"].toString(), QString("#,##0"));
    QVERIFY(lector::celda(x, "A11")["negrita"].toBool());
    // A6 lies outside the bold row, so it must stay plain.
    QVERIFY(!lector::celda(x, "A6")["negrita"].toBool());
    // The styled row.
    QVERIFY(lector::celda(x, "A1")["negrita"].toBool());
    QCOMPARE(lector::celda(x, "A1")["color"].toString(), QString("FF0000FF"));
    QCOMPARE(x["anchos"].toObject()["C"].toDouble(), 30.0);
    // B and D keep the template's width of the range that C left.
    const double b = x["anchos"].toObject()["B"].toDouble();
    // The template set a width of 9, checked as a range rather than an exact value.
    QVERIFY(b > 8 && b < 11);
    QCOMPARE(x["anchos"].toObject()["D"].toDouble(), b);
    // The untouched sheet "Otra" is still in the saved workbook.
    QVERIFY(x["hojas"].toArray().contains("Otra"));
}

void tst_xlsx::libroNuevoConEncabezadoResaltado() {
    QTemporaryDir dir;
    // The reader reports the active sheet as "Listado1", so the characters ':', '[' and ']' are
    // dropped from the given name.
    XlsxWorkbook libro = XlsxWorkbook::blank("Listado:[1]");
    const QStringList titulos = {"Red", "Establecimiento", "Fecha"};
    for (int c = 0; c < titulos.size(); ++c) libro.setText(1, c + 1, titulos[c]);
    // QColor(255, 0, 0) reaches the reader as ARGB FFFF0000 on each header cell A1 to C1.
    libro.setRowFont(1, true, QColor(255, 0, 0));
    libro.setText(2, 2, "UN NOMBRE DE ESTABLECIMIENTO MUY LARGO");
    libro.setNumber(2, 1, 3);
    // D2 lies outside the autofit range 1 to 3, so column D gets no width entry.
    libro.setText(2, 4, "fuera del ajuste");
    // Columns A to C are sized from their contents; B holds a 38-character name, so its width must
    // exceed 38.
    libro.autoFitColumns(1, 3);
    libro.save(dir.filePath("nuevo.xlsx"));

    const QJsonObject x = lector::lee(dir.filePath("nuevo.xlsx"));
    QVERIFY2(!x.isEmpty(), "openpyxl could not read the workbook");
    QCOMPARE(x["activa"].toString(), QString("Listado1"));
    QVERIFY(x["ordenado"].toBool());
    for (const char* ref : {"A1", "B1", "C1"}) {
        QVERIFY(lector::celda(x, ref)["negrita"].toBool());
        QCOMPARE(lector::celda(x, ref)["color"].toString(), QString("FFFF0000"));
    }
    QVERIFY(!lector::celda(x, "B2")["negrita"].toBool());
    QCOMPARE(lector::valor(x, "A2").toDouble(), 3.0);
    const QJsonObject anchos = x["anchos"].toObject();
    QVERIFY(anchos["B"].toDouble() > 38);
    QVERIFY(anchos["A"].toDouble() >= 5);
    QVERIFY(!anchos.contains("D"));
}

void tst_xlsx::guardarReemplazaSoloAlTerminar() {
    QTemporaryDir dir;
    const QString destino = dir.filePath("informe.xlsx");
    {
        // The first workbook lives in its own scope, so it is destroyed before the second one
        // saves over the same file.
        XlsxWorkbook libro = XlsxWorkbook::blank();
        libro.setText(1, 1, "primera versión");
        libro.save(destino);
    }
    XlsxWorkbook libro = XlsxWorkbook::blank();
    libro.setText(1, 1, "segunda");
    libro.save(destino);
    QCOMPARE(lector::valor(lector::lee(destino), "A1").toString(), QString("segunda"));
    // Hidden files are listed as well, so a leftover temporary file, even one named with a leading
    // dot, would fail this check.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"informe.xlsx"});

    // A folder that does not exist: an error, and nothing left behind.
    QVERIFY_THROWS_EXCEPTION(XlsxError, libro.save(dir.filePath("no/existe.xlsx")));
    // The failed save left the folder exactly as it was, holding only the earlier report.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"informe.xlsx"});
}

void tst_xlsx::plantillaFaltanteODanada_data() {
    QTest::addColumn<QByteArray>("contenido");
    // An empty content means no file is written at all, so open sees a missing template.
    QTest::newRow("falta") << QByteArray();
    QTest::newRow("no es zip") << QByteArray("esto no es un libro");
}

void tst_xlsx::plantillaFaltanteODanada() {
    QFETCH(QByteArray, contenido);
    QTemporaryDir dir;
    const QString path = dir.filePath("plantilla.xlsx");
    if (!contenido.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contenido);
    }
    try {
        // Both cases must throw XlsxError with a message that names the template file.
        XlsxWorkbook::open(path);
        QFAIL("the template opened");
    } catch (const XlsxError& e) {
        QVERIFY2(e.message().contains("plantilla.xlsx"), qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(tst_xlsx)
#include "tst_xlsx.moc"
