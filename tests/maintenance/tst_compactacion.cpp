// Compaction and repair of the sibling system's database file: a fresh,
// checked file swapped in by rename, the original untouched on failure, and
// the connection to our own database open again afterwards.
#include "apoyo.h"
#include "core/globales.h"
#include "maintenance/archivos.h"
#include "maintenance/backup.h"
#include "maintenance/copias.h"
#include "maintenance/frmcompactar.h"
#include "maintenance/frmrestaurar.h"
#include "maintenance/reparacion.h"
#include "platform/appfolder.h"
#include "platform/settings.h"
#include "support/entorno.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

// Each test here declares an Entorno first, drives a screen or a mantenimiento call, and then
// checks the messages shown, the sibling file's fingerprint or rows, and that gConexion ends up
// open.
class tst_compactacion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void ejecutarReduceYConservaFilas();
    void ejecutarQueFalla_data();
    void ejecutarQueFalla();
    void compactacionQueFallaAMedias();
    void pasoPrevioSinHermana();
    void pasoPrevioConHermana();
    void respaldoConHermanaQueNoAbre();
    void compactaConClaveReabreConexion();
    void compactaConRenombreGuardaLaAnterior();
    void reparacion_data();
    void reparacion();
    void reparaBaseDatosGuardaCopia();
    void copiaOcultaDeLaRestauracion();
    void textoDelPanelSeVeEntero_data();
    void textoDelPanelSeVeEntero();

private:
    // Computed on every call rather than stored, so each test gets the sibling's path as appfolder
    // resolves it at that moment.
    QString hermana() const { return appfolder::file(kArchivoHermana); }
    // Read from the current installation settings on every call; files built with any other key,
    // such as "otra-clave", stand for a wrong password.
    QByteArray claveHermana() const { return InstallationSettings::current().siblingPassword; }
    // Counts calls of the terminator installed in init: tests expect 1 where the program should
    // end and 0 where it should keep running.
    int m_terminado = 0;
};

// The exact single text of every failed run of the compaction screen.
static const QString kError = "Error recuperando la base de datos...!!!";

void tst_compactacion::init() {
    // Reset before the terminator is installed, so a count left over from the previous test cannot
    // leak into this one.
    m_terminado = 0;
    // The program's terminator is replaced by a counter, so a path that would close the
    // application only increments m_terminado and the test can go on checking state afterwards.
    mantenimiento::fijaTerminador([this] { ++m_terminado; });
}

// Installing an empty function removes the lambda, so nothing calls back into this object after
// the test ends.
void tst_compactacion::cleanup() { mantenimiento::fijaTerminador({}); }

void tst_compactacion::ejecutarReduceYConservaFilas() {
    Entorno e;
    creaBase(hermana(), claveHermana(), 3000, true);
    // The rows are read before compaction so the same read afterwards shows none were lost or
    // changed.
    const QString filas = contenido(hermana(), claveHermana());
    const qint64 antes = tamano(hermana());

    frmCompactar f;
    f.load();
    QCOMPARE(f.windowTitle(), QString("EJECUTAR"));
    QCOMPARE(f.Label14->text(), QString("Procesando .... espere un momento"));
    // Before the click the exit button is hidden; only the panel text and the title are checked as
    // load leaves them.
    QVERIFY(!f.CmdSalir->isVisibleTo(&f));
    // Clicked through the button itself, unlike the other tests that call the handler directly, so
    // the link from the button to its handler is covered too.
    f.Command1->click();

    QCOMPARE(e.textos(), QStringList({QString::fromUtf8(
                             "Se Ejecutó correctamente, el Sistema se va cerrar, vuelva a ingresar...!!!")}));
    // A successful run also ends the program, exactly once.
    QCOMPARE(m_terminado, 1);
    // The file must shrink to at most half its size plus 4096 bytes: from 800000 bytes it must end
    // below 404096.
    QVERIFY(tamano(hermana()) < antes / 2 + 4096);
    QCOMPARE(contenido(hermana(), claveHermana()), filas);
    Database db;
    db.open(hermana(), claveHermana());     // still keyed with the sibling's password
    // The row count read with the sibling's own key shows the compacted file is still keyed the
    // same.
    QCOMPARE(db.scalar("SELECT count(*) FROM Pares").toInt(), 1500);
    // The temporary compacted file must not remain once it has replaced the original.
    QVERIFY(!QFileInfo::exists(appfolder::file(kArchivoHermanaCompactada)));
    QVERIFY(!f.Mensaje->isVisibleTo(&f));
    // Every path that sets a wait cursor must restore it, or the application would stay
    // busy-looking.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(gConexion.isOpen());
}

// Three ways the sibling's file fails: absent, keyed with another password, or plain text.
void tst_compactacion::ejecutarQueFalla_data() {
    QTest::addColumn<QString>("caso");
    QTest::newRow("sin el archivo") << "falta";
    QTest::newRow("otra clave") << "clave";
    QTest::newRow("no es una base") << "texto";
}

// Every failure says so, keeps the file as it was, and still ends the program.
void tst_compactacion::ejecutarQueFalla() {
    QFETCH(QString, caso);
    Entorno e;
    // The "falta" row creates nothing, so the sibling's file is simply absent.
    if (caso == "clave") {
        creaBase(hermana(), "otra-clave", 50, true);
    } else if (caso == "texto") {
        QFile t(hermana());
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("no soy una base de datos");
    }
    const QByteArray antes = huella(hermana());
    frmCompactar f;
    f.load();
    // The handler is called directly; the failure must still reach the terminator once, checked
    // below.
    f.Command1_Click();
    QCOMPARE(e.textos(), QStringList({kError}));
    QCOMPARE(e.mensajes[0].icon, QMessageBox::Critical);
    QCOMPARE(m_terminado, 1);
    QCOMPARE(huella(hermana()), antes);
    // A failed run neither creates the file when it was missing nor deletes it when it was there.
    QCOMPARE(QFileInfo::exists(hermana()), caso != "falta");
    QVERIFY(!QFileInfo::exists(appfolder::file(kArchivoHermanaCompactada)));
}

void tst_compactacion::compactacionQueFallaAMedias() {
    Entorno e;
    creaBase(hermana(), claveHermana(), 2000, false);
    const QByteArray antes = huella(hermana());
    {
        // The limit object lives only in this block, taking half the file's size, so whatever it
        // restricts ends before the checks below read the files.
        LimiteEscritura limite(tamano(hermana()) / 2);
        // Called directly, the failure surfaces as a mantenimiento::Falla exception rather than as
        // a message.
        QVERIFY_THROWS_EXCEPTION(mantenimiento::Falla,
                                 mantenimiento::CompactaArchivo(hermana(), claveHermana(),
                                                                appfolder::file(kArchivoHermanaCompactada)));
    }
    // The original stays byte for byte, and no partial compacted file is left beside it.
    QCOMPARE(huella(hermana()), antes);
    QVERIFY(!QFileInfo::exists(appfolder::file(kArchivoHermanaCompactada)));
}

// Without the sibling's file the four texts pass in turn, and only the
// leftovers of an earlier run's copies go away.
void tst_compactacion::pasoPrevioSinHermana() {
    Entorno e;
    // The "Backup" subfolder, created if needed, is passed as the folder whose "~bdatos.db"
    // leftover must be removed.
    const QString ajustes = appfolder::ensureSubfolder("Backup");
    const QString seguridad = QDir(ajustes).filePath("~bdatos.db");
    // Both leftovers get content, so their absence afterwards shows removal, not that they were
    // never made.
    for (const QString& resto : {seguridad, appfolder::file(kArchivoHermanaCompactada)}) {
        QFile f(resto);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("resto");
    }
    QStringList avisos;
    // The callback collects each progress text in the order CompactaHermana reports it.
    mantenimiento::CompactaHermana(ajustes, [&](const QString& t) { avisos << t; });
    // Three texts come through the callback; the fourth, "Base de datos compactada", is checked on
    // the screen's label below.
    QCOMPARE(avisos, QStringList({"Copia de seguridad en progreso", "Compactando base de datos",
                                  "Restaurando base de datos"}));
    QVERIFY(!QFileInfo::exists(seguridad));
    QVERIFY(!QFileInfo::exists(appfolder::file(kArchivoHermanaCompactada)));
    // With no sibling file, nothing is created in its place.
    QVERIFY(!QFileInfo::exists(hermana()));

    // Through the backup screen: the last text, the default pointer, and the
    // backup still runs (cancelled here).
    Backup b;
    b.load();
    b.CmdCopiaseguridad_Click();
    QCOMPARE(b.Label14->text(), QString("Base de datos compactada"));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // e.rutas is left empty here, unlike pasoPrevioConHermana, so one dialog is counted and no
    // message follows it.
    QCOMPARE(e.dialogos.size(), 1);
    QVERIFY(e.mensajes.isEmpty());
}

void tst_compactacion::pasoPrevioConHermana() {
    Entorno e;
    creaBase(hermana(), claveHermana(), 2000, true);
    const QString filas = contenido(hermana(), claveHermana());
    const qint64 antes = tamano(hermana());
    Backup b;
    b.load();
    // The backup's destination is queued before the click that asks for it.
    e.rutas << QDir(e.temporal()).filePath("copia.bak");
    b.CmdCopiaseguridad_Click();
    QCOMPARE(e.ultimoTexto(), QString("El Backup de la Base de Datos ha culminado satisfactoriamente...!!!"));
    // Only a decrease is asserted here, with no factor as in ejecutarReduceYConservaFilas.
    QVERIFY(tamano(hermana()) < antes);
    QCOMPARE(contenido(hermana(), claveHermana()), filas);
    QVERIFY(!QFileInfo::exists(QDir(b.DameDirectorioAplicacion()).filePath("~bdatos.db")));
    QVERIFY(!QFileInfo::exists(appfolder::file(kArchivoHermanaCompactada)));
}

// A sibling's file that does not open is reported and left alone; our own
// backup goes on.
void tst_compactacion::respaldoConHermanaQueNoAbre() {
    Entorno e;
    // The file exists but the sibling's password does not open it.
    creaBase(hermana(), "otra-clave", 20, false);
    const QByteArray antes = huella(hermana());
    Backup b;
    b.load();
    e.rutas << QDir(e.temporal()).filePath("copia.bak");
    b.CmdCopiaseguridad_Click();
    // Two messages: the report on the sibling, then the backup's own success, which must still
    // come.
    QCOMPARE(e.mensajes.size(), 2);
    QCOMPARE(e.mensajes[0].icon, QMessageBox::NoIcon);
    // The report on the sibling must not show its password.
    QVERIFY(!e.mensajes[0].text.contains(QString::fromUtf8(claveHermana())));
    QCOMPARE(e.ultimoTexto(), QString("El Backup de la Base de Datos ha culminado satisfactoriamente...!!!"));
    QCOMPARE(huella(hermana()), antes);
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void tst_compactacion::compactaConClaveReabreConexion() {
    Entorno e;
    creaBase(hermana(), claveHermana(), 1000, true);
    const QString filas = contenido(hermana(), claveHermana());
    frmCompactar f;
    f.load();
    // Unlike Command1, this path reports success and keeps the program running, checked below by
    // m_terminado staying 0.
    f.CompactaConClave();
    QCOMPARE(e.ultimoTexto(), QString::fromUtf8("Se compactó la base de datos correctamente"));
    // The message title is built from NombreEjecutable, so it follows the executable's name.
    QCOMPARE(e.mensajes.last().title, NombreEjecutable() + " :Compactar base de datos");
    QCOMPARE(contenido(hermana(), claveHermana()), filas);
    QVERIFY(gConexion.isOpen());
    QCOMPARE(m_terminado, 0);

    // Without the file: the failure is told and the connection is open again.
    QVERIFY(QFile::remove(hermana()));
    // Earlier messages are cleared so only the failure's messages are counted.
    e.limpiaMensajes();
    f.CompactaConClave();
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(e.mensajes[0].title, QString("Sistema"));
    QCOMPARE(e.mensajes[0].icon, QMessageBox::Critical);
    QVERIFY(gConexion.isOpen());
    // The progress panel is hidden again after a failure too.
    QVERIFY(!f.Mensaje->isVisibleTo(&f));
}

// Run twice, "~dBase1.db" holds the file as it stood before the second run.
void tst_compactacion::compactaConRenombreGuardaLaAnterior() {
    Entorno e;
    creaBase(hermana(), claveHermana(), 1000, true);
    const QString filas = contenido(hermana(), claveHermana());
    CompactaConRenombre();
    QCOMPARE(e.ultimoTexto(), QString::fromUtf8("Se compactò la base de datos correctamente"));
    // The fingerprint after the first run is what the second run must move aside.
    const QByteArray trasPrimera = huella(hermana());
    CompactaConRenombre();
    // The second run keeps the first run's result under "~dBase1.db", byte for byte.
    QCOMPARE(huella(appfolder::file("~dBase1.db")), trasPrimera);
    QCOMPARE(contenido(hermana(), claveHermana()), filas);
    // A second "~dBase2.db" must not appear after two runs.
    QVERIFY(!QFileInfo::exists(appfolder::file("~dBase2.db")));
    QVERIFY(gConexion.isOpen());

    QVERIFY(QFile::remove(hermana()));
    // Without the file the run fails, yet the connection to our own database is open again.
    CompactaConRenombre();
    QCOMPARE(e.ultimoTexto(), QString("Hubo un error al compactar la base de datos."));
    QCOMPARE(e.mensajes.last().title, NombreEjecutable() + ":Mensaje de error");
    QVERIFY(gConexion.isOpen());
}

void tst_compactacion::reparacion_data() {
    QTest::addColumn<QString>("caso");
    // Only a prefix is matched, so rows whose message carries a varying tail can share the check.
    QTest::addColumn<QString>("esperado");     // the start of the last message
    QTest::newRow("sana") << "sana" << QString::fromUtf8("¡Fin del procedimiento reparar!");
    QTest::newRow("sin el archivo") << "falta" << QString::fromUtf8("¡Falló Repair!\nNúmero de error: 14\n");
    QTest::newRow("otra clave") << "clave" << QString::fromUtf8("¡Falló Repair!\nNúmero de error: 26\n");
    // A damaged page gives no fixed number here, so only the text up to the number is matched.
    QTest::newRow("dañada") << "dañada" << QString::fromUtf8("¡Falló Repair!\nNúmero de error: ");
    // Answered No, nothing follows the question, so the question is itself the last message.
    QTest::newRow("respondida No") << "no" << QString::fromUtf8("¿Desea reparar la base de datos Quenvar?");
    QTest::newRow("índice de letras con Ñ") << "enie" << QString::fromUtf8("¡Fin del procedimiento reparar!");
}

void tst_compactacion::reparacion() {
    QFETCH(QString, caso);
    QFETCH(QString, esperado);
    Entorno e;
    // "sana" and "no" share the same healthy file and differ only in the answer given.
    if (caso == "sana" || caso == "no") creaBase(hermana(), claveHermana(), 100, false);
    if (caso == "clave") creaBase(hermana(), "otra-clave", 100, false);
    if (caso == "enie") {
        // An index ordered by the program's own letter comparison is sound.
        creaBase(hermana(), claveHermana(), 10, false);
        Database db;
        db.open(hermana(), claveHermana());
        // A case-insensitive unique index over logins, filled below with upper and lower Ñ.
        db.execScript("CREATE TABLE Cuentas (Login TEXT COLLATE NOCASE); "
                      "CREATE UNIQUE INDEX UX_Cuentas ON Cuentas (Login)");
        // "Ñb", "ña" and "Ñc" are inserted out of order, so the index must sort them by its own
        // comparison.
        for (const char* login : {"Ñb", "ña", "Ñc"}) db.exec("INSERT INTO Cuentas VALUES (?)", {QString::fromUtf8(login)});
    }
    if (caso == QString::fromUtf8("dañada")) {
        creaBase(hermana(), claveHermana(), 100, false);
        QFile f(hermana());
        QVERIFY(f.open(QIODevice::ReadWrite));
        // 2048 bytes in the middle become 'z': in a 40960-byte file, bytes 20480 to 22527.
        f.seek(f.size() / 2);
        f.write(QByteArray(2048, 'z'));     // a page whose check no longer matches
    }
    const QByteArray antes = huella(hermana());
    // Only "no" queues an answer; every other row expects the repair to go ahead without one.
    if (caso == "no") e.respuestas << QMessageBox::No;
    EjecutaReparacion();
    // Whatever the case, the first message asks before anything is done.
    QCOMPARE(e.mensajes[0].text, QString::fromUtf8("¿Desea reparar la base de datos Quenvar?"));
    QVERIFY(e.ultimoTexto().startsWith(esperado));
    // The engine's code of the failing step, not that of a later one.
    QVERIFY2(!e.ultimoTexto().contains(QString::fromUtf8("Número de error: 0\n")), qPrintable(e.ultimoTexto()));
    // The closing message has no icon, on success and on failure alike.
    QCOMPARE(e.mensajes.last().icon, QMessageBox::NoIcon);
    // Every row, the successful ones included, leaves the sibling's file byte for byte as it was.
    QCOMPARE(huella(hermana()), antes);
    QVERIFY(gConexion.isOpen());
}

void tst_compactacion::reparaBaseDatosGuardaCopia() {
    Entorno e;
    creaBase(hermana(), claveHermana(), 100, false);
    const QString filas = contenido(hermana(), claveHermana());
    ReparaBaseDatos();
    // The question offers exactly Yes and No.
    QCOMPARE(e.mensajes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(e.ultimoTexto(), QString::fromUtf8("La base de datos se reparo con éxito"));
    // A copy taken before the repair is kept under kArchivoHermanaAntesDeReparar with the same
    // rows.
    QCOMPARE(contenido(appfolder::file(kArchivoHermanaAntesDeReparar), claveHermana()), filas);
    QCOMPARE(contenido(hermana(), claveHermana()), filas);
    QVERIFY(gConexion.isOpen());
}

// The restore screen's hidden button copies the sibling's database, keyed
// with its own password, and remembers where in the restore screen's ini.
void tst_compactacion::copiaOcultaDeLaRestauracion() {
    Entorno e;
    creaBase(hermana(), claveHermana(), 200, false);
    const QString filas = contenido(hermana(), claveHermana());
    frmRestaurar r;
    r.load();
    // The path has no extension; the file checked below is "hermana.bak".
    e.rutas << QDir(e.temporal()).filePath("hermana");
    r.CmdCopiaseguridad_Click();
    QCOMPARE(e.ultimoTexto(), QString("Finished backup"));
    QCOMPARE(e.mensajes.last().title, QString("BACKUP"));
    QCOMPARE(contenido(QDir(e.temporal()).filePath("hermana.bak"), claveHermana()), filas);
    // No "~bdatos.db" is left in the application folder after the copy.
    QVERIFY(!QFileInfo::exists(appfolder::file("~bdatos.db")));

    // A second run without the sibling's file must fail.
    QVERIFY(QFile::remove(hermana()));
    e.rutas << QDir(e.temporal()).filePath("otra.bak");
    r.CmdCopiaseguridad_Click();
    QVERIFY(e.ultimoTexto() != "Finished backup");
    // The failed run leaves nothing at its destination.
    QVERIFY(!QFileInfo::exists(QDir(e.temporal()).filePath("otra.bak")));
    r.close();
    // The restore screen's ini still names the first, successful copy; the failed run did not
    // overwrite it.
    QCOMPARE(Archivos::LeeIni(appfolder::file("config.ini"), "CopiaBD", "NombreCopia"), QString("hermana.bak"));
    QVERIFY(gConexion.isOpen());
}

QTEST_MAIN(tst_compactacion)
#include "tst_compactacion.moc"

void tst_compactacion::textoDelPanelSeVeEntero_data() {
    QTest::addColumn<QString>("pantalla");
    QTest::addColumn<QString>("texto");
    // One text for the compaction screen and five for the backup screen, each checked at the
    // panel's real size.
    QTest::newRow("ejecutar") << "frmCompactar" << QString::fromUtf8("Procesando .... espere un momento");
    for (const char* t : {"Copia de seguridad en progreso", "Compactando base de datos", "Restaurando base de datos",
                          "Base de datos compactada", "Copiando copia de seguridad"})
        QTest::newRow(t) << "Backup" << QString::fromUtf8(t);
}

// The progress text is read whole: no word cut at the panel's sides, no line
// below its bottom, and the panel stays clear of the buttons.
void tst_compactacion::textoDelPanelSeVeEntero() {
    QFETCH(QString, pantalla);
    QFETCH(QString, texto);
    Entorno e;
    std::unique_ptr<QDialog> d;
    // Both screens are held as QDialog so the same checks run on either.
    if (pantalla == "Backup") d.reset(new Backup);
    else d.reset(new frmCompactar);
    // Both screens must derive from Cargable, or the cast gives null.
    dynamic_cast<Cargable*>(d.get())->load();
    d->show();
    // Both screens name the panel "Mensaje" and the label "Label14", so one lookup serves both.
    auto* panel = d->findChild<QFrame*>("Mensaje");
    auto* etiqueta = d->findChild<QLabel*>("Label14");
    etiqueta->setText(texto);
    // The panel is shown by hand so it is laid out as during a run.
    panel->show();
    // Pending layout events run before any geometry is measured.
    QApplication::processEvents();
    const QRect dentro = etiqueta->contentsRect();
    for (const QString& palabra : texto.split(' ', Qt::SkipEmptyParts))
        QVERIFY2(etiqueta->fontMetrics().horizontalAdvance(palabra) <= dentro.width(), qPrintable(palabra));
    const QFontMetrics fm = etiqueta->fontMetrics();
    if (etiqueta->wordWrap())
        QVERIFY(fm.boundingRect(QRect(0, 0, dentro.width(), 10000), Qt::TextWordWrap | Qt::AlignCenter, texto).height() <=
                dentro.height());
    else
        QVERIFY(fm.horizontalAdvance(texto) <= dentro.width());
    // The panel lies wholly inside the dialog.
    QVERIFY(d->rect().contains(panel->geometry()));
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->isVisibleTo(d.get())) QVERIFY(!b->geometry().intersects(panel->geometry()));
}
