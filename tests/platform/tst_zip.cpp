// Zip archives: ours are AES-256 and open in 7-Zip with the password; we
// read AES and traditional archives; extraction takes only the expected
// names and refuses archives that try to reach other paths or hide sizes.
#include "platform/zip.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <zip.h>

namespace {

const QByteArray kClave = "Kx7pQ2mZr9Lw";

void escribe(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray lee(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray contenido(const QString& nombre) {
    QByteArray b;
    for (int i = 0; i < 2000; ++i) b += nombre.toLatin1() + " registro " + QByteArray::number(i) + "\n";
    return b;
}

// An archive of arbitrary entry names, as another program may write it.
struct Entrada {
    QString nombre;
    QByteArray bytes;
    bool cifrada = true;
};
void archivoCrudo(const QString& ruta, const QList<Entrada>& entradas) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(z);
    for (const auto& e : entradas) {
        auto* copia = new QByteArray(e.bytes);   // kept until the archive is written
        zip_source_t* s = zip_source_buffer(z, copia->constData(), zip_uint64_t(copia->size()), 0);
        const zip_int64_t i = zip_file_add(z, e.nombre.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        QVERIFY(i >= 0);
        if (e.cifrada) QCOMPARE(zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_AES_256, kClave.constData()), 0);
    }
    QCOMPARE(zip_close(z), 0);
}

}  // namespace
Q_DECLARE_METATYPE(Entrada)
namespace {

QString sieteZip() { return QStandardPaths::findExecutable("7z"); }

}  // namespace

class tst_zip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void empaquetaYVerifica();
    void sieteZipLoAbre();
    void claveErrada();
    void leeCifradoTradicional();
    void extraeSoloLoEsperado();
    void extraccionRechazada_data();
    void extraccionRechazada();
};

void tst_zip::empaquetaYVerifica() {
    QTemporaryDir dir;
    const QDir d(dir.path());
    QStringList archivos;
    for (const QString& n : {"INTEGRAN.DBF", "REGIS.DBF", "VACUNA.DBF"}) {
        escribe(d.filePath(n), contenido(n));
        archivos << d.filePath(n);
    }
    const QString zip = d.filePath("salida/412301062010.zip");
    QDir().mkpath(d.filePath("salida"));
    escribe(zip, "un paquete anterior");      // replaced
    QList<double> avance;
    ZipArchive::create(zip, archivos, kClave, [&](double p) { avance << p; });
    QVERIFY(!avance.isEmpty());
    QCOMPARE(avance.last(), 1.0);

    const auto lista = ZipArchive::entries(zip);
    QCOMPARE(lista.size(), 3);
    QCOMPARE(lista[0].name, QString("INTEGRAN.DBF"));      // bare names, in order
    QCOMPARE(lista[1].name, QString("REGIS.DBF"));
    for (const auto& e : lista) {
        QVERIFY(e.encrypted);
        QVERIFY(e.compressedSize < e.size);
    }
    const auto vistos = ZipArchive::verify(zip, kClave, 8);
    QCOMPARE(vistos.size(), 3);
    QCOMPARE(vistos[2].size, qint64(contenido("VACUNA.DBF").size()));
    QCOMPARE(vistos[2].head, QByteArray("VACUNA.D"));
}

// 7-Zip, outside our code, opens the archive with the password: AES-256, deflate.
void tst_zip::sieteZipLoAbre() {
    QVERIFY2(!sieteZip().isEmpty(), "7z is missing (p7zip-full, scripts/dependencias.sh)");
    QTemporaryDir dir;
    const QDir d(dir.path());
    escribe(d.filePath("SISTEMA.DBF"), contenido("SISTEMA"));
    escribe(d.filePath("ELIMINA.DBF"), QByteArray());
    const QString zip = d.filePath("1501032010.zip");
    ZipArchive::create(zip, {d.filePath("SISTEMA.DBF"), d.filePath("ELIMINA.DBF")}, kClave);

    QProcess p;
    p.start(sieteZip(), {"l", "-slt", "-p" + QString::fromLatin1(kClave), zip});
    QVERIFY(p.waitForFinished(30000));
    const QString listado = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(listado.contains("AES-256"), qPrintable(listado));
    QVERIFY(listado.contains("Deflate"));

    d.mkpath("fuera");
    p.start(sieteZip(), {"x", "-y", "-p" + QString::fromLatin1(kClave), "-o" + d.filePath("fuera"), zip});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(lee(d.filePath("fuera/SISTEMA.DBF")), contenido("SISTEMA"));
    QVERIFY(QFile::exists(d.filePath("fuera/ELIMINA.DBF")));

    p.start(sieteZip(), {"t", "-pOtraClave123", zip});
    QVERIFY(p.waitForFinished(30000));
    QVERIFY(p.exitCode() != 0);
}

void tst_zip::claveErrada() {
    QTemporaryDir dir;
    const QDir d(dir.path());
    escribe(d.filePath("REGIS.DBF"), contenido("REGIS"));
    const QString zip = d.filePath("p.zip");
    ZipArchive::create(zip, {d.filePath("REGIS.DBF")}, kClave);
    try {
        ZipArchive::verify(zip, "otra-clave12");
        QFAIL("opened with a wrong password");
    } catch (const ZipError& e) {
        QCOMPARE(e.kind(), ZipError::Kind::WrongPassword);
        QVERIFY(!e.message().contains("otra-clave12"));
    }
    d.mkpath("t");
    QVERIFY_THROWS_EXCEPTION(ZipError, ZipArchive::extract(zip, d.filePath("t"), {"REGIS.DBF"}, "otra-clave12"));
    QVERIFY(QDir(d.filePath("t")).isEmpty());
}

// A catalog archive made elsewhere with traditional (ZipCrypto) encryption.
void tst_zip::leeCifradoTradicional() {
    QVERIFY2(!sieteZip().isEmpty(), "7z is missing (p7zip-full, scripts/dependencias.sh)");
    QTemporaryDir dir;
    const QDir d(dir.path());
    escribe(d.filePath("vrelesta.dbf"), contenido("vrelesta"));
    const QString zip = d.filePath("catalogo.zip");
    QProcess p;
    p.setWorkingDirectory(d.path());
    p.start(sieteZip(), {"a", "-tzip", "-mem=ZipCrypto", "-p" + QString::fromLatin1(kClave), zip, "vrelesta.dbf"});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    d.mkpath("trabajo");
    const auto r = ZipArchive::extract(zip, d.filePath("trabajo"), {"VRELESTA.DBF", "vreldist.dbf"}, kClave);
    QCOMPARE(r.extracted, QStringList{"VRELESTA.DBF"});
    QCOMPARE(r.missing, QStringList{"vreldist.dbf"});
    QCOMPARE(lee(d.filePath("trabajo/VRELESTA.DBF")), contenido("vrelesta"));
    QVERIFY_THROWS_EXCEPTION(ZipError, ZipArchive::extract(zip, d.filePath("trabajo"), {"VRELESTA.DBF"}, "clave-errada"));
}

void tst_zip::extraeSoloLoEsperado() {
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QString zip = d.filePath("paquete.zip");
    archivoCrudo(zip, {{"VacuKELTO/regis.dbf", "filas"}, {"INTEGRAN.DBF", "personas"}, {"otro.txt", "no"},
                       {"carpeta/", {}}});
    d.mkpath("trabajo");
    const QDir t(d.filePath("trabajo"));
    escribe(t.filePath("Regis.DBF"), "de un envío anterior");
    escribe(t.filePath("VACUNA.DBF"), "de un envío anterior");
    escribe(t.filePath("ajeno.txt"), "se queda");
    const auto r = ZipArchive::extract(zip, t.path(), {"INTEGRAN.DBF", "REGIS.DBF", "VACUNA.DBF"}, kClave);
    QCOMPARE(r.extracted, (QStringList{"REGIS.DBF", "INTEGRAN.DBF"}));
    QCOMPARE(r.missing, QStringList{"VACUNA.DBF"});
    QCOMPARE(t.entryList(QDir::Files, QDir::Name), (QStringList{"INTEGRAN.DBF", "REGIS.DBF", "ajeno.txt"}));
    QCOMPARE(lee(t.filePath("REGIS.DBF")), QByteArray("filas"));
}

void tst_zip::extraccionRechazada_data() {
    QTest::addColumn<QList<Entrada>>("entradas");
    QTest::addColumn<qint64>("limite");
    QTest::newRow("sube de carpeta") << QList<Entrada>{{"INTEGRAN.DBF", "a"}, {"../REGIS.DBF", "x"}} << (qint64(1) << 30);
    QTest::newRow("ruta absoluta") << QList<Entrada>{{"INTEGRAN.DBF", "a"}, {"/tmp/REGIS.DBF", "x"}} << (qint64(1) << 30);
    QTest::newRow("unidad de Windows") << QList<Entrada>{{"INTEGRAN.DBF", "a"}, {"C:\\REGIS.DBF", "x"}} << (qint64(1) << 30);
    QTest::newRow("barra invertida que sube") << QList<Entrada>{{"INTEGRAN.DBF", "a"}, {"a\\..\\..\\x.DBF", "x"}} << (qint64(1) << 30);
    QTest::newRow("dos veces") << QList<Entrada>{{"INTEGRAN.DBF", "a"}, {"REGIS.DBF", "x"}, {"b/Regis.dbf", "y"}} << (qint64(1) << 30);
    QTest::newRow("sin contraseña") << QList<Entrada>{{"INTEGRAN.DBF", "a"}, {"REGIS.DBF", "x", false}} << (qint64(1) << 30);
    QTest::newRow("tamaño absurdo") << QList<Entrada>{{"INTEGRAN.DBF", "a"}, {"REGIS.DBF", QByteArray(5000, 'x')}}
                                    << qint64(4096);
}

void tst_zip::extraccionRechazada() {
    QFETCH(QList<Entrada>, entradas);
    QFETCH(qint64, limite);
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QString zip = d.filePath("malo.zip");
    archivoCrudo(zip, entradas);
    d.mkpath("trabajo");
    ZipArchive::ExtractOptions o;
    o.maxEntrySize = limite;
    try {
        ZipArchive::extract(zip, d.filePath("trabajo"), {"INTEGRAN.DBF", "REGIS.DBF"}, kClave, o);
        QFAIL("the archive was extracted");
    } catch (const ZipError& e) {
        QCOMPARE(e.kind(), ZipError::Kind::Refused);
        QVERIFY2(e.message().contains("malo.zip"), qPrintable(e.message()));
    }
    QVERIFY(QDir(d.filePath("trabajo")).isEmpty());
    QVERIFY(!QFile::exists(d.filePath("REGIS.DBF")));
}

QTEST_GUILESS_MAIN(tst_zip)
#include "tst_zip.moc"
