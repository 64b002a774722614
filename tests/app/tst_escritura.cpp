// Every file written for the user (the preview's PDF, the grid export's
// saved workbook, the Excel listings, the table export, the statistics
// workbooks) goes through one routine: hostile or broken targets are refused
// with a "Sistema" message naming the file and the reason, the target and
// the database stay byte for byte as they were, and nothing is left behind.
#include "core/globales.h"
#include "reporting/habitosreporte.h"
#include "exchange/FrmExportar.h"
#include "exchange/paquete.h"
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
#include <sys/prctl.h>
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
    QString archivo;               // the name the user gives, where the user names it

    QString destino() const {
        if (!archivo.isEmpty()) return QDir(e.temporal()).filePath(archivo);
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

// One vaccinated person: every output has a row to write.
void unaPersona() {
    gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, Edad) "
                   "VALUES (1102, '000001', '2010-05-03', 1, '41234567', 30)");
}

// A name of exactly `bytes` bytes (UTF-8) ending in `extension`; with `enes`,
// made of two-byte letters as far as they go.
QString nombreDeBytes(int bytes, const QString& extension, bool enes) {
    QString n;
    const int resto = bytes - int(extension.toUtf8().size());
    if (enes) n = QString(resto / 2, QChar(0x00F1));
    n += QString(resto - int(n.toUtf8().size()), QLatin1Char('a'));
    return n + extension;
}

// The bytes of a zip archive that holds the named entries.
QByteArray zipCon(const QStringList& entradas) {
    QTemporaryDir dir;
    const QByteArray ruta = QFile::encodeName(QDir(dir.path()).filePath("a.zip"));
    int error = 0;
    zip_t* z = zip_open(ruta.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) return {};
    static const char xml[] = "<?xml version=\"1.0\"?><workbook/>";
    for (const QString& e : entradas) {
        zip_source_t* src = zip_source_buffer(z, xml, sizeof xml - 1, 0);
        zip_file_add(z, e.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    }
    zip_close(z);
    QFile f(QString::fromLocal8Bit(ruta));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A dBase header that counts `registros` records of 10 bytes after a 33-byte
// header, followed by `bytes` bytes in all.
QByteArray dbfDe(int registros, int bytes) {
    QByteArray d(32, '\0');
    d[0] = 0x03;
    d[4] = char(registros);
    d[8] = 33;
    d[10] = 10;
    d += '\r';
    d += QByteArray(qMax(0, bytes - int(d.size())), ' ');
    return d.left(bytes);
}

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
    void contenidoRotoRechazado_data();
    void contenidoRotoRechazado();
    void nombreDeLaLongitudMaxima_data();
    void nombreDeLaLongitudMaxima();
    void copiaSoloDelDuenoDesdeElPrimerByte();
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
    unaPersona();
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
    // another copy of the program that still runs: a process of its own that
    // stays alive until the test ends
    const pid_t otro = fork();
    if (otro == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;) pause();
    }
    QVERIFY(otro > 0);
    const auto terminaOtro = qScopeGuard([otro] {
        kill(otro, SIGKILL);
        waitpid(otro, nullptr, 0);
    });
    const QString otroVivo = QString::number(otro);
    // the send's staging folder
    const QString staging = appfolder::file(paquete::kCarpetaStaging);
    QDir().mkpath(staging);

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
        QDir(usuario).filePath(".kelto-" + muerto + "-Gh7Jk9"),
        QDir(usuario).filePath(".kelto-" + muerto + "-Gh7Jk9.Xy12Zw"),     // a producer's own beside it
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
        QDir(usuario).filePath(".kelto-" + otroVivo + "-abcDEF-informe.pdf"),
        QDir(usuario).filePath(".kelto-" + otroVivo + "-Gh7Jk9"),
        appfolder::file(".kelto-" + otroVivo + "-Gh7Jk9-trabajo.db"),
        QDir(usuario).filePath("paquete.zip.aB3xY9"),      // maybe the user's
        // in the staging folder itself, of an older version or the user's: a
        // send packs in a folder of its own, which goes whole
        QDir(staging).filePath("E1-11-20100510.zip.aB3xY9"),
        QDir(staging).filePath("E1-11-20100510.zip"),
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
    const QStringList carpetasConservadas{
        appfolder::file(".listado-" + otroVivo + "-aB3dE5"),
        QDir(tablas).filePath(".exportando-" + otroVivo + "-Zx81Qw"),
        QDir(QDir::tempPath()).filePath("kelto-grilla-" + otroVivo + "-Ab12Cd"),
    };
    for (const QString& p : carpetasConservadas) QVERIFY(QDir().mkpath(p));

    QCOMPARE(SafeFile::removeLeftovers(), borrables.size() + carpetasBorrables.size());
    for (const QString& p : borrables + carpetasBorrables) QVERIFY2(!QFileInfo::exists(p), qPrintable(p));
    for (const QString& p : conservados + carpetasConservadas) QVERIFY2(QFileInfo::exists(p), qPrintable(p));
    QDir(carpetasConservadas.last()).removeRecursively();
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

// A producer that writes a broken file and reports no error: the check of its
// kind refuses it before it takes the target's name.
void tst_escritura::contenidoRotoRechazado_data() {
    QTest::addColumn<SafeFile::Check>("tipo");
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<bool>("aceptado");
    const QByteArray libro = zipCon({"[Content_Types].xml", "xl/workbook.xml", "xl/worksheets/sheet1.xml"});
    QTest::newRow("libro") << SafeFile::Check::Xlsx << libro << true;
    QTest::newRow("libro vacío") << SafeFile::Check::Xlsx << QByteArray() << false;
    QTest::newRow("libro que no es un zip") << SafeFile::Check::Xlsx << QByteArray("PK\x03\x04 no es un libro") << false;
    QTest::newRow("zip sin la parte del libro")
        << SafeFile::Check::Xlsx << zipCon({"[Content_Types].xml", "xl/worksheets/sheet1.xml"}) << false;
    QTest::newRow("libro cortado") << SafeFile::Check::Xlsx << libro.left(libro.size() - 30) << false;
    QTest::newRow("pdf") << SafeFile::Check::Pdf << QByteArray("%PDF-1.4\n1 0 obj\n%%EOF\n") << true;
    QTest::newRow("pdf sin su final") << SafeFile::Check::Pdf << QByteArray("%PDF-1.4\n1 0 obj\n") << false;
    QTest::newRow("dbf") << SafeFile::Check::Dbf << dbfDe(3, 63) << true;
    QTest::newRow("dbf cortado") << SafeFile::Check::Dbf << dbfDe(3, 50) << false;
}

void tst_escritura::contenidoRotoRechazado() {
    QFETCH(SafeFile::Check, tipo);
    QFETCH(QByteArray, contenido);
    QFETCH(bool, aceptado);
    Entorno e(false);
    const QString destino = QDir(e.temporal()).filePath("salida");
    escribe(destino, "anterior");
    QString falla;
    try {
        SafeFile::write(destino, [&](const QString& t) { escribe(t, contenido); }, tipo);
    } catch (const FileError& f) {
        falla = f.message();
    }
    if (aceptado) {
        QCOMPARE(falla, QString());
        QCOMPARE(huella(destino), QCryptographicHash::hash(contenido, QCryptographicHash::Sha256));
    } else {
        QCOMPARE(falla, "No se puede guardar el archivo " + QDir::toNativeSeparators(destino) +
                            ": el archivo quedó incompleto");
        QFile f(destino);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("anterior"));
    }
    QCOMPARE(restos(e.temporal()), QStringList());
}

// Every name that the folder allows (255 bytes) is saved, by each output the
// user names; one byte more is refused in Spanish before anything is written.
void tst_escritura::nombreDeLaLongitudMaxima_data() {
    QTest::addColumn<QString>("salida");
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<bool>("aceptado");
    for (const QString& s : {QString("pdf"), QString("grilla"), QString("estadistica")}) {
        const QString ext = s == "pdf" ? ".pdf" : ".xlsx";
        QTest::addRow("%s, 255 letras", qPrintable(s)) << s << nombreDeBytes(255, ext, false) << true;
        QTest::addRow("%s, 255 bytes con eñes", qPrintable(s)) << s << nombreDeBytes(255, ext, true) << true;
        QTest::addRow("%s, 256 bytes", qPrintable(s)) << s << nombreDeBytes(256, ext, false) << false;
    }
}

void tst_escritura::nombreDeLaLongitudMaxima() {
    QFETCH(QString, salida);
    QFETCH(QString, archivo);
    QFETCH(bool, aceptado);
    Entorno e;
    e.configuraPunto(1, 11);
    unaPersona();
    Salida s{e, salida};
    s.archivo = archivo;
    const QString destino = s.destino();
    s.ejecuta();
    if (aceptado) {
        QCOMPARE(s.mensajeDeFalla(), QString());
        QVERIFY(QFileInfo(destino).size() > 100);
    } else {
        QCOMPARE(s.mensajeDeFalla(), "Sistema: No se puede guardar el archivo " + QDir::toNativeSeparators(destino) +
                                         ": el nombre es demasiado largo");
    }
    QCOMPARE(restos(e.temporal()), QStringList());
    QCOMPARE(restos(QDir::tempPath()), QStringList());
}

// A copy put in place by the routine (the send's package at its destination)
// is the owner's alone while it is checked, whatever the source's permissions.
void tst_escritura::copiaSoloDelDuenoDesdeElPrimerByte() {
    Entorno e(false);
    const QString origen = QDir(e.temporal()).filePath("origen.zip");
    escribe(origen, zipCon({"REGIS.DBF"}));
    QVERIFY(QFile::setPermissions(origen, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString destino = QDir(e.temporal()).filePath("paquete.zip");
    SafeFile copia(destino);
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(copia.temporaryPath()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
    copia.fillFrom(origen);
    QCOMPARE(::lstat(QFile::encodeName(copia.temporaryPath()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
    QCOMPARE(huella(copia.temporaryPath()), huella(origen));
    copia.commit();
    QCOMPARE(huella(destino), huella(origen));
    QCOMPARE(estado(destino).section(' ', 1, 1), QString("600"));
    QCOMPARE(restos(e.temporal()), QStringList());
}

QTEST_MAIN(tst_escritura)
#include "tst_escritura.moc"
