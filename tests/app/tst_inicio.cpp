// A start clears what a send, a receive or a catalog update killed halfway
// left: the folder each made for itself in its working folder (a send's
// holds the plain dBase files, documents and password values among them, and
// the archive), but only once the data folder's lock is its own. Whatever
// else lies in the working folders (a package or a REGIS.DBF put there by
// hand, a link named as a run's folder) stays as it is.
#include "app/inicio.h"
#include "core/globales.h"
#include "exchange/envio.h"
#include "exchange/paquete.h"
#include "platform/appfolder.h"
#include "platform/dbf.h"
#include "platform/folderlock.h"
#include "platform/settings.h"
#include "support/entorno.h"
#include "support/foto.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kNombre = "4110210052010";

// A send run by another process, a copy of the program with its own
// connection, up to the moment named: there it says so and waits to be
// killed as a kill -9 would kill it, with no chance to clean up.
class EnvioMatado {
public:
    enum class Momento {
        Empaquetado,     // the archive packed, the marking open, the copy next
        Pregunta,        // the question whether to replace the package at the destination
    };
    EnvioMatado(const envio::Pedido& pedido, Momento momento) {
        int tubo[2];
        if (::pipe(tubo) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(tubo[0]);
            Database propia;
            propia.open(gConexion.path(), InstallationSettings::current().databasePassword);
            Espera espera(tubo[1], momento);
            envio::Envia(propia, pedido, espera);
            (void)!::write(tubo[1], "0", 1);     // it ended without reaching the moment
            ::_exit(1);
        }
        ::close(tubo[1]);
        char r = 0;
        m_llego = m_pid > 0 && ::read(tubo[0], &r, 1) == 1 && r == '1';
        ::close(tubo[0]);
    }
    bool llego() const { return m_llego; }
    void mata() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    ~EnvioMatado() { mata(); }
    EnvioMatado(const EnvioMatado&) = delete;
    EnvioMatado& operator=(const EnvioMatado&) = delete;

private:
    class Espera : public envio::Avisos {
    public:
        Espera(int tubo, Momento m) : m_tubo(tubo), m_momento(m) {}
        void progreso(int p) override {
            if (p == 80 && m_momento == Momento::Empaquetado) espera();
        }
        bool reintenta(const QString&) override { return false; }
        bool reemplaza() override {
            if (m_momento == Momento::Pregunta) espera();
            return false;
        }

    private:
        [[noreturn]] void espera() {
            (void)!::write(m_tubo, "1", 1);
            for (;;) ::pause();
        }
        int m_tubo;
        Momento m_momento;
    };

    pid_t m_pid = -1;
    bool m_llego = false;
};

// The same without a run's folder (its name and what lies below it).
QMap<QString, QByteArray> sinCorrida(QMap<QString, QByteArray> c, const QString& corrida) {
    for (const QString& k : c.keys())
        if (k == corrida || k.startsWith(corrida + '/')) c.remove(k);
    return c;
}

void escribe(const QString& ruta, const QByteArray& bytes) {
    QVERIFY(QDir().mkpath(QFileInfo(ruta).absolutePath()));
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

int pendientes() { return gConexion.scalar("SELECT count(*) FROM Registro WHERE CCtrlEnvio = '0'").toInt(); }

}  // namespace

class tst_inicio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void restosDeCorridasInterrumpidas_data();
    void restosDeCorridasInterrumpidas();
};

void tst_inicio::restosDeCorridasInterrumpidas_data() {
    QTest::addColumn<int>("momento");
    QTest::addColumn<bool>("otraCopia");     // another running copy holds the data folder
    QTest::newRow("envío matado en su pregunta") << int(EnvioMatado::Momento::Pregunta) << false;
    QTest::newRow("envío matado con el archivo empaquetado") << int(EnvioMatado::Momento::Empaquetado) << false;
    QTest::newRow("otra copia tiene la carpeta") << int(EnvioMatado::Momento::Pregunta) << true;
}

void tst_inicio::restosDeCorridasInterrumpidas() {
    QFETCH(int, momento);
    QFETCH(bool, otraCopia);
    Entorno e;
    e.configuraPunto(4, 11, "01", "01", 1102);
    e.ingresaUsuario("mnunez", "40000001", "Secreta-2010");
    gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CCtrlEnvio) "
                   "VALUES (1102, '000001', '2010-05-03', 1, '41234567', '0')");
    const QString staging = appfolder::file(QString::fromLatin1(paquete::kCarpetaStaging));
    const QString trabajo = appfolder::file("Trabajo");
    const QString usb = QDir(e.temporal()).filePath("usb");
    // what the user (or an older version) put in the working folders
    escribe(QDir(staging).filePath("4110203052010.zip"), "paquete de marzo, marcado como enviado");
    escribe(QDir(staging).filePath("REGIS.DBF"), "puesto a mano");
    escribe(QDir(staging).filePath("nota.txt"), "nota");
    escribe(QDir(staging).filePath("guardado/REGIS.DBF"), "guardado");
    escribe(QDir(usb).filePath("REGIS.DBF"), "en la memoria USB");
    QVERIFY(QFile::link(usb, QDir(staging).filePath(".envio-EnlaceAb")));     // named as a run's folder
    escribe(QDir(trabajo).filePath("INTEGRAN.DBF"), "puesto a mano");
    // a receive killed while it imported
    escribe(QDir(trabajo).filePath(".recepcion-Ab3dE5fG/REGIS.DBF"), "extraido");

    // the destination already holds the package when the send must ask
    const auto m = EnvioMatado::Momento(momento);
    const QString destino = QDir(e.temporal()).filePath("destino");
    if (m == EnvioMatado::Momento::Pregunta) escribe(QDir(destino).filePath(kNombre + ".zip"), "el de ayer");
    QVERIFY(QDir().mkpath(destino));
    const int antes = pendientes();
    EnvioMatado envio({{QDate(2008, 2, 7), QDate(2010, 5, 10), true}, kNombre, staging, destino,
                       InstallationSettings::current().packagePassword},
                      m);
    QVERIFY(envio.llego());

    // the killed send's own folder, with the plain files in it
    QStringList corridas;
    for (const QFileInfo& n : QDir(staging).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!n.isSymLink() && QRegularExpression(R"(^\.envio-[A-Za-z0-9]{8}$)").match(n.fileName()).hasMatch())
            corridas << n.fileName();
    QCOMPARE(corridas.size(), 1);
    const QDir corrida(QDir(staging).filePath(corridas[0]));
    QCOMPARE(corrida.entryList(QDir::Files, QDir::Name), (QStringList{kNombre + ".zip", "ELIMINA.DBF", "INTEGRAN.DBF",
                                                                      "REGIS.DBF", "SISTEMA.DBF", "USUARIO.DBF",
                                                                      "VACUNA.DBF"}));
    {
        DbfTable regis(corrida.filePath("REGIS.DBF"));
        QVERIFY(regis.next());
        QCOMPARE(regis.value("CNroDNI").toString(), QString("41234567"));
        DbfTable usuarios(corrida.filePath("USUARIO.DBF"));
        QStringList nombres;
        while (usuarios.next()) nombres << usuarios.value("CUsuario").toString();
        QVERIFY2(nombres.contains("mnunez"), qPrintable(nombres.join(',')));
    }
    envio.mata();
    QCOMPARE(pendientes(), antes);     // nothing was marked
    const auto enStaging = contenido(staging), enTrabajo = contenido(trabajo), enUsb = contenido(usb);

    FolderLock otra;
    if (otraCopia) QVERIFY(otra.tryLock(e.carpeta()));
    FolderLock bloqueo;
    QCOMPARE(TomaCarpetaDatosYLimpia(bloqueo), !otraCopia);
    if (otraCopia) {
        // that copy may be packing there right now
        QCOMPARE(contenido(staging), enStaging);
        QCOMPARE(contenido(trabajo), enTrabajo);
        QCOMPARE(e.ultimoTexto(), QString::fromUtf8("El sistema ya se está ejecutando con esta base de datos."));
    } else {
        QCOMPARE(contenido(staging), sinCorrida(enStaging, corridas[0]));
        QCOMPARE(contenido(trabajo), sinCorrida(enTrabajo, ".recepcion-Ab3dE5fG"));
        QVERIFY(e.mensajes.isEmpty());
        // no plain dBase file of the send is left anywhere in the staging folder
        QStringList dbf;
        for (const QString& k : contenido(staging).keys())
            if (k.endsWith(".DBF", Qt::CaseInsensitive)) dbf << k;
        QCOMPARE(dbf, (QStringList{"REGIS.DBF", "guardado/REGIS.DBF"}));
    }
    QCOMPARE(contenido(usb), enUsb);
    QCOMPARE(pendientes(), antes);
}

QTEST_MAIN(tst_inicio)
#include "tst_inicio.moc"
