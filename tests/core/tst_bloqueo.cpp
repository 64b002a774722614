// One running program per data folder: a second start on the same folder is
// told and stops before the database, whatever became of the files inside
// the folder; a folder that cannot be locked stops the start too; a lock left
// by a process that died never keeps the next start out.
#include "core/arranque.h"
#include "core/globales.h"
#include "platform/appfolder.h"
#include "platform/folderlock.h"
#include "support/entorno.h"
#include "support/foto.h"
#include "support/usuariocomun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* kYaAbierto = "El sistema ya se está ejecutando con esta base de datos.";

// Another running copy of the program: a child process that takes the data
// folder's lock with the program's own routine and keeps it until it is
// killed (or the test ends).
class OtroPrograma {
public:
    explicit OtroPrograma(const QString& carpeta) {
        int tubo[2];
        if (::pipe(tubo) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(tubo[0]);
            FolderLock bloqueo;
            const char r = bloqueo.tryLock(carpeta) ? '1' : '0';
            (void)!::write(tubo[1], &r, 1);
            ::close(tubo[1]);
            for (;;) ::pause();
        }
        ::close(tubo[1]);
        char r = 0;
        m_tomado = m_pid > 0 && ::read(tubo[0], &r, 1) == 1 && r == '1';
        ::close(tubo[0]);
    }
    bool tomado() const { return m_tomado; }
    void mata() {     // as a kill -9: no chance to clean up
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    ~OtroPrograma() { mata(); }
    OtroPrograma(const OtroPrograma&) = delete;
    OtroPrograma& operator=(const OtroPrograma&) = delete;

private:
    pid_t m_pid = -1;
    bool m_tomado = false;
};

// What a start made of the data folder: whether it took it, and the boxes it showed.
struct Inicio {
    bool tomado = false;
    QStringList textos;
    QStringList titulos;
};

// A start's TomaCarpetaDatos, in this process or as an ordinary user.
Inicio inicia(Entorno& e, bool usuarioComun) {
    e.limpiaMensajes();
    auto toma = [&e] {
        FolderLock bloqueo;
        QStringList lineas{TomaCarpetaDatos(bloqueo) ? "1" : "0"};
        for (const auto& m : e.mensajes) lineas << m.title << m.text;
        return lineas.join('\n');
    };
    const QStringList lineas = (usuarioComun ? comoUsuarioComun(toma) : toma()).split('\n');
    Inicio r;
    r.tomado = lineas.value(0) == "1";
    for (int i = 1; i + 1 < lineas.size(); i += 2) {
        r.titulos << lineas[i];
        r.textos << lineas[i + 1];
    }
    return r;
}

QByteArray huellaBase(const QString& carpeta) {
    QFile f(QDir(carpeta).filePath(QString::fromLatin1(kArchivoBaseDatos)));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

enum class LockFile { Enlace, EnlaceColgante, Carpeta, SoloLectura, Borrado, Tuberia, CarpetaPorEnlace, DeOtroUsuario };

// Puts in the data folder the lock file that `caso` describes (a link, a
// folder, a FIFO, one only its owner may read, one of another user), with
// the link's target in the test's temporary folder. Returns false where the
// file system refused to make it.
bool plantaArchivoDeBloqueo(LockFile caso, const Entorno& e) {
    const QString datos = e.carpeta();
    const QString lock = QDir(datos).filePath(QString::fromLatin1(kLockFile));
    const QByteArray candado = QFile::encodeName(lock);
    const QString fuera = QDir(e.temporal()).filePath("otro.txt");
    QFile(fuera).open(QIODevice::WriteOnly);
    switch (caso) {
    case LockFile::Enlace: return QFile::link(fuera, lock);
    case LockFile::EnlaceColgante: return QFile::link(fuera + ".no", lock);
    case LockFile::Carpeta: return QDir().mkdir(lock);
    case LockFile::Tuberia: return ::mkfifo(candado.constData(), 0600) == 0;
    case LockFile::SoloLectura:
        QFile(lock).open(QIODevice::WriteOnly);
        if (::chmod(candado.constData(), 0400) != 0) return false;
        daCarpetaAlUsuarioComun(datos);
        return true;
    case LockFile::Borrado: return QFile(lock).open(QIODevice::WriteOnly);
    case LockFile::DeOtroUsuario:
        QFile(lock).open(QIODevice::WriteOnly);
        return ::chown(candado.constData(), 65534, 65534) == 0;
    case LockFile::CarpetaPorEnlace: return true;
    }
    return false;
}

}  // namespace

class tst_bloqueo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unaCopiaPorCarpeta();
    void segundoInicioTermina();
    void segundoInicioRechazadoHagaLoQueHagaElArchivo_data();
    void segundoInicioRechazadoHagaLoQueHagaElArchivo();
    void carpetaQueNoSePuedeAsegurar_data();
    void carpetaQueNoSePuedeAsegurar();
    void bloqueoDeUnProcesoMuertoNoImpide();
    void carpetaDeRed_data();
    void carpetaDeRed();
    void carpetaDeRedArchivoManipulado_data();
    void carpetaDeRedArchivoManipulado();
    void motivosEnCastellano_data();
    void motivosEnCastellano();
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
    // nothing is written into the folder to hold it
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
}

void tst_bloqueo::segundoInicioTermina() {
    Entorno e(false);
    const QByteArray antes = huellaBase(e.carpeta());
    QVERIFY(!antes.isEmpty());
    OtroPrograma otro(e.carpeta());
    QVERIFY(otro.tomado());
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

// While a first copy runs, whatever is done to the lock file of earlier
// versions (or however the folder is reached), a second start is refused
// with the database and the folder untouched; once the first copy is killed,
// the next start takes the folder.
void tst_bloqueo::segundoInicioRechazadoHagaLoQueHagaElArchivo_data() {
    QTest::addColumn<LockFile>("caso");
    QTest::addColumn<bool>("sinPrivilegios");     // the second start runs without privileges
    QTest::newRow("enlace a un archivo") << LockFile::Enlace << false;
    QTest::newRow("enlace colgante") << LockFile::EnlaceColgante << false;
    QTest::newRow("carpeta") << LockFile::Carpeta << false;
    QTest::newRow("solo lectura para su dueño") << LockFile::SoloLectura << true;
    QTest::newRow("borrado con la primera copia abierta") << LockFile::Borrado << false;
    QTest::newRow("tubería") << LockFile::Tuberia << false;
    QTest::newRow("carpeta de datos por un enlace") << LockFile::CarpetaPorEnlace << false;
}

void tst_bloqueo::segundoInicioRechazadoHagaLoQueHagaElArchivo() {
    QFETCH(LockFile, caso);
    QFETCH(bool, sinPrivilegios);
    Entorno e(false);
    const QString datos = e.carpeta();     // the test's folder, whatever the program is told
    const QString lock = QDir(datos).filePath(QString::fromLatin1(kLockFile));
    QVERIFY(plantaArchivoDeBloqueo(caso, e));

    OtroPrograma primera(datos);
    QVERIFY(primera.tomado());
    if (caso == LockFile::Borrado) QVERIFY(QFile::remove(lock));
    const QString enlace = QDir(e.temporal()).filePath("datos-enlace");
    if (caso == LockFile::CarpetaPorEnlace) {
        QVERIFY(QFile::link(datos, enlace));
        appfolder::set(enlace);
    }
    const QByteArray base = huellaBase(datos);
    QVERIFY(!base.isEmpty());
    const QStringList antes = foto(datos);

    const Inicio segunda = inicia(e, sinPrivilegios);
    QVERIFY(!segunda.tomado);
    QCOMPARE(segunda.textos, QStringList{QString::fromUtf8(kYaAbierto)});
    QVERIFY(!gConexion.isOpen());
    QCOMPARE(huellaBase(datos), base);
    QCOMPARE(foto(datos), antes);

    primera.mata();
    const Inicio despues = inicia(e, sinPrivilegios);
    QVERIFY(despues.tomado);
    QVERIFY(despues.textos.isEmpty());
    QCOMPARE(foto(datos), antes);
    appfolder::set(datos);
}

// A folder that cannot be locked is not worked on: the start says why and
// ends, and the folder is as it was.
void tst_bloqueo::carpetaQueNoSePuedeAsegurar_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("no existe") << "no existe" << "no existe la carpeta";
    QTest::newRow("es un archivo") << "archivo" << "no es una carpeta";
    QTest::newRow("sin permiso de lectura") << "sin lectura" << "no tiene permiso";
}

void tst_bloqueo::carpetaQueNoSePuedeAsegurar() {
    QFETCH(QString, caso);
    QFETCH(QString, motivo);
    Entorno e(false);
    const QString datos = e.carpeta();     // the test's folder, whatever the program is told
    QString carpeta = datos;
    bool sinPrivilegios = false;
    if (caso == "no existe") {
        carpeta = QDir(e.temporal()).filePath("falta");
    } else if (caso == "archivo") {
        carpeta = QDir(e.temporal()).filePath("un-archivo");
        QFile(carpeta).open(QIODevice::WriteOnly);
    } else {
        // its owner may still enter it, and write, but not list it
        sinPrivilegios = true;
        daCarpetaAlUsuarioComun(datos);
        QCOMPARE(::chmod(QFile::encodeName(carpeta).constData(), 0300), 0);
    }
    appfolder::set(carpeta);
    const QStringList antes = foto(datos);
    const QStringList temporalAntes = foto(e.temporal());

    const Inicio inicio = inicia(e, sinPrivilegios);
    QVERIFY(!inicio.tomado);
    QCOMPARE(inicio.textos, QStringList{QString::fromUtf8("No se puede asegurar la carpeta de datos %1: %2")
                                            .arg(QDir::toNativeSeparators(carpeta), motivo)});
    QCOMPARE(inicio.titulos, QStringList{"Sistema"});
    QVERIFY(!gConexion.isOpen());
    ::chmod(QFile::encodeName(datos).constData(), 0700);
    QCOMPARE(foto(datos), antes);
    QCOMPARE(foto(e.temporal()), temporalAntes);
    appfolder::set(datos);
}

void tst_bloqueo::bloqueoDeUnProcesoMuertoNoImpide() {
    Entorno e(false);
    {
        OtroPrograma otro(e.carpeta());
        QVERIFY(otro.tomado());
        otro.mata();     // killed: no chance to clean up
    }
    FolderLock bloqueo;
    QVERIFY(TomaCarpetaDatos(bloqueo));
    QVERIFY(bloqueo.isLocked());
    QVERIFY(e.mensajes.isEmpty());
}

// The folder's flock refused as a network filesystem refuses it, for the
// life of the object.
class ComoEnRed {
public:
    explicit ComoEnRed(int error) { FolderLock::failFolderLockForTests(error); }
    ~ComoEnRed() { FolderLock::failFolderLockForTests(0); }
    ComoEnRed(const ComoEnRed&) = delete;
    ComoEnRed& operator=(const ComoEnRed&) = delete;
};

// On a network home the lock file stands in for the folder: a second start
// is still refused, in another process or in this one, and once the first
// copy is gone the next start takes the folder.
void tst_bloqueo::carpetaDeRed_data() {
    QTest::addColumn<int>("error");
    QTest::newRow("NFS o SMB: EBADF") << int(EBADF);
    QTest::newRow("sin bloqueos de carpeta: ENOLCK") << int(ENOLCK);
    QTest::newRow("no admitido: EOPNOTSUPP") << int(EOPNOTSUPP);
}

void tst_bloqueo::carpetaDeRed() {
    QFETCH(int, error);
    Entorno e(false);
    ComoEnRed red(error);
    const QString datos = e.carpeta();
    const QString lock = QDir(datos).filePath(QString::fromLatin1(kLockFile));
    const QByteArray base = huellaBase(datos);

    {     // a first start takes it through the lock file, made for its owner only
        FolderLock primero;
        QVERIFY(TomaCarpetaDatos(primero));
        QVERIFY(primero.throughLockFile());
        QVERIFY(e.mensajes.isEmpty());
        const QFileInfo fi(lock);
        QVERIFY(fi.isFile() && !fi.isSymLink());
        QCOMPARE(fi.ownerId(), uint(geteuid()));
        QCOMPARE(fi.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        FolderLock segundo;     // another holder in this process
        QVERIFY(!TomaCarpetaDatos(segundo));
        QCOMPARE(e.textos(), QStringList{QString::fromUtf8(kYaAbierto)});
    }

    OtroPrograma primera(datos);
    QVERIFY(primera.tomado());
    const QStringList antes = foto(datos);
    const Inicio segunda = inicia(e, false);
    QVERIFY(!segunda.tomado);
    QCOMPARE(segunda.textos, QStringList{QString::fromUtf8(kYaAbierto)});
    QVERIFY(!gConexion.isOpen());
    QCOMPARE(foto(datos), antes);
    QCOMPARE(huellaBase(datos), base);

    primera.mata();
    const Inicio despues = inicia(e, false);
    QVERIFY(despues.tomado);
    QVERIFY(despues.textos.isEmpty());
    QCOMPARE(foto(datos), antes);
}

// On a network home, a lock file that is not a regular file of the user's
// that can be written is refused with the reason, and nothing is created.
void tst_bloqueo::carpetaDeRedArchivoManipulado_data() {
    QTest::addColumn<LockFile>("caso");
    QTest::addColumn<bool>("sinPrivilegios");
    QTest::addColumn<QString>("motivo");
    const QString archivo = QString::fromUtf8("el archivo de bloqueo instancia.lock ");
    QTest::newRow("enlace a un archivo") << LockFile::Enlace << false << archivo + "es un enlace";
    QTest::newRow("enlace colgante") << LockFile::EnlaceColgante << false << archivo + "es un enlace";
    QTest::newRow("carpeta") << LockFile::Carpeta << false << archivo + "es una carpeta";
    QTest::newRow("tubería") << LockFile::Tuberia << false << archivo + QString::fromUtf8("no es un archivo común");
    QTest::newRow("solo lectura para su dueño") << LockFile::SoloLectura << true
                                                << archivo + "no se puede abrir para escribir";
    QTest::newRow("de otro usuario") << LockFile::DeOtroUsuario << false << archivo + "es de otro usuario";
}

void tst_bloqueo::carpetaDeRedArchivoManipulado() {
    QFETCH(LockFile, caso);
    QFETCH(bool, sinPrivilegios);
    QFETCH(QString, motivo);
    Entorno e(false);
    ComoEnRed red(EBADF);
    const QString datos = e.carpeta();
    if (caso == LockFile::DeOtroUsuario && geteuid() != 0) QSKIP("only root can give a file to another user");
    QVERIFY(plantaArchivoDeBloqueo(caso, e));
    const QStringList antes = foto(datos);
    const QStringList temporalAntes = foto(e.temporal());

    const Inicio inicio = inicia(e, sinPrivilegios);
    QVERIFY(!inicio.tomado);
    QCOMPARE(inicio.textos, QStringList{QString::fromUtf8("No se puede asegurar la carpeta de datos %1: %2")
                                            .arg(QDir::toNativeSeparators(datos), motivo)});
    QCOMPARE(inicio.titulos, QStringList{"Sistema"});
    QVERIFY(!gConexion.isOpen());
    QCOMPARE(foto(datos), antes);
    QCOMPARE(foto(e.temporal()), temporalAntes);     // a dangling link's target is not made either
}

// A lock that fails for a reason of the system's is told in Spanish, never
// in the system's English words.
void tst_bloqueo::motivosEnCastellano_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("interrumpida") << int(EINTR) << "la operación fue interrumpida; vuelva a intentarlo";
    QTest::newRow("error de disco") << int(EIO) << "error de lectura o escritura en el disco";
    QTest::newRow("red que no responde") << int(ETIMEDOUT) << "el disco de red no responde";
    QTest::newRow("red que ya no está") << int(ESTALE) << "la carpeta de red ya no está disponible";
    QTest::newRow("sin memoria") << int(ENOMEM) << "no hay memoria suficiente";
    QTest::newRow("demasiados archivos") << int(EMFILE) << "hay demasiados archivos abiertos";
    QTest::newRow("otro error") << int(EHOSTDOWN) << QString("error del sistema número %1").arg(EHOSTDOWN);
}

void tst_bloqueo::motivosEnCastellano() {
    QFETCH(int, error);
    QFETCH(QString, motivo);
    Entorno e(false);
    ComoEnRed falla(error);
    const QStringList antes = foto(e.carpeta());
    const Inicio inicio = inicia(e, false);
    QVERIFY(!inicio.tomado);
    QCOMPARE(inicio.textos, QStringList{QString::fromUtf8("No se puede asegurar la carpeta de datos %1: %2")
                                            .arg(QDir::toNativeSeparators(e.carpeta()), motivo)});
    QVERIFY(!inicio.textos.value(0).contains(QString::fromLocal8Bit(std::strerror(error)), Qt::CaseInsensitive));
    QCOMPARE(foto(e.carpeta()), antes);
}

QTEST_MAIN(tst_bloqueo)
#include "tst_bloqueo.moc"
