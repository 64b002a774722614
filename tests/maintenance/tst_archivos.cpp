// The ini and file helpers, and the remembered location of the backup and
// restore screens between openings.
#include "apoyo.h"
#include "maintenance/archivos.h"
#include "maintenance/backup.h"
#include "maintenance/frmrestaurar.h"
#include "platform/appfolder.h"
#include "support/entorno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QPushButton>
#include <QtTest>
#include <sys/stat.h>

class tst_archivos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leeIni_data();
    void leeIni();
    void escribeIniConservaLoDemas();
    void escribeIniSinCarpetaNoCrea();
    void existeArchivo();
    void copiaArchivo();
    void copiaQueFallaAMediasDejaDestino();
    void ubicacionPorDefecto_data();
    void ubicacionPorDefecto();
    void ubicacionSobreviveEntreAperturas();
    void restauracionUsaSuPropioIni();
    void soloElDuenoLeeLaMemoria();
};

// Truncates before writing, so a file written earlier in a test is replaced whole. A failed open
// returns from this helper only, with the failure recorded.
static void escribe(const QString& path, const QByteArray& texto) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto);
}

// The rows expect section and key names to match regardless of case, spaces around a value to be
// trimmed and quotes to be stripped. They also expect UTF-8 text to survive and a 200-character
// value to come back cut to 149. A key found only in another section, or outside any section,
// reads as empty.
void tst_archivos::leeIni_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("esperado");
    const QByteArray largo(200, 'x');
    QTest::newRow("valor") << QByteArray("[CopiaBD]\r\nDirCopia=/datos/copias\r\nNombreCopia=a.bak\r\n") << "CopiaBD"
                           << "NombreCopia" << "a.bak";
    QTest::newRow("200 caracteres dan 149") << QByteArray("[CopiaBD]\nDirCopia=" + largo + "\n") << "CopiaBD"
                                            << "DirCopia" << QString(149, 'x');
    QTest::newRow("nombres sin distinguir mayúsculas") << QByteArray("[copiabd]\ndircopia = /x \n") << "CopiaBD"
                                                       << "DirCopia" << "/x";
    QTest::newRow("entre comillas") << QByteArray("[CopiaBD]\nDirCopia=\"/con espacio\"\n") << "CopiaBD"
                                    << "DirCopia" << "/con espacio";
    QTest::newRow("otra sección") << QByteArray("[Otra]\nDirCopia=/x\n[CopiaBD]\nNombreCopia=n\n") << "CopiaBD"
                                  << "DirCopia" << "";
    QTest::newRow("sin sección") << QByteArray("DirCopia=/x\n") << "CopiaBD" << "DirCopia" << "";
    QTest::newRow("acentos") << QByteArray("[CopiaBD]\nDirCopia=/año/señal\n") << "CopiaBD" << "DirCopia"
                             << QString::fromUtf8("/año/señal");
}

void tst_archivos::leeIni() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, seccion);
    QFETCH(QString, clave);
    QFETCH(QString, esperado);
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    escribe(path, ini);
    QCOMPARE(Archivos::LeeIni(path, seccion, clave), esperado);
    // A file that does not exist also reads as an empty value.
    QCOMPARE(Archivos::LeeIni(dir.filePath("no-existe.ini"), seccion, clave), QString(""));
}

// The calls build the file step by step. The first call creates it, a later call adds to an
// existing section, and a call with names in another case replaces the value in place.
void tst_archivos::escribeIniConservaLoDemas() {
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    QVERIFY(Archivos::EscribeIni("CopiaBD", "DirCopia", "/uno", path));         // creates the file
    QVERIFY(Archivos::EscribeIni("Otra", "Clave", "valor", path));
    QVERIFY(Archivos::EscribeIni("CopiaBD", "NombreCopia", "a.bak", path));     // adds to its section
    QVERIFY(Archivos::EscribeIni("copiabd", "dircopia", "/dos", path));         // replaces, whatever the case
    QCOMPARE(Archivos::LeeIni(path, "CopiaBD", "DirCopia"), QString("/dos"));
    QCOMPARE(Archivos::LeeIni(path, "CopiaBD", "NombreCopia"), QString("a.bak"));
    QCOMPARE(Archivos::LeeIni(path, "Otra", "Clave"), QString("valor"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    // Replacing in place means exactly one DirCopia key and one [CopiaBD] header in the text.
    QCOMPARE(texto.count("DirCopia", Qt::CaseInsensitive), 1);
    QCOMPARE(texto.count("[CopiaBD]"), 1);
    // A value that would write a line of its own is refused.
    QVERIFY(!Archivos::EscribeIni("CopiaBD", "DirCopia", "/a\n[Otra]", path));
    QCOMPARE(Archivos::LeeIni(path, "CopiaBD", "DirCopia"), QString("/dos"));
}

// When the parent folder is missing, EscribeIni fails and creates no folder on the way.
void tst_archivos::escribeIniSinCarpetaNoCrea() {
    QTemporaryDir dir;
    const QString path = dir.filePath("falta/config.ini");
    QVERIFY(!Archivos::EscribeIni("CopiaBD", "DirCopia", "/x", path));
    QVERIFY(!QFileInfo::exists(dir.filePath("falta")));
}

void tst_archivos::existeArchivo() {
    QTemporaryDir dir;
    escribe(dir.filePath("a.txt"), "x");
    // A directory counts as existing too, while an empty path does not.
    QVERIFY(Archivos::ExisteArchivo(dir.path()));
    QVERIFY(Archivos::ExisteArchivo(dir.filePath("a.txt")));
    QVERIFY(!Archivos::ExisteArchivo(dir.filePath("b.txt")));
    QVERIFY(!Archivos::ExisteArchivo(""));
}

// A copy over an existing file replaces its content. A copy from a missing source fails with an
// error text, leaves the target as it was and adds no file, so the folder still holds only a and
// b.
void tst_archivos::copiaArchivo() {
    QTemporaryDir dir;
    escribe(dir.filePath("a"), "contenido nuevo");
    escribe(dir.filePath("b"), "contenido viejo");
    QVERIFY(Archivos::CopiaArchivo(dir.filePath("a"), dir.filePath("b")));
    QCOMPARE(huella(dir.filePath("b")), huella(dir.filePath("a")));
    QString error;
    QVERIFY(!Archivos::CopiaArchivo(dir.filePath("falta"), dir.filePath("b"), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(huella(dir.filePath("b")), huella(dir.filePath("a")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// A 256 KiB source under a 100 KiB write limit makes the copy fail part-way. The target must keep
// its old hash. Listing with QDir::Hidden also counts dot files, so any leftover temporary would
// raise the count above 2.
void tst_archivos::copiaQueFallaAMediasDejaDestino() {
    QTemporaryDir dir;
    escribe(dir.filePath("grande"), QByteArray(256 * 1024, 'g'));
    escribe(dir.filePath("destino"), "lo que había");
    const QByteArray antes = huella(dir.filePath("destino"));
    {
        // The limit is lifted when this block ends, before the checks that follow.
        LimiteEscritura limite(100 * 1024);
        QVERIFY(!Archivos::CopiaArchivo(dir.filePath("grande"), dir.filePath("destino")));
    }
    QCOMPARE(huella(dir.filePath("destino")), antes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);    // no temporary left
}

void tst_archivos::ubicacionPorDefecto_data() {
    // Each row gives the text of config.ini, or "-" to write no file at all.
    QTest::addColumn<QByteArray>("ini");     // "-" when there is no file
    QTest::newRow("sin archivo") << QByteArray("-");
    QTest::newRow("sin sección") << QByteArray("[Otra]\nDirCopia=/x\n");
    QTest::newRow("carpeta en blanco") << QByteArray("[CopiaBD]\nDirCopia=   \nNombreCopia=  \n");
}

// A missing file, section or value gives the settings folder and no name.
void tst_archivos::ubicacionPorDefecto() {
    QFETCH(QByteArray, ini);
    Entorno e;
    Backup b;
    // The folder has to exist before escribe can place config.ini in it.
    QDir().mkpath(b.DameDirectorioAplicacion());
    if (ini != "-") escribe(QDir(b.DameDirectorioAplicacion()).filePath("config.ini"), ini);
    b.load();
    // Each queued entry in e.rutas answers one file dialog, and an empty path stands for the user
    // cancelling it.
    e.rutas << QString();    // the dialog is cancelled
    b.CmdCopiaseguridad_Click();
    QCOMPARE(e.dialogos.size(), 1);
    QCOMPARE(e.dialogos[0].kind, seams::FileDialogKind::Save);
    // The save dialog opens in a subfolder of Backup under the application folder, not in any
    // folder read from the file.
    QCOMPARE(e.dialogos[0].directory, QDir(appfolder::path()).filePath("Backup/10_05_2010"));
    QCOMPARE(e.dialogos[0].filter, QString("Ficheros de proyecto (*.bak)"));
    QVERIFY(e.mensajes.isEmpty());
    QVERIFY(!b.Mensaje->isVisibleTo(&b));
    // After closing, config.ini holds DirCopia set to DameDirectorioAplicacion().
    b.close();
    const QString path = QDir(b.DameDirectorioAplicacion()).filePath("config.ini");
    QCOMPARE(Archivos::LeeIni(path, "CopiaBD", "DirCopia"), b.DameDirectorioAplicacion());
    // An empty name never erases one.
    QCOMPARE(Archivos::LeeIni(path, "CopiaBD", "NombreCopia"), QString(""));
}

// The first opening creates the missing folder on load and backs up to a path without an
// extension, and the file appears with .bak added. Leaving through CmdSalir stores the folder and
// name. The second opening starts its dialog in the stored folder, and cancelling it keeps the
// stored name.
void tst_archivos::ubicacionSobreviveEntreAperturas() {
    Entorno e;
    const QString carpeta = e.temporal();
    {
        Backup b;
        QVERIFY(!QFileInfo::exists(b.DameDirectorioAplicacion()));
        b.load();
        QVERIFY(QFileInfo(b.DameDirectorioAplicacion()).isDir());     // made when missing
        e.rutas << QDir(carpeta).filePath("primera");
        b.CmdCopiaseguridad_Click();
        QCOMPARE(e.ultimoTexto(), QString("El Backup de la Base de Datos ha culminado satisfactoriamente...!!!"));
        QVERIFY(QFileInfo::exists(QDir(carpeta).filePath("primera.bak")));
        // A second backup of the same opening starts where the first went, with the date.
        e.rutas << QString();
        b.CmdCopiaseguridad_Click();
        // The second dialog's directory is built from the folder of the first backup, not from the
        // application folder.
        QCOMPARE(e.dialogos[1].directory, QDir(carpeta).filePath("10_05_2010"));
        b.CmdSalir->click();
    }
    const QString ini = QDir(appfolder::path()).filePath("Backup/config.ini");
    QCOMPARE(Archivos::LeeIni(ini, "CopiaBD", "DirCopia"), carpeta);
    QCOMPARE(Archivos::LeeIni(ini, "CopiaBD", "NombreCopia"), QString("primera.bak"));
    {
        Backup b;
        b.load();
        e.rutas << QString();
        b.CmdCopiaseguridad_Click();
        QCOMPARE(e.dialogos.last().directory, QDir(carpeta).filePath("10_05_2010"));
        b.close();
    }
    QCOMPARE(Archivos::LeeIni(ini, "CopiaBD", "NombreCopia"), QString("primera.bak"));
}

// The restore screen keeps its memory in the data folder, not in Backup.
void tst_archivos::restauracionUsaSuPropioIni() {
    Entorno e;
    e.ingresaUsuario("ADMIN", "99999999");
    QDir().mkpath(appfolder::file("Backup"));
    // A name planted in Backup/config.ini must not reach the restore screen, which reads its own
    // config.ini.
    QVERIFY(Archivos::EscribeIni("CopiaBD", "NombreCopia", "otra.bak", appfolder::file("Backup/config.ini")));
    frmRestaurar r;
    QCOMPARE(r.DameDirectorioAplicacion(), appfolder::path() + "/");
    r.load();
    e.rutas << QString();
    r.CmdRecuperar_Click();
    QCOMPARE(e.dialogos[0].kind, seams::FileDialogKind::Open);
    QCOMPARE(e.dialogos[0].directory, appfolder::path() + "/");
    QCOMPARE(e.dialogos[0].filter, QString("Backup (*.bak);;Todos los archivos (*)"));
    QCOMPARE(e.ultimoTexto(), QString::fromUtf8("Restauración de la base de datos cancelada por el usuario"));
    QCOMPARE(e.mensajes.last().title, QString("Sistema"));
    // Cancelling the restore leaves the system database connection open.
    QVERIFY(gConexion.isOpen());
    r.close();
    // Closing writes the restore screen's own config.ini in the data folder, with the data folder
    // as DirCopia and no name.
    QCOMPARE(Archivos::LeeIni(appfolder::file("config.ini"), "CopiaBD", "DirCopia"), appfolder::path() + "/");
    QCOMPARE(Archivos::LeeIni(appfolder::file("config.ini"), "CopiaBD", "NombreCopia"), QString(""));
}

// The folder Backup and both config.ini are the owner's alone, even when the
// process runs with an open umask; a Backup folder left open is closed.
void tst_archivos::soloElDuenoLeeLaMemoria() {
    Entorno e;
    const QFileDevice::Permissions ajenos = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // umask(0) stops the process mask from narrowing permissions, so any file or folder made with
    // group or other bits would show them. Removing Backup first makes load create it again.
    const mode_t antes = ::umask(0);
    QDir(appfolder::file("Backup")).removeRecursively();
    {
        Backup b;
        b.load();
        b.close();
    }
    {
        frmRestaurar r;
        r.load();
        r.close();
    }
    ::umask(antes);
    for (const QString& f : {QString("Backup"), QString("Backup/config.ini"), QString("config.ini")}) {
        QVERIFY2(QFileInfo::exists(appfolder::file(f)), qPrintable(f));
        QVERIFY2((QFileInfo(appfolder::file(f)).permissions() & ajenos) == QFileDevice::Permissions(), qPrintable(f));
    }
    // Widens the folder's permissions, so the next load has to narrow them again to the owner
    // alone.
    QVERIFY(QFile::setPermissions(appfolder::file("Backup"), QFileDevice::Permissions(0x7777)));
    Backup b;
    b.load();
    QCOMPARE(QFileInfo(appfolder::file("Backup")).permissions() & ajenos, QFileDevice::Permissions());
}

QTEST_MAIN(tst_archivos)
#include "tst_archivos.moc"
