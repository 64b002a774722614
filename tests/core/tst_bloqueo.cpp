// One running program per data folder: a second start on the same folder is
// told and stops before the database; a lock left by a process that died
// never keeps the next start out.
#include "core/arranque.h"
#include "core/globales.h"
#include "platform/appfolder.h"
#include "platform/folderlock.h"
#include "support/entorno.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

const char* kYaAbierto = "El sistema ya se está ejecutando con esta base de datos.";

// Another process that takes the folder's lock as the program does (flock on
// the same file) and keeps it until it is killed.
class OtroPrograma {
public:
    explicit OtroPrograma(const QString& carpeta) {
        m_p.start("/usr/bin/python3",
                  {"-c",
                   "import fcntl, os, sys, time\n"
                   "fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o600)\n"
                   "fcntl.flock(fd, fcntl.LOCK_EX)\n"
                   "print('tomado', flush=True)\n"
                   "time.sleep(120)\n",
                   QDir(carpeta).filePath(QString::fromLatin1(kLockFile))});
    }
    bool espera() { return m_p.waitForReadyRead(20000) && m_p.readAll().startsWith("tomado"); }
    void mata() {
        m_p.kill();
        m_p.waitForFinished(20000);
    }
    ~OtroPrograma() {
        if (m_p.state() != QProcess::NotRunning) mata();
    }

private:
    QProcess m_p;
};

QByteArray huellaBase(const QString& carpeta) {
    QFile f(QDir(carpeta).filePath(QString::fromLatin1(kArchivoBaseDatos)));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}  // namespace

class tst_bloqueo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unaCopiaPorCarpeta();
    void segundoInicioTermina();
    void bloqueoDeUnProcesoMuertoNoImpide();
};

void tst_bloqueo::unaCopiaPorCarpeta() {
    QTemporaryDir dir;
    FolderLock a, b;
    QVERIFY(a.tryLock(dir.path()));
    QVERIFY(!b.tryLock(dir.path()));
    QVERIFY(b.heldElsewhere());
    a.unlock();
    QVERIFY(b.tryLock(dir.path()));
    QTemporaryDir otra;     // another data folder is another program's
    QVERIFY(a.tryLock(otra.path()));
}

void tst_bloqueo::segundoInicioTermina() {
    Entorno e(false);
    const QByteArray antes = huellaBase(e.carpeta());
    QVERIFY(!antes.isEmpty());
    OtroPrograma otro(e.carpeta());
    QVERIFY(otro.espera());
    FolderLock bloqueo;
    QVERIFY(!TomaCarpetaDatos(bloqueo));
    QCOMPARE(e.textos(), QStringList{QString::fromUtf8(kYaAbierto)});
    QVERIFY(!bloqueo.isLocked());
    QVERIFY(!gConexion.isOpen());
    QCOMPARE(huellaBase(e.carpeta()), antes);
    // in this process, a second holder of the same folder is told too
    otro.mata();
    FolderLock primero, segundo;
    QVERIFY(TomaCarpetaDatos(primero));
    e.limpiaMensajes();
    QVERIFY(!TomaCarpetaDatos(segundo));
    QCOMPARE(e.textos(), QStringList{QString::fromUtf8(kYaAbierto)});
}

void tst_bloqueo::bloqueoDeUnProcesoMuertoNoImpide() {
    Entorno e(false);
    {
        OtroPrograma otro(e.carpeta());
        QVERIFY(otro.espera());
        otro.mata();     // killed: no chance to clean up
    }
    QVERIFY(QFile::exists(QDir(e.carpeta()).filePath(QString::fromLatin1(kLockFile))));
    FolderLock bloqueo;
    QVERIFY(TomaCarpetaDatos(bloqueo));
    QVERIFY(bloqueo.isLocked());
    QVERIFY(e.mensajes.isEmpty());
}

QTEST_MAIN(tst_bloqueo)
#include "tst_bloqueo.moc"
