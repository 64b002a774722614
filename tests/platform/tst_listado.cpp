// The workbook listing: headings, values as texts or numbers, the date
// column, progress, the record limit, and the file left in place with
// owner-only permissions and no temporary file beside it.
#include "core/globales.h"
#include "platform/listing.h"
#include "support/entorno.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <zip.h>

namespace {
// Opens the workbook read-only as a zip archive and returns the named entry decoded as UTF-8. It
// reads in 64 KiB chunks until zip_fread returns zero or a negative error. If the archive cannot
// be opened, or the entry is missing, the result is an empty string, so every later contains()
// check on it fails instead of crashing.
QString entrada(const QString& libro, const char* nombre) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(libro).constData(), ZIP_RDONLY, &err);
    if (!z) return {};
    QByteArray datos;
    if (zip_file_t* f = zip_fopen(z, nombre, 0)) {
        char buf[65536];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) datos.append(buf, int(n));
        zip_fclose(f);
    }
    zip_close(z);
    return QString::fromUtf8(datos);
}
}  // namespace

class tst_listado : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escribeEncabezadosYValores();
    void seleccionVacia();
    void demasiadosRegistros();
};

void tst_listado::escribeEncabezadosYValores() {
    Entorno e;
    // The second row's DNI is NULL so that its cell can be checked as left empty. The value
    // '000010' is a text with leading zeros, which must not become the number 10.
    gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, CNroDNI, Edad) VALUES "
                   "(1102, '000010', '2010-05-15', '01234567', 30), (1104, '000011', '2010-05-16', NULL, 7)");
    QList<int> avance;
    listing::Request r;
    r.sql = "SELECT CCod_Est, NroFormula, DFechaVac, CNroDNI, Edad FROM Registro WHERE DFechaVac >= ? ORDER BY NroFormula";
    r.values = {"2010-05-01"};
    r.headings = {QString::fromUtf8("código"), "Número", "Fecha", "DNI", "Edad"};
    // Counted from one: 3 is DFechaVac, the third selected column, which the test expects to
    // appear as dd/MM/yyyy.
    r.dateColumn = 3;
    r.path = QDir(e.carpeta()).filePath("listado.xlsx");
    r.progress = [&](int p) { avance << p; };
    qint64 n = 0;
    QCOMPARE(listing::write(gConexion, r, &n), listing::Outcome::Written);
    QCOMPARE(n, 2);
    // With two rows the test expects 1 before any row, then each row's share of the count: 1 of 2
    // gives 50 and 2 of 2 gives 100.
    QCOMPARE(avance, (QList<int>{1, 50, 100}));
    // Every group and other bit must be clear, so only the owner can read or write the workbook.
    QCOMPARE(QFile::permissions(r.path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    // No dot-prefixed entry may remain in the folder, so no hidden working file is left beside the
    // workbook.
    QCOMPARE(QDir(e.carpeta()).entryList(QDir::Hidden | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)
                 .filter(QRegularExpression("^\\.")),
             QStringList());
    const QString hoja = entrada(r.path, "xl/worksheets/sheet1.xml");
    QVERIFY2(hoja.contains(QString::fromUtf8("<t>código</t>")), qPrintable(hoja));
    QVERIFY(hoja.contains("<t>000010</t>"));        // leading zeros kept: a text
    QVERIFY(hoja.contains("<t>01234567</t>"));
    QVERIFY(hoja.contains("<t>15/05/2010</t>"));    // the date column as the short date
    QVERIFY(hoja.contains("<v>1102</v>"));          // numbers stay numbers
    QVERIFY(hoja.contains("<v>30</v>"));
    // D3 is the DNI cell of the second data row, because row 1 holds the headings; its NULL must
    // produce no cell element at all.
    QVERIFY(!hoja.contains("<c r=\"D3\""));         // a Null leaves its cell empty
    // columns fitted to their texts: "01234567" is wider than its heading "DNI"
    QVERIFY2(hoja.contains("<col min=\"4\" max=\"4\" width=\"10."), qPrintable(hoja.left(600)));
    const QString estilos = entrada(r.path, "xl/styles.xml");
    QVERIFY(estilos.contains("<b/>"));
    QVERIFY(estilos.contains("FF0000FF"));           // blue headings
}

void tst_listado::seleccionVacia() {
    Entorno e;
    QList<int> avance;
    listing::Request r;
    r.sql = "SELECT CCod_Est FROM Registro";
    r.headings = {"Establecimiento"};
    r.path = QDir(e.carpeta()).filePath("vacio.xlsx");
    r.progress = [&](int p) { avance << p; };
    QCOMPARE(listing::write(gConexion, r), listing::Outcome::Written);
    QCOMPARE(avance, QList<int>{1});
    const QString hoja = entrada(r.path, "xl/worksheets/sheet1.xml");
    QVERIFY(hoja.contains("<t>Establecimiento</t>"));
    // No reference to row 2 means only the heading row was written.
    QVERIFY(!hoja.contains("r=\"2\""));
}

void tst_listado::demasiadosRegistros() {
    Entorno e;
    gConexion.exec("INSERT INTO Registro (CCod_Est) VALUES (1), (2), (3)");
    listing::Request r;
    r.sql = "SELECT CCod_Est FROM Registro";
    r.headings = {"E"};
    r.path = QDir(e.carpeta()).filePath("grande.xlsx");
    // Three rows against a limit of 2 gives TooMany and no file. A limit of 3 then writes, so a
    // count equal to the limit is allowed.
    r.maxRecords = 2;
    QCOMPARE(listing::write(gConexion, r), listing::Outcome::TooMany);
    QVERIFY(!QFile::exists(r.path));
    r.maxRecords = 3;
    QCOMPARE(listing::write(gConexion, r), listing::Outcome::Written);
    QVERIFY(QFile::exists(r.path));
}

QTEST_MAIN(tst_listado)
#include "tst_listado.moc"
