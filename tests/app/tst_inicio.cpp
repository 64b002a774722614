// A start clears what a send killed halfway left in its staging folder (the
// plain dBase files, documents and password values among them, and the
// archive), but only once the data folder's lock is its own.
#include "app/inicio.h"
#include "core/globales.h"
#include "exchange/envio.h"
#include "exchange/paquete.h"
#include "platform/appfolder.h"
#include "platform/dbf.h"
#include "platform/folderlock.h"
#include "platform/settings.h"
#include "support/entorno.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

const QString kNombre = "4110210052010";

// The send as the screen runs it, but at the moment the archive is packed
// (the copy to the destination comes next) it copies what the staging folder
// holds into `restos`: what a kill -9 there would leave.
class Captura : public envio::Avisos {
public:
    Captura(QString staging, QString restos) : m_staging(std::move(staging)), m_restos(std::move(restos)) {}
    void progreso(int p) override {
        if (p != 80 || m_hecho) return;
        m_hecho = true;
        QDir().mkpath(m_restos);
        for (const QString& n : QDir(m_staging).entryList(QDir::Files))
            QFile::copy(QDir(m_staging).filePath(n), QDir(m_restos).filePath(n));
    }
    bool reintenta(const QString&) override { return false; }
    bool reemplaza() override { return false; }

private:
    QString m_staging, m_restos;
    bool m_hecho = false;
};

QStringList contenido(const QString& carpeta) {
    return QDir(carpeta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

class tst_inicio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void restosDeUnEnvioInterrumpido_data();
    void restosDeUnEnvioInterrumpido();
};

void tst_inicio::restosDeUnEnvioInterrumpido_data() {
    QTest::addColumn<bool>("otraCopia");     // another running copy holds the data folder
    QTest::newRow("la carpeta es de este inicio") << false;
    QTest::newRow("otra copia la tiene") << true;
}

void tst_inicio::restosDeUnEnvioInterrumpido() {
    QFETCH(bool, otraCopia);
    Entorno e;
    e.configuraPunto(4, 11, "01", "01", 1102);
    e.ingresaUsuario("mnunez", "40000001", "Secreta-2010");
    gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CCtrlEnvio) "
                   "VALUES (1102, '000001', '2010-05-03', 1, '41234567', '0')");
    const QString staging = appfolder::file(QString::fromLatin1(paquete::kCarpetaStaging));
    const QString restos = QDir(e.temporal()).filePath("restos");
    QVERIFY(QDir().mkpath(staging));
    QVERIFY(QDir().mkpath(QDir(e.temporal()).filePath("usb")));
    Captura captura(staging, restos);
    const envio::Pedido pedido{{QDate(2008, 2, 7), QDate(2010, 5, 10), true}, kNombre, staging,
                               QDir(e.temporal()).filePath("usb"), InstallationSettings::current().packagePassword};
    QCOMPARE(int(envio::Envia(gConexion, pedido, captura).fin), int(envio::Fin::Hecho));
    QVERIFY(QDir(staging).isEmpty());

    // the send killed while it packed or checked its copy: its files stay
    const QStringList dejados = contenido(restos);
    QCOMPARE(dejados, (QStringList{kNombre + ".zip", "ELIMINA.DBF", "INTEGRAN.DBF", "REGIS.DBF", "SISTEMA.DBF",
                                   "USUARIO.DBF", "VACUNA.DBF"}));
    for (const QString& n : dejados) QVERIFY(QFile::copy(QDir(restos).filePath(n), QDir(staging).filePath(n)));
    {
        DbfTable regis(QDir(staging).filePath("REGIS.DBF"));
        QVERIFY(regis.next());
        QCOMPARE(regis.value("CNroDNI").toString(), QString("41234567"));
        DbfTable usuarios(QDir(staging).filePath("USUARIO.DBF"));
        QStringList nombres;
        while (usuarios.next()) nombres << usuarios.value("CUsuario").toString();
        QVERIFY2(nombres.contains("mnunez"), qPrintable(nombres.join(',')));
    }
    // of an older send: another name, another letter case, libzip's half-written archive
    const QStringList otros{"4110203052010.ZIP", "regis.dbf", kNombre + ".zip.aB3xY9"};
    for (const QString& n : otros) QVERIFY(QFile::copy(QDir(restos).filePath("REGIS.DBF"), QDir(staging).filePath(n)));
    // what is not a send's stays: another file, a folder and what it holds
    QFile nota(QDir(staging).filePath("nota.txt"));
    QVERIFY(nota.open(QIODevice::WriteOnly));
    nota.close();
    QVERIFY(QDir(staging).mkpath("guardado"));
    QVERIFY(QFile::copy(QDir(restos).filePath("REGIS.DBF"), QDir(staging).filePath("guardado/REGIS.DBF")));
    const QStringList antes = contenido(staging);

    FolderLock otra;
    if (otraCopia) QVERIFY(otra.tryLock(e.carpeta()));
    FolderLock bloqueo;
    QCOMPARE(TomaCarpetaDatosYLimpia(bloqueo), !otraCopia);
    if (otraCopia) {
        // that copy may be packing there right now
        QCOMPARE(contenido(staging), antes);
        QCOMPARE(e.ultimoTexto(), QString::fromUtf8("El sistema ya se está ejecutando con esta base de datos."));
    } else {
        QCOMPARE(contenido(staging), (QStringList{"guardado", "nota.txt"}));
        QCOMPARE(contenido(QDir(staging).filePath("guardado")), QStringList{"REGIS.DBF"});
        QVERIFY(e.mensajes.isEmpty());
    }
}

QTEST_MAIN(tst_inicio)
#include "tst_inicio.moc"
