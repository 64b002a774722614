// The platform layer: number readings, regional formats, the encrypted
// database (keys, Null against "", transactions), the data folder and the
// runtime folder.
#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/passwords.h"
#include "platform/runtimedir.h"
#include "platform/scopeguard.h"
#include "platform/textnumber.h"
#include "platform/widgets.h"

#include <QFile>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_plataforma : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void val_data();
    void val();
    void esNumero_data();
    void esNumero();
    void formatos();
    void baseCifradaYClave();
    void nuloDistintoDeVacio();
    void transaccionRevierteSinCommit();
    void transaccionAnidada();
    void valEnSql();
    void patronLike();
    void mayusculasDeTodaLetra();
    void carpetaDeDatosSeInstalaUnaVez();
    void claves();
    void teclasVirtuales();
    void limpiezaAlSalir_data();
    void limpiezaAlSalir();
    void carpetaDeEjecucion_data();
    void carpetaDeEjecucion();
};

// Val reads the leading number of the text. It skips blanks, including those between digits, and
// stops at the first character that cannot continue the number. It yields 0 when there is no digit
// at all.
void tst_plataforma::val_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("esperado");
    QTest::newRow("vacío") << "" << 0.0;
    QTest::newRow("blancos y ceros") << " 0012" << 12.0;
    QTest::newRow("letras") << "abc" << 0.0;
    QTest::newRow("número y letras") << "025A" << 25.0;
    QTest::newRow("decimal") << "3.5x" << 3.5;
    // Inner blanks are dropped before reading, so "1 2 3" reads as 123.
    QTest::newRow("blancos dentro") << "1 2 3" << 123.0;
    QTest::newRow("negativo") << "-7" << -7.0;
    // The second point ends the number, so "1.2.3" reads as 1.2.
    QTest::newRow("dos puntos") << "1.2.3" << 1.2;
    // An E after the digits is read as an exponent: 2E3 gives 2 × 10³ = 2000.
    QTest::newRow("exponente") << "2E3" << 2000.0;
}

void tst_plataforma::val() {
    QFETCH(QString, texto);
    QFETCH(double, esperado);
    QCOMPARE(textnumber::Val(texto), esperado);
}

// IsNumeric judges the whole text, with only outer blanks ignored. A trailing letter or a lone
// sign makes it false, unlike Val, which would read "12A" as 12.
void tst_plataforma::esNumero_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("esperado");
    QTest::newRow("dígitos") << "12" << true;
    QTest::newRow("con blancos") << " 12 " << true;
    QTest::newRow("decimal") << "1.5" << true;
    QTest::newRow("vacío") << "" << false;
    QTest::newRow("letra al final") << "12A" << false;
    QTest::newRow("solo signo") << "-" << false;
    QTest::newRow("negativo") << "-3" << true;
}

void tst_plataforma::esNumero() {
    QFETCH(QString, texto);
    QFETCH(bool, esperado);
    QCOMPARE(textnumber::IsNumeric(texto), esperado);
}

void tst_plataforma::formatos() {
    const QDate d(2010, 5, 3);
    QCOMPARE(formats::shortDate(d), QString("03/05/2010"));
    QCOMPARE(formats::parseShortDate("03/05/2010"), d);
    // Parsing checks the calendar: 31 February yields an invalid date, not a date rolled into
    // March.
    QVERIFY(!formats::parseShortDate("31/02/2010").isValid());
    QCOMPARE(formats::longDate(d), QString("lunes, 3 de mayo de 2010"));
    QCOMPARE(formats::time(QTime(8, 5, 9)), QString("08:05:09"));
    QCOMPARE(formats::number(1234567.5, 2), QString("1,234,567.50"));
    QCOMPARE(formats::number(-999, 0), QString("-999"));
    QCOMPARE(formats::currency(12.5), QString("$12.50"));
    QCOMPARE(formats::dbDate(d), QString("2010-05-03"));
    QCOMPARE(formats::dateFromDb(QString("2010-05-03")), d);
    // hashDate puts the month first between # marks, the opposite order to shortDate's 03/05/2010.
    QCOMPARE(formats::hashDate(d), QString("#05/03/2010#"));
}

void tst_plataforma::baseCifradaYClave() {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.db");
    {
        Database db;
        db.create(path, "clave-correcta");
        db.exec("CREATE TABLE t (a TEXT)");
        db.exec("INSERT INTO t VALUES (?)", {"secreto"});
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // An unencrypted SQLite file begins with this header text. Its absence, together with the
    // missing "secreto", shows that the page data is encrypted on disk.
    QVERIFY(!bytes.startsWith("SQLite format 3"));
    QVERIFY(!bytes.contains("secreto"));
    f.close();

    Database ok;
    ok.open(path, "clave-correcta");
    QCOMPARE(ok.scalar("SELECT a FROM t").toString(), QString("secreto"));

    Database mal;
    // A wrong key throws DbError and leaves the object closed. The same holds for a missing file,
    // which open must not create.
    QVERIFY_THROWS_EXCEPTION(DbError, mal.open(path, "otra-clave"));
    QVERIFY(!mal.isOpen());
    // Opening never creates a file.
    QVERIFY_THROWS_EXCEPTION(DbError, mal.open(dir.filePath("no-existe.db"), "clave-correcta"));
    QVERIFY(!QFile::exists(dir.filePath("no-existe.db")));
}

void tst_plataforma::nuloDistintoDeVacio() {
    Database db;
    QTemporaryDir dir;
    db.create(dir.filePath("n.db"), "k");
    db.exec("CREATE TABLE t (a TEXT, n INTEGER)");
    db.exec("INSERT INTO t VALUES (?, ?)", {QVariant(), 1});
    db.exec("INSERT INTO t VALUES (?, ?)", {QString(""), 2});
    QCOMPARE(db.scalar("SELECT count(*) FROM t WHERE a IS NULL").toInt(), 1);
    QCOMPARE(db.scalar("SELECT count(*) FROM t WHERE a = ''").toInt(), 1);
    auto r = db.queryOne("SELECT a, n FROM t WHERE n = 1");
    // A stored NULL comes back as an invalid QVariant, while the empty text of row 2 comes back
    // valid but empty.
    QVERIFY(r && !(*r)["a"].isValid());
    r = db.queryOne("SELECT a FROM t WHERE n = ?", {2});
    // The row is read both by "A" and by "a" for column a, and the test expects both lookups to
    // find it.
    QVERIFY(r && (*r)["A"].isValid() && (*r)["a"].toString().isEmpty());
    // A query that returns no row gives an invalid QVariant from scalar, the same as a NULL value.
    QVERIFY(!db.scalar("SELECT a FROM t WHERE n = 99").isValid());
}

void tst_plataforma::transaccionRevierteSinCommit() {
    Database db;
    QTemporaryDir dir;
    db.create(dir.filePath("t.db"), "k");
    db.exec("CREATE TABLE t (a INTEGER)");
    try {
        Transaction t(db);
        db.exec("INSERT INTO t VALUES (1)");
        // This insert throws, so commit is skipped. Destroying t uncommitted then undoes the first
        // insert, which is why the count below is 0.
        db.exec("INSERT INTO no_existe VALUES (1)");
        t.commit();
    } catch (const DbError& e) {
        QVERIFY(e.message().contains("no_existe"));
    }
    QCOMPARE(db.scalar("SELECT count(*) FROM t").toInt(), 0);
    {
        Transaction t(db);
        db.exec("INSERT INTO t VALUES (2)");
        t.commit();
    }
    QCOMPARE(db.scalar("SELECT count(*) FROM t").toInt(), 1);
}

void tst_plataforma::transaccionAnidada() {
    Database db;
    QTemporaryDir dir;
    db.create(dir.filePath("t.db"), "k");
    db.exec("CREATE TABLE t (a INTEGER)");
    {
        Transaction exterior(db);
        db.exec("INSERT INTO t VALUES (1)");
        {
            // The inner transaction is destroyed without commit, which undoes only the insert of
            // 2. The outer commit keeps 1, so group_concat gives "1".
            Transaction interior(db);
            db.exec("INSERT INTO t VALUES (2)");
        }   // the inner one rolls back alone
        exterior.commit();
    }
    QCOMPARE(db.scalar("SELECT group_concat(a) FROM t").toString(), QString("1"));
}

void tst_plataforma::valEnSql() {
    Database db;
    QTemporaryDir dir;
    db.create(dir.filePath("v.db"), "k");
    // The database provides a val SQL function. It returns an integer for whole numbers, a real
    // for decimals, 0 for text without digits, and NULL for NULL.
    QCOMPARE(db.scalar("SELECT val('000123')").toLongLong(), 123);
    QCOMPARE(db.scalar("SELECT val(' 4.5 kg')").toDouble(), 4.5);
    QCOMPARE(db.scalar("SELECT val('x')").toLongLong(), 0);
    QVERIFY(!db.scalar("SELECT val(NULL)").isValid());
}

void tst_plataforma::patronLike() {
    Database db;
    QTemporaryDir dir;
    db.create(dir.filePath("l.db"), "k");
    db.exec("CREATE TABLE t (a TEXT)");
    for (const char* v : {"50%", "500", "a_b", "axb"}) db.exec("INSERT INTO t VALUES (?)", {QString(v)});
    // likeLiteral escapes % and _ with a backslash, matching the ESCAPE clause. "50%" followed by
    // a real % then matches "50%" but not "500", and "a_b" matches itself but not "axb".
    QCOMPARE(db.scalar("SELECT count(*) FROM t WHERE a LIKE ? ESCAPE '\\'", {likeLiteral("50%") + "%"}).toInt(), 1);
    QCOMPARE(db.scalar("SELECT count(*) FROM t WHERE a LIKE ? ESCAPE '\\'", {likeLiteral("a_b")}).toInt(), 1);
}

void tst_plataforma::mayusculasDeTodaLetra() {
    Database db;
    QTemporaryDir dir;
    db.create(dir.filePath("c.db"), "k");
    db.exec("CREATE TABLE u (login TEXT COLLATE NOCASE)");
    db.exec("CREATE UNIQUE INDEX ux ON u (login)");
    // The NOCASE column is expected to fold ñ to Ñ as well as ASCII letters. So "JPEÑAG" finds
    // "jpeñag", the unaccented "JPENAG" does not, and the unique index rejects the upper-case
    // copy.
    db.exec("INSERT INTO u VALUES (?)", {QString::fromUtf8("jpeñag")});
    QCOMPARE(db.scalar("SELECT count(*) FROM u WHERE login = ?", {QString::fromUtf8("JPEÑAG")}).toInt(), 1);
    QCOMPARE(db.scalar("SELECT count(*) FROM u WHERE login = ?", {"JPENAG"}).toInt(), 0);
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec("INSERT INTO u VALUES (?)", {QString::fromUtf8("JPEÑAG")}));
    db.exec("INSERT INTO u VALUES (?)", {"Zeta"});
    db.exec("INSERT INTO u VALUES (?)", {"alfa"});
    // The ordering ignores case, so "Zeta" sorts after "jpeñag" rather than before every
    // lower-case word.
    QCOMPARE(db.scalar("SELECT group_concat(login, ',') FROM (SELECT login FROM u ORDER BY login)").toString(),
             QString::fromUtf8("alfa,jpeñag,Zeta"));
    // The integrity check confirms that the unique index stays consistent with this case folding.
    QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QString("ok"));
}

void tst_plataforma::carpetaDeDatosSeInstalaUnaVez() {
    QTemporaryDir dir;
    const QString assets = dir.filePath("assets");
    QDir().mkpath(assets);
    QFile f(assets + "/archivo.txt");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("uno");
    f.close();
    appfolder::set(dir.filePath("datos"));
    // installIfMissing copies the assets into the data folder and returns true when it creates the
    // folder. The copied file must be unreadable to group and others.
    QVERIFY(appfolder::installIfMissing(assets));
    QVERIFY(QFile::exists(appfolder::file("archivo.txt")));
    QCOMPARE(QFile::permissions(appfolder::file("archivo.txt")) & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
    QFile::remove(appfolder::file("archivo.txt"));
    // The folder already exists, so nothing is copied, even though the file inside it was deleted.
    QVERIFY(!appfolder::installIfMissing(assets));   // an existing folder is never filled again
    QVERIFY(!QFile::exists(appfolder::file("archivo.txt")));
}

void tst_plataforma::claves() {
    // The stored hash ignores case and surrounding blanks: "  MiClave " is later matched by
    // "miclave" and by "MICLAVE  ", and the hash does not contain the password text.
    const QString h = passwords::hash("  MiClave ");
    QVERIFY(!h.contains("miclave", Qt::CaseInsensitive));
    QVERIFY(passwords::verify(h, "miclave"));
    QVERIFY(passwords::verify(h, "MICLAVE  "));
    QVERIFY(!passwords::verify(h, "otra"));
    // An empty stored value, or a plain text where a hash is expected, never verifies.
    QVERIFY(!passwords::verify(QString(), "miclave"));
    QVERIFY(!passwords::verify("miclave", "miclave"));   // a text that is not a hash never matches
    // isEmpty is true both for a NULL value and for a text made only of blanks.
    QVERIFY(passwords::isEmpty(QVariant()));
    QVERIFY(passwords::isEmpty(QString("  ")));
}

void tst_plataforma::teclasVirtuales() {
    QKeyEvent uno(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1");
    QKeyEvent unoTeclado(QEvent::KeyPress, Qt::Key_1, Qt::KeypadModifier, "1");
    QKeyEvent menos(QEvent::KeyPress, Qt::Key_Minus, Qt::KeypadModifier, "-");
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QKeyEvent ins(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QCOMPARE(ui::virtualKey(&uno), 49);
    // The same key 1 gives a different code when the keypad modifier is set, so keypad keys are
    // told apart from the main row.
    QCOMPARE(ui::virtualKey(&unoTeclado), 97);
    QCOMPARE(ui::virtualKey(&menos), 109);
    QCOMPARE(ui::virtualKey(&f2), 113);
    QCOMPARE(ui::virtualKey(&ins), 45);
    // The value is read with red in the low byte: 0x00FDFDE6 gives red E6, green FD and blue FD.
    QCOMPARE(ui::colorBgr(0x00FDFDE6), QColor(0xE6, 0xFD, 0xFD));
}

// A clean-up on failure runs only when an exception leaves its own scope,
// also when that scope runs inside a destructor while another exception is
// on its way; a clean-up on exit runs however the scope ends.
void tst_plataforma::limpiezaAlSalir_data() {
    QTest::addColumn<bool>("siempre");
    QTest::addColumn<bool>("falla");
    QTest::addColumn<bool>("descartada");
    QTest::addColumn<bool>("enDestructor");
    QTest::addColumn<bool>("corre");
    QTest::newRow("falla, sale bien") << false << false << false << false << false;
    QTest::newRow("falla, lanza") << false << true << false << false << true;
    QTest::newRow("falla, lanza, descartada") << false << true << true << false << false;
    // Here the work runs from a destructor while logic_error unwinds. Its own scope ends normally,
    // so a failure clean-up must stay quiet even though another exception is in flight.
    QTest::newRow("falla, sale bien mientras otra se propaga") << false << false << false << true << false;
    QTest::newRow("falla, lanza mientras otra se propaga") << false << true << false << true << true;
    QTest::newRow("siempre, sale bien") << true << false << false << false << true;
    QTest::newRow("siempre, lanza") << true << true << false << false << true;
    // A dismissed guard runs nothing, even an exit clean-up on a normal exit.
    QTest::newRow("siempre, descartada") << true << false << true << false << false;
}

void tst_plataforma::limpiezaAlSalir() {
    QFETCH(bool, siempre);
    QFETCH(bool, falla);
    QFETCH(bool, descartada);
    QFETCH(bool, enDestructor);
    QFETCH(bool, corre);
    bool corrio = false;
    auto trabajo = [&] {
        auto limpia = [&] { corrio = true; };
        // The guard is a temporary argument, so it lives until the end of the full expression at
        // the call. It is destroyed after cuerpo returns, or while cuerpo's exception leaves that
        // expression.
        auto cuerpo = [&](auto&& guarda) {
            if (descartada) guarda.dismiss();
            if (falla) throw std::runtime_error("falla");
        };
        if (siempre) cuerpo(onExit(limpia));
        else cuerpo(onFailure(limpia));
    };
    // AlDestruir runs f from its destructor and catches runtime_error there. An exception escaping
    // a destructor, above all during unwinding, would call std::terminate and end the test run.
    struct AlDestruir {
        std::function<void()> f;
        ~AlDestruir() {
            try {
                f();
            } catch (const std::runtime_error&) {
            }
        }
    };
    if (enDestructor) {
        try {
            // d is destroyed while logic_error propagates out of this block, so trabajo runs with
            // an exception already in flight.
            AlDestruir d{trabajo};
            throw std::logic_error("otra");
        } catch (const std::logic_error&) {
        }
    } else {
        try {
            trabajo();
        } catch (const std::runtime_error&) {
        }
    }
    QCOMPARE(corrio, corre);
}

void tst_plataforma::carpetaDeEjecucion_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("elegida");     // "fijada", "sesion", "temporal" (runtime-<user>) or "nueva"
    QTest::newRow("ya fijada") << "fijada" << "fijada";
    QTest::newRow("la de la sesión") << "sesion" << "sesion";
    QTest::newRow("la de la sesión abierta a otros") << "sesionabierta" << "temporal";
    QTest::newRow("sin sesión: una en temporales") << "ninguna" << "temporal";
    QTest::newRow("la de temporales ya privada") << "temporalprivada" << "temporal";
    // A temporary folder that group or others can enter, that anyone can write, or that another
    // user owns is never taken, and a new folder is made instead.
    QTest::newRow("la de temporales abierta a otros no se toma") << "temporalabierta" << "nueva";
    QTest::newRow("la de temporales escribible por todos") << "temporaltodos" << "nueva";
    QTest::newRow("la de temporales abierta solo al grupo") << "temporalgrupo" << "nueva";
    QTest::newRow("la de temporales es de otro usuario") << "temporalajena" << "nueva";
    QTest::newRow("la de temporales es un archivo") << "temporalarchivo" << "nueva";
    QTest::newRow("la de temporales es un enlace") << "enlace" << "nueva";
}

// Without XDG_RUNTIME_DIR the program names a folder of the user's own that
// nobody else may enter, never one reached through a link, and Qt then
// finds it without a warning.
void tst_plataforma::carpetaDeEjecucion() {
    QFETCH(QString, caso);
    QFETCH(QString, elegida);
    QTemporaryDir dir;
    const QString sistema = dir.filePath("run/user");
    const QString temporales = dir.filePath("tmp");
    // The session folder is the system base followed by the numeric effective user id.
    const QString sesion = QDir(sistema).filePath(QString::number(geteuid()));
    const passwd* pw = getpwuid(geteuid());
    const QString temporal = QDir(temporales).filePath("runtime-" + QString::fromLocal8Bit(pw->pw_name));
    QVERIFY(QDir().mkpath(sistema) && QDir().mkpath(temporales));
    // isNull tells an unset variable from one set to an empty value. restaura puts back each
    // variable on every exit, including QSKIP and failed checks.
    const QByteArray antes = qgetenv("XDG_RUNTIME_DIR"), tmpdir = qgetenv("TMPDIR");
    auto restaura = onExit([&] {
        if (antes.isNull()) qunsetenv("XDG_RUNTIME_DIR");
        else qputenv("XDG_RUNTIME_DIR", antes);
        if (tmpdir.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", tmpdir);
    });
    // TMPDIR points into the test's own folder, so any fallback folder is made there and not in
    // the real temporary folder.
    qputenv("TMPDIR", QFile::encodeName(temporales));
    qunsetenv("XDG_RUNTIME_DIR");
    // mkdir's mode is reduced by the umask, so chmod afterwards sets the exact bits that each case
    // needs.
    auto carpeta = [](const QString& ruta, mode_t modo) {
        return mkdir(QFile::encodeName(ruta).constData(), modo) == 0 && chmod(QFile::encodeName(ruta).constData(), modo) == 0;
    };
    const QString fijada = dir.filePath("fijada");
    if (caso == "fijada") {
        QVERIFY(carpeta(fijada, 0700));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fijada));
    }
    if (caso == "sesion") QVERIFY(carpeta(sesion, 0700));
    if (caso == "sesionabierta") QVERIFY(carpeta(sesion, 0755));
    // A folder that is not taken is left as it was, with whatever another
    // account may have put in it.
    const QString puesto = QDir(temporal).filePath("puesto-por-otro");
    // Zero means no temporary folder is made in advance. A nonzero mode also puts a file inside,
    // which is checked later to show that the folder's contents were left untouched.
    mode_t modoTemporal = 0;
    if (caso == "temporalprivada") modoTemporal = 0700;
    if (caso == "temporalabierta") modoTemporal = 0755;
    if (caso == "temporaltodos") modoTemporal = 0777;
    if (caso == "temporalgrupo") modoTemporal = 0710;
    if (caso == "temporalajena") modoTemporal = 0700;
    if (modoTemporal) {
        QVERIFY(carpeta(temporal, modoTemporal));
        QFile f(puesto);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    if (caso == "temporalajena") {
        // Changing a folder's owner needs root, so without it this case is skipped.
        if (geteuid() != 0) QSKIP("only root can give a folder to another user");
        QCOMPARE(chown(QFile::encodeName(temporal).constData(), 65534, 65534), 0);
    }
    if (caso == "temporalarchivo") {
        QFile f(temporal);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString otra = dir.filePath("otra");
    if (caso == "enlace") {
        QVERIFY(carpeta(otra, 0700));
        // temporal becomes a symbolic link to otra, a private folder of this user. It must still
        // be refused, because it is reached through a link.
        QVERIFY(QFile::link(otra, temporal));
    }

    // ensure returns the chosen folder and also sets XDG_RUNTIME_DIR to it, as the next check
    // expects.
    const QString obtenida = runtimedir::ensure(sistema);
    QCOMPARE(QFile::decodeName(qgetenv("XDG_RUNTIME_DIR")), obtenida);
    if (elegida == "fijada") QCOMPARE(obtenida, fijada);
    else if (elegida == "sesion") QCOMPARE(obtenida, sesion);
    else if (elegida == "temporal") QCOMPARE(obtenida, temporal);
    else {
        // A new folder is made directly under TMPDIR, with a name different from runtime-<user>.
        QCOMPARE(QFileInfo(obtenida).absolutePath(), temporales);
        QVERIFY(obtenida != temporal);
        if (caso == "enlace") QCOMPARE(QFile::symLinkTarget(temporal), otra);     // the link is left alone
    }
    struct stat st;
    // lstat does not follow links, so a link can never pass as the directory. The result must also
    // be owned by this user with exactly mode 0700.
    QCOMPARE(lstat(QFile::encodeName(obtenida).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, geteuid());
    QCOMPARE(int(st.st_mode & 0777), 0700);

    // The handler is a captureless lambda turned into a function pointer, so it can only reach a
    // static list, not a local one.
    static QStringList avisos;
    avisos.clear();
    // The handler is installed only around writableLocation to collect any warning Qt prints about
    // the runtime folder. The previous handler is restored before any check runs.
    const QtMessageHandler previo = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        avisos << m;
    });
    const QString deQt = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    qInstallMessageHandler(previo);
    QVERIFY2(avisos.isEmpty(), qPrintable(avisos.join(" | ")));
    QCOMPARE(deQt, obtenida);

    if (modoTemporal) {     // taken or not, the existing folder is as it was
        struct stat tst;
        QCOMPARE(lstat(QFile::encodeName(temporal).constData(), &tst), 0);
        QCOMPARE(int(tst.st_mode & 0777), int(modoTemporal));
        QVERIFY(QFile::exists(puesto));
    }
    // Only a folder made for this run goes when the program ends.
    runtimedir::removeMadeFolder();
    // After removal, a folder that was chosen already existing stays, and only a newly made one is
    // gone.
    QCOMPARE(QFileInfo::exists(obtenida), elegida != "nueva");
    if (elegida == "nueva") {
        // isSymLink keeps this true for a link whose target might have vanished. The next line
        // then checks that the link's target folder itself survived.
        QVERIFY(QFileInfo::exists(temporal) || QFileInfo(temporal).isSymLink());
        if (caso == "enlace") QVERIFY(QFileInfo::exists(otra));
    }
}

QTEST_MAIN(tst_plataforma)
#include "tst_plataforma.moc"
