// The first start's installation of the data folder: starts that run at the
// same moment (real processes, their copies slowed down) leave one complete
// data folder and no copy behind; a copy left by a killed start goes at a
// later start, and a copy still being filled is never touched.
#include "platform/appfolder.h"
#include "support/foto.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The names beside the data folder that a start's copy has.
QStringList copias(const QString& datos) {
    const QFileInfo fi(datos);
    return QDir(fi.absolutePath())
        .entryList({fi.fileName() + QString::fromLatin1(appfolder::kCopyInfix) + "*"},
                   QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Delivered files as an installation has them: a few, one of them large, and
// a folder of templates.
void creaAssets(const QString& assets) {
    QDir().mkpath(assets + "/plantillas");
    const QStringList nombres{"instalacion.ini", "RUZOZUV.db", "Libro1.xlsx", "reporte1.rpt", "reporte2.rpt",
                              "reporte3.rpt", "reporte4.rpt", "reporte5.rpt", "plantillas/a.xlsx",
                              "plantillas/b.xlsx", "plantillas/c.xlsx", ".oculto"};
    for (int i = 0; i < nombres.size(); ++i) {
        QFile f(QDir(assets).filePath(nombres[i]));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray datos(i == 1 ? 512 * 1024 : 1000 + 37 * i, '\0');
        for (char& c : datos) c = char(QRandomGenerator::global()->generate());
        f.write(datos);
    }
}

// How each file copy of a start in a child process is slowed down: a pause,
// or a wait for a byte (or the end) of a pipe that the test holds.
int gPausaUs = 0;
int gRetenido = -1;
void frenaCopia() {
    if (gPausaUs) ::usleep(useconds_t(gPausaUs));
    char c;
    if (gRetenido >= 0 && ::read(gRetenido, &c, 1) <= 0) {
        ::close(gRetenido);
        gRetenido = -1;
    }
}

// A start in a process of its own: it waits until its `salida` pipe is
// closed, installs, and writes '1' (installed), '0' (found the folder) or
// 'E' (failed) to its answer pipe.
class Inicio {
public:
    Inicio(const QString& assets, const QString& datos, int pausaUs, bool retenido = false) {
        int salida[2], respuesta[2], reten[2] = {-1, -1};
        if (::pipe(salida) != 0 || ::pipe(respuesta) != 0 || (retenido && ::pipe(reten) != 0)) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(salida[1]);
            ::close(respuesta[0]);
            if (retenido) ::close(reten[1]);
            char c;
            (void)!::read(salida[0], &c, 1);
            gPausaUs = pausaUs;
            gRetenido = reten[0];
            appfolder::setAfterEachCopy(frenaCopia);
            appfolder::set(datos);
            char r = 'E';
            try {
                r = appfolder::installIfMissing(assets) ? '1' : '0';
            } catch (const std::exception&) {
            }
            (void)!::write(respuesta[1], &r, 1);
            ::_exit(0);
        }
        ::close(salida[0]);
        ::close(respuesta[1]);
        if (retenido) ::close(reten[0]);
        m_salida = salida[1];
        m_respuesta = respuesta[0];
        m_reten = reten[1];
    }
    ~Inicio() {
        arranca();
        suelta();
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_respuesta >= 0) ::close(m_respuesta);
    }
    Inicio(const Inicio&) = delete;
    Inicio& operator=(const Inicio&) = delete;

    void arranca() {
        if (m_salida >= 0) ::close(m_salida);
        m_salida = -1;
    }
    void suelta() {     // a held copy goes on to its end
        if (m_reten >= 0) ::close(m_reten);
        m_reten = -1;
    }
    // The start's answer once it ended, and its exit status.
    char respuesta(int* estado = nullptr) {
        char r = '-';
        if (m_respuesta < 0 || ::read(m_respuesta, &r, 1) != 1) r = '-';
        int e = -1;
        if (m_pid > 0 && ::waitpid(m_pid, &e, 0) == m_pid) m_pid = -1;
        if (estado) *estado = e;
        return r;
    }
    void mata() {     // as a kill -9: no chance to clean up
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_salida = -1, m_respuesta = -1, m_reten = -1;
};

// The folder of a held start's copy, once it has a file in it.
QString copiaEnCurso(const QString& datos) {
    for (const QString& c : copias(datos)) {
        const QString ruta = QDir(QFileInfo(datos).absolutePath()).filePath(c);
        if (QDir(ruta).entryList(QDir::Files | QDir::Hidden).size() >= 2) return ruta;     // its lock and a file
    }
    return QString();
}

void envejece(const QString& ruta, int segundos) {
    struct timespec t[2];
    ::clock_gettime(CLOCK_REALTIME, &t[0]);
    t[0].tv_sec -= segundos;
    t[1] = t[0];
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(ruta).constData(), t, AT_SYMLINK_NOFOLLOW), 0);
}

}  // namespace

class tst_instalacion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dosIniciosALaVez_data();
    void dosIniciosALaVez();
    void copiaDeUnInicioMuerto();
    void copiaEnCursoNoSeToca();
    void copiasDejadas_data();
    void copiasDejadas();
};

// Two starts on a machine where the data folder is not there yet, many rounds:
// one installs, the other finds the folder; the folder holds every delivered
// file, byte for byte, and nothing else; no copy stays.
void tst_instalacion::dosIniciosALaVez_data() {
    QTest::addColumn<int>("separacionUs");     // between the two starts
    QTest::addColumn<int>("pausaUs");          // after each file copied
    QTest::newRow("a la vez") << 0 << 2000;
    QTest::newRow("a la vez, sin pausa") << 0 << 0;
    QTest::newRow("el segundo mientras el primero copia") << 8000 << 2000;
    QTest::newRow("el segundo cuando el primero termina") << 25000 << 2000;
}

void tst_instalacion::dosIniciosALaVez() {
    QFETCH(int, separacionUs);
    QFETCH(int, pausaUs);
    QTemporaryDir dir;
    const QString assets = dir.filePath("assets");
    creaAssets(assets);
    const auto entregado = contenido(assets);
    for (int ronda = 0; ronda < 6; ++ronda) {
        const QString datos = dir.filePath(QString("home%1/Kelto/VacunaKelto").arg(ronda));
        Inicio a(assets, datos, pausaUs), b(assets, datos, pausaUs);
        a.arranca();
        if (separacionUs) ::usleep(useconds_t(separacionUs));
        b.arranca();
        int ea = -1, eb = -1;
        const QString respuestas = QString(QChar(a.respuesta(&ea))) + QChar(b.respuesta(&eb));
        QVERIFY2(respuestas == "10" || respuestas == "01", qPrintable(QString("ronda %1: %2").arg(ronda).arg(respuestas)));
        QVERIFY(WIFEXITED(ea) && WEXITSTATUS(ea) == 0 && WIFEXITED(eb) && WEXITSTATUS(eb) == 0);
        QCOMPARE(contenido(datos), entregado);
        QCOMPARE(copias(datos), QStringList());
        QCOMPARE(QFile::permissions(datos + "/instalacion.ini") & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }
}

// A start killed while copying leaves its copy; the next start removes it
// and installs.
void tst_instalacion::copiaDeUnInicioMuerto() {
    QTemporaryDir dir;
    const QString assets = dir.filePath("assets");
    creaAssets(assets);
    const QString datos = dir.filePath("Kelto/VacunaKelto");
    Inicio muerto(assets, datos, 0, true);
    muerto.arranca();
    QTRY_VERIFY(!copiaEnCurso(datos).isEmpty());
    muerto.mata();
    QCOMPARE(copias(datos).size(), 1);
    QVERIFY(!QFileInfo::exists(datos));

    appfolder::set(datos);
    QVERIFY(appfolder::installIfMissing(assets));
    QCOMPARE(contenido(datos), contenido(assets));
    QCOMPARE(copias(datos), QStringList());
}

// A start that is still filling its copy keeps it while another start
// installs (and while later starts look), then finds the folder there and
// removes its own copy.
void tst_instalacion::copiaEnCursoNoSeToca() {
    QTemporaryDir dir;
    const QString assets = dir.filePath("assets");
    creaAssets(assets);
    const QString datos = dir.filePath("Kelto/VacunaKelto");
    Inicio lento(assets, datos, 0, true);
    lento.arranca();
    QTRY_VERIFY(!copiaEnCurso(datos).isEmpty());
    const QString suya = copiaEnCurso(datos);
    const auto antes = contenido(suya);

    appfolder::set(datos);
    QVERIFY(appfolder::installIfMissing(assets));
    QVERIFY(!appfolder::installIfMissing(assets));
    QCOMPARE(copias(datos), QStringList{QFileInfo(suya).fileName()});
    QCOMPARE(contenido(suya), antes);

    lento.suelta();
    int estado = -1;
    QCOMPARE(lento.respuesta(&estado), '0');
    QVERIFY(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    QCOMPARE(copias(datos), QStringList());
    QCOMPARE(contenido(datos), contenido(assets));
}

// What a start finds beside the data folder with a copy's name, and whether
// it goes: only a real folder of this user whose start is gone.
void tst_instalacion::copiasDejadas_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("quitada");
    QTest::addColumn<bool>("conCarpeta");     // the data folder is there already
    QTest::newRow("copia con su candado libre") << "libre" << true << false;
    QTest::newRow("copia con su candado libre, carpeta ya instalada") << "libre" << true << true;
    QTest::newRow("copia sin candado, vieja") << "vieja" << true << false;
    QTest::newRow("copia sin candado, recién hecha") << "reciente" << false << false;
    // A start between making its lock file and locking it: the file has not
    // taken its name yet, so the copy is one without a lock file.
    QTest::newRow("copia con su candado a medio hacer, recién hecha") << "a medio hacer" << false << false;
    QTest::newRow("copia con su candado a medio hacer, vieja") << "a medio hacer, vieja" << true << false;
    QTest::newRow("enlace con nombre de copia") << "enlace" << false << false;
    QTest::newRow("archivo con nombre de copia") << "archivo" << false << false;
    QTest::newRow("copia de otro usuario") << "ajena" << false << false;
    QTest::newRow("copia de otra carpeta de datos") << "otra" << false << false;
    QTest::newRow("candado dejado en la carpeta de datos") << "candado" << true << true;
}

void tst_instalacion::copiasDejadas() {
    QFETCH(QString, caso);
    QFETCH(bool, quitada);
    QFETCH(bool, conCarpeta);
    QTemporaryDir dir;
    const QString assets = dir.filePath("assets");
    creaAssets(assets);
    const QString datos = dir.filePath("Kelto/VacunaKelto");
    QVERIFY(QDir().mkpath(dir.filePath("Kelto")));
    if (conCarpeta) {
        appfolder::set(datos);
        QVERIFY(appfolder::installIfMissing(assets));
    }
    const QString infijo = QString::fromLatin1(appfolder::kCopyInfix);
    QString dejada = datos + infijo + "4242-aB3xYz";
    const QString destino = dir.filePath("destino");     // where a link leads
    QVERIFY(QDir().mkpath(destino));
    auto candadoEn = [](const QString& carpeta) {
        QFile f(QDir(carpeta).filePath(QString::fromLatin1(appfolder::kCopyLock)));
        return f.open(QIODevice::WriteOnly);
    };
    auto conArchivo = [](const QString& carpeta) {
        QFile f(QDir(carpeta).filePath("RUZOZUV.db"));
        return f.open(QIODevice::WriteOnly) && f.write("a medias") > 0;
    };
    if (caso == "libre" || caso == "ajena") {
        QVERIFY(QDir().mkdir(dejada) && candadoEn(dejada) && conArchivo(dejada));
        if (caso == "ajena") {
            if (geteuid() != 0) QSKIP("only root can give a folder to another user");
            QCOMPARE(::chown(QFile::encodeName(dejada).constData(), 65534, 65534), 0);
        }
    } else if (caso == "vieja" || caso == "reciente") {
        QVERIFY(QDir().mkdir(dejada));
        envejece(dejada, caso == "vieja" ? appfolder::kCopyWithoutLockAge + 60 : 5);
    } else if (caso.startsWith("a medio hacer")) {
        QVERIFY(QDir().mkdir(dejada) && conArchivo(dejada));
        QFile f(QDir(dejada).filePath(QString::fromLatin1(appfolder::kCopyLockNew)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        envejece(dejada, caso.endsWith("vieja") ? appfolder::kCopyWithoutLockAge + 60 : 5);
    } else if (caso == "enlace") {
        QVERIFY(candadoEn(destino) && conArchivo(destino));
        QVERIFY(QFile::link(destino, dejada));
    } else if (caso == "archivo") {
        QFile f(dejada);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (caso == "otra") {
        dejada = dir.filePath("Kelto/OtraKelto") + infijo + "1-abcdef";
        QVERIFY(QDir().mkdir(dejada) && candadoEn(dejada));
    } else if (caso == "candado") {
        dejada = QDir(datos).filePath(QString::fromLatin1(appfolder::kCopyLock));
        QFile f(dejada);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const auto delDestino = contenido(destino);

    appfolder::set(datos);
    QCOMPARE(appfolder::installIfMissing(assets), !conCarpeta);
    QCOMPARE(!QFileInfo::exists(dejada) && !QFileInfo(dejada).isSymLink(), quitada);
    QCOMPARE(contenido(datos), contenido(assets));
    QCOMPARE(contenido(destino), delDestino);
}

QTEST_MAIN(tst_instalacion)
#include "tst_instalacion.moc"
