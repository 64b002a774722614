// What the database layer offers the listings, the exchange and the copies:
// the engine's code on each failure, a fault of the disk told in Spanish
// with the folder that is full, rows streamed one at a time, an attached
// file that is always detached, and inserts built from column lists.
#include "platform/appfolder.h"
#include "platform/cursor.h"
#include "platform/database.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <sqlite3.h>

namespace {
// Every encrypted file in these tests uses this key. The "llave" case of codigoDelError opens a
// file with a different key to provoke a failure.
const QByteArray kClave = "clave-de-prueba";

// Creates table T and inserts rows 1 to filas named "fila 1", "fila 2" and so on. nota is left
// null in every row. All rows go in under one transaction, and the connection stays open for the
// caller.
void creaBase(Database& db, const QString& path, int filas) {
    db.create(path, kClave);
    db.execScript("CREATE TABLE T (id INTEGER PRIMARY KEY, nombre TEXT NOT NULL, nota TEXT)");
    Transaction t(db);
    Statement ins = db.prepareInsert("T", {"id", "nombre"});
    for (int i = 1; i <= filas; ++i) ins.run({i, QString("fila %1").arg(i)});
    t.commit();
}
// What the process holds open of SQLite's temporary files, read whole: the
// files are removed from their folder when opened, so they are found
// through the process's descriptors.
QList<QByteArray> temporalesAbiertos() {
    QList<QByteArray> contenidos;
    // /proc/self/fd is Linux-only. Each entry there is a link to a file that the process has open.
    QDirIterator it(QStringLiteral("/proc/self/fd"), QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString fd = it.next();
        // SQLite names its temporary files with the "etilqs_" prefix, so other descriptors are
        // skipped.
        if (!QFileInfo(fd).symLinkTarget().contains(QLatin1String("etilqs_"))) continue;
        QFile f(fd);
        // Opening the descriptor's path reads the file from its start. A descriptor that cannot be
        // opened is left out.
        if (f.open(QIODevice::ReadOnly)) contenidos << f.readAll();
    }
    return contenidos;
}
}  // namespace

class tst_basedatos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codigoDelError_data();
    void codigoDelError();
    void palabrasDelMotor_data();
    void palabrasDelMotor();
    void baseLlenaNombraLaCarpeta_data();
    void baseLlenaNombraLaCarpeta();
    void lecturaFilaAFila();
    void lecturaQueSeCorta();
    void cursorLeeComoLasFilas_data();
    void cursorLeeComoLasFilas();
    void cursorDeUnaSentencia();
    void adjuntaYSeparaSiempre();
    void esquemaDeTrabajoCifrado();
    void temporalesCifrados();
    void insercionDesdeColumnas_data();
    void insercionDesdeColumnas();
    void soloLectura();
private:
    // One folder serves every slot, so tests either remove a fixed file name first or give each
    // data row its own name.
    QTemporaryDir m_dir;
};

void tst_basedatos::codigoDelError_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<int>("codigo");
    // Each row pairs a way of failing with the DbError code that the failure must carry.
    QTest::newRow("duplicated key") << "clave" << int(DbError::Constraint);
    QTest::newRow("unknown table") << "tabla" << int(DbError::Error);
    QTest::newRow("wrong count of values") << "valores" << int(DbError::Misuse);
    QTest::newRow("wrong key") << "llave" << int(DbError::NotADatabase);
    QTest::newRow("missing file") << "falta" << int(DbError::CantOpen);
}

void tst_basedatos::codigoDelError() {
    QFETCH(QString, caso);
    QFETCH(int, codigo);
    const QString path = m_dir.filePath("errores.db");
    // The file is removed so that creaBase always starts from a fresh file for each data row.
    QFile::remove(path);
    {
        Database db;
        // This inner scope closes the creating connection before the file is opened again below.
        creaBase(db, path, 3);
    }
    Database db;
    try {
        // The right file opened with a wrong key.
        if (caso == "llave") db.open(path, "otra clave");
        else if (caso == "falta") db.open(m_dir.filePath("no-existe.db"), kClave);
        else {
            db.open(path, kClave);
            // Row 1 already exists, so a second id 1 breaks the primary key.
            if (caso == "clave") db.exec("INSERT INTO T (id, nombre) VALUES (1, 'otra')");
            else if (caso == "tabla") db.query("SELECT * FROM NoHay");
            else db.exec("UPDATE T SET nombre = ? WHERE id = ?", {"x"});
        }
        // Reached only when no DbError was thrown.
        QFAIL("no failure");
    } catch (const DbError& e) {
        QCOMPARE(e.code(), codigo);
        QVERIFY(!e.engineText().isEmpty());
        // The engine's own text must be part of the message shown.
        QVERIFY(e.message().contains(e.engineText()));
    }
}

// The engine's English words for a fault of the disk or of a file become
// the program's own, naming the folder that has no room left; every other
// failure keeps the engine's words (a caller may look for them: "no such
// column").
void tst_basedatos::palabrasDelMotor_data() {
    using encryptedtemp::Failure;
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("palabras");
    QTest::addColumn<int>("temporal");
    QTest::addColumn<QString>("carpetaTemporal");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("esperado");
    // This folder becomes the app folder in palabrasDelMotor. Rows whose database lies in it must
    // name the data folder.
    const QString datos = QDir(m_dir.filePath("datos")).absolutePath();
    QTest::newRow("bloque temporal alterado")
        << SQLITE_IOERR << "disk I/O error" << int(Failure::Altered) << "" << datos + "/b.db"
        << "un archivo temporal de la base de datos fue alterado en el disco y no se puede leer";
    QTest::newRow("falla del disco en un temporal")
        << SQLITE_IOERR_WRITE << "disk I/O error" << int(Failure::Disk) << "" << datos + "/b.db"
        << "error del disco al leer o escribir un archivo temporal de la base de datos";
    // With no temporary failure recorded, the I/O error is blamed on the database file itself.
    QTest::newRow("falla del disco en la base")
        << SQLITE_IOERR << "disk I/O error" << int(Failure::None) << "" << datos + "/b.db"
        << "error del disco al leer o escribir la base de datos";
    QTest::newRow("carpeta temporal llena")
        << SQLITE_FULL << "database or disk is full" << int(Failure::Full) << "/var/tmp" << datos + "/b.db"
        << "no queda espacio en la carpeta temporal (/var/tmp)";
    // A Full temporary failure points to the temporary folder even when the engine reports a write
    // error instead of SQLITE_FULL.
    QTest::newRow("carpeta temporal llena, dicho como E/S")
        << SQLITE_IOERR_WRITE << "disk I/O error" << int(Failure::Full) << "/tmp" << datos + "/b.db"
        << "no queda espacio en la carpeta temporal (/tmp)";
    // When no temporary folder name is known, the message leaves out the parenthesis.
    QTest::newRow("carpeta temporal llena, sin nombre")
        << SQLITE_FULL << "database or disk is full" << int(Failure::Full) << "" << datos + "/b.db"
        << "no queda espacio en la carpeta temporal";
    QTest::newRow("carpeta de datos llena")
        << SQLITE_FULL << "database or disk is full" << int(Failure::None) << "" << datos + "/b.db"
        << "no queda espacio en la carpeta de datos (" + datos + ")";
    // A database outside the data folder is blamed on its own folder, written without parentheses.
    QTest::newRow("otra carpeta llena")
        << SQLITE_FULL << "database or disk is full" << int(Failure::None) << "" << "/srv/copias/b.db"
        << "no queda espacio en la carpeta /srv/copias";
    // Only a Full temporary failure moves the blame to the temporary folder. A Disk one leaves a
    // full disk blamed on the data folder.
    QTest::newRow("llena, un temporal falló por otra causa")
        << SQLITE_FULL << "database or disk is full" << int(Failure::Disk) << "" << datos + "/b.db"
        << "no queda espacio en la carpeta de datos (" + datos + ")";
    // An in-memory database has no folder to name.
    QTest::newRow("base en memoria llena")
        << SQLITE_FULL << "database or disk is full" << int(Failure::None) << "" << ":memory:"
        << "no queda espacio para la base de datos";
    QTest::newRow("clave repetida")
        << SQLITE_CONSTRAINT << "UNIQUE constraint failed: T.id" << int(Failure::None) << "" << datos + "/b.db"
        << "UNIQUE constraint failed: T.id";
    // A damaged file is reported as such whatever the temporary files did.
    QTest::newRow("base dañada, con un temporal fallido")
        << SQLITE_CORRUPT << "database disk image is malformed" << int(Failure::Disk) << "" << datos + "/b.db"
        << "el archivo de la base de datos está dañado";
    // The engine cannot tell a wrong key from a damaged file, so the text covers both.
    QTest::newRow("no es una base de datos")
        << SQLITE_NOTADB << "file is encrypted or is not a database" << int(Failure::None) << "" << datos + "/b.db"
        << "el archivo está dañado, no es una base de datos o su clave no es la correcta";
    QTest::newRow("sin tabla")
        << SQLITE_ERROR << "no such table: NoHay" << int(Failure::None) << "" << datos + "/b.db"
        << "no such table: NoHay";
}

void tst_basedatos::palabrasDelMotor() {
    QFETCH(int, codigo);
    QFETCH(QString, palabras);
    QFETCH(int, temporal);
    QFETCH(QString, carpetaTemporal);
    QFETCH(QString, base);
    QFETCH(QString, esperado);
    QVERIFY(QDir().mkpath(m_dir.filePath("datos")));
    // The app folder is set so engineWords can tell whether the database lies in the data folder.
    appfolder::set(m_dir.filePath("datos"));
    // Builds the temporary-file failure from the row. The folder name is passed as std::string.
    const encryptedtemp::TemporaryFailure falla{encryptedtemp::Failure(temporal), carpetaTemporal.toStdString()};
    QCOMPARE(engineWords(codigo, palabras, falla, base), esperado);
    // Resetting the app folder keeps it from leaking into later slots.
    appfolder::set(QString());
}

// A database that can grow no further (its page limit reached, as a full
// disk leaves it): the failure keeps its code and says in Spanish which
// folder has no room left, in the message and in the engine's words.
void tst_basedatos::baseLlenaNombraLaCarpeta_data() {
    // Whether the folder holding the file is also the app folder.
    QTest::addColumn<bool>("enLaCarpetaDeDatos");
    QTest::newRow("carpeta de datos") << true;
    QTest::newRow("otra carpeta") << false;
}

void tst_basedatos::baseLlenaNombraLaCarpeta() {
    QFETCH(bool, enLaCarpetaDeDatos);
    const QString carpeta = QDir(m_dir.filePath("llena")).absolutePath();
    QVERIFY(QDir().mkpath(carpeta));
    // In the false case the app folder is a different folder, so the full folder is "another" one.
    appfolder::set(enLaCarpetaDeDatos ? carpeta : m_dir.filePath("datos"));
    const QString path = carpeta + "/llena.db";
    // Removing the file first means every data row starts with the same three rows.
    QFile::remove(path);
    Database db;
    creaBase(db, path, 3);
    // Caps the file at the pages it already has, so any insert that needs a new page fails with
    // SQLITE_FULL.
    db.exec("PRAGMA max_page_count = " + db.scalar("PRAGMA page_count").toString());
    const QString esperado = enLaCarpetaDeDatos ? "no queda espacio en la carpeta de datos (" + carpeta + ")"
                                                : "no queda espacio en la carpeta " + carpeta;
    try {
        Transaction t(db);
        Statement ins = db.prepareInsert("T", {"nombre"});
        // 5000 rows are far more than the last page can hold, so a run or the commit is expected
        // to throw first.
        for (int i = 0; i < 5000; ++i) ins.run({QString("fila que no cabe %1").arg(i)});
        t.commit();
        QFAIL("the database grew past its limit");
    } catch (const DbError& e) {
        QCOMPARE(e.code(), SQLITE_FULL);
        // The engine text is replaced by the Spanish words and is not the engine's English.
        QCOMPARE(e.engineText(), esperado);
        QVERIFY2(e.message().startsWith(esperado), qPrintable(e.message()));
        // None of the engine's English words survive in the message.
        QVERIFY(!e.message().contains("full"));
    }
    appfolder::set(QString());
    // Still three rows, so the inserts of the failed transaction were undone when the exception
    // left its scope.
    QCOMPARE(db.scalar("SELECT count(*) FROM T").toInt(), 3);
}

void tst_basedatos::lecturaFilaAFila() {
    Database db;
    creaBase(db, m_dir.filePath("lectura.db"), 2500);
    qint64 suma = 0;
    QString ultima;
    // Runs the callback once for each row with id above 500 and returns the number of rows read.
    const qint64 n = db.forEachRow("SELECT id, nombre, nota FROM T WHERE id > ? ORDER BY id", {500},
                                   [&](const Row& r) {
                                       // The column is named "ID" here but selected as id, so
                                       // lookup by name is expected to ignore letter case.
                                       suma += r.number("ID");
                                       ultima = r.text("nombre");
                                       // The null nota reads as an invalid QVariant, not as an
                                       // empty string.
                                       QVERIFY(!r.value("nota").isValid());
                                   });
    QCOMPARE(n, qint64(2000));
    // The sum of ids 501 to 2500 is 3126250 minus 125250, which is 3001000.
    QCOMPARE(suma, qint64(2500) * 2501 / 2 - qint64(500) * 501 / 2);
    QCOMPARE(ultima, QString("fila 2500"));
    // The same statement serves again, and query() reads through it.
    Statement st = db.prepare("SELECT nombre FROM T WHERE id = ?");
    // Reads a row by position. The statement's own forEachRow returns the count, here one row.
    QCOMPARE(st.forEachRow({7}, [](const Row& r) { QCOMPARE(r[0].toString(), QString("fila 7")); }), qint64(1));
    // The same prepared statement runs again with a new value and returns its rows with their
    // column names.
    const ResultSet rs = st.query({8});
    QCOMPARE(rs.columns, QStringList({"nombre"}));
    QCOMPARE(rs.size(), 1);
}

// A reader that stops by throwing leaves the connection and the statement usable.
void tst_basedatos::lecturaQueSeCorta() {
    Database db;
    creaBase(db, m_dir.filePath("corta.db"), 100);
    Statement st = db.prepare("SELECT id FROM T ORDER BY id");
    int vistas = 0;
    // The callback throws on the tenth row. The same exception type must come out of forEachRow.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, st.forEachRow({}, [&](const Row&) {
        if (++vistas == 10) throw std::runtime_error("basta");
    }));
    // No row after the tenth is read.
    QCOMPARE(vistas, 10);
    // The statement has been reset, so a fresh run reads all 100 rows.
    QCOMPARE(st.query().size(), 100);
    db.exec("DELETE FROM T WHERE id > 50");     // no statement left pending a lock
    // The delete went through, so no lock was left behind by the interrupted read.
    QCOMPARE(db.scalar("SELECT count(*) FROM T").toInt(), 50);
}

// A cursor and a streamed read bind and read a value the same way: what
// one stores, the other finds.
void tst_basedatos::cursorLeeComoLasFilas_data() {
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("tipo");       // as the engine holds it
    QTest::addColumn<QVariant>("leido");
    QTest::newRow("nulo") << QVariant() << "null" << QVariant();
    // Integers of every width read back as qlonglong.
    QTest::newRow("entero") << QVariant(42) << "integer" << QVariant(qlonglong(42));
    // An unsigned value is stored as an integer and comes back signed.
    QTest::newRow("sin signo") << QVariant(qulonglong(7)) << "integer" << QVariant(qlonglong(7));
    QTest::newRow("corto") << QVariant::fromValue(short(-3)) << "integer" << QVariant(qlonglong(-3));
    QTest::newRow("real") << QVariant(2.5) << "real" << QVariant(2.5);
    // A float is read back as a double. 1.5 is exact in both, so the values compare equal.
    QTest::newRow("real simple") << QVariant(1.5f) << "real" << QVariant(1.5);
    QTest::newRow("texto") << QVariant(QString::fromUtf8("Ñandú 0012")) << "text"
                           << QVariant(QString::fromUtf8("Ñandú 0012"));
    // A date is bound as ISO text. A date and time is bound as text with a space separator and
    // seconds.
    QTest::newRow("fecha") << QVariant(QDate(2010, 5, 15)) << "text" << QVariant(QString("2010-05-15"));
    QTest::newRow("fecha y hora") << QVariant(QDateTime(QDate(2010, 5, 15), QTime(8, 30))) << "text"
                                  << QVariant(QString("2010-05-15 08:30:00"));
    QTest::newRow("bytes") << QVariant(QByteArray("\x01\x02", 2)) << "blob" << QVariant(QByteArray("\x01\x02", 2));
}

void tst_basedatos::cursorLeeComoLasFilas() {
    QFETCH(QVariant, valor);
    QFETCH(QString, tipo);
    QFETCH(QVariant, leido);
    Database db;
    // Each data row gets its own file, named after its tag.
    db.create(m_dir.filePath(QString("valores-%1.db").arg(QTest::currentDataTag())), kClave);
    // Both ?1 placeholders take the same bound value. typeof() gives the storage class the engine
    // chose for it.
    const QString sql = "SELECT ?1, typeof(?1)";
    QVariantList filas;
    QCOMPARE(db.forEachRow(sql, {valor}, [&](const Row& r) { filas = r.values(); }), qint64(1));
    Cursor c(db, sql, {valor});
    QVERIFY(c.next());
    // The cursor and the streamed read must give the same row.
    QCOMPARE(c.row(), filas);
    QCOMPARE(filas.value(1).toString(), tipo);
    QCOMPARE(filas.value(0), leido);
    // QVariant comparison may treat numbers of different types as equal, so the type is checked on
    // its own.
    QCOMPARE(filas.value(0).typeId(), leido.typeId());
    // After the only row, the cursor reports that no rows are left.
    QVERIFY(!c.next());
}

// A cursor runs exactly one statement, with exactly its values, and a
// finished one is not started over.
void tst_basedatos::cursorDeUnaSentencia() {
    Database db;
    creaBase(db, m_dir.filePath("cursor.db"), 3);
    // Text holding two statements is refused. The count check below shows the DELETE never ran.
    QVERIFY_THROWS_EXCEPTION(DbError, Cursor(db, "SELECT id FROM T; DELETE FROM T"));
    // One placeholder with two values is refused.
    QVERIFY_THROWS_EXCEPTION(DbError, Cursor(db, "SELECT id FROM T WHERE id > ?", {1, 2}));
    QCOMPARE(db.scalar("SELECT count(*) FROM T").toInt(), 3);
    Cursor c(db, "SELECT id FROM T ORDER BY id");
    // A SELECT is reported as read-only.
    QVERIFY(c.readOnly());
    QCOMPARE(c.columns(), QStringList({"id"}));
    int n = 0;
    while (c.next()) ++n;
    QCOMPARE(n, 3);
    // A finished cursor keeps returning false instead of starting over.
    QVERIFY(!c.next());
    c.close();
    // After close() the cursor reports no columns.
    QCOMPARE(c.columnCount(), 0);
    // A DELETE is not read-only. The cursor is only constructed here and is never stepped.
    QVERIFY(!Cursor(db, "DELETE FROM T").readOnly());
}

// Working tables that may outgrow memory go to a file of their own beside
// the database: owner-only, encrypted (never SQLite's plain temporary
// files), readable by no other connection, and gone when the connection
// closes.
void tst_basedatos::esquemaDeTrabajoCifrado() {
    // A folder of its own, so the only working file in it belongs to this connection.
    QTemporaryDir carpeta;
    Database db;
    creaBase(db, carpeta.filePath("principal.db"), 1);
    const QString esquema = db.scratchSchema();
    // Asking twice gives the same schema name, so one file is attached for the life of the
    // connection.
    QCOMPARE(db.scratchSchema(), esquema);
    db.exec("CREATE TABLE " + esquema + ".filas (dni TEXT)");
    for (int i = 0; i < 2000; ++i) db.exec("INSERT INTO " + esquema + ".filas VALUES (?)", {QString("DNI-%1-12345678").arg(i)});
    QCOMPARE(db.scalar("SELECT count(*) FROM " + esquema + ".filas").toInt(), 2000);
    // Exactly one hidden working file sits beside the database.
    const QStringList archivos = QDir(carpeta.path()).entryList({".kelto-*-trabajo.db"}, QDir::Files | QDir::Hidden);
    QCOMPARE(archivos.size(), 1);
    QFile f(carpeta.filePath(archivos[0]));
    // Neither group nor others may read it.
    QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray contenido = f.readAll();
    // More than 8192 bytes shows the rows reached the disk, so the content checks below look at
    // real pages.
    QVERIFY(contenido.size() > 8192);
    // A plain SQLite file starts with this header, so its absence shows the file is not plain.
    QVERIFY(!contenido.startsWith("SQLite format 3"));
    // The text of the last row inserted must not appear anywhere in the file.
    QVERIFY(!contenido.contains("DNI-1999-12345678"));
    f.close();
    Database otra;
    // Another connection fails to open it, even with the main database's key.
    QVERIFY_THROWS_EXCEPTION(DbError, otra.open(f.fileName(), kClave));
    db.close();
    // Closing the connection removes the working file.
    QVERIFY(!QFile::exists(f.fileName()));
}

// A sort and a temporary table larger than their page caches go to SQLite's
// temporary files, and on the program's connections those hold no byte of
// the rows in the clear; the sort still gives every row in order. The same
// work on a connection over the system's own file layer shows the rows
// there, so the check can see them.
void tst_basedatos::temporalesCifrados() {
    QTemporaryDir carpeta;
    Database db;
    db.create(carpeta.filePath("principal.db"), kClave);
    QCOMPARE(db.scalar("PRAGMA temp_store").toInt(), 1);
    db.execScript("CREATE TABLE p (dni TEXT, nombre TEXT)");
    QStringList esperados;
    {
        Transaction t(db);
        Statement ins = db.prepare("INSERT INTO p VALUES (?, ?)");
        for (int i = 0; i < 20000; ++i) {
            // 7919 shares no factor with 20000, so each i gives a distinct number from 0 to 19999.
            // For example, i = 3 gives 23757 mod 20000 = 3757, written "DNI-03757-SECRETO".
            // Padding to five digits makes text order equal numeric order.
            const QString dni = QString("DNI-%1-SECRETO").arg((i * 7919) % 20000, 5, 10, QLatin1Char('0'));
            ins.run({dni, QString("PERSONA %1 DE LA CAMPAÑA").arg(i)});
            esperados << dni;
        }
        t.commit();
    }
    // The dni values are distinct, so ORDER BY dni DESC alone fixes the order, and nombre never
    // breaks a tie.
    std::sort(esperados.begin(), esperados.end(), std::greater<>());
    // A cache of 20 pages forces both the sort and the copied temporary table to spill into files.
    db.execScript("PRAGMA cache_size = 20; PRAGMA temp.cache_size = 20; CREATE TEMP TABLE copia AS SELECT * FROM p");

    Cursor orden(db, "SELECT dni FROM p ORDER BY dni DESC, nombre");
    QVERIFY(orden.next());      // the whole input is sorted before the first row
    const QList<QByteArray> archivos = temporalesAbiertos();
    // At least two temporary files must be open while the sort is in progress.
    QVERIFY2(archivos.size() >= 2, "the sort and the temporary table write files");
    qint64 escritos = 0;
    for (const QByteArray& a : archivos) {
        escritos += a.size();
        QVERIFY(!a.contains("-SECRETO"));
        QVERIFY(!a.contains("PERSONA"));
    }
    // Over 500000 bytes in all, so the missing markers mean something.
    QVERIFY(escritos > 500000);
    // The first row was already read by the call above.
    QStringList leidos{orden.value(0).toString()};
    while (orden.next()) leidos << orden.value(0).toString();
    QCOMPARE(leidos, esperados);
    // The temporary table still holds all 20000 rows, readable in the clear through the
    // connection.
    QCOMPARE(db.scalar("SELECT count(*) FROM temp.copia WHERE dni LIKE '%SECRETO'").toInt(), 20000);
    orden.close();
    db.close();

    // the same sort over the system's layer writes the rows as they are
    sqlite3* simple = nullptr;
    // A plain connection with no key, using SQLite's default file layer.
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(carpeta.filePath("simple.db")).constData(), &simple,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
             SQLITE_OK);
    // The same data written without padding, with temp storage in files and a 20-page cache.
    QCOMPARE(sqlite3_exec(simple,
                          "PRAGMA temp_store = FILE; PRAGMA cache_size = 20; CREATE TABLE p (dni TEXT);"
                          "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
                          "INSERT INTO p SELECT 'DNI-' || ((i * 7919) % 20000) || '-SECRETO' FROM n",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    QCOMPARE(sqlite3_prepare_v2(simple, "SELECT dni FROM p ORDER BY dni DESC", -1, &st, nullptr), SQLITE_OK);
    // The first step completes the sort, so the temporary files exist while the statement is open.
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    bool visto = false;
    for (const QByteArray& a : temporalesAbiertos()) visto = visto || a.contains("-SECRETO");
    sqlite3_finalize(st);
    // The statement is finalized before the connection is closed.
    sqlite3_close(simple);
    // This shows temporalesAbiertos does see rows in the clear, so the earlier checks could have
    // failed.
    QVERIFY(visto);
}

void tst_basedatos::adjuntaYSeparaSiempre() {
    Database otra;
    const QString otraPath = m_dir.filePath("adjunta.db");
    creaBase(otra, otraPath, 5);
    // The file is closed before another connection attaches it.
    otra.close();

    Database db;
    creaBase(db, m_dir.filePath("principal.db"), 1);
    {
        // Attaches the file under the name paquete. Leaving the scope detaches it, as the next
        // check confirms.
        AttachGuard g(db, otraPath, "paquete", kClave);
        QCOMPARE(db.scalar("SELECT count(*) FROM paquete.T").toInt(), 5);
    }
    QVERIFY_THROWS_EXCEPTION(DbError, db.query("SELECT count(*) FROM paquete.T"));
    // Leaving on a failure still detaches, so the name serves again.
    try {
        AttachGuard g(db, otraPath, "paquete", kClave);
        // Throws while the guard is alive. Unwinding must still detach, or the next attach under
        // the same name would fail.
        db.query("SELECT * FROM paquete.NoHay");
    } catch (const DbError&) {
    }
    {
        AttachGuard g(db, otraPath, "paquete", kClave);
        // An explicit detach, after which the guard's own end must not throw.
        g.detach();
        QVERIFY_THROWS_EXCEPTION(DbError, db.query("SELECT count(*) FROM paquete.T"));
    }
    // An empty key attaches a plain file.
    {
        const QString plano = m_dir.filePath("plano.db");
        Database p;
        // An empty key creates a file that is not encrypted.
        p.create(plano, QByteArray());
        p.execScript("CREATE TABLE P (x INTEGER); INSERT INTO P VALUES (7)");
        p.close();
        AttachGuard g(db, plano, "plano", QByteArray());
        QCOMPARE(db.scalar("SELECT x FROM plano.P").toInt(), 7);
    }
    // A schema name holding SQL is refused with DbError. The row count below shows T was not
    // dropped.
    QVERIFY_THROWS_EXCEPTION(DbError, AttachGuard(db, otraPath, "x; DROP TABLE T", kClave));
    QCOMPARE(db.scalar("SELECT count(*) FROM T").toInt(), 1);
}

void tst_basedatos::insercionDesdeColumnas_data() {
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QStringList>("columnas");
    QTest::addColumn<QString>("esperado");
    // An empty expected text marks rows that insertSql must refuse.
    QTest::newRow("one column") << "T" << QStringList{"id"} << "INSERT INTO T (id) VALUES (?)";
    QTest::newRow("three columns") << "Registro" << QStringList{"CCod_Est", "NroFormula", "DFechaVac"}
                                   << "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac) VALUES (?, ?, ?)";
    // A name qualified with a schema is accepted as it is.
    QTest::newRow("attached table") << "copia.T" << QStringList{"id", "nombre"}
                                    << "INSERT INTO copia.T (id, nombre) VALUES (?, ?)";
    QTest::newRow("no columns") << "T" << QStringList{} << "";
    // A column name carrying SQL is refused.
    QTest::newRow("not a name") << "T" << QStringList{"id) VALUES (1); --"} << "";
    QTest::newRow("table not a name") << "T; DROP TABLE T" << QStringList{"id"} << "";
}

void tst_basedatos::insercionDesdeColumnas() {
    QFETCH(QString, tabla);
    QFETCH(QStringList, columnas);
    QFETCH(QString, esperado);
    if (esperado.isEmpty()) {
        // Rows with no expected text must throw instead of returning any SQL.
        QVERIFY_THROWS_EXCEPTION(DbError, insertSql(tabla, columnas));
        return;
    }
    QCOMPARE(insertSql(tabla, columnas), esperado);
}

void tst_basedatos::soloLectura() {
    const QString path = m_dir.filePath("lectura-sola.db");
    {
        Database db;
        // This scope closes the creating connection before the file is reopened read-only.
        creaBase(db, path, 2);
    }
    Database db;
    db.openReadOnly(path, kClave);
    QCOMPARE(db.scalar("SELECT count(*) FROM T").toInt(), 2);
    try {
        db.exec("DELETE FROM T");
        QFAIL("written");
    } catch (const DbError& e) {
        // A write on a read-only connection fails with the ReadOnly code.
        QCOMPARE(e.code(), int(DbError::ReadOnly));
    }
}

QTEST_MAIN(tst_basedatos)
#include "tst_basedatos.moc"
