// Zip archives: ours are AES-256 and open in 7-Zip with the password; we
// read AES and traditional archives; extraction takes only the expected
// names and refuses archives that try to reach other paths or hide sizes.
#include "platform/zip.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <zip.h>

#include "zip7z.h"

namespace {

// The one password every archive in these tests is written and read with.
const QByteArray kClave = "Kx7pQ2mZr9Lw";

void escribe(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    // QVERIFY returns from this helper only; the failure is still recorded against the running
    // test.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray lee(const QString& ruta) {
    QFile f(ruta);
    // An unreadable file and an empty file both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray contenido(const QString& nombre) {
    QByteArray b;
    // 2000 similar lines make the data compress well, so the compressed size is below the real
    // size, and the first bytes are the name itself.
    for (int i = 0; i < 2000; ++i) b += nombre.toLatin1() + " registro " + QByteArray::number(i) + "\n";
    return b;
}

// An archive of arbitrary entry names, as another program may write it.
struct Entrada {
    QString nombre;
    QByteArray bytes;
    // Defaults to true, so a two-value brace initializer makes an encrypted entry.
    bool cifrada = true;
};
// Writes entries through libzip directly, so names and layouts that ZipArchive::create would not
// produce can be tested.
void archivoCrudo(const QString& ruta, const QList<Entrada>& entradas) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(z);
    for (const auto& e : entradas) {
        // zip_source_buffer is given freep 0 and libzip reads the data only at zip_close, so each
        // buffer must stay alive until then.
        auto* copia = new QByteArray(e.bytes);   // kept until the archive is written
        zip_source_t* s = zip_source_buffer(z, copia->constData(), zip_uint64_t(copia->size()), 0);
        const zip_int64_t i = zip_file_add(z, e.nombre.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        QVERIFY(i >= 0);
        // Each encrypted entry uses AES-256 with the shared password.
        if (e.cifrada) QCOMPARE(zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_AES_256, kClave.constData()), 0);
    }
    // The archive is actually written here; 0 means success.
    QCOMPARE(zip_close(z), 0);
}

}  // namespace
// Lets QList<Entrada> serve as a QTest data column.
Q_DECLARE_METATYPE(Entrada)

class tst_zip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void empaquetaYVerifica();
    void sieteZipLoAbre();
    void claveErrada();
    void leeCifradoTradicional();
    void leeAesDeOtrasHerramientas_data();
    void leeAesDeOtrasHerramientas();
    void campoAesDanado_data();
    void campoAesDanado();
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
    // An older file already sits at the destination, so create must replace it.
    escribe(zip, "un paquete anterior");      // replaced
    QList<double> avance;
    // The callback receives progress fractions, and the last one must be exactly 1.0.
    ZipArchive::create(zip, archivos, kClave, [&](double p) { avance << p; });
    QVERIFY(!avance.isEmpty());
    QCOMPARE(avance.last(), 1.0);

    const auto lista = ZipArchive::entries(zip);
    QCOMPARE(lista.size(), 3);
    // Entries are stored under bare file names, without folders, in the order given.
    QCOMPARE(lista[0].name, QString("INTEGRAN.DBF"));      // bare names, in order
    QCOMPARE(lista[1].name, QString("REGIS.DBF"));
    for (const auto& e : lista) {
        QVERIFY(e.encrypted);
        QVERIFY(e.compressedSize < e.size);
    }
    // The 8 asks verify for each entry's first 8 bytes; for VACUNA.DBF these are "VACUNA.D", the
    // start of contenido("VACUNA.DBF").
    const auto vistos = ZipArchive::verify(zip, kClave, 8);
    QCOMPARE(vistos.size(), 3);
    QCOMPARE(vistos[2].size, qint64(contenido("VACUNA.DBF").size()));
    QCOMPARE(vistos[2].head, QByteArray("VACUNA.D"));
}

// 7-Zip, outside our code, opens the archive with the password: AES-256, deflate.
void tst_zip::sieteZipLoAbre() {
    // SieteZip() gives the path of the 7z program, or an empty string when it is not installed.
    QVERIFY2(!SieteZip().isEmpty(), "7z is missing (p7zip-full, scripts/dependencias.sh)");
    QTemporaryDir dir;
    const QDir d(dir.path());
    escribe(d.filePath("SISTEMA.DBF"), contenido("SISTEMA"));
    // An empty file must still become an entry that the outside tool extracts.
    escribe(d.filePath("ELIMINA.DBF"), QByteArray());
    const QString zip = d.filePath("1501032010.zip");
    ZipArchive::create(zip, {d.filePath("SISTEMA.DBF"), d.filePath("ELIMINA.DBF")}, kClave);

    QProcess p;
    // The "-slt" listing shows each entry's method, which must name both AES-256 and Deflate.
    p.start(SieteZip(), {"l", "-slt", "-p" + QString::fromLatin1(kClave), zip});
    QVERIFY(p.waitForFinished(30000));
    const QString listado = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(listado.contains("AES-256"), qPrintable(listado));
    QVERIFY(listado.contains("Deflate"));

    d.mkpath("fuera");
    p.start(SieteZip(), {"x", "-y", "-p" + QString::fromLatin1(kClave), "-o" + d.filePath("fuera"), zip});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(lee(d.filePath("fuera/SISTEMA.DBF")), contenido("SISTEMA"));
    QVERIFY(QFile::exists(d.filePath("fuera/ELIMINA.DBF")));

    // Testing with another password must make the outside tool exit non-zero.
    p.start(SieteZip(), {"t", "-pOtraClave123", zip});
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
        // The error message must not echo the password that was tried.
        QVERIFY(!e.message().contains("otra-clave12"));
    }
    d.mkpath("t");
    QVERIFY_THROWS_EXCEPTION(ZipError, ZipArchive::extract(zip, d.filePath("t"), {"REGIS.DBF"}, "otra-clave12"));
    // The failed extraction left no file in the target folder.
    QVERIFY(QDir(d.filePath("t")).isEmpty());
}

// A catalog archive made elsewhere with traditional (ZipCrypto) encryption.
void tst_zip::leeCifradoTradicional() {
    QVERIFY2(!SieteZip().isEmpty(), "7z is missing (p7zip-full, scripts/dependencias.sh)");
    QTemporaryDir dir;
    const QDir d(dir.path());
    escribe(d.filePath("vrelesta.dbf"), contenido("vrelesta"));
    const QString zip = d.filePath("catalogo.zip");
    QProcess p;
    p.setWorkingDirectory(d.path());
    // The outside tool writes an archive with traditional ZipCrypto encryption, which is read
    // here.
    p.start(SieteZip(), {"a", "-tzip", "-mem=ZipCrypto", "-p" + QString::fromLatin1(kClave), zip, "vrelesta.dbf"});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    d.mkpath("trabajo");
    // "VRELESTA.DBF" matches the archive's "vrelesta.dbf" regardless of case and is written under
    // the requested name; "vreldist.dbf" is absent and is reported missing, with no error.
    const auto r = ZipArchive::extract(zip, d.filePath("trabajo"), {"VRELESTA.DBF", "vreldist.dbf"}, kClave);
    QCOMPARE(r.extracted, QStringList{"VRELESTA.DBF"});
    QCOMPARE(r.missing, QStringList{"vreldist.dbf"});
    QCOMPARE(lee(d.filePath("trabajo/VRELESTA.DBF")), contenido("vrelesta"));
    // A wrong password on a ZipCrypto archive still throws.
    QVERIFY_THROWS_EXCEPTION(ZipError, ZipArchive::extract(zip, d.filePath("trabajo"), {"VRELESTA.DBF"}, "clave-errada"));
}

// AES archives of other zip tools (7-Zip writes "AE-2": CRC stored as 0) and
// our own: the right password reads them whole, a wrong one is told as a wrong
// password, and one byte changed inside an entry's data as damage, never as a
// wrong password; nothing stays in the folder after a failure.
void tst_zip::leeAesDeOtrasHerramientas_data() {
    QTest::addColumn<QString>("origen");
    QTest::addColumn<int>("nivel");
    // Level 0 stores the data uncompressed; level 5 deflates it.
    QTest::newRow("7-Zip, deflate") << "7z" << 5;
    QTest::newRow("7-Zip, sin compresión") << "7z" << 0;
    QTest::newRow("el nuestro") << "propio" << 9;
}

void tst_zip::leeAesDeOtrasHerramientas() {
    QFETCH(QString, origen);
    QFETCH(int, nivel);
    QVERIFY2(!SieteZip().isEmpty(), "7z is missing (p7zip-full, scripts/dependencias.sh)");
    QTemporaryDir dir;
    const QDir d(dir.path());
    d.mkpath("origen");
    const QDir o(d.filePath("origen"));
    // a short entry too: below 20 bytes the AE-2 form is the rule
    const QMap<QString, QByteArray> archivos{{"REGIS.DBF", contenido("REGIS")}, {"SISTEMA.DBF", "corto"},
                                             {"ELIMINA.DBF", QByteArray()}};
    // QMap iterates its keys sorted: ELIMINA.DBF, REGIS.DBF, SISTEMA.DBF.
    for (auto it = archivos.begin(); it != archivos.end(); ++it) escribe(o.filePath(it.key()), it.value());
    const QString zip = d.filePath("4110210052010.zip");
    if (origen == "7z") {
        EmpaquetaCon7z(o.path(), zip, archivos.keys(), "AES256", kClave, nivel);
    } else {
        QStringList rutas;
        for (const QString& n : archivos.keys()) rutas << o.filePath(n);
        ZipArchive::create(zip, rutas, kClave);
    }
    const QString copia = d.filePath("copia.zip");
    // The copy is damaged later, while the original stays valid for the password checks.
    QVERIFY(QFile::copy(zip, copia));

    // read whole with the password
    const auto vistos = ZipArchive::verify(zip, kClave);
    QCOMPARE(vistos.size(), 3);
    // Each reported size must equal the source file found under the same name.
    for (const auto& v : vistos) QCOMPARE(v.size, qint64(archivos.value(v.name).size()));
    d.mkpath("trabajo");
    const QDir t(d.filePath("trabajo"));
    const auto r = ZipArchive::extract(zip, t.path(), archivos.keys(), kClave);
    QCOMPARE(r.missing, QStringList());
    for (auto it = archivos.begin(); it != archivos.end(); ++it) QCOMPARE(lee(t.filePath(it.key())), it.value());

    // Returns Failed when verify does not throw, which fails the comparison; the checks sit in an
    // immediately invoked void lambda because QVERIFY expands to a bare return, which cannot
    // compile in a function returning Kind.
    const auto falla = [&](const QString& archivo, const QByteArray& clave) -> ZipError::Kind {
        try {
            ZipArchive::verify(archivo, clave);
            return ZipError::Kind::Failed;
        } catch (const ZipError& e) {
            [&] {
                QVERIFY(!e.message().contains(QString::fromLatin1(clave)));
                QVERIFY2(e.message().contains(QFileInfo(archivo).fileName()), qPrintable(e.message()));
            }();
            return e.kind();
        }
    };
    const auto fallaExtraccion = [&](const QString& archivo, const QByteArray& clave) -> ZipError::Kind {
        try {
            ZipArchive::extract(archivo, t.path(), archivos.keys(), clave);
            return ZipError::Kind::Failed;
        } catch (const ZipError& e) {
            return e.kind();
        }
    };
    // The wrong-password result must come out the same through verify and through extract.
    QCOMPARE(falla(zip, "otra-clave12"), ZipError::Kind::WrongPassword);
    QCOMPARE(fallaExtraccion(zip, "otra-clave12"), ZipError::Kind::WrongPassword);
    // The three files extracted above were in the folder; the folder being empty now means the
    // failed extraction also removed those earlier copies of the expected names.
    QVERIFY(t.isEmpty());

    // Changes one byte of REGIS.DBF's stored data in the copy, at offset 16.
    VolteaByteCifrado(copia, "REGIS.DBF", 16);
    QCOMPARE(falla(copia, kClave), ZipError::Kind::Damaged);
    QCOMPARE(fallaExtraccion(copia, kClave), ZipError::Kind::Damaged);
    QVERIFY(t.isEmpty());
    try {
        ZipArchive::verify(copia, kClave);
    } catch (const ZipError& e) {
        // The message names the archive file and the damaged entry.
        QCOMPARE(e.message(), QString::fromUtf8("El archivo copia.zip está dañado (REGIS.DBF). Pida una nueva copia del archivo."));
    }
}

// An entry whose AES extra field is cut short, lies about its length, or
// names a strength, vendor or version that does not exist, or whose salt
// does not fit the strength it names, is damaged (by the entry's name),
// never a wrong password nor an error to try again; the folder stays empty.
void tst_zip::campoAesDanado_data() {
    QTest::addColumn<QString>("dano");
    // The field says which copy of the AES extra field is damaged: "central", "local", or empty
    // for both.
    QTest::addColumn<QString>("donde");     // "" both copies of the field
    QTest::newRow("campo corto") << "corto" << "";
    QTest::newRow("campo más largo de lo que hay") << "largo" << "";
    QTest::newRow("área extra cortada dentro del campo") << "cortado" << "";
    QTest::newRow("fuerza inexistente") << "fuerza" << "";
    QTest::newRow("versión inexistente") << "version" << "";
    QTest::newRow("otro fabricante") << "fabricante" << "";
    QTest::newRow("sal de AES-128 sobre AES-256") << "sal" << "";
    QTest::newRow("solo en el directorio: fuerza") << "fuerza" << "central";
    QTest::newRow("solo en la cabecera local: campo corto") << "corto" << "local";
    QTest::newRow("solo en la cabecera local: área cortada") << "cortado" << "local";
    QTest::newRow("solo en la cabecera local: versión") << "version" << "local";
}

void tst_zip::campoAesDanado() {
    QFETCH(QString, dano);
    QFETCH(QString, donde);
    QVERIFY2(!SieteZip().isEmpty(), "7z is missing (p7zip-full, scripts/dependencias.sh)");
    QTemporaryDir dir;
    const QDir d(dir.path());
    d.mkpath("origen");
    const QDir o(d.filePath("origen"));
    const QStringList nombres{"REGIS.DBF", "INTEGRAN.DBF"};
    for (const QString& n : nombres) escribe(o.filePath(n), contenido(n));
    const QString zip = d.filePath("4110210052010.zip");
    EmpaquetaCon7z(o.path(), zip, nombres, "AES256", kClave);
    // Damages REGIS.DBF's AES extra field in the way dano names, in the copy donde selects.
    DanaCampoAes(zip, "REGIS.DBF", dano, donde);
    const QString esperado =
        QString::fromUtf8("El archivo 4110210052010.zip está dañado (REGIS.DBF). Pida una nueva copia del archivo.");
    d.mkpath("trabajo");
    const QDir t(d.filePath("trabajo"));
    // verify and extract must report the same message and kind, and neither may leave files in
    // trabajo.
    for (const bool extrae : {false, true}) {
        try {
            if (extrae) ZipArchive::extract(zip, t.path(), nombres, kClave);
            else ZipArchive::verify(zip, kClave);
            QFAIL("a damaged archive was read");
        } catch (const ZipError& e) {
            QCOMPARE(e.message(), esperado);
            QCOMPARE(e.kind(), ZipError::Kind::Damaged);
        }
        QVERIFY(t.isEmpty());
    }
    // a wrong password over an entry whose strength lies is still a wrong password
    if (dano == "sal") {
        try {
            ZipArchive::verify(zip, "otra-clave12");
            QFAIL("opened with a wrong password");
        } catch (const ZipError& e) {
            QCOMPARE(e.kind(), ZipError::Kind::WrongPassword);
        }
    }
}

void tst_zip::extraeSoloLoEsperado() {
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QString zip = d.filePath("paquete.zip");
    // "VacuKELTO/regis.dbf" matches REGIS.DBF by base name regardless of case; "otro.txt" is not
    // requested and the "carpeta/" directory entry holds no file.
    archivoCrudo(zip, {{"VacuKELTO/regis.dbf", "filas"}, {"INTEGRAN.DBF", "personas"}, {"otro.txt", "no"},
                       {"carpeta/", {}}});
    d.mkpath("trabajo");
    const QDir t(d.filePath("trabajo"));
    // Stale copies of expected names are removed, including "Regis.DBF" with different case and
    // VACUNA.DBF, which is absent from the archive; "ajeno.txt" is not an expected name and stays.
    escribe(t.filePath("Regis.DBF"), "de un envío anterior");
    escribe(t.filePath("VACUNA.DBF"), "de un envío anterior");
    escribe(t.filePath("ajeno.txt"), "se queda");
    const auto r = ZipArchive::extract(zip, t.path(), {"INTEGRAN.DBF", "REGIS.DBF", "VACUNA.DBF"}, kClave);
    // The extracted list follows archive order, not request order.
    QCOMPARE(r.extracted, (QStringList{"REGIS.DBF", "INTEGRAN.DBF"}));
    QCOMPARE(r.missing, QStringList{"VACUNA.DBF"});
    // QDir::Name sorts case-sensitively here, so the uppercase names come before "ajeno.txt".
    QCOMPARE(t.entryList(QDir::Files, QDir::Name), (QStringList{"INTEGRAN.DBF", "REGIS.DBF", "ajeno.txt"}));
    QCOMPARE(lee(t.filePath("REGIS.DBF")), QByteArray("filas"));
}

void tst_zip::extraccionRechazada_data() {
    QTest::addColumn<QList<Entrada>>("entradas");
    QTest::addColumn<qint64>("limite");
    // Each row puts a valid INTEGRAN.DBF first and a bad entry after it; the size limit is 1 << 30
    // bytes except in the last row.
    QTest::newRow("sube de carpeta") << QList<Entrada>{{"INTEGRAN.DBF", "a"}, {"../REGIS.DBF", "x"}} << (qint64(1) << 30);
    QTest::newRow("ruta absoluta") << QList<Entrada>{{"INTEGRAN.DBF", "a"}, {"/tmp/REGIS.DBF", "x"}} << (qint64(1) << 30);
    QTest::newRow("unidad de Windows") << QList<Entrada>{{"INTEGRAN.DBF", "a"}, {"C:\\REGIS.DBF", "x"}} << (qint64(1) << 30);
    // Backslashes count as separators, so this name climbs two folders above the target.
    QTest::newRow("barra invertida que sube") << QList<Entrada>{{"INTEGRAN.DBF", "a"}, {"a\\..\\..\\x.DBF", "x"}} << (qint64(1) << 30);
    // "REGIS.DBF" and "b/Regis.dbf" both map to the same expected name, and that duplicate is
    // refused.
    QTest::newRow("dos veces") << QList<Entrada>{{"INTEGRAN.DBF", "a"}, {"REGIS.DBF", "x"}, {"b/Regis.dbf", "y"}} << (qint64(1) << 30);
    // An unencrypted entry is refused even though the archive's other entry carries the password.
    QTest::newRow("sin contraseña") << QList<Entrada>{{"INTEGRAN.DBF", "a"}, {"REGIS.DBF", "x", false}} << (qint64(1) << 30);
    // A 5000-byte entry exceeds the 4096-byte maxEntrySize.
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
        // Each case must be Refused, not Damaged or WrongPassword.
        QCOMPARE(e.kind(), ZipError::Kind::Refused);
        QVERIFY2(e.message().contains("malo.zip"), qPrintable(e.message()));
    }
    // Even the valid INTEGRAN.DBF, which comes first, is not left in the folder.
    QVERIFY(QDir(d.filePath("trabajo")).isEmpty());
    // "../REGIS.DBF" would have landed in the parent of trabajo, and nothing may appear there.
    QVERIFY(!QFile::exists(d.filePath("REGIS.DBF")));
}

QTEST_GUILESS_MAIN(tst_zip)
#include "tst_zip.moc"
