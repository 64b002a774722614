// The engine's temporary files as the program's file layer keeps them: the
// same bytes written twice leave two versions on disk that say nothing of
// each other, a block altered on disk is an I/O error and never wrong data,
// and sorts and temporary tables give the rows they give over the system's
// own layer. A full disk under a temporary file or under the database is
// told in Spanish with the folder that has no room left.
#include "platform/database.h"
#include "platform/encryptedtemp.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <memory>
#include <sqlite3.h>

namespace {
const QByteArray kClave = "clave-de-prueba";
constexpr int kAbre = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE |
                      SQLITE_OPEN_DELETEONCLOSE;

// The process's descriptors of SQLite's temporary files: they are removed
// from their folder when opened, so they are reached through /proc.
QStringList descriptoresTemporales() {
    QStringList fds;
    QDirIterator it(QStringLiteral("/proc/self/fd"), QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString fd = it.next();
        if (QFileInfo(fd).symLinkTarget().contains(QLatin1String("etilqs_"))) fds << fd;
    }
    return fds;
}

QByteArray leeDisco(const QString& fd) {
    QFile f(fd);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Flips one byte of the file on disk, behind the engine's back.
bool alteraDisco(const QString& fd, qint64 posicion) {
    QFile f(fd);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(posicion)) return false;
    char c = 0;
    if (!f.getChar(&c) || !f.seek(posicion)) return false;
    return f.putChar(char(c ^ 0x20));
}

QByteArray huella(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// Text of `n` bytes full of names a reader must never recover.
QByteArray plantados(int n) {
    QByteArray t;
    for (int i = 0; t.size() < n; ++i) t += QString("NOMBRE-%1-PLANTADO;").arg(i, 5, 10, QLatin1Char('0')).toLatin1();
    return t.left(n);
}

// One temporary file opened through the program's file layer, as the engine
// opens a sort's or a temporary table's, with its descriptor on disk.
class Temporal {
public:
    Temporal() : m_vfs(sqlite3_vfs_find(encryptedtemp::vfsName())) {
        m_memoria.reset(new std::max_align_t[std::size_t(m_vfs->szOsFile) / sizeof(std::max_align_t) + 1]());
        const QStringList antes = descriptoresTemporales();
        int salida = 0;
        m_rc = m_vfs->xOpen(m_vfs, nullptr, archivo(), kAbre, &salida);
        for (const QString& fd : descriptoresTemporales())
            if (!antes.contains(fd)) m_disco = fd;
    }
    ~Temporal() {
        if (archivo()->pMethods) archivo()->pMethods->xClose(archivo());
    }
    bool abierto() const { return m_rc == SQLITE_OK && !m_disco.isEmpty(); }
    const QString& disco() const { return m_disco; }
    int escribe(const QByteArray& datos, qint64 posicion) {
        return archivo()->pMethods->xWrite(archivo(), datos.constData(), int(datos.size()), posicion);
    }
    int lee(QByteArray& datos, int cuantos, qint64 posicion) {
        datos = QByteArray(cuantos, '?');
        return archivo()->pMethods->xRead(archivo(), datos.data(), cuantos, posicion);
    }
    int trunca(qint64 tamano) { return archivo()->pMethods->xTruncate(archivo(), tamano); }

private:
    sqlite3_file* archivo() const { return reinterpret_cast<sqlite3_file*>(m_memoria.get()); }
    sqlite3_vfs* m_vfs;
    std::unique_ptr<std::max_align_t[]> m_memoria;
    int m_rc = SQLITE_ERROR;
    QString m_disco;
};

// A disk that fills up on demand, under the program's file layer: the
// system's own layer, registered in its place as the default before the
// program's layer first looks for it, whose writes fail as a full disk's
// do (SQLITE_FULL) while the flag of their kind of file is up.
std::atomic<bool> g_temporalesLlenos{false};
std::atomic<bool> g_basesLlenas{false};
sqlite3_vfs* g_sistema = nullptr;
sqlite3_vfs g_disco;
const sqlite3_io_methods* g_metodosSistema = nullptr;
sqlite3_io_methods g_metodosTemporal;
sqlite3_io_methods g_metodosBase;

int escribeTemporal(sqlite3_file* f, const void* datos, int n, sqlite3_int64 posicion) {
    return g_temporalesLlenos ? SQLITE_FULL : g_metodosSistema->xWrite(f, datos, n, posicion);
}
int escribeBase(sqlite3_file* f, const void* datos, int n, sqlite3_int64 posicion) {
    return g_basesLlenas ? SQLITE_FULL : g_metodosSistema->xWrite(f, datos, n, posicion);
}
int abreEnDisco(sqlite3_vfs*, const char* nombre, sqlite3_file* archivo, int flags, int* salida) {
    const int rc = g_sistema->xOpen(g_sistema, nombre, archivo, flags, salida);
    if (rc != SQLITE_OK || !archivo->pMethods) return rc;
    if (!g_metodosSistema) {
        g_metodosSistema = archivo->pMethods;
        g_metodosTemporal = g_metodosBase = *archivo->pMethods;
        g_metodosTemporal.xWrite = escribeTemporal;
        g_metodosBase.xWrite = escribeBase;
    }
    if (archivo->pMethods != g_metodosSistema) return rc;
    const bool temporal = flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_TEMP_JOURNAL |
                                   SQLITE_OPEN_SUBJOURNAL);
    archivo->pMethods = temporal ? &g_metodosTemporal : &g_metodosBase;
    return rc;
}
void instalaDiscoQueSeLlena() {
    g_sistema = sqlite3_vfs_find(nullptr);
    g_disco = *g_sistema;
    g_disco.zName = "disco-que-se-llena";
    g_disco.xOpen = abreEnDisco;
    sqlite3_vfs_register(&g_disco, 1);
}

// The same rows on the program's connection and on one over the system's
// own layer, with caches small enough that everything spills to files.
struct Par {
    Database db;
    sqlite3* simple = nullptr;
    ~Par() { sqlite3_close(simple); }
};

void llenaPar(Par& par, const QString& carpeta, const QString& preparacion) {
    const QString guion = QStringLiteral(
        "PRAGMA temp_store = FILE; PRAGMA cache_size = 20; PRAGMA temp.cache_size = 20;"
        "CREATE TABLE p (id INTEGER PRIMARY KEY, dni TEXT, nombre TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
        "INSERT INTO p SELECT i, 'DNI-' || ((i * 7919) % 20000) || '-SECRETO', "
        "'PERSONA ' || (i % 997) || ' DE LA CAMPAÑA' FROM n;") + preparacion;
    par.db.create(carpeta + "/programa.db", kClave);
    par.db.execScript(guion);
    sqlite3_open_v2(QFile::encodeName(carpeta + "/simple.db").constData(), &par.simple,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(par.simple, guion.toUtf8().constData(), nullptr, nullptr, nullptr);
}

QStringList filasSimples(sqlite3* db, const QString& sql) {
    QStringList filas;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) return {"error"};
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList campos;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            campos << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        filas << campos.join('|');
    }
    sqlite3_finalize(st);
    return filas;
}

QStringList filasPrograma(Database& db, const QString& sql) {
    QStringList filas;
    db.forEachRow(sql, {}, [&](const Row& r) {
        QStringList campos;
        for (int i = 0; i < r.size(); ++i) campos << r[i].toString();
        filas << campos.join('|');
    });
    return filas;
}
}  // namespace

class tst_temporales : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void reescrituraSinFlujoRepetido_data();
    void reescrituraSinFlujoRepetido();
    void bloqueAlteradoNoSeLee_data();
    void bloqueAlteradoNoSeLee();
    void recorteConservaLoQueQueda();
    void temporalAlteradoFallaSinTocarLaBase();
    void mismasFilasQueSinCifrar_data();
    void mismasFilasQueSinCifrar();
    void discoLlenoNombraLaCarpeta_data();
    void discoLlenoNombraLaCarpeta();

private:
    QTemporaryDir m_temporales;      // where the engine puts its temporary files here
};

void tst_temporales::initTestCase() {
    QVERIFY(m_temporales.isValid());
    // read by the engine the first time it needs the folder
    qputenv("SQLITE_TMPDIR", QFile::encodeName(m_temporales.path()));
    instalaDiscoQueSeLlena();
}

// Two versions of the same bytes of a temporary file, read from the disk
// and XOR-ed together with the second version's known text, must not give
// back the first: each write is sealed under a stream of its own. Writes
// that cover blocks whole, in part, and across a block's edge.
void tst_temporales::reescrituraSinFlujoRepetido_data() {
    QTest::addColumn<qint64>("posicion");
    QTest::addColumn<int>("largo");
    QTest::newRow("una página") << qint64(4096) << 4096;
    QTest::newRow("varias páginas") << qint64(0) << 3 * 4096;
    QTest::newRow("dentro de un bloque") << qint64(5000) << 300;
    QTest::newRow("a caballo de dos bloques") << qint64(3000) << 6000;
    QTest::newRow("al final, alargando el archivo") << qint64(16000) << 1500;
}

void tst_temporales::reescrituraSinFlujoRepetido() {
    QFETCH(qint64, posicion);
    QFETCH(int, largo);
    Temporal t;
    QVERIFY(t.abierto());
    const QByteArray relleno(16384, '.');
    QCOMPARE(t.escribe(relleno, 0), SQLITE_OK);
    const QByteArray primera = plantados(largo);
    const QByteArray segunda(largo, 'x');

    QCOMPARE(t.escribe(primera, posicion), SQLITE_OK);
    const QByteArray disco1 = leeDisco(t.disco()).mid(posicion, largo);
    QCOMPARE(t.escribe(segunda, posicion), SQLITE_OK);
    const QByteArray disco2 = leeDisco(t.disco()).mid(posicion, largo);
    QCOMPARE(disco1.size(), largo);
    QCOMPARE(disco2.size(), largo);
    QVERIFY(!disco1.contains("PLANTADO"));
    QByteArray mezcla(largo, '\0');
    for (int i = 0; i < largo; ++i) mezcla[i] = char(disco1[i] ^ disco2[i] ^ segunda[i]);
    QVERIFY2(!mezcla.contains("PLANTADO"), "the two versions share a stream");

    // and the file reads back as written, the filler around the region intact
    QByteArray esperado = relleno;
    esperado.resize(std::max<qint64>(esperado.size(), posicion + largo), '\0');
    esperado.replace(posicion, largo, segunda);
    QByteArray leido;
    QCOMPARE(t.lee(leido, int(esperado.size()), 0), SQLITE_OK);
    QCOMPARE(leido, esperado);
}

// A byte flipped on disk fails the read of its block, whole or in part, and
// a write into part of it; the file's other blocks still read. Past the
// end the layer reads zeros and says the read was short, as the engine
// expects.
void tst_temporales::bloqueAlteradoNoSeLee_data() {
    QTest::addColumn<qint64>("alterado");
    QTest::addColumn<qint64>("lectura");
    QTest::addColumn<int>("largo");
    QTest::addColumn<qint64>("sana");
    QTest::newRow("primer byte") << qint64(0) << qint64(0) << 4096 << qint64(4096);
    QTest::newRow("mitad de un bloque") << qint64(6000) << qint64(4096) << 4096 << qint64(0);
    QTest::newRow("leído en parte") << qint64(9000) << qint64(8990) << 20 << qint64(4096);
    QTest::newRow("último bloque, corto") << qint64(13000) << qint64(12288) << 1000 << qint64(8192);
    QTest::newRow("lectura que pasa del final") << qint64(13200) << qint64(12288) << 4096 << qint64(0);
}

void tst_temporales::bloqueAlteradoNoSeLee() {
    QFETCH(qint64, alterado);
    QFETCH(qint64, lectura);
    QFETCH(int, largo);
    QFETCH(qint64, sana);
    Temporal t;
    QVERIFY(t.abierto());
    const QByteArray contenido = plantados(3 * 4096 + 1000);
    QCOMPARE(t.escribe(contenido, 0), SQLITE_OK);
    QByteArray leido;
    QCOMPARE(t.lee(leido, 4096, 12288), SQLITE_IOERR_SHORT_READ);
    QCOMPARE(leido, contenido.mid(12288) + QByteArray(4096 - 1000, '\0'));

    QVERIFY(alteraDisco(t.disco(), alterado));
    QCOMPARE(t.lee(leido, largo, lectura), SQLITE_IOERR_READ);
    QCOMPARE(t.escribe("z", alterado + 1), SQLITE_IOERR_WRITE);
    QCOMPARE(t.lee(leido, 4096, sana), SQLITE_OK);
    QCOMPARE(leido, contenido.mid(sana, 4096));
}

// A file cut in the middle of a block keeps what lies before the cut, and
// reads zeros past it once written again further on.
void tst_temporales::recorteConservaLoQueQueda() {
    Temporal t;
    QVERIFY(t.abierto());
    const QByteArray contenido = plantados(3 * 4096);
    QCOMPARE(t.escribe(contenido, 0), SQLITE_OK);
    QCOMPARE(t.trunca(5000), SQLITE_OK);
    QCOMPARE(leeDisco(t.disco()).size(), 5000);
    QCOMPARE(t.escribe("fin", 9000), SQLITE_OK);
    QByteArray leido;
    QCOMPARE(t.lee(leido, 9003, 0), SQLITE_OK);
    QCOMPARE(leido, contenido.left(5000) + QByteArray(4000, '\0') + "fin");
}

// A temporary table whose pages went to disk, one byte of them flipped: the
// next statement that reads it fails with the engine's I/O error (which the
// screens show in the "Sistema" box), and the database file is not touched.
void tst_temporales::temporalAlteradoFallaSinTocarLaBase() {
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath("principal.db");
    Database db;
    db.create(ruta, kClave);
    db.execScript(
        "CREATE TABLE p (dni TEXT, nombre TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
        "INSERT INTO p SELECT 'DNI-' || i || '-SECRETO', 'PERSONA ' || i FROM n;"
        "PRAGMA cache_size = 20; PRAGMA temp.cache_size = 20; CREATE TEMP TABLE copia AS SELECT * FROM p");
    QCOMPARE(db.scalar("SELECT count(*) FROM temp.copia").toInt(), 20000);
    const QByteArray antes = huella(ruta);
    // the temporary schema's file is the largest the connection holds open
    QString tabla;
    qint64 tamano = 0;
    for (const QString& fd : descriptoresTemporales()) {
        const qint64 este = leeDisco(fd).size();
        if (este > tamano) std::tie(tabla, tamano) = std::tie(fd, este);
    }
    QVERIFY(tamano > 500000);
    QVERIFY(alteraDisco(tabla, tamano / 2));

    try {
        db.scalar("SELECT count(*) FROM temp.copia WHERE dni LIKE '%SECRETO'");
        QFAIL("the altered page was read as good");
    } catch (const DbError& e) {
        QCOMPARE(e.code(), SQLITE_IOERR);
        QCOMPARE(e.message(), QString("un archivo temporal de la base de datos fue alterado en el disco y no se puede leer"));
    }
    QCOMPARE(db.scalar("SELECT count(*) FROM p WHERE dni LIKE '%SECRETO'").toInt(), 20000);
    db.close();
    QCOMPARE(huella(ruta), antes);
    db.open(ruta, kClave);
    QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
}

// Sorts, groupings and temporary tables, with what a rolled-back transaction
// and a rolled-back savepoint leave of them (the temporary schema's journal
// and the statement journal, written in records that cross the blocks), give
// the same rows through the program's layer as through the system's.
void tst_temporales::mismasFilasQueSinCifrar_data() {
    QTest::addColumn<QString>("preparacion");
    QTest::addColumn<QString>("consulta");
    QTest::newRow("orden") << QString() << "SELECT dni, nombre FROM p ORDER BY dni DESC, nombre";
    QTest::newRow("agrupado") << QString() << "SELECT nombre, count(*), min(dni) FROM p GROUP BY nombre ORDER BY 2, 1";
    QTest::newRow("distintos") << QString() << "SELECT DISTINCT substr(dni, 1, 7) FROM p ORDER BY 1";
    QTest::newRow("tabla temporal tras deshacer")
        << "CREATE TEMP TABLE t AS SELECT * FROM p; BEGIN; UPDATE t SET nombre = nombre || ' cambiado' "
           "WHERE id % 3 = 0; DELETE FROM t WHERE id % 5 = 0; ROLLBACK;"
        << "SELECT * FROM temp.t ORDER BY nombre, id";
    QTest::newRow("punto de guardado deshecho")
        << "CREATE TEMP TABLE t AS SELECT * FROM p; BEGIN; UPDATE t SET nombre = 'uno ' || nombre WHERE id < 5000;"
           "SAVEPOINT s; UPDATE t SET nombre = upper(nombre) || ' dos' WHERE id % 2 = 0; ROLLBACK TO s; RELEASE s;"
           "COMMIT;"
        << "SELECT * FROM temp.t ORDER BY id";
    QTest::newRow("índice temporal") << "CREATE TEMP TABLE t AS SELECT * FROM p; CREATE INDEX temp.t_nombre ON t (nombre, dni);"
                                        "UPDATE t SET dni = dni || 'X' WHERE id % 7 = 0;"
                                     << "SELECT nombre, dni FROM temp.t INDEXED BY t_nombre WHERE nombre > 'PERSONA 5' ORDER BY nombre, dni";
}

void tst_temporales::mismasFilasQueSinCifrar() {
    QFETCH(QString, preparacion);
    QFETCH(QString, consulta);
    QTemporaryDir carpeta;
    Par par;
    llenaPar(par, carpeta.path(), preparacion);
    const QStringList esperadas = filasSimples(par.simple, consulta);
    QVERIFY(esperadas.size() > 100);
    QCOMPARE(filasPrograma(par.db, consulta), esperadas);
}

// The disk full under a sort's temporary file or under the database file:
// the statement fails with the engine's code and Spanish words that name
// the folder with no room left, the temporary files' or the database's,
// and once there is room again the same connection works. A full
// temporary folder told first does not make a later full database folder
// read as the temporary one.
void tst_temporales::discoLlenoNombraLaCarpeta_data() {
    QTest::addColumn<bool>("temporal");
    QTest::newRow("carpeta temporal") << true;
    QTest::newRow("carpeta de la base") << false;
}

void tst_temporales::discoLlenoNombraLaCarpeta() {
    QFETCH(bool, temporal);
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath("principal.db");
    Database db;
    db.create(ruta, kClave);
    db.execScript(
        "CREATE TABLE p (dni TEXT, nombre TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
        "INSERT INTO p SELECT 'DNI-' || i, 'PERSONA ' || (i % 997) FROM n;"
        "PRAGMA cache_size = 20; PRAGMA temp.cache_size = 20;");
    const QString consulta = temporal ? "CREATE TEMP TABLE orden AS SELECT nombre, dni FROM p ORDER BY nombre, dni"
                                      : "INSERT INTO p SELECT dni || '-2', nombre FROM p";
    const QString esperado = temporal ? "no queda espacio en la carpeta temporal (" + m_temporales.path() + ")"
                                      : "no queda espacio en la carpeta " + QFileInfo(ruta).absolutePath();
    if (!temporal) {
        // a full temporary folder met first, and its failure told
        g_temporalesLlenos = true;
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec("CREATE TEMP TABLE antes AS SELECT * FROM p ORDER BY nombre"));
        g_temporalesLlenos = false;
    }
    (temporal ? g_temporalesLlenos : g_basesLlenas) = true;
    try {
        db.exec(consulta);
        g_temporalesLlenos = g_basesLlenas = false;
        QFAIL("the statement wrote on a full disk");
    } catch (const DbError& e) {
        g_temporalesLlenos = g_basesLlenas = false;
        QCOMPARE(e.code(), SQLITE_FULL);
        QCOMPARE(e.message(), esperado);
        QCOMPARE(e.engineText(), esperado);
    }
    db.exec(consulta);
    QCOMPARE(db.scalar(temporal ? "SELECT count(*) FROM temp.orden" : "SELECT count(*) FROM p").toInt(), 20000 * (temporal ? 1 : 2));
    QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
}

QTEST_GUILESS_MAIN(tst_temporales)
#include "tst_temporales.moc"
