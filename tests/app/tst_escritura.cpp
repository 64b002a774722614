// Every file written for the user (the preview's PDF, the grid export's
// saved workbook, the Excel listings, the table export, the statistics
// workbooks) goes through one routine: hostile or broken targets are refused
// with a "Sistema" message naming the file and the reason, the target and
// the database stay byte for byte as they were, and nothing is left behind.
#include "core/globales.h"
#include "reporting/habitosreporte.h"
#include "exchange/FrmExportar.h"
#include "maintenance/archivos.h"
#include "maintenance/copias.h"
#include "maintenance/reparacion.h"
#include "platform/appfolder.h"
#include "platform/reportpreview.h"
#include "platform/rowsmodel.h"
#include "platform/safefile.h"
#include "platform/settings.h"
#include "queries/exportagrilla.h"
#include "statistics/frmReportes_Varios.h"
#include "support/entorno.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

namespace {

QByteArray huella(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// What stands at a path, link or not, as the disk has it.
QString estado(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return "ausente";
    if (S_ISLNK(st.st_mode)) return "enlace a " + QFile::symLinkTarget(path);
    if (S_ISDIR(st.st_mode)) return "carpeta con " + QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(",");
    if (S_ISFIFO(st.st_mode)) return "tubería";
    return QStringLiteral("archivo %1 %2").arg(st.st_mode & 07777, 0, 8).arg(QString::fromLatin1(huella(path).toHex()));
}

// The names of the program's temporary files and working folders in a folder.
QStringList restos(const QString& folder) {
    QStringList r;
    // The open connection's scratch database is in use, not left behind.
    const QString enUso = QStringLiteral(".kelto-%1-").arg(QCoreApplication::applicationPid());
    for (const QString& n : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (n.startsWith(enUso) && n.endsWith("-trabajo.db")) continue;
        else if (n.contains(".kelto-") || n.startsWith(".listado-") || n.startsWith(".libro-") ||
            n.startsWith(".exportando-") || n.startsWith("kelto-grilla-"))
            r << n;
    return r;
}

void escribe(const QString& path, const QByteArray& datos) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

const char* kInforme = R"({"title": "LISTA", "query": {"select": "CNroDNI AS dni", "from": "Registro", "orderBy": "rowid"},
  "fields": [{"name": "Registro.CNroDNI", "sql": "CNroDNI", "type": "text"}],
  "columns": [{"column": "dni", "title": "DNI", "width": 100, "total": "count"}], "totalLabel": "TOTAL"})";

// Files may not grow beyond a few kilobytes while it lives: the disk is full
// for every write that follows. The process's own soft limit, given back at
// the end; SIGXFSZ ignored so that the write fails with EFBIG.
struct DiscoLleno {
    rlimit antes{};
    void (*senal)(int) = nullptr;
    bool activo = false;
    void activa() {
        if (activo) return;
        getrlimit(RLIMIT_FSIZE, &antes);
        senal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = antes;
        r.rlim_cur = 2048;
        setrlimit(RLIMIT_FSIZE, &r);
        activo = true;
    }
    void restaura() {
        if (!activo) return;
        setrlimit(RLIMIT_FSIZE, &antes);
        std::signal(SIGXFSZ, senal);
        activo = false;
    }
    ~DiscoLleno() { restaura(); }
};

// One output, driven as the user drives it, writing to its target.
struct Salida {
    Entorno& e;
    QString nombre;
    bool disco = false;            // the disk fills right before the write
    DiscoLleno lleno;

    QString destino() const {
        if (nombre == "listado") return appfolder::file("ListadoPrueba.xlsx");
        if (nombre == "tabla") return QDir(appfolder::file("Tablas")).filePath("REGISTRO.DBF");
        if (nombre == "pdf") return QDir(e.temporal()).filePath("informe.pdf");
        if (nombre == "grilla") return QDir(e.temporal()).filePath("grilla.xlsx");
        return QDir(e.temporal()).filePath("gestion.xlsx");
    }

    // The save dialog is answered with the target; the disk fills then.
    void respondeDialogo() {
        seams::setFileDialogHandler([this](const seams::FileRequest& r) {
            e.dialogos << r;
            if (e.rutas.isEmpty()) return QString();
            if (disco) lleno.activa();
            return e.rutas.takeFirst();
        });
        e.rutas << destino();
    }

    void ejecuta() {
        respondeDialogo();
        if (nombre == "pdf") {
            const QString rpt = QDir(e.temporal()).filePath("lista.rpt");
            escribe(rpt, kInforme);
            auto run = std::make_unique<report::Run>(gConexion, report::Definition::load(rpt), QString(),
                                                     report::Parameters());
            report::showPreview(std::move(run));
            report::Preview* v = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<report::Preview*>(w)) v = p;
            QVERIFY(v);
            v->findChild<QPushButton*>("cmdExportarPdf")->click();
            v->findChild<QPushButton*>("cmdCerrar")->click();
        } else if (nombre == "grilla") {
            QTableView grilla;
            RowsModel modelo;
            modelo.setRows(gConexion.query("SELECT CNroDNI, NroFormula, Edad FROM Registro"));
            grilla.setModel(&modelo);
            seams::setDesktopHandler([](const QUrl&) { return false; });     // no program for workbooks
            ExportaGrillaExcel(&grilla, kEncabezadoAzul);
            seams::setDesktopHandler({});
        } else if (nombre == "listado") {
            if (disco) lleno.activa();
            ListadoExcel l;
            l.sql = "SELECT CNroDNI, NroFormula, DFechaVac FROM Registro";
            l.encabezados = QStringList{"DNI", "FORMULARIO", "FECHA"};
            l.columnaFecha = 3;
            l.archivo = "ListadoPrueba.xlsx";
            ExportaListadoExcel(nullptr, l, nullptr, nullptr);
        } else if (nombre == "tabla") {
            FrmExportar f;
            f.load();
            if (disco) lleno.activa();
            f.chameleonButton1->click();
        } else {
            frmReportes_Varios s;
            s.load();
            s.ComboLista->setCurrentIndex(9);
            QTest::mouseClick(s.CmdEjecutar, Qt::LeftButton);
        }
        lleno.restaura();
    }

    // The message of the failed write: the first critical one (the table
    // export goes on with the other tables and sums up at the end).
    QString mensajeDeFalla() const {
        for (const seams::Message& m : e.mensajes)
            if (m.icon == QMessageBox::Critical) return m.title + ": " + m.text;
        return QString();
    }
};

}  // namespace

class tst_escritura : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void destinosRechazados_data();
    void destinosRechazados();
    void reemplazaUnArchivoAnterior_data();
    void reemplazaUnArchivoAnterior();
    void extensionAgregadaPregunta();
    void restosDeCorridasAnteriores();
    void nombresPropiosDelPrograma();
};

void tst_escritura::init() {
    // the system's temporary folder is the test's own, where leftovers are counted
    static QTemporaryDir tmp;
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
}

void tst_escritura::destinosRechazados_data() {
    QTest::addColumn<QString>("salida");
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("motivo");
    const QStringList salidas{"pdf", "grilla", "listado", "tabla", "estadistica"};
    const QList<QPair<QString, QString>> casos{
        {"enlace a la base", "es un archivo del sistema en su carpeta de datos. Elija otro nombre u otra carpeta"},
        {"enlace a la configuración", "es un archivo del sistema en su carpeta de datos. Elija otro nombre u otra carpeta"},
        {"carpeta", "es una carpeta"},
        {"tubería", "no es un archivo"},
        {"solo lectura", "es de solo lectura"},
        {"disco lleno", "el archivo es demasiado grande para el disco"},
    };
    for (const QString& s : salidas)
        for (const auto& [caso, motivo] : casos)
            QTest::addRow("%s, %s", qPrintable(s), qPrintable(caso)) << s << caso << motivo;
}

void tst_escritura::destinosRechazados() {
    QFETCH(QString, salida);
    QFETCH(QString, caso);
    QFETCH(QString, motivo);
    Entorno e;
    e.configuraPunto(1, 11);
    for (int i = 0; i < 20; ++i)
        gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, Edad) "
                       "VALUES (1102, ?, '2010-05-03', 1, ?, 30)",
                       {QString("%1").arg(i, 6, 10, QChar('0')), QString::number(41234560 + i)});
    QDir().mkpath(appfolder::file("Tablas"));
    Salida s{e, salida};
    const QString destino = s.destino();
    const QString base = appfolder::file(kArchivoBaseDatos);
    const QString ajustes = appfolder::file(kSettingsFile);
    if (caso == "enlace a la base") QVERIFY(QFile::link(base, destino));
    if (caso == "enlace a la configuración") QVERIFY(QFile::link(ajustes, destino));
    if (caso == "carpeta") QVERIFY(QDir().mkpath(destino));
    if (caso == "tubería") QCOMPARE(::mkfifo(QFile::encodeName(destino).constData(), 0600), 0);
    if (caso == "solo lectura" || caso == "disco lleno") escribe(destino, "anterior");
    if (caso == "solo lectura") QVERIFY(QFile::setPermissions(destino, QFile::ReadOwner | QFile::ReadGroup));
    s.disco = caso == "disco lleno";
    const QString antes = estado(destino);
    const QByteArray baseAntes = huella(base), ajustesAntes = huella(ajustes);

    s.ejecuta();

    QCOMPARE(s.mensajeDeFalla(),
             "Sistema: No se puede guardar el archivo " + QDir::toNativeSeparators(destino) + ": " + motivo);
    for (const seams::Message& m : e.mensajes)
        QVERIFY2(!m.text.contains("generado en") && !m.text.contains("satisfactoriamente"), qPrintable(m.text));
    QCOMPARE(estado(destino), antes);
    QCOMPARE(huella(base), baseAntes);
    QCOMPARE(huella(ajustes), ajustesAntes);
    QCOMPARE(restos(QFileInfo(destino).absolutePath()), QStringList());
    QCOMPARE(restos(appfolder::path()), QStringList());
    QCOMPARE(restos(QDir::tempPath()), QStringList());
    // the connection still reads the database
    QVERIFY(gConexion.scalar("SELECT count(*) FROM Registro").toInt() >= 20);
    QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
}

void tst_escritura::reemplazaUnArchivoAnterior_data() {
    QTest::addColumn<QString>("salida");
    QTest::addColumn<QByteArray>("comienzo");
    QTest::newRow("pdf") << "pdf" << QByteArray("%PDF");
    QTest::newRow("grilla") << "grilla" << QByteArray("PK");
    QTest::newRow("listado") << "listado" << QByteArray("PK");
    QTest::newRow("tabla") << "tabla" << QByteArray("\x03");
    QTest::newRow("estadistica") << "estadistica" << QByteArray("PK");
}

// An older file of that name is replaced by the whole new one, owner-only.
void tst_escritura::reemplazaUnArchivoAnterior() {
    QFETCH(QString, salida);
    QFETCH(QByteArray, comienzo);
    Entorno e;
    e.configuraPunto(1, 11);
    gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, Edad) "
                   "VALUES (1102, '000001', '2010-05-03', 1, '41234567', 30)");
    QDir().mkpath(appfolder::file("Tablas"));
    Salida s{e, salida};
    const QString destino = s.destino();
    escribe(destino, "anterior");
    QVERIFY(QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    s.ejecuta();
    QCOMPARE(s.mensajeDeFalla(), QString());
    QFile f(destino);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.size() > 100);
    QCOMPARE(f.read(comienzo.size()), comienzo);
    if (comienzo == "PK") {
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(destino).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        QVERIFY(z);
        QVERIFY(zip_name_locate(z, "xl/workbook.xml", 0) >= 0);
        zip_discard(z);
    }
    QCOMPARE(int(QFile::permissions(destino) & 0x0FFF & ~0x0F00), 0);     // nothing for the group or others
    QVERIFY(QFile::permissions(destino).testFlag(QFile::ReadOwner));
    QCOMPARE(restos(QFileInfo(destino).absolutePath()), QStringList());
    QCOMPARE(restos(QDir::tempPath()), QStringList());
}

// ".pdf" added to a typed name that exists asks the replace question.
void tst_escritura::extensionAgregadaPregunta() {
    Entorno e;
    Salida s{e, "pdf"};
    const QString destino = s.destino();
    escribe(destino, "anterior");
    const QByteArray antes = huella(destino);
    e.rutas << QDir(e.temporal()).filePath("informe");
    e.respuestas << QMessageBox::No;
    const QString rpt = QDir(e.temporal()).filePath("lista.rpt");
    escribe(rpt, kInforme);
    report::showPreview(std::make_unique<report::Run>(gConexion, report::Definition::load(rpt), QString(),
                                                      report::Parameters()));
    report::Preview* v = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<report::Preview*>(w)) v = p;
    QVERIFY(v);
    v->findChild<QPushButton*>("cmdExportarPdf")->click();
    QCOMPARE(e.textos(), QStringList{QString::fromUtf8("Ya existe el archivo informe.pdf. ¿Desea reemplazarlo?")});
    QCOMPARE(e.mensajes[0].title, QString("Pregunta..."));
    QCOMPARE(huella(destino), antes);

    e.limpiaMensajes();
    e.rutas << QDir(e.temporal()).filePath("informe");
    e.respuestas << QMessageBox::Yes;
    v->findChild<QPushButton*>("cmdExportarPdf")->click();
    QCOMPARE(e.mensajes.size(), 1);
    QFile f(destino);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(4), QByteArray("%PDF"));
    v->findChild<QPushButton*>("cmdCerrar")->click();
}

// Start-up removes what a killed run left, by the program's own naming only:
// never a file of the user, nor what a copy still running is writing.
void tst_escritura::restosDeCorridasAnteriores() {
    Entorno e;
    // a process that has ended: its id names nobody now
    const pid_t hijo = fork();
    if (hijo == 0) _exit(0);
    QVERIFY(hijo > 0);
    waitpid(hijo, nullptr, 0);
    const QString muerto = QString::number(hijo), vivo = QString::number(QCoreApplication::applicationPid());

    const QString usuario = QDir(e.temporal()).filePath("usuario");
    QDir().mkpath(usuario);
    const QString tablas = appfolder::file("Tablas");
    QDir().mkpath(tablas);
    // a write into the user's folder is recorded, so the next start looks there
    SafeFile::write(QDir(usuario).filePath("hecho.pdf"), [](const QString& t) {
        QFile f(t);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4\n%%EOF\n");
    }, SafeFile::Check::Pdf);

    const QStringList borrables{
        QDir(usuario).filePath(".kelto-" + muerto + "-abcDEF-informe.pdf"),
        appfolder::file(".kelto-" + muerto + "-x1y2z3-ListadoA.xlsx"),
        QDir(tablas).filePath(".kelto-" + muerto + "-qwerty-REGISTRO.DBF"),
    };
    const QStringList carpetasBorrables{
        appfolder::file(".listado-aB3dE5"),
        appfolder::file(".listado-" + muerto + "-aB3dE5"),
        QDir(tablas).filePath(".exportando-Zx81Qw"),
        QDir(QDir::tempPath()).filePath("kelto-grilla-" + muerto + "-Ab12Cd"),
        QDir(QDir::tempPath()).filePath("kelto-grilla-Ab12Cd"),
    };
    const QStringList conservados{
        QDir(usuario).filePath(".kelto-" + vivo + "-abcDEF-informe.pdf"),     // being written now
        QDir(usuario).filePath("kelto-" + muerto + "-abcDEF-informe.pdf"),    // not the program's name
        QDir(usuario).filePath(".listado.xlsx"),
        QDir(usuario).filePath("hecho.pdf"),
        appfolder::file(".exportando-corto"),
        appfolder::file(kArchivoBaseDatos),
    };
    for (const QString& p : borrables + conservados)
        if (!QFile::exists(p)) escribe(p, "x");
    for (const QString& p : carpetasBorrables) {
        QVERIFY(QDir().mkpath(p));
        escribe(QDir(p).filePath("Libro1.xlsx"), "datos personales");
    }
    QVERIFY(QDir().mkpath(QDir(QDir::tempPath()).filePath("kelto-grilla-" + vivo + "-Ab12Cd")));

    QCOMPARE(SafeFile::removeLeftovers(), borrables.size() + carpetasBorrables.size());
    for (const QString& p : borrables + carpetasBorrables) QVERIFY2(!QFileInfo::exists(p), qPrintable(p));
    for (const QString& p : conservados) QVERIFY2(QFileInfo::exists(p), qPrintable(p));
    QVERIFY(QFileInfo::exists(QDir(QDir::tempPath()).filePath("kelto-grilla-" + vivo + "-Ab12Cd")));
    QDir(QDir(QDir::tempPath()).filePath("kelto-grilla-" + vivo + "-Ab12Cd")).removeRecursively();
}

// The program's own file names are the ones the layers above use.
void tst_escritura::nombresPropiosDelPrograma() {
    Entorno e;
    for (const char* n : {kArchivoBaseDatos, kSettingsFile, kArchivoIni, kArchivoHermana, kArchivoHermanaCompactada,
                          kArchivoAnterior, kArchivoHermanaAntesDeReparar})
        QVERIFY2(SafeFile::ownFileNames().contains(QString::fromLatin1(n)), n);
    QVERIFY(SafeFile::isOwnFile(appfolder::file("RUZOZUV.db-journal")));
    QVERIFY(QDir().mkpath(appfolder::file("Backup")));
    QVERIFY(SafeFile::isOwnFile(QDir(appfolder::file("Backup")).filePath("config.ini")));
    QVERIFY(!SafeFile::isOwnFile(QDir(e.temporal()).filePath("config.ini")));
    QVERIFY(!SafeFile::isOwnFile(appfolder::file("ListadoA.xlsx")));
}

QTEST_MAIN(tst_escritura)
#include "tst_escritura.moc"
