// dBase tables: what we write (version, language driver, fields, Windows-1252
// text, Null as blanks) is read back by our reader and by an outside one;
// files of other producers are read by their language driver, and files of
// other formats are refused by name.
#include "platform/database.h"
#include "platform/dbf.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Five fields, one of each type the tests use. The fourth name has twelve letters, more than a
// dBase field name holds, so it is stored and read as its first ten. A record is 1 deletion-flag
// byte plus 11+6+8+40+8 bytes, 74 in all.
const QList<DbfField> kCampos = {
    {"CCod_Est", 'N', 11}, {"NroFormula", 'C', 6}, {"DFechaVac", 'D', 8},
    {"CNom_Usuario", 'C', 40},      // cut to "CNom_Usuar"
    {"Peso", 'N', 8, 2},
};

QByteArray leeArchivo(const QString& ruta) {
    QFile f(ruta);
    // Returns an empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escribeArchivo(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    // On failure QVERIFY returns only from this helper; the calling test is still marked failed.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A one-field table of a text written with our writer, then its bytes set as
// another producer would have them.
QString tablaDeTexto(const QDir& dir, const QString& nombre, quint8 version, quint8 driver, const QByteArray& bytesTexto) {
    const QString ruta = dir.filePath(nombre);
    {
        DbfTableWriter w(ruta, {{"NOMBRE", 'C', 10}});
        // A placeholder of 'x' as long as the wanted bytes reserves room for them in the record,
        // and the writer pads it with blanks to the field's 10. The bytes then overwrite it
        // directly, so they reach the file without the writer's encoding. The text must therefore
        // be at most 10 bytes.
        w.append({QString(bytesTexto.size(), 'x')});
        w.close();
    }
    QByteArray b = leeArchivo(ruta);
    // Byte 0 holds the version and byte 29 the language driver. These are the two marks the reader
    // goes by to pick the format and the code page.
    b[0] = char(version);
    b[29] = char(driver);
    // The header length is little-endian in bytes 8 and 9; for example 0x41 and 0x00 give 65. The
    // first record starts there and opens with its deletion flag, hence the +1 to reach the field.
    const int cabecera = quint8(b[8]) | quint8(b[9]) << 8;
    b.replace(cabecera + 1, bytesTexto.size(), bytesTexto);
    escribeArchivo(ruta, b);
    return ruta;
}

}  // namespace

class tst_dbf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void idaYVuelta_data();
    void idaYVuelta();
    void cabeceraDeDbaseIV();
    void valorQueNoCabeEsError_data();
    void valorQueNoCabeEsError();
    void juegoDeCaracteresDelArchivo_data();
    void juegoDeCaracteresDelArchivo();
    void versionesAdmitidas_data();
    void versionesAdmitidas();
    void registrosBorradosNoSeLeen();
    void muchosRegistrosEnOrden();
    void filaDelMotorComoSusValores_data();
    void filaDelMotorComoSusValores();
    void archivoIncompletoSeRechaza();
    void lectorDeFuera();
};

void tst_dbf::idaYVuelta_data() {
    QTest::addColumn<QVariantList>("escrito");
    QTest::addColumn<QVariantList>("leido");
    // Numbers in a field without decimals come back as qlonglong, not as the int that was written.
    QTest::newRow("valores") << QVariantList{4321, "000012", QDate(2010, 6, 9), QString::fromUtf8("PEÑA ÁLVAREZ, JOSÉ ü"), 3.25}
                             << QVariantList{qlonglong(4321), "000012", QDate(2010, 6, 9),
                                             QString::fromUtf8("PEÑA ÁLVAREZ, JOSÉ ü"), 3.25};
    QTest::newRow("nulos como blancos") << QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}
                                        << QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    // Empty texts read back as null, because a blank field cannot tell "" from Null.
    QTest::newRow("textos vacíos") << QVariantList{"", "", "", "", ""}
                                   << QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    // The number 12 in a text field is written as its digits. The date text is taken as
    // dd/MM/yyyy. Trailing blanks of a text are lost on reading while leading ones stay. The text
    // "-1.5" fills the two-decimal field.
    QTest::newRow("negativo, texto de número, fecha corta") << QVariantList{-7, 12, "09/06/2010", "  con blancos  ", "-1.5"}
                                   << QVariantList{qlonglong(-7), "12", QDate(2010, 6, 9), "  con blancos", -1.5};
    // The euro sign has a Windows-1252 byte and survives, but the CJK character has none and
    // becomes '?'. A 0 written to Peso, which has decimals, reads back as the double 0.0.
    QTest::newRow("fecha de la base, caracter fuera de 1252") << QVariantList{0, "ABC", "2010-12-31", QString::fromUtf8("a€b\u4e2d"), 0}
                                   << QVariantList{qlonglong(0), "ABC", QDate(2010, 12, 31), QString::fromUtf8("a€b?"), 0.0};
}

void tst_dbf::idaYVuelta() {
    QFETCH(QVariantList, escrito);
    QFETCH(QVariantList, leido);
    QTemporaryDir dir;
    const QString ruta = QDir(dir.path()).filePath("PRUEBA.DBF");
    DbfTableWriter w(ruta, kCampos);
    // The two identical records check that the second one starts exactly where the first ends.
    w.append(escrito);
    w.append(escrito);
    w.close();
    QCOMPARE(w.count(), 2);

    DbfTable t(ruta);
    QCOMPARE(t.recordCount(), 2);
    int n = 0;
    while (t.next()) {
        ++n;
        QCOMPARE(t.values(), leido);
        // value() finds a field by name in any letter case. An unknown name gives a null QVariant
        // rather than an exception.
        QCOMPARE(t.value("nroformula"), leido[1]);     // by name, any letter case
        QCOMPARE(t.value("CNom_Usuar"), leido[3]);
        QCOMPARE(t.value("NoExiste"), QVariant());
    }
    QCOMPARE(n, 2);
}

void tst_dbf::cabeceraDeDbaseIV() {
    QTemporaryDir dir;
    const QString ruta = QDir(dir.path()).filePath("REGIS.DBF");
    DbfTableWriter w(ruta, kCampos);
    // Closing without any append still writes a complete table with a header and no records.
    w.close();
    // the name as given, no side files of the library
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"REGIS.DBF"});
    const QByteArray b = leeArchivo(ruta);
    QCOMPARE(quint8(b[0]), quint8(0x03));
    QCOMPARE(quint8(b[29]), quint8(0x57));
    // The fixed header is the first 32 bytes, and the record count it carries must be 0 here.
    QCOMPARE(dbf::recordCountFromHeader(b.left(32)), 0);
    DbfTable t(ruta);
    QCOMPARE(t.fields().size(), 5);
    QCOMPARE(t.fields()[3].name, QString("CNom_Usuar"));
    const QList<char> tipos{t.fields()[0].type, t.fields()[1].type, t.fields()[2].type, t.fields()[4].type};
    QCOMPARE(tipos, (QList<char>{'N', 'C', 'D', 'N'}));
    QCOMPARE(t.fields()[4].decimals, 2);
    // With no records, next() is false on the first call.
    QVERIFY(!t.next());
}

void tst_dbf::valorQueNoCabeEsError_data() {
    QTest::addColumn<QVariantList>("fila");
    QTest::addColumn<QString>("campo");
    // Seven characters for the six that NroFormula holds. The row leaves out later fields, so the
    // error can only come from the one named.
    QTest::newRow("texto largo") << QVariantList{1, "1234567"} << "NroFormula";
    // Twelve digits for a width of 11.
    QTest::newRow("número largo") << QVariantList{qlonglong(123456789012LL), "1"} << "CCod_Est";
    QTest::newRow("no es número") << QVariantList{"doce", "1"} << "CCod_Est";
    // The text has the dd/MM/yyyy form, but February 31 is no date.
    QTest::newRow("no es fecha") << QVariantList{1, "1", "31/02/2010"} << "DFechaVac";
}

void tst_dbf::valorQueNoCabeEsError() {
    QFETCH(QVariantList, fila);
    QFETCH(QString, campo);
    QTemporaryDir dir;
    const QString ruta = QDir(dir.path()).filePath("CORTO.DBF");
    {
        // The inner scope destroys the writer before the file's existence is checked.
        DbfTableWriter w(ruta, kCampos);
        try {
            w.append(fila);
            QFAIL("a value that does not fit was written");
        } catch (const DbfError& e) {
            // The error must name both the field, as declared, and the file, as given.
            QVERIFY2(e.message().contains(campo) && e.message().contains("CORTO.DBF"), qPrintable(e.message()));
        }
    }
    QVERIFY(!QFile::exists(ruta));    // an unfinished table is not left behind
}

void tst_dbf::juegoDeCaracteresDelArchivo_data() {
    QTest::addColumn<int>("driver");
    QTest::addColumn<QByteArray>("bytes");
    // A file that sets no driver is read as Windows-1252.
    QTest::newRow("sin indicar: Windows-1252") << 0x00 << QByteArray("\xD1\xE1\xC9", 3);
    QTest::newRow("0x57 Windows-1252") << 0x57 << QByteArray("\xD1\xE1\xC9", 3);
    QTest::newRow("0x03 Windows-1252") << 0x03 << QByteArray("\xD1\xE1\xC9", 3);
    // Under code pages 850 and 437 the expected letters have other bytes, and each row's bytes
    // must read as the same text under its own driver.
    QTest::newRow("0x02 página 850") << 0x02 << QByteArray("\xA5\xA0\x90", 3);
    QTest::newRow("0x01 página 437") << 0x01 << QByteArray("\xA5\xA0\x90", 3);
}

void tst_dbf::juegoDeCaracteresDelArchivo() {
    QFETCH(int, driver);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    // Version 0x03 is combined with each driver from the data, and the text bytes bypass the
    // writer's encoding.
    const QString ruta = tablaDeTexto(QDir(dir.path()), "VRELESTA.dbf", 0x03, quint8(driver), bytes);
    DbfTable t(ruta);
    // The driver byte is reported as found in the file.
    QCOMPARE(int(t.languageDriver()), driver);
    QVERIFY(t.next());
    QCOMPARE(t.value("NOMBRE").toString(), QString::fromUtf8("ÑáÉ"));
}

void tst_dbf::versionesAdmitidas_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("driver");
    QTest::addColumn<bool>("admitida");
    QTest::newRow("dBase III/IV") << 0x03 << 0x57 << true;
    QTest::newRow("dBase III con memo") << 0x83 << 0x57 << true;
    QTest::newRow("dBase IV con memo") << 0x8B << 0x57 << true;
    // FoxPro-style versions are accepted here together with driver 0x03.
    QTest::newRow("FoxPro 2") << 0xF5 << 0x03 << true;
    QTest::newRow("Visual FoxPro") << 0x30 << 0x03 << true;
    QTest::newRow("dBase 7") << 0x04 << 0x57 << false;
    QTest::newRow("no es dBase") << 0x50 << 0x57 << false;
    // A version that is accepted elsewhere is refused when the driver byte is 0xC9.
    QTest::newRow("juego de caracteres cirílico") << 0x03 << 0xC9 << false;
}

void tst_dbf::versionesAdmitidas() {
    QFETCH(int, version);
    QFETCH(int, driver);
    QFETCH(bool, admitida);
    QTemporaryDir dir;
    // The file name is lower case, and any refusal must quote it as it was given.
    const QString ruta = tablaDeTexto(QDir(dir.path()), "vreldist.dbf", quint8(version), quint8(driver), "LIMA");
    try {
        DbfTable t(ruta);
        // Reaching this line for a refused version fails the row; a throw for an accepted one
        // fails at the check in the catch.
        QVERIFY(admitida);
        QVERIFY(t.next());
        QCOMPARE(t.value(0).toString(), QString("LIMA"));
    } catch (const DbfError& e) {
        QVERIFY2(!admitida, qPrintable(e.message()));
        QVERIFY2(e.message().contains("vreldist.dbf"), qPrintable(e.message()));
    }
}

void tst_dbf::registrosBorradosNoSeLeen() {
    QTemporaryDir dir;
    const QString ruta = QDir(dir.path()).filePath("T.DBF");
    {
        // A single numeric field of width 3 makes each record 4 bytes, 1 flag plus 3 digits.
        DbfTableWriter w(ruta, {{"N", 'N', 3}});
        for (int i = 1; i <= 3; ++i) w.append({i});
        w.close();
    }
    QByteArray b = leeArchivo(ruta);
    const int cabecera = quint8(b[8]) | quint8(b[9]) << 8;
    b[cabecera + 4] = '*';      // the second record (1 + 3 bytes each)
    escribeArchivo(ruta, b);
    DbfTable t(ruta);
    QList<qlonglong> leidos;
    while (t.next()) leidos << t.value("N").toLongLong();
    // The record marked deleted is skipped, and the third is still read after it.
    QCOMPARE(leidos, (QList<qlonglong>{1, 3}));
}

void tst_dbf::filaDelMotorComoSusValores_data() {
    QTest::addColumn<QChar>("tipo");
    QTest::addColumn<int>("ancho");
    QTest::addColumn<int>("decimales");
    QTest::addColumn<QString>("expresion");
    QTest::addColumn<bool>("falla");
    QTest::newRow("texto") << QChar('C') << 6 << 0 << "'LIMA'" << false;
    // Blanks beyond the width are dropped rather than refused, so 'AB    ' fits in 2.
    QTest::newRow("texto con blancos que sobran") << QChar('C') << 2 << 0 << "'AB    '" << false;
    QTest::newRow("texto que no cabe") << QChar('C') << 3 << 0 << "'ABCDEFG'" << true;
    // Five characters but seven UTF-8 bytes; they fit in 5 because the width counts Windows-1252
    // bytes.
    QTest::newRow("texto con eñe") << QChar('C') << 5 << 0 << "'AÑO €'" << false;
    QTest::newRow("eñe que no cabe") << QChar('C') << 3 << 0 << "'AÑOS'" << true;
    // A number put into a text field is written as its digits.
    QTest::newRow("número en texto") << QChar('C') << 4 << 0 << "42" << false;
    QTest::newRow("texto vacío") << QChar('C') << 3 << 0 << "''" << false;
    QTest::newRow("texto Null") << QChar('C') << 3 << 0 << "NULL" << false;
    QTest::newRow("entero") << QChar('N') << 11 << 0 << "4321" << false;
    QTest::newRow("entero negativo") << QChar('N') << 3 << 0 << "-7" << false;
    QTest::newRow("entero que no cabe") << QChar('N') << 3 << 0 << "123456" << true;
    // A real number in a field without decimals is accepted, not refused.
    QTest::newRow("real en campo entero") << QChar('N') << 4 << 0 << "2.5" << false;
    // Blanks around a numeric text are allowed.
    QTest::newRow("texto numérico") << QChar('N') << 4 << 0 << "' 12 '" << false;
    QTest::newRow("texto no numérico") << QChar('N') << 3 << 0 << "'x'" << true;
    QTest::newRow("número en blanco") << QChar('N') << 3 << 0 << "'  '" << false;
    QTest::newRow("número Null") << QChar('N') << 3 << 0 << "NULL" << false;
    // Three decimals into a two-decimal field are accepted.
    QTest::newRow("decimales") << QChar('N') << 8 << 2 << "2.255" << false;
    QTest::newRow("entero con decimales") << QChar('N') << 8 << 2 << "3" << false;
    QTest::newRow("fecha") << QChar('D') << 8 << 0 << "'2010-06-09'" << false;
    QTest::newRow("fecha dd/MM/yyyy") << QChar('D') << 8 << 0 << "'09/06/2010'" << false;
    QTest::newRow("fecha con blancos") << QChar('D') << 8 << 0 << "' 2010-06-09 '" << false;
    QTest::newRow("mes trece") << QChar('D') << 8 << 0 << "'2010-13-01'" << true;
    // Year zero is refused even though the form is valid.
    QTest::newRow("año cero") << QChar('D') << 8 << 0 << "'0000-01-01'" << true;
    QTest::newRow("fecha con letras") << QChar('D') << 8 << 0 << "'2010-0a-01'" << true;
    // Empty and Null dates are both accepted.
    QTest::newRow("fecha en blanco") << QChar('D') << 8 << 0 << "''" << false;
    QTest::newRow("fecha Null") << QChar('D') << 8 << 0 << "NULL" << false;
}

// A row read from the engine is written the same, byte for byte and fault for
// fault, whether it comes as QVariants or as the engine holds it.
void tst_dbf::filaDelMotorComoSusValores() {
    QFETCH(QChar, tipo);
    QFETCH(int, ancho);
    QFETCH(int, decimales);
    QFETCH(QString, expresion);
    QFETCH(bool, falla);
    QTemporaryDir dir;
    Database db;
    db.create(QDir(dir.path()).filePath("b.db"), "clave-de-prueba");
    // a field before and after the one tried, so that offsets count too
    const QList<DbfField> campos{{"ANTES", 'C', 3}, {"CAMPO", tipo.toLatin1(), ancho, decimales}, {"DESPUES", 'N', 4}};
    // The tried value comes from the SQL expression, so its type is whatever the engine gives it,
    // not a QVariant built in C++.
    Statement s(db, "SELECT 'abc', " + expresion + ", 99");
    // Writes the statement's rows either as QVariants or as raw engine values. Returns the error
    // message, or an empty string once the table is closed.
    const auto escribe = [&](const QString& nombre, bool crudo) -> QString {
        try {
            DbfTableWriter w(QDir(dir.path()).filePath(nombre), campos);
            if (crudo) s.forEachRawRow({}, [&](const QList<RawValue>& fila) { w.appendRaw(fila); });
            else s.forEachRow({}, [&](const Row& fila) { w.append(fila.values()); });
            w.close();
            return {};
        } catch (const DbfError& e) {
            return e.message();
        }
    };
    const QString fallaVariantes = escribe("V.DBF", false);
    QString fallaCruda = escribe("C.DBF", true);
    // The two messages may differ only in the file name, so that name is swapped before the
    // comparison.
    QCOMPARE(fallaCruda.replace("C.DBF", "V.DBF"), fallaVariantes);
    QCOMPARE(!fallaVariantes.isEmpty(), falla);
    // When writing succeeds, both ways must give byte-identical files.
    if (!falla) QCOMPARE(leeArchivo(QDir(dir.path()).filePath("C.DBF")), leeArchivo(QDir(dir.path()).filePath("V.DBF")));
}

// Records are written and read through a buffer: each one lands in its place.
void tst_dbf::muchosRegistrosEnOrden() {
    QTemporaryDir dir;
    const QString ruta = QDir(dir.path()).filePath("REGIS.DBF");
    const int n = 5000;
    {
        DbfTableWriter w(ruta, kCampos);
        // Every seventh row (i % 7 == 0) writes Null as the name. The date cycles over 365 days.
        // Peso takes quarters up to 4999/4 = 1249.75, seven characters within a width of 8 with
        // two decimals.
        for (int i = 0; i < n; ++i)
            w.append({i, QString::number(i).rightJustified(6, '0'), QDate(2010, 1, 1).addDays(i % 365),
                      i % 7 ? QVariant(QString::fromUtf8("AÑO %1").arg(i)) : QVariant(), i / 4.0});
        w.close();
    }
    const QByteArray b = leeArchivo(ruta);
    QCOMPARE(b.back(), '\x1A');      // one end-of-file mark, after the last record
    QCOMPARE(b.count('\x1A'), 1);
    DbfTable t(ruta);
    // The header's count must match every record appended.
    QCOMPARE(t.recordCount(), n);
    int i = 0;
    while (t.next()) {
        QCOMPARE(t.value(0).toInt(), i);
        QCOMPARE(t.value(1).toString(), QString::number(i).rightJustified(6, '0'));
        QCOMPARE(t.value(2).toDate(), QDate(2010, 1, 1).addDays(i % 365));
        QCOMPARE(t.value(3), i % 7 ? QVariant(QString::fromUtf8("AÑO %1").arg(i)) : QVariant());
        // Quarters are exact in two decimals, so the double compares equal.
        QCOMPARE(t.value(4).toDouble(), i / 4.0);
        ++i;
    }
    QCOMPARE(i, n);
}

void tst_dbf::archivoIncompletoSeRechaza() {
    QTemporaryDir dir;
    const QString ruta = QDir(dir.path()).filePath("ELIMINA.DBF");
    {
        DbfTableWriter w(ruta, kCampos);
        // Rows of three values are accepted for a five-field table.
        for (int i = 0; i < 10; ++i) w.append({i, "000001", QDate(2010, 1, 1)});
        w.close();
    }
    const QByteArray b = leeArchivo(ruta);
    // Ten 74-byte records plus the end mark; cutting 100 bytes drops the mark and ends the file
    // partway through a record. The file is then shorter than its header's count requires.
    escribeArchivo(ruta, b.left(b.size() - 100));
    QVERIFY_THROWS_EXCEPTION(DbfError, DbfTable{ruta});
    // Ten bytes are less than the 32-byte fixed header.
    escribeArchivo(ruta, b.left(10));
    QVERIFY_THROWS_EXCEPTION(DbfError, DbfTable{ruta});
}

// An outside reader (python3-dbfread) sees our fields, types and text.
void tst_dbf::lectorDeFuera() {
    const QString python = "/usr/bin/python3";
    // A missing python3 fails the test; it does not skip it.
    QVERIFY2(QFile::exists(python), "python3 is missing (scripts/dependencias.sh)");
    QTemporaryDir dir;
    const QString ruta = QDir(dir.path()).filePath("USUARIO.DBF");
    {
        DbfTableWriter w(ruta, kCampos);
        w.append({7, "000123", QDate(2010, 6, 9), QString::fromUtf8("NUÑEZ CÁRDENAS, MARÍA"), 1.5});
        w.append({QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        w.close();
    }
    QProcess p;
    // The script prints one JSON object holding the encoding dbfread picked, each field's name and
    // type, and each record's values as strings. Python None stays JSON null.
    p.start(python, {"-c",
                     "import sys, json\n"
                     "from dbfread import DBF\n"
                     "t = DBF(sys.argv[1])\n"
                     "print(json.dumps({'encoding': t.encoding, 'fields': [[f.name, f.type] for f in t.fields],"
                     " 'records': [[str(v) if v is not None else None for v in r.values()] for r in t]}))\n",
                     ruta});
    // The process must end within 30000 ms.
    QVERIFY(p.waitForFinished(30000));
    // On a nonzero exit, the script's standard error becomes the failure message.
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    QCOMPARE(o["encoding"].toString(), QString("cp1252"));
    const QJsonArray campos = o["fields"].toArray();
    QCOMPARE(campos.size(), 5);
    QCOMPARE(campos[1].toArray()[0].toString(), QString("NroFormula"));
    // The date field must keep type D for the outside reader.
    QCOMPARE(campos[2].toArray()[1].toString(), QString("D"));
    QCOMPARE(campos[3].toArray()[0].toString(), QString("CNom_Usuar"));
    const QJsonArray filas = o["records"].toArray();
    QCOMPARE(filas.size(), 2);
    const QJsonArray r = filas[0].toArray();
    QCOMPARE(r[0].toString(), QString("7"));
    QCOMPARE(r[1].toString(), QString("000123"));
    QCOMPARE(r[2].toString(), QString("2010-06-09"));
    QCOMPARE(r[3].toString(), QString::fromUtf8("NUÑEZ CÁRDENAS, MARÍA"));
    // Python's str prints the two-decimal value as 1.5.
    QCOMPARE(r[4].toString(), QString("1.5"));
    const QJsonArray vacia = filas[1].toArray();
    QVERIFY(vacia[0].isNull());     // a blank number is None to it as well
    // A blank date is None as well.
    QVERIFY(vacia[2].isNull());
}

QTEST_GUILESS_MAIN(tst_dbf)
#include "tst_dbf.moc"
