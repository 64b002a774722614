// Start-up over broken installation settings and database files: each ends
// at the login's load with one Spanish message that names the problem and
// what to do, and leaves the data folder exactly as it was.
#include "core/apertura.h"
#include "core/frmseguridad.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "support/entorno.h"
#include "support/foto.h"
#include "support/usuariocomun.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

// Each test breaks the delivered installation in one way, then runs the login's load or opens the
// database directly, and checks the Spanish text that results.
class tst_arranque_fallas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void archivoRoto_data();
    void archivoRoto();
    void soloLectura_data();
    void soloLectura();
    void bloqueadaPorOtraConexion();
    void bloqueoPasajeroSeEspera();
    void clavesConSignosSeLeenExactas();
};

namespace {

// Creates or truncates the file and writes the bytes. A QVERIFY inside this void helper only
// returns from the helper, so a failed open is recorded while the caller goes on.
void escribe(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString baseDatos() { return appfolder::file(kArchivoBaseDatos); }
QString ini() { return appfolder::file(kSettingsFile); }
// Reads the password from whatever settings are cached, so before a case changes the ini it still
// gives the delivered key.
QByteArray clave() { return InstallationSettings::current().databasePassword; }

// Builds the [Claves] section with its four values in a fixed order. The fillers have 12, 16 and
// 10 characters, lengths that the other cases accept for Paquete, Catalogo and Hermana.
QByteArray iniCon(const QByteArray& bd, const QByteArray& paq = "PPPPPPPPPPPP",
                  const QByteArray& cat = "CCCCCCCCCCCCCCCC", const QByteArray& her = "HHHHHHHHHH") {
    return "[Claves]\nBaseDatos=" + bd + "\nPaquete=" + paq + "\nCatalogo=" + cat + "\nHermana=" + her + "\n";
}

// The delivered database keyed anew with `nueva`.
void recifra(const QByteArray& nueva) {
    Database db;
    db.open(baseDatos(), clave());
    // Doubling each quote keeps a key that holds ' inside one SQL string literal, which the key
    // used in clavesConSignosSeLeenExactas needs.
    db.execScript("PRAGMA rekey = '" + QString::fromUtf8(nueva).replace("'", "''") + "'");
}

// One byte changed in every page but the first: the schema still reads,
// the tables' pages no longer decrypt.
void daña() {
    QFile f(baseDatos());
    QVERIFY(f.open(QIODevice::ReadWrite));
    const qint64 pagina = 1024;
    // Pages are taken as 1024 bytes and the first page is skipped; the loop stops once a page
    // would start at or past the end of the file.
    for (qint64 p = 1; p * pagina < f.size(); ++p) {
        f.seek(p * pagina + 100);
        char c = 0;
        f.read(&c, 1);
        // The read moved the position one byte forward, so the code seeks back to overwrite that
        // same byte; XOR with a nonzero constant always changes it.
        f.seek(p * pagina + 100);
        c = char(c ^ 0x5a);
        f.write(&c, 1);
    }
}

// Each case prepares the folder after the delivered installation.
enum Caso {
    // The data rows store these values as int and the switch casts them back, so each value needs
    // its own case there.
    SinBase, BaseCeroBytes, BaseSinEsquema, BaseAjena, BaseSinCifrar, BaseBasura, ClaveEquivocada, BaseDanada,
    BaseEsCarpeta, SinIni, IniCorto, IniLargo, IniSinValor, IniRepetido, IniSinSeccion, IniComillas, IniEsCarpeta
};

}  // namespace

void tst_arranque_fallas::archivoRoto_data() {
    QTest::addColumn<int>("caso");
    QTest::addColumn<QString>("problema");    // the message begins with it
    QTest::addColumn<QString>("queHacer");    // and says this
    const QString restaure = QString::fromUtf8("Restaure una copia de seguridad");
    const QString laBase = QString::fromUtf8("La base de datos del sistema (RUZOZUV.db)");
    // Every ini message starts with this heading, which ends in a newline, and the detail follows
    // it.
    const QString elIni = QString::fromUtf8("El archivo de configuración de la instalación\n");
    QTest::newRow("sin base") << int(SinBase)
                              << QString::fromUtf8("No se encontró la base de datos del sistema (RUZOZUV.db)")
                              << restaure;
    QTest::newRow("cero bytes") << int(BaseCeroBytes) << laBase + QString::fromUtf8(" está vacía") << restaure;
    QTest::newRow("sin esquema") << int(BaseSinEsquema) << laBase + " no tiene las tablas del sistema" << restaure;
    QTest::newRow("base ajena") << int(BaseAjena) << laBase + " no tiene las tablas del sistema" << restaure;
    QTest::newRow("sin cifrar") << int(BaseSinCifrar) << laBase + " no es una base de datos de este sistema"
                                << restaure;
    QTest::newRow("basura") << int(BaseBasura) << QString::fromUtf8("La clave de la instalación no abre")
                            << "Reponga el archivo instalacion.ini";
    QTest::newRow("clave equivocada") << int(ClaveEquivocada)
                                      << QString::fromUtf8("La clave de la instalación no abre")
                                      << "Reponga el archivo instalacion.ini";
    QTest::newRow("dañada") << int(BaseDanada) << laBase + QString::fromUtf8(" está dañada") << restaure;
    QTest::newRow("base es carpeta") << int(BaseEsCarpeta) << laBase + " no es un archivo" << restaure;
    QTest::newRow("sin ini") << int(SinIni) << elIni << "no existe";
    // IniCorto writes only the first 13 bytes of the real key, so 13 is reported against the 14
    // required.
    QTest::newRow("clave corta") << int(IniCorto) << elIni
                                 << "el valor BaseDatos debe tener 14 caracteres y tiene 13";
    QTest::newRow("clave larga") << int(IniLargo) << elIni
                                 << "el valor Catalogo debe tener 16 caracteres y tiene 17";
    QTest::newRow("sin valor") << int(IniSinValor) << elIni << "no tiene el valor Hermana";
    QTest::newRow("valor repetido") << int(IniRepetido) << elIni << QString::fromUtf8("Paquete más de una vez");
    QTest::newRow("sin sección") << int(IniSinSeccion) << elIni << QString::fromUtf8("no tiene la sección [Claves]");
    // IniComillas wraps the 14-character key in two quotes, which are kept as part of the value
    // and give 16.
    QTest::newRow("entre comillas") << int(IniComillas) << elIni
                                    << "el valor BaseDatos debe tener 14 caracteres y tiene 16";
    QTest::newRow("ini es carpeta") << int(IniEsCarpeta) << elIni
                                    << QString::fromUtf8("no es un archivo de configuración");
}

void tst_arranque_fallas::archivoRoto() {
    QFETCH(int, caso);
    QFETCH(QString, problema);
    QFETCH(QString, queHacer);
    Entorno e(false);
    // Read before the switch, while the delivered settings are cached, so the ini cases can write
    // the real key.
    const QByteArray buena = clave();
    switch (Caso(caso)) {
    case SinBase: QVERIFY(QFile::remove(baseDatos())); break;
    // An empty array leaves a file of zero bytes.
    case BaseCeroBytes: escribe(baseDatos(), {}); break;
    case BaseSinEsquema: {
        QVERIFY(QFile::remove(baseDatos()));
        Database db;
        // The right key but no tables, so the expected message is about the missing system tables
        // rather than about the key.
        db.create(baseDatos(), buena);
        db.exec("PRAGMA user_version = 7");      // a header page and nothing else
        break;
    }
    case BaseAjena: {
        QVERIFY(QFile::remove(baseDatos()));
        Database db;
        db.create(baseDatos(), buena);
        // A foreign table on its own gives the same message as no tables at all.
        db.exec("CREATE TABLE Otra (a TEXT)");
        break;
    }
    case BaseSinCifrar: {
        QVERIFY(QFile::remove(baseDatos()));
        Database db;
        // An empty key makes an unencrypted database; it is refused as not this system's even
        // though it holds a T_Usuario table.
        db.create(baseDatos(), QByteArray());
        db.exec("CREATE TABLE T_Usuario (CUsuario TEXT)");
        break;
    }
    case BaseBasura: {
        QByteArray b(8192, '\0');
        // A repeatable byte pattern that is no database; like a wrong key, it is reported as the
        // installation key not opening the file.
        for (int i = 0; i < b.size(); ++i) b[i] = char((i * 131 + 7) % 251);
        escribe(baseDatos(), b);
        break;
    }
    // Rekeying with another 14-character key keeps the ini valid while its key no longer opens the
    // file.
    case ClaveEquivocada: recifra("OtraClave12345"); break;
    case BaseDanada: daña(); break;
    case BaseEsCarpeta:
        QVERIFY(QFile::remove(baseDatos()));
        QVERIFY(QDir().mkdir(baseDatos()));
        break;
    case SinIni: QVERIFY(QFile::remove(ini())); break;
    case IniCorto: escribe(ini(), iniCon(buena.left(13))); break;
    case IniLargo: escribe(ini(), iniCon(buena, "PPPPPPPPPPPP", "CCCCCCCCCCCCCCCCC")); break;
    case IniSinValor:
        escribe(ini(), "[Claves]\nBaseDatos=" + buena + "\nPaquete=PPPPPPPPPPPP\nCatalogo=CCCCCCCCCCCCCCCC\n");
        break;
    case IniRepetido: escribe(ini(), iniCon(buena) + "Paquete=QQQQQQQQQQQQ\n"); break;
    // mid(9) drops the 9 bytes of "[Claves]\n", leaving the four values with no section.
    case IniSinSeccion: escribe(ini(), iniCon(buena).mid(9)); break;
    case IniComillas: escribe(ini(), iniCon("\"" + buena + "\"")); break;
    case IniEsCarpeta:
        QVERIFY(QFile::remove(ini()));
        QVERIFY(QDir().mkdir(ini()));
        break;
    }
    // Drops the cached settings so load reads the ini as the case left it. The snapshot is taken
    // afterwards, so only what load does is compared.
    InstallationSettings::forget();
    const QStringList antes = foto(e.carpeta());

    frmseguridad login;
    QVERIFY(!login.load());
    QVERIFY(!gConexion.isOpen());
    QCOMPARE(e.mensajes.size(), 1);
    const seams::Message& m = e.mensajes[0];
    QCOMPARE(m.title, QString("Sistema"));
    QCOMPARE(m.icon, QMessageBox::Critical);
    QVERIFY2(m.text.startsWith(problema), qPrintable(m.text));
    QVERIFY2(m.text.contains(queHacer), qPrintable(m.text));
    // The engine's own words and the secrets never reach the user.
    for (const char* ingles : {"file is", "database", "unable", "malformed", "not a", "no such"})
        QVERIFY2(!m.text.contains(QLatin1String(ingles)), qPrintable(m.text));
    QVERIFY(!m.text.contains(QString::fromUtf8(buena)));
    // The snapshots taken before and after load must match: nothing that foto records was created,
    // removed or changed.
    QCOMPARE(foto(e.carpeta()), antes);
}

void tst_arranque_fallas::soloLectura_data() {
    QTest::addColumn<int>("modoCarpeta");
    QTest::addColumn<int>("modoBase");
    QTest::addColumn<QString>("problema");
    // Rows: folder 0700 with file 0400 makes the file read-only; folder 0500 takes away writing in
    // the folder; file 0200 can be written but not read.
    QTest::newRow("base de solo lectura") << 0700 << 0400
                                          << QString::fromUtf8("La base de datos del sistema (RUZOZUV.db) es de "
                                                               "solo lectura");
    QTest::newRow("carpeta de solo lectura") << 0500 << 0600 << QString::fromUtf8("La carpeta de datos");
    QTest::newRow("base ilegible") << 0700 << 0200
                                   << QString::fromUtf8("Su usuario no tiene permiso para leer la base de datos");
}

// A database that the run could not write to is said at start, not at the
// first save.
void tst_arranque_fallas::soloLectura() {
    QFETCH(int, modoCarpeta);
    QFETCH(int, modoBase);
    QFETCH(QString, problema);
    Entorno e(false);
    const QByteArray k = clave();
    // The folder goes through daCarpetaAlUsuarioComun and the open runs through comoUsuarioComun,
    // so the modes set next decide what the open may do.
    daCarpetaAlUsuarioComun(e.carpeta());
    QCOMPARE(chmod(QFile::encodeName(baseDatos()).constData(), mode_t(modoBase)), 0);
    QCOMPARE(chmod(QFile::encodeName(e.carpeta()).constData(), mode_t(modoCarpeta)), 0);
    const QStringList antes = foto(e.carpeta());
    const QString ruta = baseDatos();
    // The lambda gives "abierta" on success or the exception's text otherwise, and
    // comoUsuarioComun hands that text back; every row expects the problem first and the word
    // permiso somewhere in it.
    const QString texto = comoUsuarioComun([&] {
        try {
            Database db;
            AbreBaseInstalacion(db, ruta, k);
            return QString("abierta");
        } catch (const std::exception& ex) {
            return QString::fromUtf8(ex.what());
        }
    });
    QVERIFY2(texto.startsWith(problema), qPrintable(texto));
    QVERIFY2(texto.contains(QString::fromUtf8("permiso")), qPrintable(texto));
    QCOMPARE(foto(e.carpeta()), antes);
    chmod(QFile::encodeName(e.carpeta()).constData(), 0700);
    chmod(QFile::encodeName(baseDatos()).constData(), 0600);
}

// Another connection that keeps the database locked: the start waits for it,
// then says so.
void tst_arranque_fallas::bloqueadaPorOtraConexion() {
    Entorno e(false);
    Database otra;
    otra.open(baseDatos(), clave());
    // EXCLUSIVE locking mode plus an open exclusive transaction keeps the file locked for this
    // connection until the ROLLBACK below.
    otra.execScript("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;");
    QElapsedTimer reloj;
    reloj.start();
    frmseguridad login;
    QVERIFY(!login.load());
    // At least 4000 ms must pass, so the start waits out the busy timeout before reporting the
    // lock.
    QVERIFY(reloj.elapsed() >= 4000);      // the busy timeout was waited out
    QCOMPARE(e.mensajes.size(), 1);
    QVERIFY2(e.mensajes[0].text.startsWith(QString::fromUtf8("La base de datos del sistema (RUZOZUV.db) está "
                                                             "bloqueada por otro programa")),
             qPrintable(e.mensajes[0].text));
    QVERIFY(e.mensajes[0].text.contains("Cierre el otro programa"));
    otra.execScript("ROLLBACK;");
}

// A lock held for a moment by another process does not end the start.
void tst_arranque_fallas::bloqueoPasajeroSeEspera() {
    Entorno e(false);
    const QString ruta = baseDatos();
    const QByteArray k = clave();
    // The flag is set once the thread holds the exclusive lock. The main thread polls it every 5
    // ms so that load starts while the file is locked, and the lock is released after 600 ms, well
    // inside the wait measured by the previous test.
    std::atomic<bool> tomado{false};
    std::thread otro([&] {
        Database otra;
        otra.open(ruta, k);
        otra.execScript("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;");
        tomado = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        otra.execScript("ROLLBACK;");
        otra.close();
    });
    while (!tomado) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    frmseguridad login;
    const bool abierta = login.load();
    // Joined before the checks, so the other connection is closed whatever load returned.
    otro.join();
    // On failure, the shown texts are printed joined by |.
    QVERIFY2(abierta, qPrintable(e.textos().join("|")));
    QVERIFY(e.mensajes.isEmpty());
    QCOMPARE(login.txtusuario->text(), QString("admin"));
}

// Passwords of a campaign may hold ",", ";", "\", quotes and "=": they are
// read as written, and the database keyed with them opens.
void tst_arranque_fallas::clavesConSignosSeLeenExactas() {
    Entorno e(false);
    // bd holds a comma, a semicolon, a backslash, both kinds of quote, an equals sign and a
    // trailing blank. paq starts with #, and only its first 12 characters are written.
    const QByteArray bd = "a,b;c\\d\"e'f=g ";       // 14 characters, the last a blank
    const QByteArray paq = "#;,\"\\x=y z'12";
    QCOMPARE(bd.size(), 14);
    QCOMPARE(paq.size(), 13);
    recifra(bd);
    // The file starts with the UTF-8 byte-order mark, uses CRLF line ends and has a ; comment
    // line. Catalogo starts with a two-byte UTF-8 character, and Hermana's value itself starts
    // with =, so only the first = on a line splits key from value.
    escribe(ini(), "\xEF\xBB\xBF[Claves]\r\nBaseDatos=" + bd + "\r\nPaquete=" + paq.left(12) +
                       "\r\n; a comment\r\nCatalogo=\xC3\xB1" + QByteArray(15, 'c') + "\r\nHermana==;,\\\"hhhhh\r\n");
    InstallationSettings::forget();
    const InstallationSettings s = InstallationSettings::current();
    QCOMPARE(s.databasePassword, bd);
    QCOMPARE(s.packagePassword, paq.left(12));
    // Length is counted in characters: 1 plus 15 makes 16, though the bytes number 17.
    QCOMPARE(s.catalogPassword, "\xC3\xB1" + QByteArray(15, 'c'));     // 16 characters, 17 bytes
    QCOMPARE(s.siblingPassword, QByteArray("=;,\\\"hhhhh"));
    frmseguridad login;
    // load must open the file rekeyed with bd, so the key read from the ini has to match it byte
    // for byte, trailing blank included.
    QVERIFY2(login.load(), qPrintable(e.textos().join("|")));
    QVERIFY(gConexion.tableExists("Registro"));
}

// QTEST_MAIN runs every slot; the moc include is needed for the Q_OBJECT class declared in this
// file.
QTEST_MAIN(tst_arranque_fallas)
#include "tst_arranque_fallas.moc"
