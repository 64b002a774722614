// The program's working folders hold only what it made there. Each folder
// that it writes or empties without the user choosing it (VacuKELTO,
// Trabajo, Envio, Tablas, and Recepcion, which it only makes) is replaced by
// a link to a folder of the user's files named as the program's own (its
// packages, the six dBase names, a text), by a link to the data folder
// itself, by a file, or by another user's folder. Then a start, a send, a
// receive, a catalog update and a table export run, and a start again: what
// stands there (or what the link leads to) is byte for byte what it was, and
// each action either refused with the message that names the folder and
// says why, or did its work without it.
#include "app/inicio.h"
#include "core/globales.h"
#include "exchange/FrmExportar.h"
#include "exchange/envio.h"
#include "exchange/frmEnvioRango.h"
#include "exchange/frmRecepcion.h"
#include "exchange/frmactualiza.h"
#include "exchange/selectorarchivo.h"
#include "platform/appfolder.h"
#include "platform/folderlock.h"
#include "platform/settings.h"
#include "support/entorno.h"
#include "support/generador_catalogo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <unistd.h>

namespace {

// Named as the program's own files: packages, the package's six dBase
// files, a table export's, a catalog archive's, and a text.
const QStringList kDelUsuario{"4110210052010.zip", "4110210052011.zip", "respaldo_mayo.zip", "INTEGRAN.DBF",
                              "REGIS.DBF",         "VACUNA.DBF",        "SISTEMA.DBF",       "ELIMINA.DBF",
                              "USUARIO.DBF",       "REGISTRO.DBF",      "vrelesta.dbf",      "leeme.txt"};

void escribe(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(ruta));
    f.write(bytes);
}

void archivosDelUsuario(const QString& carpeta) {
    QVERIFY(QDir().mkpath(carpeta));
    for (const QString& n : kDelUsuario) escribe(QDir(carpeta).filePath(n), "del usuario: " + n.toUtf8());
}

QByteArray hash(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : "?";
}

// Every entry under a folder (a link as a link), with its content's hash;
// with `soloNombres`, only the entries of the folder itself named as the
// user's files above or ending as they do. A file: its own hash.
QMap<QString, QByteArray> huella(const QString& carpeta, bool soloNombres = false) {
    QMap<QString, QByteArray> out;
    if (!QFileInfo(carpeta).isSymLink() && QFileInfo(carpeta).isFile()) return {{QString(), hash(carpeta)}};
    QDirIterator it(carpeta, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    soloNombres ? QDirIterator::NoIteratorFlags : QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        const QFileInfo fi(ruta);
        const QString n = fi.fileName();
        if (soloNombres && !n.endsWith(".zip", Qt::CaseInsensitive) && !n.endsWith(".dbf", Qt::CaseInsensitive) &&
            !n.endsWith(".txt", Qt::CaseInsensitive))
            continue;
        QByteArray h = fi.isSymLink() ? "enlace " + fi.symLinkTarget().toUtf8() : QByteArray("carpeta");
        if (!fi.isSymLink() && fi.isFile()) h = hash(ruta);
        out.insert(QDir(carpeta).relativeFilePath(ruta), h);
    }
    return out;
}

int pendientes() { return gConexion.scalar("SELECT count(*) FROM Registro WHERE CCtrlEnvio = '0'").toInt(); }

void eligeArchivo(SelectorArchivo* s, const QString& archivo) {
    QVERIFY(s->setCarpeta(QFileInfo(archivo).absolutePath()));
    const auto items = s->File1->findItems(QFileInfo(archivo).fileName(), Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    emit s->File1->itemClicked(items[0]);
}

// A start of the program over the data folder, its lock released afterwards.
bool inicia() {
    FolderLock bloqueo;
    return TomaCarpetaDatosYLimpia(bloqueo);
}

}  // namespace

class tst_carpetas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void soloLoQueElProgramaHizo_data();
    void soloLoQueElProgramaHizo();
};

void tst_carpetas::soloLoQueElProgramaHizo_data() {
    QTest::addColumn<QString>("carpeta");
    QTest::addColumn<QString>("forma");
    for (const char* c : {"VacuKELTO", "Trabajo", "Envio", "Tablas"})
        for (const char* f : {"enlace", "enlace a los datos", "archivo", "otro usuario"})
            QTest::addRow("%s: %s", c, f) << c << f;
    QTest::newRow("trabajo, en otra letra: enlace") << "trabajo" << "enlace";
    QTest::newRow("Recepcion: enlace") << "Recepcion" << "enlace";
}

void tst_carpetas::soloLoQueElProgramaHizo() {
    QFETCH(QString, carpeta);
    QFETCH(QString, forma);
    if (forma == "otro usuario" && ::geteuid() != 0) QSKIP("a folder of another user needs root to make");
    Entorno e;
    e.configuraPunto(4, 11, "01", "01", 1102);
    e.ingresaUsuario("mnunez", "40000001");
    for (int i = 1; i <= 3; ++i)
        gConexion.exec(
            "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, CCod_Ubi, "
            "NroDosis, CCod_GpoE, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, CSuperDNI, FecReg, "
            "HoraReg, CUsuCreaDNI, CTipo_Punto, CCod_DisaPunto, CCod_REDPunto, CCod_MREDPunto, CCod_EstPunto, "
            "CCtrlEnvio) VALUES (1102, '000001', '2010-05-03', ?, ?, '00', '01', '010101', 1, '05', 34, 'A', 'F', 0, "
            "3, 2, '41234567', '42345678', '2010-05-03', '09:15:00', '40000001', '4', 11, '01', '01', 1102, '0')",
            {i, QString("4123456%1").arg(i)});
    // the package to receive and the catalog archive, made beforehand elsewhere
    const QString paquetes = QDir(e.temporal()).filePath("paquetes");
    QVERIFY(QDir().mkpath(paquetes));
    QVERIFY(QDir().mkpath(QDir(e.temporal()).filePath("preparacion")));
    struct : envio::Avisos {
        void progreso(int) override {}
        bool reintenta(const QString&) override { return false; }
        bool reemplaza() override { return false; }
    } callado;
    const auto hecho = envio::Envia(gConexion,
                                    {{QDate(2008, 2, 7), QDate(2010, 5, 10), true}, "4110210052010",
                                     QDir(e.temporal()).filePath("preparacion"), paquetes,
                                     InstallationSettings::current().packagePassword},
                                    callado);
    QCOMPARE(int(hecho.fin), int(envio::Fin::Hecho));
    gConexion.exec("UPDATE Registro SET CCtrlEnvio = '0'");
    const QString catalogo = QDir(e.temporal()).filePath("catalogos/CATALOGO.ZIP");
    QVERIFY(QDir().mkpath(QFileInfo(catalogo).absolutePath()));
    QMap<QString, generador::Filas> filas;
    filas["vrelesta.dbf"] = {{{"estcests", 1101}, {"esttdscl", "NUEVO NOMBRE"}, {"estcdisa", 11}}};
    generador::EscribeArchivo(catalogo, filas, InstallationSettings::current().catalogPassword);

    // what stands in the folder's place
    const QString datos = e.carpeta();
    const QString ruta = QDir(datos).filePath(carpeta);
    const QString usuario = QDir(e.temporal()).filePath("usuario");
    QString mira = ruta, destino;     // what must stay as it is; where the link leads
    bool soloNombres = false;
    if (forma == "enlace") {
        archivosDelUsuario(usuario);
        QVERIFY(QFile::link(usuario, ruta));
        mira = destino = usuario;
    } else if (forma == "enlace a los datos") {
        archivosDelUsuario(datos);
        QVERIFY(QFile::link(".", ruta));
        mira = destino = datos;
        soloNombres = true;     // the database in it changes
    } else if (forma == "archivo") {
        escribe(ruta, "un archivo del usuario");
    } else {
        archivosDelUsuario(ruta);
        QVERIFY(::chown(QFile::encodeName(ruta).constData(), 65534, 65534) == 0);
    }
    const auto antes = huella(mira, soloNombres);
    QVERIFY(!antes.isEmpty());
    const QString porque =
        forma.startsWith("enlace")
            ? QString::fromUtf8("La carpeta %1 es un enlace a %2. El sistema no trabaja a través de enlaces: quite el "
                                "enlace y vuelva a intentarlo (el sistema creará la carpeta).")
                  .arg(QDir::toNativeSeparators(ruta), QDir::toNativeSeparators(destino))
        : forma == "archivo"
            ? QString::fromUtf8("En lugar de la carpeta %1 hay un archivo. Cámbielo de nombre o muévalo y vuelva a "
                                "intentarlo (el sistema creará la carpeta).")
                  .arg(QDir::toNativeSeparators(ruta))
            : QString::fromUtf8("La carpeta %1 pertenece a otro usuario del equipo. El sistema solo trabaja en "
                                "carpetas del usuario que lo usa: quítela o cámbiele el dueño y vuelva a intentarlo.")
                  .arg(QDir::toNativeSeparators(ruta));
    // what each action must show: the refusal where it needs the folder
    const auto rehusa = [&](const QStringList& usan) { return usan.contains(carpeta, Qt::CaseInsensitive); };
    const auto muestra = [&](const QString& hecho, bool rehusado) {
        QCOMPARE(e.textos().size(), 1);
        if (rehusado) {
            QCOMPARE(e.ultimoTexto(), porque);
            QCOMPARE(e.mensajes.last().icon, QMessageBox::Critical);
            QCOMPARE(e.mensajes.last().title, QString("Sistema"));
        } else {
            QVERIFY2(e.ultimoTexto().startsWith(hecho), qPrintable(e.ultimoTexto()));
        }
        e.limpiaMensajes();
    };

    QVERIFY(inicia());
    QVERIFY(e.mensajes.isEmpty());
    QCOMPARE(huella(mira, soloNombres), antes);     // the start's sweep left it alone

    {
        frmEnvioRango f;
        f.load();
        f.show();
        QVERIFY(e.mensajes.isEmpty());     // opening the screen makes only what is missing
        f.chameleonButton2->click();
        const bool rehusado = rehusa({"VacuKELTO", "Envio"});
        muestra("EL ENVIO DE LA INFORMACION HA CONCLUIDO...!!!", rehusado);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(pendientes(), rehusado ? 3 : 0);
        if (!rehusado) QVERIFY(QFile::exists(QDir(datos).filePath("Envio/4110210052010.zip")));
    }
    {
        frmRecepcion f;
        f.load();
        f.show();
        QVERIFY(e.mensajes.isEmpty());
        eligeArchivo(f.selector, QDir(paquetes).filePath("4110210052010.zip"));
        f.chameleonButton2->click();
        muestra("LA INFORMACION FUE INGRESADA CORRECTAMENTE...", rehusa({"Trabajo"}));
        if (QTest::currentTestFailed()) return;
    }
    {
        frmactualiza f;
        f.load();
        f.show();
        QVERIFY(e.mensajes.isEmpty());
        eligeArchivo(f.selector, catalogo);
        QVERIFY(f.chameleonButton1->isEnabled());
        f.chameleonButton1->click();
        const bool rehusado = rehusa({"Trabajo"});
        muestra("Las Tablas fueron actualizadas correctamente...", rehusado);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(gConexion.scalar("SELECT CNom_EST FROM T_Establec WHERE CCod_Est = 1101").toString() == "NUEVO NOMBRE",
                 !rehusado);
    }
    {
        FrmExportar f;
        f.load();
        f.show();
        QVERIFY(e.mensajes.isEmpty());
        f.chameleonButton1->click();
        muestra("El Proceso ha concluido satisfactoriamente...!!!", rehusa({"Tablas"}));
        if (QTest::currentTestFailed()) return;
    }
    QVERIFY(inicia());
    QVERIFY(e.mensajes.isEmpty());

    QCOMPARE(huella(mira, soloNombres), antes);
    // still what the user put there: the program made nothing in its place
    const QFileInfo enSuLugar(ruta);
    QCOMPARE(enSuLugar.isSymLink(), forma.startsWith("enlace"));
    QCOMPARE(enSuLugar.isFile(), forma == "archivo");
}

QTEST_MAIN(tst_carpetas)
#include "tst_carpetas.moc"
