// The preview window: the first page shown before the report is read and
// laid out whole, the rest read behind it from the event loop, page
// navigation, zoom, the PDF export through the save dialog, the database
// left free for other connections once the rows are read, and a report
// whose rows cannot be read after its first page showed closed with the
// error, never printed or exported; a print job all or nothing, a printed
// file owner-only; the page's whole width shown on a small screen.
#include "core/globales.h"
#include "platform/reportpreview.h"
#include "platform/safefile.h"
#include "platform/settings.h"
#include "support/entorno.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>

namespace {
// A report of every row's document, on A4 paper in the orientation given.
QString archivo(const QString& carpeta, const QString& orientacion = "portrait") {
    const QString ruta = QDir(carpeta).filePath("lista.rpt");
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral(R"({"title": "LISTA", "query": {"select": "CNroDNI AS dni", "from": "Registro", "orderBy": "rowid"},
      "fields": [{"name": "Registro.CNroDNI", "sql": "CNroDNI", "type": "text"}],
      "columns": [{"column": "dni", "title": "DNI", "width": 100, "total": "count"}], "totalLabel": "TOTAL",
      "page": {"size": "A4", "orientation": "%1", "margin": 36}})")
                .arg(orientacion)
                .toUtf8());
    return ruta;
}

void siembra(int filas) {
    Transaction t(gConexion);
    Statement ins(gConexion, "INSERT INTO Registro (CNroDNI) VALUES (?)");
    for (int i = 0; i < filas; ++i) ins.run({QString::number(10000000 + i)});
    t.commit();
}

// A second connection to the installation's database, as another program
// would open it, that waits little for a lock.
void abreOtra(Database& otra) {
    otra.open(gConexion.path(), InstallationSettings::current().databasePassword);
    otra.exec("PRAGMA busy_timeout = 200");
}

report::Preview* abierta() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<report::Preview*>(w); p && p->isVisible()) return p;
    return nullptr;
}

// The run's copy of its rows, every byte of it flipped on disk behind the
// engine's back, as a failing disk or another program would leave it.
bool alteraCopia() {
    const QDir carpeta = QFileInfo(gConexion.path()).absoluteDir();
    const QStringList copias = carpeta.entryList({".kelto-*-copia.db"}, QDir::Files | QDir::Hidden);
    if (copias.size() != 1) return false;
    QFile f(carpeta.filePath(copias[0]));
    if (!f.open(QIODevice::ReadWrite)) return false;
    QByteArray bytes = f.readAll();
    for (char& c : bytes) c = char(c ^ 0x5a);
    return f.seek(0) && f.write(bytes) == bytes.size();
}

// What a run's copy that cannot be read back says: never the words of a
// damaged database, which would send the user to a backup for nothing.
const char* const kCopiaIlegible =
    "No se pueden leer los datos del reporte: no se pudo leer la copia de trabajo del reporte (un archivo "
    "temporal, no la base de datos). Puede ejecutar el reporte otra vez.";

QByteArray huella(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

int permisos(const QString& ruta) {
    struct stat st {};
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The names left in a folder by a write of the program.
QStringList restos(const QString& carpeta) {
    return QDir(carpeta).entryList({".kelto-*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// A folder's modification time, set far in the past: any name made or
// removed in it since (a temporary file made and removed again) moves it.
constexpr time_t kAntiguo = 978307200;     // 2001-01-01
bool envejece(const QString& carpeta) {
    const timeval t[2] = {{kAntiguo, 0}, {kAntiguo, 0}};
    return ::utimes(QFile::encodeName(carpeta).constData(), t) == 0;
}
bool intacta(const QString& carpeta) { return QFileInfo(carpeta).lastModified().toSecsSinceEpoch() == kAntiguo; }

// Files may not grow past a few kilobytes while it is on: the disk refuses
// every write beyond that (EFBIG), as a full disk does. SIGXFSZ ignored.
struct DiscoLleno {
    rlimit antes{};
    void (*senal)(int) = nullptr;
    bool activo = false;
    void activa() {
        getrlimit(RLIMIT_FSIZE, &antes);
        senal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = antes;
        r.rlim_cur = 4096;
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

// The pages of a PDF file as its page objects count them.
int paginasPdf(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = f.readAll();
    return int(pdf.count("/Type /Page\n"));
}

// Answers the print dialog by printing to a PDF file at `ruta`, after
// `antes` (the disk filling, say); the preview itself is shown without
// blocking.
std::function<int(QDialog*)> imprimeEn(const QString& ruta, std::function<void()> antes = {}) {
    return [ruta, antes](QDialog* d) {
        auto* dialogo = qobject_cast<QPrintDialog*>(d);
        if (!dialogo) {
            d->show();
            return 0;
        }
        dialogo->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialogo->printer()->setOutputFileName(ruta);
        if (antes) antes();
        return int(QDialog::Accepted);
    };
}

// The page fits the width of its scroll area: no horizontal bar, and the
// page takes most of the room.
bool anchoEntero(report::Preview* v) {
    auto* area = v->findChild<QScrollArea*>("areaPaginas");
    QWidget* hoja = v->findChild<QWidget*>("paginaReporte");
    const int libre = area->viewport()->width();
    return hoja->width() <= libre && hoja->width() >= libre - 20 && !area->horizontalScrollBar()->isVisible();
}

// The grand total printed on a page, or "" when the page has none.
QString totalDe(const report::Page& pagina) {
    for (const report::Band& b : pagina.bands)
        if (b.kind == report::Band::Total) return b.cells.value(0);
    return {};
}
}  // namespace

class tst_vistaprevia : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void navegaYExporta();
    void otraConexionEscribeConLaVistaAbierta();
    void lecturaQueFallaConLaVistaAbierta_data();
    void lecturaQueFallaConLaVistaAbierta();
    void lecturaFallidaNoAbreLaVista();
    void copiaAlteradaNoSeImprimeNiExporta_data();
    void copiaAlteradaNoSeImprimeNiExporta();
    void imprimeAUnArchivo_data();
    void imprimeAUnArchivo();
    void anchoDePaginaEnPantallaPequena_data();
    void anchoDePaginaEnPantallaPequena();
    void paginaQueNoSeDibujaCierraLaVista();
    void exportaMientrasLeeDetras_data();
    void exportaMientrasLeeDetras();
};

// A window a test left open (a failed check) goes before the next test,
// with its run.
void tst_vistaprevia::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<report::Preview*>(w)) delete w;
}

void tst_vistaprevia::navegaYExporta() {
    Entorno e;
    {
        Transaction t(gConexion);
        Statement ins(gConexion, "INSERT INTO Registro (CNroDNI) VALUES (?)");
        for (int i = 0; i < 500; ++i) ins.run({QString::number(10000000 + i)});
        t.commit();
    }
    auto run = std::make_unique<report::Run>(gConexion, report::Definition::load(archivo(e.temporal())), QString(),
                                             report::Parameters());
    report::showPreview(std::move(run));
    QCOMPARE(e.modales, QStringList{"VistaPreviaReporte"});
    report::Preview* v = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<report::Preview*>(w)) v = p;
    QVERIFY(v);
    auto* pagina = v->findChild<QLabel*>("lblPagina");
    QCOMPARE(pagina->text(), QString::fromUtf8("Página 1 de …"));
    QVERIFY(!v->run().complete());
    QVERIFY(!v->findChild<QPushButton*>("cmdAnterior")->isEnabled());

    v->findChild<QPushButton*>("cmdSiguiente")->click();
    QCOMPARE(v->currentPage(), 1);
    v->findChild<QPushButton*>("cmdUltima")->click();
    const int n = v->run().pagesLaidOut();
    QVERIFY(n > 5);
    QCOMPARE(v->currentPage(), n - 1);
    QCOMPARE(pagina->text(), QString::fromUtf8("Página %1 de %1").arg(n));
    QVERIFY(!v->findChild<QPushButton*>("cmdSiguiente")->isEnabled());
    v->findChild<QPushButton*>("cmdPrimera")->click();
    QCOMPARE(v->currentPage(), 0);

    QWidget* hoja = v->findChild<QWidget*>("paginaReporte");
    auto* zoom = v->findChild<QComboBox*>("cboZoom");
    QCOMPARE(zoom->currentText(), QString::fromUtf8("Ancho de página"));
    zoom->setCurrentIndex(zoom->findText("100%"));
    QCOMPARE(v->zoom(), 1.0);
    const int ancho = hoja->width();
    zoom->setCurrentIndex(zoom->findText("50%"));
    QCOMPARE(v->zoom(), 0.5);
    QVERIFY(qAbs(hoja->width() * 2 - ancho) <= 2);

    v->findChild<QPushButton*>("cmdExportarPdf")->click();      // cancelled: nothing written
    QCOMPARE(e.dialogos.size(), 1);
    const QString pdf = QDir(e.temporal()).filePath("lista");
    e.rutas << pdf;
    v->findChild<QPushButton*>("cmdExportarPdf")->click();
    QVERIFY(QFile::exists(pdf + ".pdf"));
    QVERIFY(QFile(pdf + ".pdf").size() > 1000);
    QVERIFY(e.mensajes.isEmpty());

    QCOMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 1);
    v->findChild<QPushButton*>("cmdCerrar")->click();
    QTRY_COMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 0);
}

// The first page shows before the rest is read; the rest is read behind it
// from the event loop, and the page count shows once known. From then on
// another program writes to the database without waiting while the window
// stays open, and the pages keep showing the rows as they were read. The
// run's copy of its rows goes with the window.
void tst_vistaprevia::otraConexionEscribeConLaVistaAbierta() {
    Entorno e;
    siembra(6000);
    const QString ruta = archivo(e.temporal());
    report::showPreview(std::make_unique<report::Run>(gConexion, report::Definition::load(ruta), QString(),
                                                      report::Parameters()));
    report::Preview* v = abierta();
    QVERIFY(v);
    QVERIFY(!v->run().allRowsRead());    // only the first page's rows read
    auto* pagina = v->findChild<QLabel*>("lblPagina");
    QCOMPARE(pagina->text(), QString::fromUtf8("Página 1 de …"));
    const QString capturas = qEnvironmentVariable("KELTO_CAPTURAS");
    if (!capturas.isEmpty()) v->grab().save(capturas + "/vistaprevia-leyendo.png");
    QTRY_VERIFY_WITH_TIMEOUT(v->run().complete(), 30000);
    const int n = v->run().pagesLaidOut();
    QCOMPARE(pagina->text(), QString::fromUtf8("Página 1 de %1").arg(n));
    if (!capturas.isEmpty()) v->grab().save(capturas + "/vistaprevia-leida.png");
    QCOMPARE(v->currentPage(), 0);
    const QDir carpeta = QFileInfo(gConexion.path()).absoluteDir();
    QCOMPARE(carpeta.entryList({".kelto-*-copia.db"}, QDir::Files | QDir::Hidden).size(), 1);
    Database otra;
    abreOtra(otra);
    QCOMPARE(otra.exec("INSERT INTO Registro (CNroDNI) VALUES ('99999999')"), 1);
    QCOMPARE(otra.exec("DELETE FROM Registro WHERE CNroDNI = '10000000'"), 1);
    v->findChild<QPushButton*>("cmdSiguiente")->click();
    v->findChild<QPushButton*>("cmdUltima")->click();
    QVERIFY(e.mensajes.isEmpty());
    QCOMPARE(totalDe(v->run().page(v->currentPage())), QString("6,000"));
    QCOMPARE(otra.exec("UPDATE Registro SET CNroDNI = CNroDNI WHERE CNroDNI = '10000001'"), 1);
    v->findChild<QPushButton*>("cmdCerrar")->click();
    QTRY_COMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 0);
    // the run's copy of its rows is gone with it
    QVERIFY(carpeta.entryList({".kelto-*-copia.db*"}, QDir::Files | QDir::Hidden).isEmpty());
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM sqlite_temp_master").toInt(), 0);
}

// Rows that cannot be read after the first page showed: met behind the page,
// by the last page, by the PDF or by printing, the error shows in the
// "Sistema" box and the window closes; no PDF is written, and the connection
// and the data folder are as they were.
void tst_vistaprevia::lecturaQueFallaConLaVistaAbierta_data() {
    QTest::addColumn<QString>("boton");
    QTest::newRow("leyendo detrás") << "";
    QTest::newRow("última página") << "cmdUltima";
    QTest::newRow("exportar pdf") << "cmdExportarPdf";
    QTest::newRow("imprimir") << "cmdImprimir";
}

void tst_vistaprevia::lecturaQueFallaConLaVistaAbierta() {
    QFETCH(QString, boton);
    Entorno e;
    siembra(1000);
    const QString ruta = QDir(e.temporal()).filePath("falla.rpt");
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // the rows after the 300th stop the engine with an error
    f.write(R"({"title": "LISTA", "query": {"select": "CNroDNI AS dni, CASE WHEN rowid > 300 THEN abs(rowid * 0 - 9223372036854775807 - 1) END AS marca", "from": "Registro", "orderBy": "rowid"},
      "columns": [{"column": "dni", "title": "DNI", "width": 100, "total": "count"}], "totalLabel": "TOTAL"})");
    f.close();
    const QString pdf = QDir(e.temporal()).filePath("lista");
    e.rutas << pdf;
    report::showPreview(std::make_unique<report::Run>(gConexion, report::Definition::load(ruta), QString(),
                                                      report::Parameters()));
    QPointer<report::Preview> v = abierta();
    QVERIFY(v);
    QVERIFY(e.mensajes.isEmpty());       // the first page shows
    if (!boton.isEmpty()) v->findChild<QPushButton*>(boton)->click();
    QTRY_VERIFY(!v || !v->isVisible());
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(e.mensajes[0].title, QString("Sistema"));
    QVERIFY2(e.mensajes[0].text.startsWith("No se pueden leer los datos del reporte"), qPrintable(e.mensajes[0].text));
    QVERIFY(!QFile::exists(pdf + ".pdf"));
    QTRY_VERIFY(!v);
    QCOMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 0);
    QVERIFY(QFileInfo(gConexion.path()).absoluteDir().entryList({".kelto-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// Rows that cannot be read (another program holds the database locked): the
// error in the "Sistema" box, no window, no PDF, and no totals anywhere.
void tst_vistaprevia::lecturaFallidaNoAbreLaVista() {
    Entorno e;
    siembra(50);
    const QString ruta = archivo(e.temporal());
    Database otra;
    abreOtra(otra);
    otra.exec("BEGIN EXCLUSIVE");
    gConexion.exec("PRAGMA busy_timeout = 100");

    report::showPreview(std::make_unique<report::Run>(gConexion, report::Definition::load(ruta), QString(),
                                                      report::Parameters()));
    QVERIFY(e.modales.isEmpty());
    QVERIFY(!abierta());
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(e.mensajes[0].title, QString("Sistema"));
    QVERIFY2(e.mensajes[0].text.startsWith("No se pueden leer los datos del reporte"), qPrintable(e.mensajes[0].text));
    QCOMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 0);

    {
        report::Run run(gConexion, report::Definition::load(ruta), QString(), report::Parameters());
        for (int intento = 0; intento < 2; ++intento) {
            QVERIFY_THROWS_EXCEPTION(report::ReportError, run.hasPage(0));
            QVERIFY_THROWS_EXCEPTION(report::ReportError, run.pageCount());
        }
        otra.exec("COMMIT");             // the lock gone, the run still has no rows to show
        QVERIFY_THROWS_EXCEPTION(report::ReportError, run.hasPage(0));
        const QString pdf = QDir(e.temporal()).filePath("bloqueado.pdf");
        try {
            run.writePdf(pdf);
            QFAIL("a PDF was written");
        } catch (const report::ReportError& err) {
            QCOMPARE(err.number(), report::kDatosNoDisponibles);
        }
        QVERIFY(!QFile::exists(pdf));
    }
    gConexion.exec("PRAGMA busy_timeout = 5000");
    QCOMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 0);
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM sqlite_temp_master").toInt(), 0);
}

// A report read whole whose copy of its rows can no longer be read: print
// and the PDF export put nothing on paper or disk (never the first pages
// without the rest and the total), the error shows in the "Sistema" box and
// the window closes. With the copy intact the same steps give every page.
void tst_vistaprevia::copiaAlteradaNoSeImprimeNiExporta_data() {
    QTest::addColumn<QString>("boton");
    QTest::addColumn<bool>("alterada");
    QTest::newRow("imprimir, copia intacta") << "cmdImprimir" << false;
    QTest::newRow("imprimir, copia alterada") << "cmdImprimir" << true;
    QTest::newRow("exportar pdf, copia intacta") << "cmdExportarPdf" << false;
    QTest::newRow("exportar pdf, copia alterada") << "cmdExportarPdf" << true;
}

void tst_vistaprevia::copiaAlteradaNoSeImprimeNiExporta() {
    QFETCH(QString, boton);
    QFETCH(bool, alterada);
    Entorno e;
    siembra(6000);
    const QString pdf = QDir(e.temporal()).filePath("lista.pdf");
    e.rutas << pdf;
    e.alModal = imprimeEn(pdf);
    report::showPreview(std::make_unique<report::Run>(gConexion, report::Definition::load(archivo(e.temporal())),
                                                      QString(), report::Parameters()));
    QPointer<report::Preview> v = abierta();
    QVERIFY(v);
    QTRY_VERIFY_WITH_TIMEOUT(v->run().complete(), 30000);
    const int paginas = v->run().pagesLaidOut();
    QVERIFY(paginas > 20);
    if (alterada) QVERIFY(alteraCopia());
    v->findChild<QPushButton*>(boton)->click();
    if (boton == "cmdImprimir") QCOMPARE(e.modales, (QStringList{"VistaPreviaReporte", "dialogoImprimir"}));
    if (!alterada) {
        QVERIFY2(e.mensajes.isEmpty(), qPrintable(e.ultimoTexto()));
        QCOMPARE(paginasPdf(pdf), paginas);
        QVERIFY(v && v->isVisible());
        v->findChild<QPushButton*>("cmdCerrar")->click();
        return;
    }
    QTRY_VERIFY(!v || !v->isVisible());
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(e.mensajes[0].title, QString("Sistema"));
    QCOMPARE(e.mensajes[0].text, QString::fromUtf8(kCopiaIlegible));
    QVERIFY2(!QFile::exists(pdf), "part of the report reached the file");
    QVERIFY(QDir(e.temporal()).entryList({"*.pdf*"}, QDir::Files | QDir::Hidden).isEmpty());
    QTRY_VERIFY(!v);
    QCOMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 0);
}

// A page that cannot be drawn when the window paints it (its rows read again
// from a copy that no longer reads) is not left blank: the error shows in
// the "Sistema" box, once, and the window closes.
void tst_vistaprevia::paginaQueNoSeDibujaCierraLaVista() {
    Entorno e;
    siembra(6000);
    report::showPreview(std::make_unique<report::Run>(gConexion, report::Definition::load(archivo(e.temporal())),
                                                      QString(), report::Parameters()));
    QPointer<report::Preview> v = abierta();
    QVERIFY(v);
    QTRY_VERIFY_WITH_TIMEOUT(v->run().complete(), 30000);
    v->goToLast();
    QVERIFY(alteraCopia());
    v->goTo(1);                          // laid out before, so taking it reads nothing
    QVERIFY(e.mensajes.isEmpty());
    v->findChild<QWidget*>("paginaReporte")->grab();
    QTRY_VERIFY(!v || !v->isVisible());
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(e.mensajes[0].title, QString("Sistema"));
    QCOMPARE(e.mensajes[0].text, QString::fromUtf8(kCopiaIlegible));
    QTRY_VERIFY(!v);
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 0);
}

// Print to a file (the print dialog's own choice): the file is written as
// the PDF export's is, owner-only, whole or not at all. The job is all or
// nothing through two steps, each held here on its own: every page is laid
// out again before the job starts, so a job whose rows no longer read never
// starts (not even a temporary name appears in the folder: a printer would
// have had the first pages); and a job that fails once started (the disk
// refuses the file) leaves the older file as it was and nothing else.
void tst_vistaprevia::imprimeAUnArchivo_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("anterior");      // an older file of that name, readable by all
    QTest::newRow("archivo nuevo") << "bien" << false;
    QTest::newRow("sobre uno anterior") << "bien" << true;
    QTest::newRow("copia alterada, sin anterior") << "copia" << false;
    QTest::newRow("copia alterada, sobre uno anterior") << "copia" << true;
    QTest::newRow("disco lleno durante el trabajo, sin anterior") << "disco" << false;
    QTest::newRow("disco lleno durante el trabajo, sobre uno anterior") << "disco" << true;
}

void tst_vistaprevia::imprimeAUnArchivo() {
    QFETCH(QString, caso);
    QFETCH(bool, anterior);
    Entorno e;
    siembra(6000);
    const QString carpeta = QDir(e.temporal()).filePath("impresiones");
    QVERIFY(QDir().mkpath(carpeta));
    const QString pdf = QDir(carpeta).filePath("lista.pdf");
    if (anterior) {
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n% an older printout\n%%EOF\n");
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    const QByteArray antes = huella(pdf);
    DiscoLleno lleno;
    e.alModal = imprimeEn(pdf, [&] {
        if (caso == "disco") lleno.activa();
    });
    report::showPreview(std::make_unique<report::Run>(gConexion, report::Definition::load(archivo(e.temporal())),
                                                      QString(), report::Parameters()));
    QPointer<report::Preview> v = abierta();
    QVERIFY(v);
    QTRY_VERIFY_WITH_TIMEOUT(v->run().complete(), 30000);
    const int paginas = v->run().pagesLaidOut();
    if (caso == "copia") QVERIFY(alteraCopia());
    QVERIFY(envejece(carpeta));
    v->findChild<QPushButton*>("cmdImprimir")->click();
    lleno.restaura();
    QCOMPARE(e.modales, (QStringList{"VistaPreviaReporte", "dialogoImprimir"}));
    QVERIFY(restos(carpeta).isEmpty());
    if (caso == "bien") {
        QVERIFY2(e.mensajes.isEmpty(), qPrintable(e.ultimoTexto()));
        QCOMPARE(paginasPdf(pdf), paginas);
        QCOMPARE(permisos(pdf), 0600);
        QVERIFY(v && v->isVisible());
        return;
    }
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(e.mensajes[0].title, QString("Sistema"));
    if (caso == "copia") {
        QCOMPARE(e.mensajes[0].text, QString::fromUtf8(kCopiaIlegible));
        // the job never started: nothing was made in the folder, not even
        // a temporary file removed again
        QVERIFY2(intacta(carpeta), "the job started before its pages were laid out");
        QTRY_VERIFY(!v);
    } else {
        QVERIFY2(e.mensajes[0].text.startsWith(FileError(pdf, {}).message()), qPrintable(e.mensajes[0].text));
        QVERIFY(v && v->isVisible());
    }
    // the older file as it was, or none
    QCOMPARE(huella(pdf), antes);
    QCOMPARE(QFile::exists(pdf), anterior);
    if (anterior) QCOMPARE(permisos(pdf), 0644);
}

// The window opens with the page's whole width in view, a landscape
// page's included, and keeps it so as the window
// is made smaller; a fixed zoom is kept as it is. Under a window manager
// (KELTO_CAPTURAS set) the screen is saved for a look.
void tst_vistaprevia::anchoDePaginaEnPantallaPequena_data() {
    QTest::addColumn<QString>("orientacion");
    QTest::newRow("apaisada") << "landscape";
    QTest::newRow("vertical") << "portrait";
}

void tst_vistaprevia::anchoDePaginaEnPantallaPequena() {
    QFETCH(QString, orientacion);
    Entorno e;
    siembra(300);
    report::showPreview(std::make_unique<report::Run>(
        gConexion, report::Definition::load(archivo(e.temporal(), orientacion)), QString(), report::Parameters()));
    report::Preview* v = abierta();
    QVERIFY(v);
    QVERIFY(QTest::qWaitForWindowExposed(v));
    // no larger than on a screen with room for it
    QVERIFY2(v->width() <= 900 && v->height() <= 720, qPrintable(QString("%1x%2").arg(v->width()).arg(v->height())));
    auto* zoom = v->findChild<QComboBox*>("cboZoom");
    QCOMPARE(zoom->currentText(), QString::fromUtf8("Ancho de página"));
    QVERIFY(v->fitsWidth());
    QTRY_VERIFY(anchoEntero(v));
    const QString capturas = qEnvironmentVariable("KELTO_CAPTURAS");
    if (!capturas.isEmpty()) {
        QTest::qWait(300);
        v->screen()->grabWindow(0).save(capturas + "/vistaprevia-" + orientacion + ".png");
    }

    // the page follows the window's width, and its height (a vertical bar
    // that comes or goes)
    QWidget* hoja = v->findChild<QWidget*>("paginaReporte");
    const int ancho = hoja->width();
    v->resize(v->width() + 200, v->height());
    QTRY_VERIFY(anchoEntero(v) && hoja->width() > ancho);
    v->resize(v->width() - 200, v->height() / 2);
    QTRY_VERIFY(anchoEntero(v));
    // a zoom chosen stays as it is whatever the window's size; at 100% a
    // landscape page is wider than the window: what the fit keeps away
    zoom->setCurrentIndex(zoom->findText("100%"));
    QVERIFY(!v->fitsWidth());
    v->resize(v->width() + 10, v->height() + 10);
    QTest::qWait(20);
    QCOMPARE(v->zoom(), 1.0);
    if (orientacion == "landscape")
        QVERIFY(hoja->width() > v->findChild<QScrollArea*>("areaPaginas")->viewport()->width());
    zoom->setCurrentIndex(zoom->findText(QString::fromUtf8("Ancho de página")));
    QTRY_VERIFY(anchoEntero(v));
    v->findChild<QPushButton*>("cmdCerrar")->click();
}

// "Exportar PDF" clicked while the window still reads behind its first
// page: the export reads every row first. Rows that all read give a PDF of
// every page with the grand total; rows that fail past the first page give
// no file at all, never one of the pages read so far.
void tst_vistaprevia::exportaMientrasLeeDetras_data() {
    QTest::addColumn<bool>("falla");
    QTest::newRow("todas las filas se leen") << false;
    QTest::newRow("falla tras la primera página") << true;
}

void tst_vistaprevia::exportaMientrasLeeDetras() {
    QFETCH(bool, falla);
    Entorno e;
    siembra(3000);
    const QString ruta = QDir(e.temporal()).filePath("detras.rpt");
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // past the 2500th row the engine stops with an error, when asked to
    f.write(QStringLiteral(R"({"title": "LISTA", "query": {"select": "CNroDNI AS dni, CASE WHEN %1 AND rowid > 2500 THEN abs(rowid * 0 - 9223372036854775807 - 1) END AS marca", "from": "Registro", "orderBy": "rowid"},
      "columns": [{"column": "dni", "title": "DNI", "width": 100, "total": "count"}], "totalLabel": "TOTAL"})")
                .arg(falla ? 1 : 0)
                .toUtf8());
    f.close();
    const QString pdf = QDir(e.temporal()).filePath("lista");
    e.rutas << pdf;
    report::showPreview(std::make_unique<report::Run>(gConexion, report::Definition::load(ruta), QString(),
                                                      report::Parameters()));
    QPointer<report::Preview> v = abierta();
    QVERIFY(v);
    // the first page shows; the rest is still to be read
    QVERIFY(v->run().hasPage(0));
    QVERIFY(!v->run().allRowsRead());
    QVERIFY(!v->run().failed());
    v->findChild<QPushButton*>("cmdExportarPdf")->click();
    if (!falla) {
        QVERIFY2(e.mensajes.isEmpty(), qPrintable(e.ultimoTexto()));
        QVERIFY(v->run().allRowsRead());
        const int paginas = v->run().pageCount();
        QVERIFY(paginas > 20);
        QCOMPARE(paginasPdf(pdf + ".pdf"), paginas);
        QCOMPARE(totalDe(v->run().page(paginas - 1)), QString("3,000"));
        v->findChild<QPushButton*>("cmdCerrar")->click();
        return;
    }
    QTRY_VERIFY(!v || !v->isVisible());
    QCOMPARE(e.mensajes.size(), 1);
    QVERIFY2(e.mensajes[0].text.startsWith("No se pueden leer los datos del reporte"), qPrintable(e.mensajes[0].text));
    QVERIFY(!QFile::exists(pdf + ".pdf"));
    QVERIFY(QDir(e.temporal()).entryList({"*.pdf*"}, QDir::Files | QDir::Hidden).isEmpty());
}

QTEST_MAIN(tst_vistaprevia)
#include "tst_vistaprevia.moc"
