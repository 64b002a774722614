// Backup and restore of the system's database through the screens, with
// the real encrypted database: what comes back after a restore, and what
// stays in place when a copy or a restore fails.
#include "apoyo.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "core/pantallas.h"
#include "maintenance/archivos.h"
#include "maintenance/backup.h"
#include "maintenance/copias.h"
#include "maintenance/frmrestaurar.h"
#include "maintenance/restauracion.h"
#include "platform/appfolder.h"
#include "platform/settings.h"
#include "support/entorno.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <optional>
#include <sys/stat.h>

// Each test declares an Entorno, drives the backup or restore screen or a mantenimiento call, and
// checks messages, file fingerprints, ini values and the marks read back through gConexion.
class tst_copias : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void respaldoCambioRestauracion();
    void respaldoConNombrePropuesto();
    void respaldoSobreOtraCopia_data();
    void respaldoSobreOtraCopia();
    void respaldoQueFalla_data();
    void respaldoQueFalla();
    void respaldoNoPisaLaBaseAbierta();
    void restauracionQueFallaDejaLaBase_data();
    void restauracionQueFallaDejaLaBase();
    void restauracionRespondidaNo();
    void restauracionAceptada_data();
    void restauracionAceptada();
    void restauracionSoloAdministrador();
    void respaldoADestinoDelSistema_data();
    void respaldoADestinoDelSistema();
    void respaldoEsElArchivoMismo();
    void pantallasRegistradas();

private:
    // Counts calls of the terminator installed in init: 1 where a restore should end the program,
    // 0 where nothing should change.
    int m_terminado = 0;
};

// The exact success text of a backup; tests compare against it to tell success from any failure.
static const QString kCulminado = "El Backup de la Base de Datos ha culminado satisfactoriamente...!!!";
// Every refused restore's text starts with this, followed by a blank line and the reason.
static const QString kError = "Error recuperando la base de datos...!!!";

void tst_copias::init() {
    m_terminado = 0;
    // The program's terminator only increments m_terminado, so a restore that would close the
    // application lets the test go on checking state.
    mantenimiento::fijaTerminador([this] { ++m_terminado; });
}

// Installing an empty function removes the lambda, so nothing calls back into this object after
// the test.
void tst_copias::cleanup() { mantenimiento::fijaTerminador({}); }

// Makes a backup through the screen into path; returns the file written.
static QString respalda(Entorno& e, const QString& path) {
    Backup b;
    b.load();
    // The path is queued before the click that asks for it.
    e.rutas << path;
    b.CmdCopiaseguridad->click();
    // The screen is closed before the caller reads the ini it keeps.
    b.close();
    // A path without a suffix gets ".bak" added: "respaldo" returns "respaldo.bak", while
    // "copia.bak" comes back as given.
    return QFileInfo(path).suffix().isEmpty() ? path + ".bak" : path;
}

void tst_copias::respaldoCambioRestauracion() {
    Entorno e;
    // The administrator logs in, since only that account may restore.
    e.ingresaUsuario("ADMIN", "99999999");
    // A mark is set before the backup; marks are rows of T_Usuario, as the queries below show.
    ponMarca("ANTES");
    const QString copia = respalda(e, QDir(e.temporal()).filePath("respaldo"));
    QCOMPARE(e.ultimoTexto(), kCulminado);
    QCOMPARE(e.mensajes.last().title, QString("Sistema"));
    QCOMPARE(e.mensajes.last().icon, QMessageBox::Information);
    QVERIFY(QFileInfo(copia).isFile());
    const QString ini = appfolder::file("Backup/config.ini");
    // The backup screen's ini remembers the folder and the file name of the last copy.
    QCOMPARE(Archivos::LeeIni(ini, "CopiaBD", "DirCopia"), e.temporal());
    QCOMPARE(Archivos::LeeIni(ini, "CopiaBD", "NombreCopia"), QString("respaldo.bak"));
    QVERIFY(QApplication::overrideCursor() == nullptr);

    // The data changes after the backup.
    ponMarca("DESPUES");
    // The ANTES row is deleted after the backup, so only a restore can bring it back.
    gConexion.exec("DELETE FROM T_Usuario WHERE CUsuario = 'ANTES'");

    e.limpiaMensajes();
    frmRestaurar r;
    r.load();
    e.rutas << copia;
    r.CmdRecuperar->click();
    // Exactly two texts: the confirmation, then the completion.
    QCOMPARE(e.textos(), QStringList({QString::fromUtf8("La base de datos será reemplazada, ¿Estas seguro?..."),
                                      QString::fromUtf8("Restauración de la base de datos completada, el Sistema "
                                                        "se va cerrar, vuelva a ingresar...!!!")}));
    QCOMPARE(e.mensajes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(e.mensajes[0].icon, QMessageBox::Question);
    QCOMPARE(e.mensajes[0].title, QString("Sistema"));
    QCOMPARE(m_terminado, 1);
    // A completed restore ends the program and leaves the connection closed.
    QVERIFY(!gConexion.isOpen());
    // The restore never changes the remembered location; its ini is its own.
    QCOMPARE(Archivos::LeeIni(appfolder::file("config.ini"), "CopiaBD", "NombreCopia"), QString(""));
    QVERIFY(QApplication::overrideCursor() == nullptr);

    // The next start opens the restored database.
    AbreConexion();
    QVERIFY(hayMarca("ANTES"));
    QVERIFY(!hayMarca("DESPUES"));
    // The database it replaced is kept aside.
    Database anterior;
    // The replaced database, kept under kArchivoAnterior, still opens with the installation's
    // password and holds the DESPUES mark.
    anterior.open(appfolder::file(kArchivoAnterior), InstallationSettings::current().databasePassword);
    QCOMPARE(anterior.scalar("SELECT count(*) FROM T_Usuario WHERE CUsuario = 'DESPUES'").toInt(), 1);
    // The intermediate ".restaurando" file must be gone.
    QVERIFY(!QFileInfo::exists(appfolder::file(QString(kArchivoBaseDatos) + ".restaurando")));
}

// Accepting the proposed name writes today's date with ".bak", encrypted.
void tst_copias::respaldoConNombrePropuesto() {
    Entorno e;
    Backup b;
    b.load();
    // The name without extension is queued as the dialog's answer.
    e.rutas << QDir(e.temporal()).filePath("10_05_2010");
    b.CmdCopiaseguridad_Click();
    const QString copia = QDir(e.temporal()).filePath("10_05_2010.bak");
    QVERIFY(QFileInfo(copia).isFile());
    QFile f(copia);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The first 16 bytes must not be SQLite's plain header, so the copy is encrypted.
    QVERIFY(!f.read(16).startsWith("SQLite format 3"));
    // The copy is checked against the system's table list with the installation's password.
    mantenimiento::VerificaBaseDatos(copia, InstallationSettings::current().databasePassword,
                                     mantenimiento::TablasDelSistema());
    QVERIFY(!b.Mensaje->isVisibleTo(&b));
    // Nothing but the copy is left in the folder.
    QCOMPARE(QDir(e.temporal()).entryList(QDir::Files | QDir::Hidden), QStringList({"10_05_2010.bak"}));
}

void tst_copias::respaldoSobreOtraCopia_data() {
    QTest::addColumn<QMessageBox::StandardButton>("respuesta");
    QTest::newRow("reemplaza") << QMessageBox::Yes;
    QTest::newRow("no reemplaza") << QMessageBox::No;
}

// The proposed name, accepted on a day that already has its backup, would
// write over that ".bak", which the dialog never named: the user is asked,
// and a No keeps the old backup and remembers nothing.
void tst_copias::respaldoSobreOtraCopia() {
    QFETCH(QMessageBox::StandardButton, respuesta);
    Entorno e;
    // An earlier backup with the name that today's proposal will produce.
    const QString vieja = QDir(e.temporal()).filePath("10_05_2010.bak");
    {
        QFile f(vieja);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Content that is no database, so a replacement is detectable.
        f.write("copia de esta mañana");
    }
    const QByteArray antes = huella(vieja);
    {
        Backup b;
        b.load();
        e.rutas << QDir(e.temporal()).filePath("10_05_2010");
        // The answer to the overwrite question is queued with the path.
        e.respuestas << respuesta;
        b.CmdCopiaseguridad_Click();
        QVERIFY(!b.Mensaje->isVisibleTo(&b));
        b.close();
    }
    // The question names the file it would replace.
    QVERIFY(e.textos().contains(QString::fromUtf8("Ya existe el archivo 10_05_2010.bak. ¿Desea reemplazarlo?")));
    const QString ini = QDir(appfolder::path()).filePath("Backup/config.ini");
    if (respuesta == QMessageBox::Yes) {
        QCOMPARE(e.ultimoTexto(), kCulminado);
        // After Yes, the old name holds a valid encrypted copy of the system's database.
        mantenimiento::VerificaBaseDatos(vieja, InstallationSettings::current().databasePassword,
                                         mantenimiento::TablasDelSistema());
        QCOMPARE(Archivos::LeeIni(ini, "CopiaBD", "NombreCopia"), QString("10_05_2010.bak"));
    } else {
        QVERIFY(!e.textos().contains(kCulminado));
        // After No, the old backup keeps its bytes.
        QCOMPARE(huella(vieja), antes);
        QCOMPARE(Archivos::LeeIni(ini, "CopiaBD", "NombreCopia"), QString());
    }
}

void tst_copias::respaldoQueFalla_data() {
    QTest::addColumn<QString>("caso");
    QTest::newRow("carpeta que no existe") << "carpeta";
    QTest::newRow("copia que falla a medias") << "a medias";
}

// A copy that cannot be made or fails half-way says so, leaves no file
// and remembers nothing; the connection goes on working.
void tst_copias::respaldoQueFalla() {
    QFETCH(QString, caso);
    Entorno e;
    ponMarca("ANTES");
    // A folder three levels below the temporary one does not exist; the other row writes to an
    // existing folder.
    const QString destino = caso == "carpeta" ? QDir(e.temporal()).filePath("no/hay/copia.bak")
                                              : QDir(e.temporal()).filePath("copia.bak");
    Backup b;
    b.load();
    e.rutas << destino;
    {
        // The optional holds a limit only for "a medias", and the block ends it before the checks
        // run.
        std::optional<LimiteEscritura> limite;
        // The limit is half the database file's size, so the copy cannot be complete.
        if (caso == "a medias") limite.emplace(tamano(appfolder::file(kArchivoBaseDatos)) / 2);
        b.CmdCopiaseguridad_Click();
    }
    // A single message, with no icon, tells the failure.
    QCOMPARE(e.mensajes.size(), 1);
    QVERIFY(e.ultimoTexto() != kCulminado);
    QVERIFY(!e.ultimoTexto().isEmpty());
    QCOMPARE(e.mensajes[0].icon, QMessageBox::NoIcon);
    // The password of the database never appears in the text.
    QVERIFY(!e.ultimoTexto().contains(QString::fromUtf8(InstallationSettings::current().databasePassword)));
    QVERIFY(!QFileInfo::exists(destino));
    // The temporary folder is empty: no partial copy is left under any name.
    QCOMPARE(QDir(e.temporal()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!b.Mensaje->isVisibleTo(&b));
    b.close();
    // Nothing is remembered in the backup's ini.
    QCOMPARE(Archivos::LeeIni(appfolder::file("Backup/config.ini"), "CopiaBD", "NombreCopia"), QString(""));
    QVERIFY(gConexion.isOpen());
    // Writing a new mark after the failure shows the connection still works.
    ponMarca("DESPUES");
    QVERIFY(hayMarca("ANTES") && hayMarca("DESPUES"));
}

// Choosing the database itself as the backup's target must not replace the
// open file.
void tst_copias::respaldoNoPisaLaBaseAbierta() {
    Entorno e;
    ponMarca("ANTES");
    Backup b;
    b.load();
    // The open database file itself is chosen as the destination.
    e.rutas << appfolder::file(kArchivoBaseDatos);
    b.CmdCopiaseguridad_Click();
    QVERIFY(e.ultimoTexto() != kCulminado);
    ponMarca("DESPUES");
    // The connection is closed and reopened so the marks are read from the file on disk.
    gConexion.close();
    AbreConexion();
    QVERIFY(hayMarca("ANTES") && hayMarca("DESPUES"));
}

void tst_copias::restauracionQueFallaDejaLaBase_data() {
    QTest::addColumn<QString>("caso");
    // Only a part is matched, so each row names the reason without the surrounding text.
    QTest::addColumn<QString>("motivo");     // part of the reason shown
    QTest::newRow("no es una base de datos") << "texto" << "no es una base de datos del sistema";
    QTest::newRow("otra clave") << "clave" << "no se abre con la clave de la base de datos de esta instalación";
    QTest::newRow("sin cifrar") << "plana" << "no está cifrada";
    QTest::newRow("base sin las tablas del sistema") << "ajena" << "le faltan objetos del sistema (tabla ";
    QTest::newRow("disparador ajeno") << "disparador" << "tiene objetos ajenos al sistema (disparador Borra)";
    QTest::newRow("sin un índice que es una regla") << "unico" << "le faltan objetos del sistema (índice UX_T_Usuario_CUsuario)";
    QTest::newRow("columna que falta") << "columna" << "tiene objetos alterados (tabla T_Usuario)";
    QTest::newRow("sin la cuenta del administrador") << "cuentas" << "no tiene la cuenta del administrador";
    QTest::newRow("respaldo cortado") << "cortado" << "La copia elegida";
    QTest::newRow("tubería") << "tuberia" << "no es un archivo";
    QTest::newRow("carpeta") << "carpeta" << "no es un archivo";
    QTest::newRow("dispositivo") << "dispositivo" << "no es un archivo";
    // The size alone refuses it: 1 << 42 is 4398046511104 bytes.
    QTest::newRow("archivo enorme") << "enorme" << "es demasiado grande";
    // 512 << 20 is 536870912 bytes, under the size limit, so it is refused by content instead.
    QTest::newRow("512 MB que no son una base") << "grande" << "no es una base de datos del sistema";
    QTest::newRow("diario de un proceso interrumpido") << "diario" << "tiene una transacción sin terminar";
    QTest::newRow("copia que falla a medias") << "a medias" << "No se pudo escribir";
    // "falta" creates nothing, so the path names no file.
    QTest::newRow("archivo que no existe") << "falta" << "No se pudo leer la copia elegida: no existe";
}

// Each hostile file is refused with its reason before the database is
// touched: the file in place stays byte for byte as it was, open and usable.
void tst_copias::restauracionQueFallaDejaLaBase() {
    QFETCH(QString, caso);
    QFETCH(QString, motivo);
    Entorno e;
    e.ingresaUsuario("ADMIN", "99999999");
    ponMarca("ACTUAL");
    // The installation's database password, used for every copy built here.
    const QByteArray clave = InstallationSettings::current().databasePassword;
    // Not const: the "dispositivo" row points it at a device instead.
    QString elegido = QDir(e.temporal()).filePath("elegido.bak");
    // Copies the live database to elegido with the installation's key and runs sql on the copy,
    // giving a file that opens but differs in schema or data.
    auto respaldoCambiado = [&](const QString& sql) {
        mantenimiento::CopiaBaseDatos(gConexion, elegido, clave);
        Database copia;
        copia.open(elegido, clave);
        copia.execScript(sql);
    };
    if (caso == "texto") {
        QFile f(elegido);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 8192 bytes of 'x': the size of a small database, with nothing of one.
        f.write(QByteArray(8192, 'x'));
    } else if (caso == "clave") {
        QVERIFY(QFile::copy(appfolder::file(kArchivoBaseDatos), elegido));
        Database otra;
        otra.open(elegido, clave);
        // The copy is rekeyed, so the installation's password no longer opens it.
        otra.execScript("PRAGMA rekey = 'otra-clave-cualquiera'");
    } else if (caso == "plana") {
        Database plana;
        // Made with create and no key, holding only a one-column T_Usuario; the expected reason is
        // that it is not encrypted.
        plana.create(elegido, {});
        plana.execScript("CREATE TABLE T_Usuario (CUsuario TEXT)");
    } else if (caso == "ajena") {
        // The right key, but none of the system's tables.
        creaBase(elegido, clave, 10, false);
    } else if (caso == "disparador") {
        // The next save of a formulario would delete every other row.
        respaldoCambiado("CREATE TRIGGER Borra AFTER INSERT ON Registro BEGIN "
                         "DELETE FROM Registro WHERE rowid <> new.rowid; END");
    } else if (caso == "columna") {
        // The accounts without their passwords: nobody could log in.
        Database bd;
        bd.open(appfolder::file(kArchivoBaseDatos), clave);
        // The live T_Usuario's CREATE statement is the starting point, so only the one column
        // differs.
        QString sql = bd.scalar("SELECT sql FROM sqlite_master WHERE name = 'T_Usuario'").toString();
        const int i = sql.indexOf("CCla_Usu");
        // The CCla_Usu line is cut through its newline: if it starts at 40 and the newline is at
        // 53, 14 characters go.
        sql.remove(i, sql.indexOf('\n', i) - i + 1);
        // The table is renamed, rebuilt without the column, refilled from the listed columns, the
        // old one dropped, and the unique index made again so only the column is missing.
        respaldoCambiado("ALTER TABLE T_Usuario RENAME TO T_Usuario_v; " + sql +
                         "; INSERT INTO T_Usuario SELECT CUsuario, CApP_Usu, CApM_Usu, CNombre, CNom_Usu, DNI, "
                         "DFecha, Activo FROM T_Usuario_v; DROP TABLE T_Usuario_v; CREATE UNIQUE INDEX "
                         "UX_T_Usuario_CUsuario ON T_Usuario (CUsuario COLLATE NOCASE)");
    } else if (caso == "unico") {
        // Two accounts could then share one login.
        respaldoCambiado("DROP INDEX UX_T_Usuario_CUsuario");
    } else if (caso == "cuentas") {
        // The copy keeps its tables but has no accounts at all.
        respaldoCambiado("DELETE FROM T_Usuario");
    } else if (caso == "cortado" || caso == "a medias") {
        mantenimiento::CopiaBaseDatos(gConexion, elegido, clave);
        if (caso == "cortado") {
            QFile f(elegido);
            // Half the copy is cut off, so it ends in the middle of its pages.
            QVERIFY(f.resize(f.size() / 2));
        }
    } else if (caso == "tuberia") {
        // A named pipe in the chosen file's place.
        QCOMPARE(::mkfifo(QFile::encodeName(elegido).constData(), 0600), 0);
    } else if (caso == "carpeta") {
        // A folder in the chosen file's place.
        QVERIFY(QDir().mkpath(elegido));
    } else if (caso == "dispositivo") {
        // A device that reads as an endless stream of zero bytes.
        elegido = "/dev/zero";
    } else if (caso == "enorme" || caso == "grande") {
        // Sparse: the size is there, the disk is not used.
        QFile f(elegido);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file gets its size without its data being written.
        QVERIFY(f.resize(caso == "enorme" ? (qint64(1) << 42) : (qint64(512) << 20)));
    } else if (caso == "diario") {
        // What a process killed in the middle of a transaction leaves: the
        // file with some of the transaction's pages, and the journal that
        // holds the pages as they were.
        const QString respaldo = QDir(e.temporal()).filePath("respaldo.bak");
        mantenimiento::CopiaBaseDatos(gConexion, respaldo, clave);
        Database escritor;
        escritor.open(respaldo, clave);
        // A 10-page cache makes the 3000-row insert spill pages into the file before any commit,
        // while the journal holds their earlier contents.
        escritor.execScript("PRAGMA cache_size = 10; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                            "FROM n WHERE i < 3000) INSERT INTO T_Usuario (CUsuario, CNom_Usu) "
                            "SELECT 'U' || i, 'PERSONA ' || i FROM n");
        // Both files are copied while the transaction is still open.
        QVERIFY(QFile::copy(respaldo, elegido));
        QVERIFY(QFile::copy(respaldo + "-journal", elegido + "-journal"));
        // Closing comes only after both copies, so elegido keeps the interrupted state.
        escritor.close();
        // The journal must be recognised as unfinished before the restore is tried.
        QVERIFY(mantenimiento::TieneDiario(elegido));
    }
    // The database in place is fingerprinted to prove the refusal never touched it.
    const QByteArray antes = huella(appfolder::file(kArchivoBaseDatos));

    frmRestaurar r;
    r.load();
    e.rutas << elegido;
    // Timed to show that some refusals come without reading the file whole.
    QElapsedTimer reloj;
    reloj.start();
    {
        std::optional<LimiteEscritura> limite;
        // The limit is half the chosen copy's size, so the restore's own write fails part-way.
        if (caso == "a medias") limite.emplace(tamano(elegido) / 2);
        r.CmdRecuperar_Click();
    }
    // QVERIFY2 prints the message whenever it does not start with kError and a blank line.
    QVERIFY2(e.ultimoTexto().startsWith(kError + "\n\n"), qPrintable(e.ultimoTexto()));
    QVERIFY2(e.ultimoTexto().contains(motivo), qPrintable(e.ultimoTexto()));
    QVERIFY(!e.ultimoTexto().contains(QString::fromUtf8(clave)));
    QCOMPARE(e.mensajes.last().icon, QMessageBox::Critical);
    QCOMPARE(e.mensajes.last().title, QString("Sistema"));
    // A refused restore never ends the program.
    QCOMPARE(m_terminado, 0);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(huella(appfolder::file(kArchivoBaseDatos)), antes);
    // Neither the intermediate file nor a kept-aside previous database is made.
    QVERIFY(!QFileInfo::exists(appfolder::file(QString(kArchivoBaseDatos) + ".restaurando")));
    QVERIFY(!QFileInfo::exists(appfolder::file(kArchivoAnterior)));
    // Nothing of a file refused before the copy was read whole.
    if (caso == "enorme" || caso == "grande" || caso == "dispositivo" || caso == "tuberia") QVERIFY(reloj.elapsed() < 5000);
    // The database in place is usable as before.
    QVERIFY(gConexion.isOpen());
    QVERIFY(hayMarca("ACTUAL"));
    ponMarca("LUEGO");
    QVERIFY(hayMarca("LUEGO"));
}

void tst_copias::restauracionAceptada_data() {
    QTest::addColumn<QString>("caso");
    QTest::newRow("copia sin más") << "simple";
    QTest::newRow("diario vacío junto a la copia") << "frio junto a la copia";
    QTest::newRow("diario vacío junto a la base") << "frio junto a la base";
    QTest::newRow("cuentas con Ñ") << "enie";
    QTest::newRow("copia de una versión sin los índices nuevos") << "sin indices";
    QTest::newRow("copia anterior a los índices de conteo") << "sin indice";
}

// Sound copies are restored: a journal whose header is zeroed (what a
// finished transaction leaves) is no reason to refuse, and neither is an
// index ordered by the program's own letter comparison.
void tst_copias::restauracionAceptada() {
    QFETCH(QString, caso);
    Entorno e;
    e.ingresaUsuario("ADMIN", "99999999");
    const QByteArray clave = InstallationSettings::current().databasePassword;
    // Logins with upper and lower Ñ are in T_Usuario before the copy.
    if (caso == "enie")
        for (const char* login : {"Ñb", "ña", "Ñc"}) ponMarca(QString::fromUtf8(login));
    ponMarca("ANTES");
    const QString copia = QDir(e.temporal()).filePath("respaldo.bak");
    // Concatenates, in name order, the CREATE statements of every IX_Registro_Conteo index.
    const QString indice = "SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master WHERE type = 'index' "
                           "AND name LIKE 'IX_Registro_Conteo%' ORDER BY name)";
    const QString definicion = gConexion.scalar(indice).toString();
    // Two such indexes are expected in the live database.
    QCOMPARE(definicion.count("CREATE INDEX"), 2);
    // "sin indice" drops both from the live database, so the copy taken next lacks them.
    if (caso == "sin indice") gConexion.execScript("DROP INDEX IX_Registro_ConteoEst; DROP INDEX IX_Registro_ConteoUbi");
    mantenimiento::CopiaBaseDatos(gConexion, copia, clave);
    if (caso == "sin indices") {
        Database vieja;
        vieja.open(copia, clave);
        // "sin indices" drops two other indexes from the copy only.
        vieja.execScript("DROP INDEX IX_Registro_Envio; DROP INDEX IX_Registro_NroFormula");
    }
    ponMarca("DESPUES");
    auto diarioFrio = [](const QString& ruta) {
        QFile f(ruta + "-journal");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 512 zero bytes then 4096 'j': a journal whose header is zeroed.
        f.write(QByteArray(512, '\0') + QByteArray(4096, 'j'));
    };
    if (caso == "frio junto a la copia") diarioFrio(copia);
    // The journal sits next to the live database instead of the copy.
    if (caso == "frio junto a la base") diarioFrio(appfolder::file(kArchivoBaseDatos));

    frmRestaurar r;
    r.load();
    e.rutas << copia;
    r.CmdRecuperar_Click();
    QCOMPARE(e.ultimoTexto(), QString::fromUtf8("Restauración de la base de datos completada, el Sistema se va cerrar, "
                                                "vuelva a ingresar...!!!"));
    QCOMPARE(m_terminado, 1);
    // Reopening stands for the next start, which opens the restored file.
    AbreConexion();
    QVERIFY(hayMarca("ANTES"));
    QVERIFY(!hayMarca("DESPUES"));
    if (caso == "sin indices") {
        // The opening after the restore builds what the copy lacked.
        for (const char* indice : {"IX_Registro_Envio", "IX_Registro_NroFormula"})
            QCOMPARE(gConexion.scalar("SELECT count(*) FROM sqlite_master WHERE name = ?", {QString(indice)}).toInt(), 1);
    }
    // An older copy gets the indexes when the program opens it, as the schema defines them.
    QCOMPARE(gConexion.scalar(indice).toString(), definicion);
    if (caso == "enie") {
        QVERIFY(hayMarca(QString::fromUtf8("ña")));
        // With Ñ logins restored, the integrity check must report "ok".
        QCOMPARE(gConexion.scalar("PRAGMA integrity_check").toString(), QString("ok"));
    }
}

// A data-entry user cannot restore: the accounts, the administrator's
// included, would be those of the copy.
void tst_copias::restauracionSoloAdministrador() {
    Entorno e;
    // A data-entry user logs in.
    e.ingresaUsuario("DIGITA", "12345678");
    const QString copia = QDir(e.temporal()).filePath("respaldo.bak");
    mantenimiento::CopiaBaseDatos(gConexion, copia, InstallationSettings::current().databasePassword);
    const QByteArray antes = huella(appfolder::file(kArchivoBaseDatos));
    frmRestaurar r;
    r.load();
    e.rutas << copia;
    r.CmdRecuperar_Click();
    // The refusal is the only text shown.
    QCOMPARE(e.textos(), QStringList({"Solo el Usuario Administrador, puede restaurar la base de datos...!!!"}));
    QCOMPARE(e.mensajes[0].title, QString("Sistema"));
    // No dialog opens: the refusal comes before any copy is chosen.
    QVERIFY(e.dialogos.isEmpty());
    QCOMPARE(m_terminado, 0);
    QCOMPARE(huella(appfolder::file(kArchivoBaseDatos)), antes);
    QVERIFY(gConexion.isOpen());
    // Called directly, without the screen, Restaura also refuses by throwing mantenimiento::Falla.
    QVERIFY_THROWS_EXCEPTION(mantenimiento::Falla, mantenimiento::Restaura(copia));
    QCOMPARE(huella(appfolder::file(kArchivoBaseDatos)), antes);
}

void tst_copias::respaldoADestinoDelSistema_data() {
    QTest::addColumn<QString>("destino");      // inside the data folder unless it starts with "/"
    QTest::newRow("la base de datos") << "RUZOZUV.db";
    QTest::newRow("su diario") << "RUZOZUV.db-journal";
    // The same name in other letter case must be refused too.
    QTest::newRow("su diario en otra letra") << "ruzozuv.DB-JOURNAL";
    QTest::newRow("los ajustes de la instalación") << "instalacion.ini";
    QTest::newRow("la memoria de la restauración") << "config.ini";
    QTest::newRow("la memoria del respaldo") << "Backup/config.ini";
    QTest::newRow("la base de la hermana") << "quenvar.db";
    QTest::newRow("la base anterior") << "RUZOZUV.db.anterior";
    QTest::newRow("otro archivo del sistema") << "Libro1.xlsx";
    // A link in the temporary folder pointing at the database.
    QTest::newRow("enlace a la base") << "/enlace.bak";
    // A link in the data folder pointing at the settings file.
    QTest::newRow("enlace a los ajustes") << "enlace.bak";
    QTest::newRow("una tubería") << "/tuberia.bak";
    QTest::newRow("una carpeta") << "/carpeta.bak";
}

// A backup never takes the name of a file of the program or of the engine:
// every file of the data folder stays as it was, nothing is left behind,
// and the failure is said.
void tst_copias::respaldoADestinoDelSistema() {
    QFETCH(QString, destino);
    Entorno e;
    ponMarca("ANTES");
    {
        // Libro1.xlsx is created so that it exists among the data folder's files.
        QFile libro(appfolder::file("Libro1.xlsx"));
        QVERIFY(libro.open(QIODevice::WriteOnly));
        libro.write("plantilla");
    }
    // Both inis get a DirCopia, so any rewrite would change their fingerprints.
    QVERIFY(Archivos::EscribeIni("CopiaBD", "DirCopia", "/algo", appfolder::file("config.ini")));
    QVERIFY(Archivos::CreaCarpetaPrivada(appfolder::file("Backup")));
    QVERIFY(Archivos::EscribeIni("CopiaBD", "DirCopia", "/otro", appfolder::file("Backup/config.ini")));
    QString ruta;
    // A leading "/" means the temporary folder: "/carpeta.bak" becomes a "carpeta.bak" there.
    if (destino.startsWith('/')) ruta = QDir(e.temporal()).filePath(destino.mid(1));
    else ruta = appfolder::file(destino);
    if (destino == "/enlace.bak")
        QVERIFY(QFile::link(appfolder::file(kArchivoBaseDatos), ruta));
    if (destino == "enlace.bak") QVERIFY(QFile::link(appfolder::file(kSettingsFile), ruta));
    if (destino == "/tuberia.bak") QCOMPARE(::mkfifo(QFile::encodeName(ruta).constData(), 0600), 0);
    if (destino == "/carpeta.bak") QVERIFY(QDir().mkpath(ruta));

    // Fingerprints every file of the data folder, hidden and system ones included, through all
    // subfolders.
    auto huellas = [] {
        QMap<QString, QByteArray> h;
        QDirIterator it(appfolder::path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            h.insert(f, huella(f));
        }
        return h;
    };
    const auto antes = huellas();
    // The temporary folder's entries before the run, to show nothing is added or removed.
    const QStringList temporales = QDir(e.temporal()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    Backup b;
    b.load();
    e.rutas << ruta;
    b.CmdCopiaseguridad_Click();
    QCOMPARE(e.mensajes.size(), 1);
    QVERIFY(e.ultimoTexto() != kCulminado);
    // Every refusal starts "No se puede".
    QVERIFY2(e.ultimoTexto().startsWith("No se puede"), qPrintable(e.ultimoTexto()));
    // Every file of the data folder keeps its bytes, and none appears or disappears.
    QCOMPARE(huellas(), antes);
    QCOMPARE(QDir(e.temporal()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), temporales);
    b.close();
    QVERIFY(gConexion.isOpen());
    ponMarca("DESPUES");
    gConexion.close();
    // The marks are read after reopening, so they come from the file on disk.
    AbreConexion();
    QVERIFY(hayMarca("ANTES") && hayMarca("DESPUES"));
}

// The backup is the database file itself, byte for byte, written owner-only;
// a backup may replace an earlier ".bak" in the data folder.
void tst_copias::respaldoEsElArchivoMismo() {
    Entorno e;
    ponMarca("ANTES");
    const QString copia = appfolder::file("anterior.bak");
    {
        QFile f(copia);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An earlier backup that the copy must replace.
        f.write("un respaldo de ayer");
    }
    mantenimiento::CopiaBaseDatos(gConexion, copia, InstallationSettings::current().databasePassword);
    // The copy has the same bytes as the database file.
    QCOMPARE(huella(copia), huella(appfolder::file(kArchivoBaseDatos)));
    // 0x0077 masks every group and other permission bit, so only the owner may read or write the
    // copy.
    QCOMPARE(QFileInfo(copia).permissions() & 0x0077, QFileDevice::Permissions());
    // No "*.parcial" file is left in the data folder.
    QCOMPARE(QDir(appfolder::path()).entryList({"*.parcial"}, QDir::Files | QDir::Hidden), QStringList());
}

// Any answer but Yes changes nothing and keeps the connection.
void tst_copias::restauracionRespondidaNo() {
    Entorno e;
    e.ingresaUsuario("ADMIN", "99999999");
    // The copy is made through the backup screen.
    const QString copia = respalda(e, QDir(e.temporal()).filePath("respaldo"));
    ponMarca("ACTUAL");
    const QByteArray antes = huella(appfolder::file(kArchivoBaseDatos));
    frmRestaurar r;
    r.load();
    e.rutas << copia;
    // No is the queued answer to the confirmation.
    e.respuestas << QMessageBox::No;
    // Messages from the backup are cleared so only the restore's are counted.
    e.limpiaMensajes();
    r.CmdRecuperar_Click();
    // Only the question is shown; nothing follows the No.
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(m_terminado, 0);
    QVERIFY(gConexion.isOpen());
    QVERIFY(hayMarca("ACTUAL"));
    QCOMPARE(huella(appfolder::file(kArchivoBaseDatos)), antes);
}

void tst_copias::pantallasRegistradas() {
    Entorno e;
    // Each screen is registered by name with a factory that takes its parent.
    pantallas::registra("Backup", [](QWidget* p) { return new Backup(p); });
    pantallas::registra("frmRestaurar", [](QWidget* p) { return new frmRestaurar(p); });
    // Showing by name returns 0 for each.
    QCOMPARE(pantallas::muestra("Backup"), 0);
    QCOMPARE(pantallas::muestra("frmRestaurar"), 0);
    // Both screens were opened modally, in this order.
    QCOMPARE(e.modales, QStringList({"Backup", "frmRestaurar"}));
    auto* b = qobject_cast<Backup*>(pantallas::instancia("Backup"));
    QVERIFY(b);
    QCOMPARE(b->windowTitle(), QString("BACKUP DE BASE DEDATOS"));
    // The backup screen shows the database's path, read-only.
    QCOMPARE(b->Text2->text(), appfolder::file(kArchivoBaseDatos));
    QVERIFY(b->Text2->isReadOnly());
    auto* r = qobject_cast<frmRestaurar*>(pantallas::instancia("frmRestaurar"));
    QCOMPARE(r->windowTitle(), QString("RESTAURAR BASE DE DATOS"));
    QCOMPARE(r->CmdRecuperar->text(), QString("&Restaurar B.D."));
    // The copy button of the restore screen is hidden; copiaOcultaDeLaRestauracion clicks it
    // directly.
    QVERIFY(!r->CmdCopiaseguridad->isVisibleTo(r));
    // The registry is cleared so later tests start without these screens.
    pantallas::limpia();
}

QTEST_MAIN(tst_copias)
#include "tst_copias.moc"
