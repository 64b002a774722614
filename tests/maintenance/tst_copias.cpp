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
#include "platform/appfolder.h"
#include "platform/settings.h"
#include "support/entorno.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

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
    void pantallasRegistradas();

private:
    int m_terminado = 0;
};

static const QString kCulminado = "El Backup de la Base de Datos ha culminado satisfactoriamente...!!!";
static const QString kError = "Error recuperando la base de datos...!!!";

void tst_copias::init() {
    m_terminado = 0;
    mantenimiento::fijaTerminador([this] { ++m_terminado; });
}

void tst_copias::cleanup() { mantenimiento::fijaTerminador({}); }

// Makes a backup through the screen into path; returns the file written.
static QString respalda(Entorno& e, const QString& path) {
    Backup b;
    b.load();
    e.rutas << path;
    b.CmdCopiaseguridad->click();
    b.close();
    return QFileInfo(path).suffix().isEmpty() ? path + ".bak" : path;
}

void tst_copias::respaldoCambioRestauracion() {
    Entorno e;
    ponMarca("ANTES");
    const QString copia = respalda(e, QDir(e.temporal()).filePath("respaldo"));
    QCOMPARE(e.ultimoTexto(), kCulminado);
    QCOMPARE(e.mensajes.last().title, QString("Sistema"));
    QCOMPARE(e.mensajes.last().icon, QMessageBox::Information);
    QVERIFY(QFileInfo(copia).isFile());
    const QString ini = appfolder::file("Backup/config.ini");
    QCOMPARE(Archivos::LeeIni(ini, "CopiaBD", "DirCopia"), e.temporal());
    QCOMPARE(Archivos::LeeIni(ini, "CopiaBD", "NombreCopia"), QString("respaldo.bak"));
    QVERIFY(QApplication::overrideCursor() == nullptr);

    // The data changes after the backup.
    ponMarca("DESPUES");
    gConexion.exec("DELETE FROM T_Usuario WHERE CUsuario = 'ANTES'");

    e.limpiaMensajes();
    frmRestaurar r;
    r.load();
    e.rutas << copia;
    r.CmdRecuperar->click();
    QCOMPARE(e.textos(), QStringList({QString::fromUtf8("La base de datos será reemplazada, ¿Estas seguro?..."),
                                      QString::fromUtf8("Restauración de la base de datos completada, el Sistema "
                                                        "se va cerrar, vuelva a ingresar...!!!")}));
    QCOMPARE(e.mensajes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(e.mensajes[0].icon, QMessageBox::Question);
    QCOMPARE(e.mensajes[0].title, QString("Sistema"));
    QCOMPARE(m_terminado, 1);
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
    anterior.open(appfolder::file(kArchivoAnterior), InstallationSettings::current().databasePassword);
    QCOMPARE(anterior.scalar("SELECT count(*) FROM T_Usuario WHERE CUsuario = 'DESPUES'").toInt(), 1);
    QVERIFY(!QFileInfo::exists(appfolder::file(QString(kArchivoBaseDatos) + ".restaurando")));
}

// Accepting the proposed name writes today's date with ".bak", encrypted.
void tst_copias::respaldoConNombrePropuesto() {
    Entorno e;
    Backup b;
    b.load();
    e.rutas << QDir(e.temporal()).filePath("10_05_2010");
    b.CmdCopiaseguridad_Click();
    const QString copia = QDir(e.temporal()).filePath("10_05_2010.bak");
    QVERIFY(QFileInfo(copia).isFile());
    QFile f(copia);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(!f.read(16).startsWith("SQLite format 3"));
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
    const QString vieja = QDir(e.temporal()).filePath("10_05_2010.bak");
    {
        QFile f(vieja);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("copia de esta mañana");
    }
    const QByteArray antes = huella(vieja);
    {
        Backup b;
        b.load();
        e.rutas << QDir(e.temporal()).filePath("10_05_2010");
        e.respuestas << respuesta;
        b.CmdCopiaseguridad_Click();
        QVERIFY(!b.Mensaje->isVisibleTo(&b));
        b.close();
    }
    QVERIFY(e.textos().contains(QString::fromUtf8("Ya existe el archivo 10_05_2010.bak. ¿Desea reemplazarlo?")));
    const QString ini = QDir(appfolder::path()).filePath("Backup/config.ini");
    if (respuesta == QMessageBox::Yes) {
        QCOMPARE(e.ultimoTexto(), kCulminado);
        mantenimiento::VerificaBaseDatos(vieja, InstallationSettings::current().databasePassword,
                                         mantenimiento::TablasDelSistema());
        QCOMPARE(Archivos::LeeIni(ini, "CopiaBD", "NombreCopia"), QString("10_05_2010.bak"));
    } else {
        QVERIFY(!e.textos().contains(kCulminado));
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
    const QString destino = caso == "carpeta" ? QDir(e.temporal()).filePath("no/hay/copia.bak")
                                              : QDir(e.temporal()).filePath("copia.bak");
    Backup b;
    b.load();
    e.rutas << destino;
    {
        std::optional<LimiteEscritura> limite;
        if (caso == "a medias") limite.emplace(tamano(appfolder::file(kArchivoBaseDatos)) / 2);
        b.CmdCopiaseguridad_Click();
    }
    QCOMPARE(e.mensajes.size(), 1);
    QVERIFY(e.ultimoTexto() != kCulminado);
    QVERIFY(!e.ultimoTexto().isEmpty());
    QCOMPARE(e.mensajes[0].icon, QMessageBox::NoIcon);
    QVERIFY(!e.ultimoTexto().contains(QString::fromUtf8(InstallationSettings::current().databasePassword)));
    QVERIFY(!QFileInfo::exists(destino));
    QCOMPARE(QDir(e.temporal()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!b.Mensaje->isVisibleTo(&b));
    b.close();
    QCOMPARE(Archivos::LeeIni(appfolder::file("Backup/config.ini"), "CopiaBD", "NombreCopia"), QString(""));
    QVERIFY(gConexion.isOpen());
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
    e.rutas << appfolder::file(kArchivoBaseDatos);
    b.CmdCopiaseguridad_Click();
    QVERIFY(e.ultimoTexto() != kCulminado);
    ponMarca("DESPUES");
    gConexion.close();
    AbreConexion();
    QVERIFY(hayMarca("ANTES") && hayMarca("DESPUES"));
}

void tst_copias::restauracionQueFallaDejaLaBase_data() {
    QTest::addColumn<QString>("caso");
    QTest::newRow("no es una base de datos") << "texto";
    QTest::newRow("otra clave") << "clave";
    QTest::newRow("base sin las tablas del sistema") << "ajena";
    QTest::newRow("respaldo cortado") << "cortado";
    QTest::newRow("copia que falla a medias") << "a medias";
    QTest::newRow("archivo que no existe") << "falta";
}

void tst_copias::restauracionQueFallaDejaLaBase() {
    QFETCH(QString, caso);
    Entorno e;
    ponMarca("ACTUAL");
    const QByteArray clave = InstallationSettings::current().databasePassword;
    const QString elegido = QDir(e.temporal()).filePath("elegido.bak");
    if (caso == "texto") {
        QFile f(elegido);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    } else if (caso == "clave") {
        QVERIFY(QFile::copy(appfolder::file(kArchivoBaseDatos), elegido));
        Database otra;
        otra.open(elegido, clave);
        otra.execScript("PRAGMA rekey = 'otra-clave-cualquiera'");
    } else if (caso == "ajena") {
        creaBase(elegido, clave, 10, false);
    } else if (caso == "cortado" || caso == "a medias") {
        mantenimiento::CopiaBaseDatos(gConexion, elegido, clave);
        if (caso == "cortado") {
            QFile f(elegido);
            QVERIFY(f.resize(f.size() / 2));
        }
    }
    const QByteArray antes = huella(appfolder::file(kArchivoBaseDatos));

    frmRestaurar r;
    r.load();
    e.rutas << elegido;
    {
        std::optional<LimiteEscritura> limite;
        if (caso == "a medias") limite.emplace(tamano(elegido) / 2);
        r.CmdRecuperar_Click();
    }
    QCOMPARE(e.ultimoTexto(), kError);
    QCOMPARE(e.mensajes.last().icon, QMessageBox::Critical);
    QCOMPARE(e.mensajes.last().title, QString("Sistema"));
    QCOMPARE(m_terminado, 0);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(huella(appfolder::file(kArchivoBaseDatos)), antes);
    QVERIFY(!QFileInfo::exists(appfolder::file(QString(kArchivoBaseDatos) + ".restaurando")));
    // The database in place is usable as before.
    QVERIFY(gConexion.isOpen());
    QVERIFY(hayMarca("ACTUAL"));
    ponMarca("LUEGO");
    QVERIFY(hayMarca("LUEGO"));
}

// Any answer but Yes changes nothing and keeps the connection.
void tst_copias::restauracionRespondidaNo() {
    Entorno e;
    const QString copia = respalda(e, QDir(e.temporal()).filePath("respaldo"));
    ponMarca("ACTUAL");
    const QByteArray antes = huella(appfolder::file(kArchivoBaseDatos));
    frmRestaurar r;
    r.load();
    e.rutas << copia;
    e.respuestas << QMessageBox::No;
    e.limpiaMensajes();
    r.CmdRecuperar_Click();
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(m_terminado, 0);
    QVERIFY(gConexion.isOpen());
    QVERIFY(hayMarca("ACTUAL"));
    QCOMPARE(huella(appfolder::file(kArchivoBaseDatos)), antes);
}

void tst_copias::pantallasRegistradas() {
    Entorno e;
    pantallas::registra("Backup", [](QWidget* p) { return new Backup(p); });
    pantallas::registra("frmRestaurar", [](QWidget* p) { return new frmRestaurar(p); });
    QCOMPARE(pantallas::muestra("Backup"), 0);
    QCOMPARE(pantallas::muestra("frmRestaurar"), 0);
    QCOMPARE(e.modales, QStringList({"Backup", "frmRestaurar"}));
    auto* b = qobject_cast<Backup*>(pantallas::instancia("Backup"));
    QVERIFY(b);
    QCOMPARE(b->windowTitle(), QString("BACKUP DE BASE DEDATOS"));
    QCOMPARE(b->Text2->text(), appfolder::file(kArchivoBaseDatos));
    QVERIFY(b->Text2->isReadOnly());
    auto* r = qobject_cast<frmRestaurar*>(pantallas::instancia("frmRestaurar"));
    QCOMPARE(r->windowTitle(), QString("RESTAURAR BASE DE DATOS"));
    QCOMPARE(r->CmdRecuperar->text(), QString("&Restaurar B.D."));
    QVERIFY(!r->CmdCopiaseguridad->isVisibleTo(r));
    pantallas::limpia();
}

QTEST_MAIN(tst_copias)
#include "tst_copias.moc"
