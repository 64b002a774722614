// The program as a person sees it on the desktop: Qt's own texts in Spanish,
// the fonts that draw the screens' faces, the registration grids' rows whole,
// the search dialog's columns as wide as what they show, every screen
// inside a 1024×768 desktop with its texts whole, and Enter pressing the
// focused button of every screen (the user, supervisor and vaccinator
// screens' "Nuevo" and "Grabar" reached with the keyboard alone).
//
// With KELTO_CAPTURAS=<folder> the test also saves a picture of every screen
// it opens there (run it under Xvfb to see them as on a desktop).
#include "app/registro_pantallas.h"
#include "core/frmprincipal.h"
#include "core/frmseguridad.h"
#include "core/arranque.h"
#include "core/busqueda.h"
#include "core/globales.h"
#include "core/pantallas.h"
#include "platform/campofecha.h"
#include "platform/desktop.h"
#include "platform/seams.h"
#include "platform/widgets.h"
#include "registration/campana_comun.h"
#include "support/entorno.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <memory>

namespace {

QString sinAtajo(QString t) { return t.remove('&'); }

// Saves a picture of `w` when the captures are asked for.
void captura(QWidget* w, const QString& nombre) {
    const QString carpeta = qEnvironmentVariable("KELTO_CAPTURAS");
    if (carpeta.isEmpty() || !w) return;
    QDir().mkpath(carpeta);
    QCoreApplication::processEvents();
    QString archivo = nombre;
    archivo.replace(QString::fromUtf8("ñ"), "n");
    w->grab().save(QDir(carpeta).filePath(archivo + ".png"));
    // The whole desktop too, to see where the window stands on it.
    if (QScreen* pantalla = w->screen(); pantalla && QGuiApplication::platformName() == "xcb")
        pantalla->grabWindow(0).save(QDir(carpeta).filePath(archivo + "_escritorio.png"));
}

// The screens' texts that show cut: a label, button or check box narrower
// than its text, or a control standing out of its window.
QStringList textosCortados(QWidget* pantalla) {
    QStringList cortados;
    const QRect ventana = pantalla->rect();
    for (QWidget* w : pantalla->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(pantalla) || w->isWindow()) continue;
        const QRect r(w->mapTo(pantalla, QPoint(0, 0)), w->size());
        if (!ventana.contains(r)) cortados << w->objectName() + " outside the window";
        QString texto;
        int margen = 0;
        // A wrapped label loses its last lines below its box.
        if (auto* l = qobject_cast<QLabel*>(w); l && ui::etiquetaCortada(l)) {
            cortados << w->objectName() + " (last lines): " + l->text();
            continue;
        }
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->textFormat() != Qt::RichText) {
            texto = l->text();
            margen = 2 * l->margin() + 2 * l->frameWidth();
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (qobject_cast<QToolButton*>(w)) continue;
            texto = b->text();
            // Check boxes and option buttons: the indicator and its spacing come first.
            if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
                if (b->width() < b->sizeHint().width()) cortados << b->objectName() + ": " + sinAtajo(texto);
                continue;
            }
            if (!b->icon().isNull()) margen += b->iconSize().width() + 4;
            margen += 4;
        } else {
            continue;
        }
        for (const QString& linea : sinAtajo(texto).split('\n')) {
            if (linea.trimmed().isEmpty()) continue;
            if (w->fontMetrics().horizontalAdvance(linea.trimmed()) + margen > w->width())
                cortados << w->objectName() + ": " + linea.trimmed();
        }
    }
    return cortados;
}

// The lists whose last column ends beyond their width.
QStringList columnasCortadas(QWidget* pantalla) {
    QStringList cortadas;
    for (auto* t : pantalla->findChildren<QTableView*>()) {
        if (qobject_cast<QTableWidget*>(t) || !t->isVisibleTo(pantalla)) continue;
        int fin = 0;
        for (int c = 0; c < t->horizontalHeader()->count(); ++c)
            if (!t->isColumnHidden(c)) fin = std::max(fin, t->columnViewportPosition(c) + t->columnWidth(c));
        if (fin > t->viewport()->width()) cortadas << t->objectName() + ": last column cut";
    }
    return cortadas;
}

}  // namespace

class tst_escritorio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void preguntaEnEspanol();
    void dialogoDeArchivosEnEspanol_data();
    void dialogoDeArchivosEnEspanol();
    void calendarioEnEspanol();
    void fuentes_data();
    void fuentes();
    void grillaMuestraSusFilas_data();
    void grillaMuestraSusFilas();
    void busquedaMuestraTitulosYValores_data();
    void busquedaMuestraTitulosYValores();
    void pantallasCabenYSeLeen_data();
    void pantallasCabenYSeLeen();
    void enterPresionaCadaBoton_data() { pantallasCabenYSeLeen_data(); }
    void enterPresionaCadaBoton();
    void nuevoYGrabarConEnter_data();
    void nuevoYGrabarConEnter();
    void ingresoYVentanaPrincipal();
    void rutaLargaMuestraPrincipioYFin();
    void pantallaMinimizadaVuelve();
    void fechasSonCamposFecha_data() { pantallasCabenYSeLeen_data(); }
    void fechasSonCamposFecha();
    void fechasTecleadas_data();
    void fechasTecleadas();

private:
    QDialog* abre(const QString& nombre);
    std::unique_ptr<Entorno> e;
};

void tst_escritorio::initTestCase() { RegistraPantallas(); }

void tst_escritorio::init() {
    e = std::make_unique<Entorno>();
    e->configuraPunto(1, 11);
    e->ingresaUsuario("digita", "43333333");
}

void tst_escritorio::cleanup() { e.reset(); }

QDialog* tst_escritorio::abre(const QString& nombre) {
    // The search dialogs as their callers fill them.
    const bool distrito = nombre == "frmbuscarF";
    gTituloBusca = distrito ? "DISTRITO DE RESIDENCIA" : "ESTABLECIMIENTOS";
    gMensaje = distrito ? "Ingrese Distrito a Buscar:" : "Ingrese Establecimiento a Buscar:";
    QDialog* d = pantallas::instancia(nombre);
    if (auto* c = dynamic_cast<Cargable*>(d)) c->load();
    d->show();
    if (!QTest::qWaitForWindowExposed(d)) qWarning("window not exposed");
    return d;
}

// A question's standard buttons, as every Yes/No of the system shows them.
void tst_escritorio::preguntaEnEspanol() {
    QMessageBox caja(QMessageBox::Question, "Pregunta...", QString::fromUtf8("¿Desea Salir del Sistema...?"),
                     QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(sinAtajo(caja.button(QMessageBox::Yes)->text()), QString::fromUtf8("Sí"));
    QCOMPARE(sinAtajo(caja.button(QMessageBox::No)->text()), QString("No"));
    QMessageBox aviso(QMessageBox::Information, "Sistema", "Aviso", QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(sinAtajo(aviso.button(QMessageBox::Cancel)->text()), QString("Cancelar"));
    caja.show();
    captura(&caja, "mensaje_pregunta");
}

// Every file dialog of the program (save, open, folder) goes through the
// seam: Qt's own dialog, its buttons, labels and file list in Spanish, over a
// folder that holds folders and files, with dates in the program's format.
void tst_escritorio::dialogoDeArchivosEnEspanol_data() {
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("boton");
    QTest::newRow("Guardar como") << int(seams::FileDialogKind::Save) << "Guardar";
    QTest::newRow("Abrir") << int(seams::FileDialogKind::Open) << "Abrir";
    QTest::newRow("Elegir carpeta") << int(seams::FileDialogKind::Folder) << "Seleccionar";
}

void tst_escritorio::dialogoDeArchivosEnEspanol() {
    QFETCH(int, tipo);
    QFETCH(QString, boton);
    const QDir carpeta(e->temporal());
    QVERIFY(carpeta.mkpath("Envio") && carpeta.mkpath("Recepcion"));
    for (const char* nombre : {"RUZOZUV.bak", "listado.xlsx", "LEEME"}) {
        QFile f(carpeta.filePath(nombre));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // A date that an English list would write with a month name.
    {
        QFile f(carpeta.filePath("RUZOZUV.bak"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(10, 30)), QFileDevice::FileModificationTime));
    }
    seams::setFileDialogHandler({});
    QStringList fallos;
    bool visto = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) {
            fallos << "no file dialog";
            return;
        }
        visto = true;
        QStringList botones;
        for (QAbstractButton* b : d->findChild<QDialogButtonBox*>()->buttons()) botones << sinAtajo(b->text());
        if (!botones.contains("Cancelar") || botones.filter(QRegularExpression("^" + boton)).isEmpty())
            fallos << "buttons: " + botones.join('|');
        for (auto* l : d->findChildren<QLabel*>())
            if (l->isVisible() && QRegularExpression("^(File|Look|Files of|Directory)").match(sinAtajo(l->text())).hasMatch())
                fallos << "label " + l->text();
        // The detailed list, as a person switches to it.
        d->setViewMode(QFileDialog::Detail);
        auto* lista = d->findChild<QTreeView*>("treeView");
        if (!lista) {
            fallos << "no detailed list";
            d->reject();
            return;
        }
        QAbstractItemModel* m = lista->model();
        // The list is read by a thread of its own.
        QDeadlineTimer plazo(10000);
        while (m->rowCount(lista->rootIndex()) < (boton == "Seleccionar" ? 2 : 5) && !plazo.hasExpired())
            QTest::qWait(20);
        QStringList titulos;
        for (int c = 0; c < m->columnCount(lista->rootIndex()); ++c)
            titulos << m->headerData(c, Qt::Horizontal).toString();
        if (titulos != desktop::fileListHeadings()) fallos << "headings: " + titulos.join('|');
        const QRegularExpression ingles("\\b(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\\b");
        const QRegularExpression fecha("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$");
        QStringList filas;
        for (int r = 0; r < m->rowCount(lista->rootIndex()); ++r) {
            QStringList celdas;
            for (int c = 0; c < 4; ++c) celdas << m->index(r, c, lista->rootIndex()).data().toString();
            filas << celdas.join(';');
            if (celdas.value(2).contains("Folder") || celdas.value(2).contains("File") ||
                ingles.match(celdas.value(3)).hasMatch() || !fecha.match(celdas.value(3)).hasMatch())
                fallos << "row " + celdas.join(';');
        }
        if (!filas.contains(QRegularExpression("^Envio;.*;Carpeta;\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$")))
            fallos << "folder row: " + filas.join(" | ");
        if (boton != "Seleccionar" && !filas.contains(QRegularExpression("^RUZOZUV.bak;.*;Archivo BAK;14/12/2026 10:30$")))
            fallos << "file row: " + filas.join(" | ");
        captura(d, "dialogo_archivos_" + boton);
        d->reject();
    });
    QString elegido;
    switch (seams::FileDialogKind(tipo)) {
    case seams::FileDialogKind::Save: elegido = seams::saveFileName(nullptr, "Guardar como", carpeta.filePath("copia.bak"), "Backup (*.bak)"); break;
    case seams::FileDialogKind::Open: elegido = seams::openFileName(nullptr, "Abrir", carpeta.path(), "Todos (*)"); break;
    case seams::FileDialogKind::Folder: elegido = seams::existingDirectory(nullptr, "Elegir carpeta", carpeta.path()); break;
    }
    QVERIFY(visto);
    QVERIFY2(fallos.isEmpty(), qPrintable(fallos.join('\n')));
    QVERIFY(elegido.isEmpty());     // cancelled
}

// The date picker's calendar names the days and months in Spanish, in the
// program's plain font rather than the picker's large bold one.
void tst_escritorio::calendarioEnEspanol() {
    QDialog* d = abre(QString::fromUtf8("frmcampañaKELTO"));
    auto* picker = d->findChild<QDateEdit*>("DTPicker1");
    QVERIFY(picker && picker->calendarPopup());
    picker->setDate(QDate(2010, 5, 10));
    picker->setEnabled(true);
    // A click on the picker's arrow opens the calendar.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 6, picker->height() / 2));
    QCalendarWidget* calendario = picker->calendarWidget();
    QVERIFY(calendario);
    QTRY_VERIFY(calendario->isVisible());
    auto* mes = calendario->findChild<QToolButton*>("qt_calendar_monthbutton");
    QVERIFY(mes);
    QCOMPARE(mes->text().toLower(), QString("mayo"));
    const auto* vista = calendario->findChild<QTableView*>("qt_calendar_calendarview");
    QVERIFY(vista);
    QStringList dias;
    for (int c = 0; c < vista->model()->columnCount(); ++c) dias << vista->model()->index(0, c).data().toString();
    QVERIFY2(dias.contains(QString::fromUtf8("lun")) || dias.contains("lu") || dias.contains("L"),
             qPrintable(dias.join(' ')));
    QVERIFY(!calendario->font().bold());
    QCOMPARE(calendario->font().pointSizeF(), QApplication::font().pointSizeF());
    // The picker itself keeps the program's formats.
    QCOMPARE(picker->text(), QString("10/05/2010"));
    captura(calendario->window(), "calendario");
    calendario->window()->hide();
}

void tst_escritorio::fuentes_data() {
    QTest::addColumn<QString>("cara");
    QTest::addColumn<QString>("familia");
    QTest::newRow("Arial") << "Arial" << "Liberation Sans";
    QTest::newRow("Arial Unicode MS") << "Arial Unicode MS" << "Liberation Sans";
    QTest::newRow("Tahoma") << "Tahoma" << "Liberation Sans";
    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << "Liberation Sans";
    QTest::newRow("Century Gothic") << "Century Gothic" << "Liberation Sans Narrow";
    QTest::newRow("Berlin Sans FB") << "Berlin Sans FB" << "Liberation Sans Narrow";
    QTest::newRow("Lucida Console") << "Lucida Console" << "DejaVu Sans Mono";
}

void tst_escritorio::fuentes() {
    QFETCH(QString, cara);
    QFETCH(QString, familia);
    QCOMPARE(desktop::drawnFamily(cara), familia);
}

// All the rows that the code table gives the grid show whole, without
// scrolling, at the screen's own size.
void tst_escritorio::grillaMuestraSusFilas_data() {
    QTest::addColumn<QString>("pantalla");
    QTest::newRow("registro") << QString::fromUtf8("frmcampañaKELTO");
    QTest::newRow("eliminación") << QString::fromUtf8("frmcampañaKELTO_D1");
}

void tst_escritorio::grillaMuestraSusFilas() {
    QFETCH(QString, pantalla);
    QDialog* d = abre(pantalla);
    auto* g = d->findChild<QTableWidget*>("Grid1");
    QVERIFY(g);
    QCOMPARE(g->rowCount(), 20);
    const QRect vista = g->viewport()->rect();
    for (int r = 0; r < g->rowCount(); ++r) {
        for (int c : {0, 2, g->columnCount() - 1}) {
            const QRect celda = g->visualRect(g->model()->index(r, c));
            QVERIFY2(vista.contains(celda), qPrintable(QString("row %1 column %2").arg(r + 1).arg(c)));
        }
    }
    QVERIFY(!g->verticalScrollBar()->isVisible());
    QVERIFY(!g->horizontalScrollBar()->isVisible());
    // The rows still take the cell editor's text.
    QVERIFY(g->rowHeight(0) >= QFontMetrics(campana::FuenteCaja()).height() + 2);
    captura(d, pantalla);
}

// Each column of the search list is at least as wide as its heading and its
// widest value, for the searches as their screens open them.
void tst_escritorio::busquedaMuestraTitulosYValores_data() {
    QTest::addColumn<QString>("busqueda");
    QTest::addColumn<QString>("dialogo");
    QTest::newRow("formularios registrados") << "formularios" << "frmbuscar";
    QTest::newRow("establecimientos de la configuración") << "establecimientos" << "frmbuscar";
    QTest::newRow("distrito de residencia") << "distritos" << "frmbuscarF";
}

void tst_escritorio::busquedaMuestraTitulosYValores() {
    QFETCH(QString, busqueda);
    QFETCH(QString, dialogo);
    if (busqueda == "formularios") {
        gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd) "
                       "VALUES (1102, '000007', '2010-05-10', 1, '30000003', '00')");
        campana::BuscaFormularioRegistrado(nullptr);
    } else if (busqueda == "establecimientos") {
        QDialog* configura = abre("frmconfigura");
        configura->findChild<QTabWidget*>()->setCurrentIndex(3);
        configura->findChild<QComboBox*>("DataCombo7")->setCurrentIndex(0);
        QTest::mouseClick(configura->findChild<QPushButton*>("chameleonButton1"), Qt::LeftButton);
    } else {
        busqueda::Distrito(nullptr, "DISTRITO DE RESIDENCIA");
    }
    QCOMPARE(e->modales, QStringList{dialogo});
    QDialog* d = pantallas::instancia(dialogo);
    QVERIFY(QTest::qWaitForWindowExposed(d));
    captura(d, dialogo + "_" + busqueda);
    auto* lista = d->findChild<QTableView*>("DataGrid1");
    QVERIFY(lista->model()->rowCount() > 0);
    const QAbstractItemView* vista = lista;
    for (int c = 0; c < lista->model()->columnCount(); ++c) {
        if (lista->isColumnHidden(c)) continue;
        const QString titulo = lista->model()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(lista->columnWidth(c) >= lista->horizontalHeader()->sectionSizeHint(c), qPrintable(titulo));
        QVERIFY2(lista->columnWidth(c) >= vista->sizeHintForColumn(c), qPrintable(titulo));
    }
}

void tst_escritorio::pantallasCabenYSeLeen_data() {
    QTest::addColumn<QString>("pantalla");
    for (const char* n : {"frmconfigura", "frmAcerca", "Backup", "frmRestaurar", "frmCompactar", "FrmUsuario",
                          "frmSupervisor", "frmVacunador", "frmcampañaKELTO", "frmcampañaKELTO_D1", "frmbuscar",
                          "frmbuscarF", "frmcumplimiento", "frmRecepcion", "frmConsolida",
                          "frmCobertura", "frmReporte", "frmProdu", "frmProduDig", "frmseguimiento",
                          "frmRepetidos", "frmConsultaCarnet", "FrmExportar", "frmactualiza", "frmEnvioRango",
                          "frmReportes_Varios"})
        QTest::newRow(n) << QString::fromUtf8(n);
}

void tst_escritorio::pantallasCabenYSeLeen() {
    QFETCH(QString, pantalla);
    QVERIFY(pantallas::existe(pantalla));
    QDialog* d = abre(pantalla);
    captura(d, pantalla);
    // Designed with a fixed border: one size, no minimise or maximise button.
    if (pantalla != "frmReportes_Varios") {
        QCOMPARE(d->minimumSize(), d->size());
        QCOMPARE(d->maximumSize(), d->size());
    }
    QVERIFY(!(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(d->frameGeometry().width() <= 1024);
    QVERIFY(d->frameGeometry().height() <= 768 - 40);     // a taskbar's room
    QStringList cortados = textosCortados(d);
    // Lists whose columns are meant to fit whole (others scroll sideways).
    if (pantalla == "frmseguimiento" || pantalla == "frmEnvioRango") cortados << columnasCortadas(d);
    // Every page of a tabbed screen.
    for (auto* pestanas : d->findChildren<QTabWidget*>()) {
        for (int i = 1; i < pestanas->count(); ++i) {
            pestanas->setCurrentIndex(i);
            captura(d, pantalla + "_" + QString::number(i));
            cortados << textosCortados(d);
        }
        pestanas->setCurrentIndex(0);
    }
    QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join(" | ")));
}

// Every button the screen offers when it opens, with what it does set
// aside: Enter and the keypad's Enter each press it once; a held Enter does
// not repeat it.
void tst_escritorio::enterPresionaCadaBoton() {
    QFETCH(QString, pantalla);
    QDialog* d = abre(pantalla);
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
    const QStringList alAbrir = e->textos();
    int probados = 0;
    for (QPushButton* b : d->findChildren<QPushButton*>()) {
        if (!b->isVisibleTo(d) || !b->isEnabled() || b->focusPolicy() == Qt::NoFocus) continue;
        b->disconnect(SIGNAL(clicked(bool)));
        QSignalSpy pulsado(b, &QAbstractButton::clicked);
        b->setFocus();
        QCOMPARE(QApplication::focusWidget(), b);
        QTest::keyClick(b, Qt::Key_Return);
        QVERIFY2(pulsado.count() == 1, qPrintable(b->objectName() + " " + b->text()));
        QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(pulsado.count(), 2);
        QKeyEvent sostenido(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
        QApplication::sendEvent(b, &sostenido);
        QCOMPARE(pulsado.count(), 2);
        ++probados;
    }
    QVERIFY(probados > 0);
    QCOMPARE(e->textos(), alAbrir);
}

void tst_escritorio::nuevoYGrabarConEnter_data() {
    QTest::addColumn<QString>("pantalla");
    QTest::addColumn<QString>("nuevo");
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QString>("grabar");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("usuarios") << "FrmUsuario" << "chameleonButton2" << "Text7" << "chameleonButton1"
                              << "Falta ingresar D.N.I. del Usuario...!!!";
    QTest::newRow("supervisores") << "frmSupervisor" << "chameleonButton1" << "TxtDni" << "chameleonButton4"
                                  << "No ingreso el Apellido Paterno del Supervisor...!";
    QTest::newRow("vacunadores") << "frmVacunador" << "chameleonButton1" << "TxtDni" << "chameleonButton4"
                                 << "No ingreso el Apellido Paterno del Vacunador...!";
}

// The save itself, reached with the keyboard alone: "Nuevo" opens the empty
// boxes with the focus in the document, and Enter on "Grabar" runs the
// save, whose first check speaks.
void tst_escritorio::nuevoYGrabarConEnter() {
    QFETCH(QString, pantalla);
    QFETCH(QString, nuevo);
    QFETCH(QString, documento);
    QFETCH(QString, grabar);
    QFETCH(QString, mensaje);
    QDialog* d = abre(pantalla);
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
    auto* botonNuevo = d->findChild<QPushButton*>(nuevo);
    auto* botonGrabar = d->findChild<QPushButton*>(grabar);
    QVERIFY(botonNuevo && botonGrabar);
    QVERIFY(!botonGrabar->isEnabled());
    botonNuevo->setFocus();
    QTest::keyClick(botonNuevo, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d->findChild<QLineEdit*>(documento));
    QVERIFY(botonGrabar->isEnabled());
    botonGrabar->setFocus();
    QTest::keyClick(botonGrabar, Qt::Key_Return);
    QCOMPARE(e->textos(), QStringList{mensaje});
    QCOMPARE(e->mensajes.first().title, QString("Sistema"));
}

// The login and the main window, as a user meets them.
void tst_escritorio::ingresoYVentanaPrincipal() {
    frmseguridad login;
    QVERIFY(login.load());
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    captura(&login, "frmseguridad");
    QStringList cortados = textosCortados(&login);
    QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join(" | ")));
    // Enter in the password box moves to "Aceptar", which shows it has the focus.
    login.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&login));
    login.txtclave->setFocus();
    QTest::keyClick(login.txtclave, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), login.chameleonButton1);
    captura(&login, "frmseguridad_aceptar");
    login.hide();

    // The main window as the login opens it: maximised.
    MuestraPrincipal("VACUNACION CONTRA LA INFLUENZA KELTO 2010");
    frmPrincipal* principal = Principal();
    QVERIFY(principal && QTest::qWaitForWindowExposed(principal));
    QTRY_VERIFY(principal->windowState() & Qt::WindowMaximized);
    captura(principal, "frmPrincipal");
    OlvidaPrincipal();
}

// The send's destination folder shows its beginning and its end, cut in the
// middle, and keeps its whole path as its text and tooltip.
void tst_escritorio::rutaLargaMuestraPrincipioYFin() {
    QDialog* d = abre("frmEnvioRango");
    auto* caja = d->findChild<QLineEdit*>("txtarchivo");
    QVERIFY(caja);
    const QString ruta = "/home/digitador/.local/share/Kelto/VacunaKelto/Envio/Memoria USB del establecimiento";
    caja->setText(ruta);
    caja->setToolTip(ruta);
    const QString mostrada = ui::rutaMostrada(caja);
    QVERIFY2(mostrada.contains(QChar(0x2026)) && mostrada.startsWith("/home/") &&
                 mostrada.endsWith("establecimiento"),
             qPrintable(mostrada));
    QVERIFY(caja->fontMetrics().horizontalAdvance(mostrada) <= caja->width());
    QCOMPARE(caja->text(), ruta);
    captura(d, "frmEnvioRango_ruta_larga");

    // The catalog update's state line keeps its whole message inside its box.
    QDialog* actualiza = abre("frmactualiza");
    auto* estado = actualiza->findChild<QLabel*>("lblproceso");
    QVERIFY(estado);
    for (const QString& texto : {QString("Falta Seleccionar el Archivo a Descomprimir"),
                                 QString::fromUtf8("Desempaquetando su Información...")}) {
        estado->setText(texto);
        QVERIFY2(!ui::etiquetaCortada(estado), qPrintable(texto));
    }
    captura(actualiza, "frmactualiza_estado");
}

// A fixed-border screen that a window manager minimises anyway (one that
// draws the button whatever the window asks) comes back at once.
void tst_escritorio::pantallaMinimizadaVuelve() {
    QDialog* d = abre("FrmUsuario");
    d->setWindowState(d->windowState() | Qt::WindowMinimized);
    QTRY_VERIFY(!d->isMinimized());
    QVERIFY(d->isVisible());
}

namespace {

// The screens with date fields; fechasSonCamposFecha checks that none is missing.
const char* const kPantallasConFechas[] = {
    "frmcampañaKELTO", "frmcampañaKELTO_D1", "frmcumplimiento", "frmConsolida", "frmCobertura",
    "frmReporte",      "frmProdu",           "frmProduDig",     "frmEnvioRango", "frmReportes_Varios"};

}  // namespace

// Every date field of every screen is the shared date field, with the name
// its messages give it.
void tst_escritorio::fechasSonCamposFecha() {
    QFETCH(QString, pantalla);
    QDialog* d = abre(pantalla);
    const auto fechas = d->findChildren<QDateEdit*>();
    bool conFechas = false;
    for (const char* n : kPantallasConFechas) conFechas |= pantalla == QString::fromUtf8(n);
    QCOMPARE(!fechas.isEmpty(), conFechas);
    for (QDateEdit* f : fechas) {
        auto* campo = qobject_cast<ui::CampoFecha*>(f);
        QVERIFY2(campo, qPrintable(f->objectName()));
        QVERIFY2((!campo->nombre().isEmpty() && campo->nombre() != "Fecha") || pantalla == "frmCobertura",
                 qPrintable(f->objectName()));
        QVERIFY(campo->calendarPopup());
        QCOMPARE(campo->displayFormat(), QString("dd/MM/yyyy"));
    }
}

void tst_escritorio::fechasTecleadas_data() {
    QTest::addColumn<QString>("pantalla");
    // frmCobertura's date is the day the screen opens, out of the clerk's reach.
    for (const char* n : kPantallasConFechas)
        if (QString(n) != "frmCobertura") QTest::newRow(n) << QString::fromUtf8(n);
}

// The dates a clerk types, typed into every date field of the screen entered
// in every way (Tab, a click at its start, middle and end, all or part of
// its text selected), and the field left with Tab: the date typed is the
// field's, and a date that does not exist is refused in a message naming
// the field, the date before kept.
void tst_escritorio::fechasTecleadas() {
    QFETCH(QString, pantalla);
    QDialog* d = abre(pantalla);
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
    const struct {
        const char* entrada;
        QDate esperada;
    } casos[] = {{"12/05/2010", QDate(2010, 5, 12)},
                 {"12052010", QDate(2010, 5, 12)},
                 {"1/5/2010", QDate(2010, 5, 1)},
                 {"01/05/2010", QDate(2010, 5, 1)},
                 {"12-05-2010", QDate(2010, 5, 12)},
                 {"12.05.2010", QDate(2010, 5, 12)},
                 {"31/02/2010", QDate()}};
    const QDate antes(2010, 1, 20);
    int probados = 0;
    const auto campos = d->findChildren<ui::CampoFecha*>();
    for (const char* m : {"tab", "clic 0.1", "clic 0.5", "clic 0.9", "todo seleccionado", "parte seleccionada"}) {
        const QString modo = QString::fromLatin1(m);
        for (auto* campo : campos) {
            if (!campo->isVisibleTo(d)) continue;
            campo->setEnabled(true);  // as the screen's "Nuevo" or "Modificar" leave it
            QLineEdit* caja = campo->caja();
            const QPoint centro = caja->mapTo(d, caja->rect().center());
            if (modo != "tab" && d->childAt(centro) != caja) continue;  // covered: reached by Tab only
            for (const auto& c : casos) {
                const QString fila = modo + ", " + campo->objectName() + " " + c.entrada;
                // The other end of a range out of the way of the screen's own
                // check that the start does not pass the end.
                const bool desde = campo->nombre().contains("desde") || campo->nombre().endsWith(" del");
                for (auto* otro : campos) {
                    const QSignalBlocker bloqueo(otro);
                    otro->setDate(otro == campo ? antes : desde ? QDate(2029, 12, 31) : QDate(2000, 1, 1));
                }
                d->setFocus();
                e->limpiaMensajes();
                if (modo == "tab") {
                    campo->setFocus(Qt::TabFocusReason);
                } else {
                    const double x = modo.startsWith("clic") ? modo.mid(5).toDouble() : 0.5;
                    QTest::mouseClick(caja, Qt::LeftButton, {}, QPoint(int(caja->width() * x), caja->height() / 2));
                    if (modo == "todo seleccionado")
                        caja->selectAll();
                    else if (modo == "parte seleccionada")
                        caja->setSelection(3, 2);
                }
                QVERIFY2(campo->hasFocus(), qPrintable(fila));
                QTest::keyClicks(campo, c.entrada);
                QCOMPARE(campo->date(), antes);
                const bool foto = modo == "tab" && (probados % 7 == 2 || probados % 7 == 6);
                if (foto) captura(d, pantalla + "_" + campo->objectName() + "_tecleada_" + QString::number(probados));
                QTest::keyClick(campo, Qt::Key_Tab);
                QCoreApplication::processEvents();
                if (foto) captura(d, pantalla + "_" + campo->objectName() + "_dejada_" + QString::number(probados));
                QStringList nuestros;
                for (const QString& t : e->textos())
                    if (t.contains("escrit")) nuestros << t;
                if (c.esperada.isValid()) {
                    QVERIFY2(campo->date() == c.esperada, qPrintable(fila + " " + campo->date().toString()));
                    QVERIFY2(nuestros.isEmpty(), qPrintable(fila + " " + nuestros.join(" | ")));
                } else {
                    QVERIFY2(campo->date() == antes, qPrintable(fila));
                    QVERIFY2(nuestros.size() == 1 && nuestros.first().contains("\"" + campo->nombre() + "\""),
                             qPrintable(fila + " " + e->textos().join(" | ")));
                }
                QCOMPARE(campo->text(), campo->date().toString("dd/MM/yyyy"));
                ++probados;
            }
        }
    }
    QVERIFY(probados > 0);
}

QTEST_MAIN(tst_escritorio)
#include "tst_escritorio.moc"
