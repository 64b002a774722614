// The catalog update: an archive of new, changed and unchanged rows changes
// exactly those rows; the same archive twice changes nothing more; a wrong
// password, a missing file, a bad value or a failure at any stage leave the
// catalogs as they were. Archives packed by our writer and by the zip tool
// (traditional encryption, text in code page 850) are read alike.
#include "core/globales.h"
#include "exchange/actualiza.h"
#include "exchange/catalogo.h"
#include "platform/settings.h"
#include "platform/zip.h"
#include "support/entorno.h"
#include "support/generador_catalogo.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// The six catalog tables the tests compare before and after an update, in the order foto walks
// them.
const QStringList kCatalogos = {"T_Red", "T_MicroRed", "T_Establec", "T_Departamento", "T_Provincia", "T_Ubigeo"};

// Every row of the six catalogs, keyed "table|key", as text.
QMap<QString, QString> foto() {
    // An SQL expression per table that builds each row's key. For example, T_MicroRed with DISA
    // 11, RED '01' and MREC '01' gives "11/01/01", while T_Ubigeo joins its three codes with no
    // separator, giving "010101"; the expected lists in the tests use these same forms.
    static const QMap<QString, QString> claves = {
        {"T_Red", "CCod_DISA || '/' || CCod_RED"},
        {"T_MicroRed", "CCod_DISA || '/' || CCod_RED || '/' || CCod_MREC"},
        {"T_Establec", "CCod_Est"},
        {"T_Departamento", "CCod_Dpto"},
        {"T_Provincia", "CCod_Dpto || '/' || CCod_Prov"},
        {"T_Ubigeo", "CCod_Dpto || CCod_Prov || CCod_Dist"}};
    QMap<QString, QString> m;
    for (const QString& t : kCatalogos) {
        // The computed key comes first as column 0, and * then repeats every real column, key
        // columns included, so a change to any column changes the row's text.
        for (const Row& r : gConexion.query("SELECT " + claves[t] + " AS clave, * FROM " + t)) {
            QStringList v;
            // Starts at 1 to leave out the computed key. A null is written as "<nulo>" so that it
            // never compares equal to an empty string.
            for (int i = 1; i < r.size(); ++i)
                v << r.columns()[i] + "=" + (r[i].isNull() ? QString("<nulo>") : r[i].toString());
            // QMap::insert replaces an existing entry, so two rows with the same key in one table
            // leave only the row read last.
            m.insert(t + "|" + r[0].toString(), v.join(" "));
        }
    }
    return m;
}

// The keys whose rows differ (or are new) between two pictures.
QStringList cambios(const QMap<QString, QString>& antes, const QMap<QString, QString>& despues) {
    QStringList l;
    // A key that is missing from antes gets an empty QString from value(), so every new row is
    // listed; a row whose text differs is listed too.
    for (auto it = despues.begin(); it != despues.end(); ++it)
        if (antes.value(it.key()) != it.value()) l << it.key();
    // Rows that have disappeared are listed with a leading "-". The result follows QMap key order,
    // changed keys first and removed keys after, so callers sort it or compare it with an empty
    // list.
    for (auto it = antes.begin(); it != antes.end(); ++it)
        if (!despues.contains(it.key())) l << "-" + it.key();
    return l;
}

// The catalog password from the installation settings. Tests use it both to write and to apply an
// archive; only the wrong-password case writes with a different one.
QByteArray clave() { return InstallationSettings::current().catalogPassword; }

QMap<QString, generador::Filas> archivoBase() {
    QMap<QString, generador::Filas> a;
    a["vrelRede.dbf"] = {
        {{"redcdisa", 11}, {"redccodred", "01"}, {"redtdscl", "RED VALLEVERDE NUEVA"}, {"REDCEST", "1"}},
        {{"redcdisa", 40}, {"redccodred", "09"}, {"redtdscl", "RED DE OTRA DIRECCION"}, {"REDTMAIL", "red@x.pe"}},
    };
    a["vrelmicr.dbf"] = {
        {{"mrecdisa", 11}, {"mrecred", "01"}, {"mrecmicro", "01"}, {"mretdscl", "MICRORED CENTRO"},
         {"mrecdpto", "01"}, {"mrecprov", "01"}, {"mrecdist", "01"}, {"MRECEST", "1"}, {"MRETRESPON", "NO VA"}},
        {{"mrecdisa", 11}, {"mrecred", "01"}, {"mrecmicro", "07"}, {"mretdscl", "MICRORED NUEVA"},
         {"MRETRESPON", "DR. PEREZ"}, {"MRENTELEF", "555"}, {"MRETMAIL", "m@x.pe"}},
    };
    a["vrelesta.dbf"] = {
        // 1102 exactly as the catalog holds it: unchanged.
        {{"estcests", 1102}, {"esttdscl", "VALLEVERDE CENTRO"}, {"estctests", "02"}, {"estcdpto", "01"},
         {"estcprov", "01"}, {"estcdist", "01"}, {"estcdisa", 11}, {"estcred", "01"}, {"estcmicred", "01"},
         {"esttdirec", "JR. COMERCIO 120"}, {"ESTCEST", "1"}, {"estcesthis", "lo que sea"}},
        {{"estcests", 1101}, {"esttdscl", "REGIONAL O'HIGGINS"}, {"estctests", "01"}, {"estcdpto", "01"},
         {"estcprov", "01"}, {"estcdist", "01"}, {"estcdisa", 11}, {"estcred", "01"}, {"estcmicred", "01"},
         {"ESTCEST", "0"}},
        {{"estcests", 70001}, {"esttdscl", "NUEVO ARRIBA DE 32767"}, {"estcdisa", -5}},
    };
    a["vreldpto.dbf"] = {
        {{"dptcdpto", "00"}, {"dpttdscl", "NO SE APLICA"}},
        {{"dptcdpto", "01"}, {"dpttdscl", "VALLE VERDE"}},
    };
    a["vrelprov.dbf"] = {
        {{"prvcdpto", "01"}, {"prvcprov", "01"}, {"prvtdscl", "VALLE"}},
        {{"prvcdpto", "04"}, {"prvcprov", "01"}, {"prvtdscl", "NUEVA"}, {"PRVQPOB02", 1200},
         {"PRVFULTM", "01/02/2010"}},
    };
    a["vreldist.dbf"] = {
        {{"dstcdpto", "01"}, {"dstcprov", "01"}, {"dstcdist", "01"}, {"dsttdscl", "CENTRO"}},
        {{"dstcdpto", "09"}, {"dstcprov", "09"}, {"dstcdist", "01"}, {"dsttdscl", "SIN PADRES"}},
        {{"dstcdpto", "04"}, {"dstcprov", "01"}, {"dstcdist", "02"}, {"dsttdscl", "LEJANO"}},
    };
    return a;
}

}  // namespace

// Each test builds its own Entorno, whose carpeta holds the working folder and whose temporal
// folder holds the archive. All of them run against the shared connection gConexion.
class tst_actualiza : public QObject {
    Q_OBJECT
private slots:
    void archivoActualizaExactamenteSusFilas_data();
    void archivoActualizaExactamenteSusFilas();
    void rechazosDejanLosCatalogos_data();
    void rechazosDejanLosCatalogos();
    void fallaEnUnaEtapaDeshaceTodo();
    void etapasEnOrdenConSuAvance();
    void claveRepetidaDejaSuUltimaFila();
    void verificacionDeCadaValor_data();
    void verificacionDeCadaValor();
};

// Each row is one way of packing the archive: cifrado carries a generador::Cifrado value as an
// int, dos selects code page 850 text, and mayusculas selects upper-case names.
void tst_actualiza::archivoActualizaExactamenteSusFilas_data() {
    QTest::addColumn<int>("cifrado");
    QTest::addColumn<bool>("dos");
    QTest::addColumn<bool>("mayusculas");
    QTest::newRow("aes, windows-1252") << int(generador::Cifrado::Aes) << false << false;
    QTest::newRow("zip -P, 850, nombres en mayúsculas") << int(generador::Cifrado::Tradicional) << true << true;
}

void tst_actualiza::archivoActualizaExactamenteSusFilas() {
    QFETCH(int, cifrado);
    QFETCH(bool, dos);
    QFETCH(bool, mayusculas);
    Entorno e;
    // The working folder gets an unrelated file, otro.txt, so the test can later check that only
    // the update's own scratch files are removed.
    const QString trabajo = QDir(e.carpeta()).filePath("Trabajo");
    QDir().mkpath(trabajo);
    QFile otro(QDir(trabajo).filePath("otro.txt"));
    QVERIFY(otro.open(QIODevice::WriteOnly));
    otro.close();
    auto filas = archivoBase();
    // A name with Ñ and accented vowels checks that the text survives both code pages unchanged.
    filas["vrelesta.dbf"].append({{"estcests", 1103}, {"esttdscl", QString::fromUtf8("DE SALUD DEL NIÑO ÁÉÍÓÚ")}, {"estcdisa", 11}});
    generador::Opciones o;
    o.cifrado = generador::Cifrado(cifrado);
    o.dos = dos;
    o.mayusculas = mayusculas;
    const QString zip = QDir(e.temporal()).filePath("catalogo.zip");
    generador::EscribeArchivo(zip, filas, clave(), o);

    const auto antes = foto();
    actualiza::AplicaArchivo(gConexion, zip, trabajo, clave(), QDate(2010, 6, 9));
    const auto despues = foto();
    // The list leaves out T_Establec|1102 because it matches the catalog exactly, and
    // T_Departamento|00 because that row keeps its description.
    QStringList esperados = {"T_Red|11/01", "T_Red|40/09", "T_MicroRed|11/01/01", "T_MicroRed|11/01/07",
                             "T_Establec|1101", "T_Establec|1103", "T_Establec|70001", "T_Departamento|01",
                             "T_Provincia|01/01", "T_Provincia|04/01", "T_Ubigeo|010101", "T_Ubigeo|090901",
                             "T_Ubigeo|040102"};
    // Both lists are sorted because cambios returns keys in QMap order, while esperados is written
    // table by table.
    auto l = cambios(antes, despues);
    l.sort();
    esperados.sort();
    QCOMPARE(l, esperados);

    // Runs one query with optional bound parameters and returns its single value.
    auto uno = [](const QString& sql, const QVariantList& p = {}) { return gConexion.scalar(sql, p); };
    QCOMPARE(uno("SELECT CDes_RED FROM T_Red WHERE CCod_DISA = 11 AND CCod_RED = '01'").toString(),
             QString("RED VALLEVERDE NUEVA"));
    // A column that the archive does not supply ends up as an empty string, not as null.
    QCOMPARE(uno("SELECT REDTDSCA FROM T_Red WHERE CCod_DISA = 11 AND CCod_RED = '01'"), QVariant(QString("")));
    // The DISA code is stored with SQLite integer type, not as text.
    QCOMPARE(uno("SELECT typeof(CCod_DISA) FROM T_Red WHERE CCod_RED = '09'").toString(), QString("integer"));
    // An existing micro-network keeps its responsible; a new one takes the archive's.
    QVERIFY(uno("SELECT MRETRESPON FROM T_MicroRed WHERE CCod_DISA = 11 AND CCod_RED = '01' AND CCod_MREC = '01'").isNull());
    QCOMPARE(uno("SELECT CDes_MRed FROM T_MicroRed WHERE CCod_MREC = '01' AND CCod_RED = '01' AND CCod_DISA = 11").toString(),
             QString("MICRORED CENTRO"));
    QCOMPARE(uno("SELECT MRETRESPON || MRENTELEF || MRETMAIL FROM T_MicroRed WHERE CCod_MREC = '07'").toString(),
             QString("DR. PEREZ555m@x.pe"));
    QCOMPARE(uno("SELECT CNom_EST FROM T_Establec WHERE CCod_Est = 1101").toString(), QString("REGIONAL O'HIGGINS"));
    QCOMPARE(uno("SELECT CNom_EST FROM T_Establec WHERE CCod_Est = 1103").toString(),
             QString::fromUtf8("DE SALUD DEL NIÑO ÁÉÍÓÚ"));
    QCOMPARE(uno("SELECT CCOD_DISA FROM T_Establec WHERE CCod_Est = 70001").toInt(), -5);
    QCOMPARE(uno("SELECT CDes_Dpto FROM T_Departamento WHERE CCod_Dpto = '00'").toString(), QString("TODOS"));
    // Province 01/01 had no PRVQPOB02 or PRVFULTM in the archive. It ends up with 0 and with the
    // date passed to AplicaArchivo, written day first: QDate(2010, 6, 9) becomes "09/06/2010".
    QCOMPARE(uno("SELECT PRVQPOB02 || ' ' || PRVFULTM FROM T_Provincia WHERE CCod_Dpto = '01' AND CCod_Prov = '01'").toString(),
             QString("0 09/06/2010"));
    // A new province keeps the population and date given in the archive.
    QCOMPARE(uno("SELECT PRVQPOB02 || ' ' || PRVFULTM FROM T_Provincia WHERE CCod_Dpto = '04'").toString(),
             QString("1200 01/02/2010"));
    // Names from the catalogs after the earlier stages; a code without a row gives an empty part.
    QCOMPARE(uno("SELECT CCodUbi || '|' || CNomUbi || '|' || CNomUbi1 FROM T_Ubigeo WHERE CCod_Dpto = '01' AND "
                 "CCod_Prov = '01' AND CCod_Dist = '01'").toString(),
             QString("010101|VALLE VERDE - VALLE - CENTRO|CENTRO - VALLE - VALLE VERDE"));
    // Neither department 09 nor province 09/09 exists, so both parts are empty, in CNomUbi ordered
    // department-province-district and in CNomUbi1 in the reverse order.
    QCOMPARE(uno("SELECT CNomUbi || '|' || CNomUbi1 FROM T_Ubigeo WHERE CCodUbi = '090901'").toString(),
             QString(" -  - SIN PADRES|SIN PADRES -  - "));
    // Province 04/01 was inserted by the province stage, which runs before the district stage, so
    // it supplies "NUEVA"; department 04 has no row.
    QCOMPARE(uno("SELECT CNomUbi FROM T_Ubigeo WHERE CCodUbi = '040102'").toString(), QString(" - NUEVA - LEJANO"));

    // Scratch data gone; other files of the working folder stay.
    QCOMPARE(QDir(trabajo).entryList(QDir::Files), QStringList{"otro.txt"});
    // Every scratch table named by catalogo::Archivos has been dropped after a successful run.
    for (const auto& a : catalogo::Archivos()) QVERIFY(!intercambio::ExisteTabla(gConexion, a.tabla));

    // The same archive again changes nothing.
    actualiza::AplicaArchivo(gConexion, zip, trabajo, clave(), QDate(2010, 6, 9));
    // Applying the same archive with the same date must write identical values, including
    // PRVFULTM, so the second picture equals the first.
    QCOMPARE(cambios(despues, foto()), QStringList());
}

// caso chooses the single change made to the base archive, and mensaje is the expected start of
// the error text. The wrong-password row leaves it empty because that row is checked by the
// ZipError kind instead.
void tst_actualiza::rechazosDejanLosCatalogos_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("clave equivocada") << "clave" << "";
    QTest::newRow("falta un archivo") << "falta" << "El archivo zipeado no contiene los archivos esperados";
    // Row numbers in the messages count from 1. The mutation below edits index 2 of vrelesta, so
    // the message says "fila 3"; in the same way index 1 becomes fila 2 and index 0 becomes fila
    // 1.
    QTest::newRow("establecimiento no numérico")
        << "estcests" << "El archivo vrelesta.dbf tiene un valor no válido en la fila 3, campo estcests";
    QTest::newRow("dirección fuera de 16 bits")
        << "redcdisa" << "El archivo vrelRede.dbf tiene un valor no válido en la fila 2, campo redcdisa";
    QTest::newRow("código de un carácter")
        << "dptcdpto" << "El archivo vreldpto.dbf tiene un valor no válido en la fila 2, campo dptcdpto";
    QTest::newRow("población no numérica")
        << "PRVQPOB02" << "El archivo vrelprov.dbf tiene un valor no válido en la fila 1, campo PRVQPOB02";
    QTest::newRow("establecimiento vacío")
        << "vacio" << "El archivo vrelesta.dbf tiene un valor no válido en la fila 1, campo estcests";
}

void tst_actualiza::rechazosDejanLosCatalogos() {
    QFETCH(QString, caso);
    QFETCH(QString, mensaje);
    Entorno e;
    const QString trabajo = QDir(e.carpeta()).filePath("Trabajo");
    QDir().mkpath(trabajo);
    auto filas = archivoBase();
    generador::Opciones o;
    o.todoTexto = true;
    // Each case breaks exactly one thing: one file left out, or one field given a value that does
    // not fit its kind, such as 40000 for a 16-bit code or "1" for a two-character code.
    if (caso == "falta") o.omitir = {"vreldist.dbf"};
    if (caso == "estcests") filas["vrelesta.dbf"][2]["estcests"] = "7000x";
    if (caso == "vacio") filas["vrelesta.dbf"][0].remove("estcests");
    if (caso == "redcdisa") filas["vrelRede.dbf"][1]["redcdisa"] = 40000;
    if (caso == "dptcdpto") filas["vreldpto.dbf"][1]["dptcdpto"] = "1";
    if (caso == "PRVQPOB02") filas["vrelprov.dbf"][0]["PRVQPOB02"] = "mucha";
    const QString zip = QDir(e.temporal()).filePath("catalogo.zip");
    // For the wrong-password case the archive is encrypted with another 16-byte key but applied
    // with clave().
    generador::EscribeArchivo(zip, filas, caso == "clave" ? QByteArray("otra clave de 16") : clave(), o);

    const auto antes = foto();
    try {
        actualiza::AplicaArchivo(gConexion, zip, trabajo, clave(), QDate(2010, 6, 9));
        // Reaching this line means the bad archive was applied, which fails the test.
        QFAIL("el archivo se aplicó");
    } catch (const ZipError& z) {
        // Only the wrong-password case may fail at the zip layer, and its kind must be
        // WrongPassword.
        QCOMPARE(caso, QString("clave"));
        QCOMPARE(z.kind(), ZipError::Kind::WrongPassword);
    } catch (const std::exception& x) {
        QVERIFY2(QString::fromUtf8(x.what()).startsWith(mensaje), x.what());
    }
    // In every rejection case, every catalog row is exactly as it was before.
    QCOMPARE(cambios(antes, foto()), QStringList());
}

void tst_actualiza::fallaEnUnaEtapaDeshaceTodo() {
    Entorno e;
    const QString trabajo = QDir(e.carpeta()).filePath("Trabajo");
    QDir().mkpath(trabajo);
    const QString zip = QDir(e.temporal()).filePath("catalogo.zip");
    generador::EscribeArchivo(zip, archivoBase(), clave());
    // A TEMP trigger exists only on this connection. It makes every insert into T_Ubigeo abort, so
    // the last stage, districts, fails after the other five have written their rows.
    gConexion.exec("CREATE TEMP TRIGGER no_distritos BEFORE INSERT ON T_Ubigeo BEGIN "
                   "SELECT RAISE(ABORT, 'distritos bloqueados'); END");
    const auto antes = foto();
    QStringList etapas;
    // The first callback receives each stage message; the progress callback is left empty.
    actualiza::Avance avance{[&](const QString& s) { etapas << s; }, {}};
    // The database error from the trigger has to reach the caller as DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, actualiza::AplicaArchivo(gConexion, zip, trabajo, clave(), QDate(2010, 6, 9), avance));
    // Six messages: the failing stage also announced itself before it failed.
    QCOMPARE(etapas.size(), 6);     // the five before it had run
    // The rows written by the five earlier stages are undone as well.
    QCOMPARE(cambios(antes, foto()), QStringList());
    // After a failure the files and tables stay; the next run replaces them.
    QVERIFY(intercambio::ExisteTabla(gConexion, "vreldist"));
    // With the trigger dropped, a second run over the leftovers succeeds and then removes its
    // scratch tables.
    gConexion.exec("DROP TRIGGER no_distritos");
    actualiza::AplicaArchivo(gConexion, zip, trabajo, clave(), QDate(2010, 6, 9));
    QVERIFY(!cambios(antes, foto()).isEmpty());
    QVERIFY(!intercambio::ExisteTabla(gConexion, "vreldist"));
}

void tst_actualiza::etapasEnOrdenConSuAvance() {
    Entorno e;
    const QString trabajo = QDir(e.carpeta()).filePath("Trabajo");
    QDir().mkpath(trabajo);
    const QString zip = QDir(e.temporal()).filePath("catalogo.zip");
    auto filas = archivoBase();
    filas.remove("vrelmicr.dbf");       // written without rows
    generador::EscribeArchivo(zip, filas, clave());
    QStringList pasos;
    // Messages and percentages go into one list, so their order is checked as well.
    actualiza::Avance avance{[&](const QString& s) { pasos << s; },
                             [&](int p) { pasos << QString::number(p); }};
    actualiza::AplicaArchivo(gConexion, zip, trabajo, clave(), QDate(2010, 6, 9), avance);
    // Each stage message is followed by its percentage, 10, 20, 50, 65, 75 and 100. The
    // micro-network stage is still announced even though its file has no rows.
    QCOMPARE(pasos, (QStringList{QString::fromUtf8("Procesando Actualización de Redes"), "10",
                                 QString::fromUtf8("Procesando Actualización de MicroRedes"), "20",
                                 QString::fromUtf8("Procesando Actualización de Establecimientos"), "50",
                                 QString::fromUtf8("Procesando Actualización de Departamentos"), "65",
                                 QString::fromUtf8("Procesando Actualización de Provincias"), "75",
                                 QString::fromUtf8("Procesando Actualización de Distritos"), "100"}));
}

void tst_actualiza::claveRepetidaDejaSuUltimaFila() {
    Entorno e;
    const QString trabajo = QDir(e.carpeta()).filePath("Trabajo");
    QDir().mkpath(trabajo);
    QMap<QString, generador::Filas> filas;
    // " 11" and "0a" match 11 and "0A": the DISA code is read as a number, and the comparison of
    // codes ignores letter case.
    filas["vrelmicr.dbf"] = {
        // a new key twice, in two letter cases: inserted by its first row, updated by its last
        {{"mrecdisa", 11}, {"mrecred", "0A"}, {"mrecmicro", "05"}, {"mretdscl", "PRIMERA"}, {"MRETRESPON", "DEL PRIMERO"}},
        {{"mrecdisa", 11}, {"mrecred", "01"}, {"mrecmicro", "01"}, {"mretdscl", "CENTRO UNO"}, {"MRETRESPON", "NO VA"}},
        {{"mrecdisa", " 11"}, {"mrecred", "0a"}, {"mrecmicro", "05"}, {"mretdscl", "ULTIMA"}, {"MRETRESPON", "DEL ULTIMO"}},
        // an existing key twice: its last row stays, its responsible is kept
        {{"mrecdisa", 11}, {"mrecred", "01"}, {"mrecmicro", "01"}, {"mretdscl", "CENTRO DOS"}, {"MRETRESPON", "TAMPOCO"}},
    };
    // District 77 appears twice; its last row, "DESPUES", is the one that stays.
    filas["vreldist.dbf"] = {
        {{"dstcdpto", "01"}, {"dstcprov", "01"}, {"dstcdist", "77"}, {"dsttdscl", "ANTES"}},
        {{"dstcdpto", "01"}, {"dstcprov", "01"}, {"dstcdist", "76"}, {"dsttdscl", "OTRO"}},
        {{"dstcdpto", "01"}, {"dstcprov", "01"}, {"dstcdist", "77"}, {"dsttdscl", "DESPUES"}},
    };
    // Provinces are taken in the order of their department, then the file's.
    filas["vrelprov.dbf"] = {
        {{"prvcdpto", "02"}, {"prvcprov", "07"}, {"prvtdscl", "SEGUNDA"}},
        {{"prvcdpto", "01"}, {"prvcprov", "09"}, {"prvtdscl", "NUEVE"}},
        {{"prvcdpto", "01"}, {"prvcprov", "08"}, {"prvtdscl", "OCHO"}},
    };
    generador::Opciones o;
    o.todoTexto = true;
    const QString zip = QDir(e.temporal()).filePath("catalogo.zip");
    generador::EscribeArchivo(zip, filas, clave(), o);
    const auto antes = foto();
    actualiza::AplicaArchivo(gConexion, zip, trabajo, clave(), QDate(2010, 6, 9));
    auto l = cambios(antes, foto());
    l.sort();
    // No table other than T_MicroRed, T_Provincia and T_Ubigeo changes, since the archive holds no
    // other rows.
    QCOMPARE(l, (QStringList{"T_MicroRed|11/01/01", "T_MicroRed|11/0A/05", "T_Provincia|01/08", "T_Provincia|01/09",
                             "T_Provincia|02/07", "T_Ubigeo|010176", "T_Ubigeo|010177"}));
    // Joins the columns of the first result row with "|", writing null as "<nulo>". It
    // dereferences the result of queryOne, so the query must return a row.
    const auto fila = [](const QString& sql) {
        const Row r = *gConexion.queryOne(sql);
        QStringList v;
        for (int i = 0; i < r.size(); ++i) v << (r[i].isNull() ? QString("<nulo>") : r[i].toString());
        return v.join('|');
    };
    // The key keeps the letter case of the row that inserted it ("0A") and the responsible given
    // by that first row, while the description comes from the last row.
    QCOMPARE(fila("SELECT CCod_RED, CDes_MRed, MRETRESPON FROM T_MicroRed WHERE CCod_DISA = 11 AND CCod_MREC = '05'"),
             QString("0A|ULTIMA|DEL PRIMERO"));
    // Neither "NO VA" nor "TAMPOCO" is taken: an existing micro-network keeps its responsible,
    // which here is null.
    QCOMPARE(fila("SELECT CDes_MRed, MRETRESPON FROM T_MicroRed WHERE CCod_DISA = 11 AND CCod_RED = '01' AND "
                  "CCod_MREC = '01'"),
             QString("CENTRO DOS|<nulo>"));
    // The archive has no department 01 or province 01/01, so both names come from the catalog rows
    // already present.
    QCOMPARE(fila("SELECT CDesUbi, CNomUbi1 FROM T_Ubigeo WHERE CCodUbi = '010177'"),
             QString("DESPUES|DESPUES - VALLEVERDE - VALLEVERDE"));
    // New rows come in the file's order.
    QCOMPARE(fila("SELECT group_concat(CCod_Dist) FROM (SELECT CCod_Dist FROM T_Ubigeo WHERE CCod_Dist IN ('76', '77') "
                  "ORDER BY rowid)"),
             QString("77,76"));
    // Rowid order gives 77 before 76, the order in which each key first appears. Provinces come as
    // 09, 08, 07: department 01 first, in file order within it, and then 02.
    QCOMPARE(fila("SELECT group_concat(CCod_Prov) FROM (SELECT CCod_Prov FROM T_Provincia WHERE CCod_Prov IN "
                  "('07', '08', '09') ORDER BY rowid)"),
             QString("09,08,07"));
}

// Each case puts one value into row 2 of one import table and states whether that value must be
// accepted. The table names here are the import tables, not the dbf file names.
void tst_actualiza::verificacionDeCadaValor_data() {
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<bool>("aceptado");
    // A null QVariant stands for an empty field.
    const QVariant nulo;
    struct Caso { const char* nombre; const char* tabla; const char* campo; QVariant valor; bool aceptado; };
    // The cases cover these rules: 16-bit fields accept -32768 to 32767, with blanks, a tab,
    // leading zeros or a plus sign, but no decimals or exponent; 32-bit fields accept values up to
    // 2147483647; codes need exactly two characters with no blanks, and an optional code may be
    // null; numbers may be empty, decimal, or up to fifteen digits.
    const QList<Caso> casos = {
        {"16 bits: el mayor", "vrelRedes", "redcdisa", "32767", true},
        {"16 bits: uno más", "vrelRedes", "redcdisa", "32768", false},
        {"16 bits: el menor", "vrelRedes", "redcdisa", "-32768", true},
        {"16 bits: uno menos", "vrelRedes", "redcdisa", "-32769", false},
        {"16 bits: ceros delante y blancos", "vrelmicred", "mrecdisa", "  0011 ", true},
        {"16 bits: con signo +", "vrelestab", "estcdisa", "+5", true},
        {"16 bits: tabulador delante", "vrelestab", "estcdisa", "\t12", true},
        {"16 bits: seis dígitos", "vrelestab", "estcdisa", "000011", true},
        {"16 bits: decimal", "vrelestab", "estcdisa", "11.0", false},
        {"16 bits: exponente", "vrelestab", "estcdisa", "1e3", false},
        {"16 bits: vacío", "vrelestab", "estcdisa", nulo, false},
        {"32 bits: el mayor", "vrelestab", "estcests", "2147483647", true},
        {"32 bits: uno más", "vrelestab", "estcests", "2147483648", false},
        {"32 bits: diez nueves", "vrelestab", "estcests", "9999999999", false},
        {"32 bits: negativo", "vrelestab", "estcests", "-7", true},
        {"código: letras", "vreldpto", "dptcdpto", "aB", true},
        {"código: eñe", "vreldist", "dstcdist", QString::fromUtf8("Ñ1"), true},
        {"código: uno", "vrelprov", "prvcprov", "1", false},
        {"código: blanco delante", "vrelprov", "prvcprov", " 1", false},
        {"código: tres", "vreldist", "dstcdpto", "010", false},
        {"código: vacío", "vreldist", "dstcprov", nulo, false},
        {"código opcional: vacío", "vrelestab", "estcred", nulo, true},
        {"código opcional: uno", "vrelestab", "estcmicred", "1", false},
        {"código opcional: dos", "vrelmicred", "mrecdist", "07", true},
        {"número: vacío", "vrelprov", "PRVQPOB02", nulo, true},
        {"número: blancos", "vrelprov", "PRVQPOB02", "   ", true},
        {"número: decimal", "vrelprov", "PRVQPOB02", "12.5", true},
        {"número: quince dígitos", "vrelprov", "PRVQPOB02", "999999999999999", true},
        {"número: demasiado grande", "vrelprov", "PRVQPOB02", "99999999999999999", false},
        {"número: texto", "vrelprov", "PRVQPOB02", "mucha", false},
        {"texto: cualquiera", "vrelRedes", "REDTMAIL", "a'b", true},
        // the width of the catalog column the value goes into
        {"estado: uno", "vrelestab", "ESTCEST", "1", true},
        {"estado: dos", "vrelestab", "ESTCEST", "11", false},
        {"tipo: dos", "vrelestab", "estctests", "02", true},
        {"tipo: tres", "vrelestab", "estctests", "021", false},
        {"estado de red: dos", "vrelRedes", "REDCEST", "A1", false},
        {"estado de microrred: dos", "vrelmicred", "MRECEST", "10", false},
        {"nombre largo: cualquier largo", "vrelestab", "esttdscl", QString(300, 'N'), true},
    };
    // QTest needs the table name and field name as QString, so the const char* members are
    // converted here.
    for (const Caso& c : casos) QTest::newRow(c.nombre) << QString(c.tabla) << QString(c.campo) << c.valor << c.aceptado;
}

// Every value of the six tables is checked before the merge, the first bad
// one told by file, row and field; the check of the whole tables gives the
// verdict of the check of the one value.
void tst_actualiza::verificacionDeCadaValor() {
    QFETCH(QString, tabla);
    QFETCH(QString, campo);
    QFETCH(QVariant, valor);
    QFETCH(bool, aceptado);
    Entorno e;
    // The six tables as the import leaves them, two good rows each.
    for (const catalogo::Archivo& a : catalogo::Archivos()) {
        QStringList columnas, marcas;
        QVariantList buenos;
        for (const catalogo::Campo& c : a.campos) {
            columnas << '"' + c.campo + "\" TEXT COLLATE NOCASE";
            marcas << "?";
            switch (c.toma) {
            case catalogo::Toma::Codigo: buenos << "01"; break;
            case catalogo::Toma::Entero16: buenos << "11"; break;
            case catalogo::Toma::Entero32: buenos << "1101"; break;
            default: buenos << QVariant(); break;
            }
        }
        gConexion.exec("CREATE TEMP TABLE \"" + a.tabla + "\" (" + columnas.join(", ") + ")");
        // Two identical good rows get rowids 1 and 2, so any rejection must point at row 2.
        for (int i = 0; i < 2; ++i)
            gConexion.exec("INSERT INTO \"" + a.tabla + "\" VALUES (" + marcas.join(", ") + ")", buenos);
    }
    // Only rowid 2 receives the value under test, which makes row 2 the only row that can be bad.
    gConexion.exec("UPDATE \"" + tabla + "\" SET \"" + campo + "\" = ? WHERE rowid = 2", {valor});

    // Checks the single value on its own; solo becomes false if that check throws.
    const catalogo::Archivo& a = catalogo::PorTabla(tabla);
    bool solo = true;
    for (const catalogo::Campo& c : a.campos)
        if (c.campo == campo) try {
                catalogo::VerificaValor(a, 2, c, valor);
            } catch (const catalogo::ValorInvalido&) {
                solo = false;
            }
    // The check of one value must reach the same verdict as the data row expects.
    QCOMPARE(solo, aceptado);
    // The check of the whole tables must agree with the single check, and on a rejection it must
    // name the file, row 2 and the field.
    try {
        actualiza::VerificaTablas(gConexion);
        QVERIFY(aceptado);
    } catch (const catalogo::ValorInvalido& v) {
        QVERIFY2(!aceptado, qPrintable(v.message()));
        QCOMPARE(v.archivo, a.archivo);
        QCOMPARE(v.fila, qint64(2));
        QCOMPARE(v.campo, campo);
    }
    // The temp tables are dropped so that the next data row can create them again without a name
    // clash.
    for (const catalogo::Archivo& x : catalogo::Archivos()) gConexion.exec("DROP TABLE temp.\"" + x.tabla + '"');
}

// QTEST_MAIN supplies main(); the .moc include is needed because a Q_OBJECT class is declared
// inside this .cpp file.
QTEST_MAIN(tst_actualiza)
#include "tst_actualiza.moc"
