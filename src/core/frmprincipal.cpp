/*
 * Builds the main window: a menu bar, an icon toolbar and a four-pane status bar, with each menu
 * item and four toolbar keys tied to the name of the screen they open. The constructor records
 * each such action with that name in m_items. Later, load() fills the directorate's seat globals,
 * writes the user pane and enables only the actions whose screen pantallas::existe reports. Menu
 * clicks and toolbar keys all end in AbrePantalla; the three maintenance items first pass the
 * administrator test. A one-second timer keeps the time and date panes current, and closing the
 * window ends the program unless Cierra set m_cerrando first.
 */
#include "core/frmprincipal.h"

#include "core/arranque.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "core/pantallas.h"
#include "core/sesion.h"
#include "platform/action.h"
#include "platform/formats.h"
#include "platform/seams.h"
#include "platform/widgets.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace {

// The frame's workspace with the system's picture in its middle.
class Fondo : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills the whole workspace with the palette's dark colour, then draws a 600×220 rounded
    // gradient box centred on it, with the title in its upper band and the subtitle word-wrapped
    // below it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        // Centring subtracts half the box's size from the centre: a 1000×600 workspace puts the
        // top-left corner at (500−300, 300−110) = (200, 190).
        const QRect cuadro(width() / 2 - 300, height() / 2 - 110, 600, 220);
        QLinearGradient g(cuadro.topLeft(), cuadro.bottomLeft());
        g.setColorAt(0, QColor(0x0b, 0x2e, 0x6b));
        g.setColorAt(1, QColor(0x1f, 0x5f, 0xbf));
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(cuadro, 18, 18);
        p.setPen(Qt::white);
        QFont f("Arial", 22, QFont::Bold);
        p.setFont(f);
        // adjusted(0, 20, 0, -110) leaves a 90-pixel band from 20 to 110 pixels below the box's
        // top. The subtitle's rectangle runs from 100 to 200, with 10-pixel side margins.
        p.drawText(cuadro.adjusted(0, 20, 0, -110), Qt::AlignCenter, QStringLiteral("KELTO 2010"));
        f.setPointSize(12);
        p.setFont(f);
        p.drawText(cuadro.adjusted(10, 100, -10, -20), Qt::AlignCenter | Qt::TextWordWrap,
                   QString::fromUtf8("Sistema de Vacunación contra la Influenza"));
    }
};

}  // namespace

frmPrincipal::frmPrincipal(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmPrincipal");
    setWindowTitle(QString::fromLatin1(kTituloPrincipal));
    setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    setCentralWidget(new Fondo(this));
    resize(1024, 700);

    // Menus.
    QMenu* mnu1 = menuBar()->addMenu("Mantenimiento");
    mnu1->setObjectName("mnu1");
    // The Ctrl+S shortcut belongs to this guarded item, so the keyboard route also goes through
    // mnu11_Click's administrator test.
    QAction* mnu11 = item(mnu1, "mnu11", "Supervisor", "frmSupervisor");
    mnu11->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    item(mnu1, "mnu12", "Vacunador", "frmVacunador");
    item(mnu1, "mnu14", "Usuario", "FrmUsuario");

    QMenu* Mnu2 = menuBar()->addMenu("Procesos");
    Mnu2->setObjectName("Mnu2");
    item(Mnu2, "mnu21", "Formulario de Registro", QString::fromUtf8("frmcampañaKELTO"));
    separador(Mnu2, "mnu23");
    item(Mnu2, "mnu29", "Eliminar Formularios", QString::fromUtf8("frmcampañaKELTO_D1"));
    separador(Mnu2, "Mnu28");
    item(Mnu2, "mnu26", QString::fromUtf8("Envío de Información"), "frmEnvioRango");
    item(Mnu2, "mnu27", QString::fromUtf8("Recepción de Información"), "frmRecepcion");

    QMenu* mnu3 = menuBar()->addMenu("Reportes");
    mnu3->setObjectName("mnu3");
    item(mnu3, "MnuSeg", "Seguimiento", "frmseguimiento");
    item(mnu3, "mnu34", "Vacunados", "frmcumplimiento");
    item(mnu3, "mnu36", QString::fromUtf8("Consolidado por Lugar de Residencia ó Vacunación"), "frmConsolida");
    item(mnu3, "mnureport", QString::fromUtf8("Gestión"), "frmReportes_Varios");
    // Present but never offered.
    QMenu* mnuproduccion = mnu3->addMenu(QString::fromUtf8("Producción de ..."));
    mnuproduccion->setObjectName("mnuproduccion");
    mnuproduccion->menuAction()->setObjectName("mnuproduccion");
    item(mnuproduccion, "mnuvacu", "Vacunador", "frmProdu");
    item(mnuproduccion, "mnudigita", "Usuario Digitador", "frmProduDig");
    // Hiding only the submenu's action leaves both items built and listed in m_items, so
    // HabilitaItems still sets their enabled state.
    mnuproduccion->menuAction()->setVisible(false);

    QMenu* mnu4 = menuBar()->addMenu("Utilitarios");
    mnu4->setObjectName("mnu4");
    item(mnu4, "mnubackup", "Backup Datos", "Backup");
    item(mnu4, "mnurestaurar", "Restaurar Datos", "frmRestaurar");
    item(mnu4, "mnuexportar", "Exportar Datos", "FrmExportar");
    item(mnu4, "mnuactualiza", "Actualizar Datos", "frmactualiza");
    separador(mnu4, "mnu39");
    item(mnu4, "mnu43", "Acerca de ...", "frmAcerca");

    // Toolbar.
    Toolbar1 = addToolBar("Toolbar1");
    Toolbar1->setObjectName("Toolbar1");
    Toolbar1->setMovable(false);
    Toolbar1->setIconSize(QSize(32, 32));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    boton("B1", "Usuario", QStyle::SP_DirHomeIcon);
    boton("B2", "Establecimiento DORVA", QStyle::SP_DriveNetIcon);
    boton("B3", "Formulario", QStyle::SP_FileIcon);
    boton("B4", QString::fromUtf8("Generar Archivo de Envío"), QStyle::SP_ArrowUp);
    boton("B5", QString::fromUtf8("Recepcionar Información"), QStyle::SP_ArrowDown);
    boton("B6", "Salir", QStyle::SP_DialogCloseButton);

    // Status bar: time, date, user, data-entry point.
    statusBar()->setObjectName("StatusBar1");
    statusBar()->setSizeGripEnabled(false);
    const char* tips[4] = {"Hora del Sistema", "Fecha del Sistema", "Nombre del Usuario", "Establecimiento"};
    // Panes 1–2 (time, date) get a minimum width of 90 and stretch 0. Panes 3–4 get 250 and
    // stretch 1, so they share any extra width. The object names Panel1–Panel4 match the 1-based
    // numbers that EscribePanel and Panel take.
    for (int i = 0; i < 4; ++i) {
        paneles[i] = new QLabel(this);
        paneles[i]->setObjectName(QString("Panel%1").arg(i + 1));
        paneles[i]->setToolTip(QString::fromLatin1(tips[i]));
        paneles[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        paneles[i]->setMinimumWidth(i < 2 ? 90 : 250);
        statusBar()->addPermanentWidget(paneles[i], i < 2 ? 0 : 1);
    }
    reloj = new QTimer(this);
    reloj->setObjectName("reloj");
    connect(reloj, &QTimer::timeout, this, &frmPrincipal::RefrescaReloj);
    reloj->start(1000);
    // The first refresh runs at once; otherwise the time and date panes would stay blank until the
    // timer's first tick a second later.
    RefrescaReloj();
}

// Adds a named menu action. The names mnu11, mnu12 and mnu14 go to their administrator-guarded
// handlers; any other name opens pantalla directly. Every item, guarded or not, is recorded with
// pantalla so HabilitaItems can enable it by whether that screen exists.
QAction* frmPrincipal::item(QMenu* menu, const char* name, const QString& caption, const QString& pantalla) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    const QString n = QString::fromLatin1(name);
    if (n == "mnu11") connect(a, &QAction::triggered, this, &frmPrincipal::mnu11_Click);
    else if (n == "mnu12") connect(a, &QAction::triggered, this, &frmPrincipal::mnu12_Click);
    else if (n == "mnu14") connect(a, &QAction::triggered, this, &frmPrincipal::mnu14_Click);
    else connect(a, &QAction::triggered, this, [this, pantalla] { AbrePantalla(pantalla); });
    m_items << qMakePair(a, pantalla);
    return a;
}

QAction* frmPrincipal::separador(QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    a->setObjectName(name);
    return a;
}

// icono arrives as an int and is cast back to QStyle::StandardPixmap. Every button reports its key
// to Toolbar1_ButtonClick. Only the keys in pantallasDe enter m_items, so HabilitaItems never
// touches B2 or B6.
QAction* frmPrincipal::boton(const char* key, const QString& tip, int icono) {
    QAction* a = Toolbar1->addAction(style()->standardIcon(QStyle::StandardPixmap(icono)), tip);
    a->setObjectName(key);
    a->setToolTip(tip);
    // Toolbar buttons act on a click and never hold the keyboard focus.
    if (QWidget* w = Toolbar1->widgetForAction(a)) w->setFocusPolicy(Qt::NoFocus);
    const QString k = QString::fromLatin1(key);
    connect(a, &QAction::triggered, this, [this, k] { Toolbar1_ButtonClick(k); });
    // Being static, the table is built on the first call and shared by all later ones.
    static const QHash<QString, QString> pantallasDe = {
        {"B1", "FrmUsuario"},
        {"B3", QString::fromUtf8("frmcampañaKELTO")},
        {"B4", "frmEnvioRango"},
        {"B5", "frmRecepcion"}};
    if (pantallasDe.contains(k)) m_items << qMakePair(a, pantallasDe.value(k));
    return a;
}

// The seat globals are reset before the lookup, so any value the lookup does not reach stays empty
// rather than keeping an earlier value. gDesProv and gDesDist change only when the seat has them.
void frmPrincipal::load() {
    gCodDpto = gCodProv = QVariant(QString());
    gCodDist.clear();
    gNomDisa.clear();
    ui::runAction(this, [] {
        const sesion::SedeDisa sede = sesion::Sede(gConexion, gCodDisa);
        gCodDpto = sede.codDpto;
        gCodProv = sede.codProv;
        gCodDist = sede.codDist;
        gNomDisa = sede.nomDisa;
        gDesDpto = sede.desDpto;
        if (sede.desProv) gDesProv = *sede.desProv;
        if (sede.desDist) gDesDist = *sede.desDist;
    });
    // Pane 3 shows code and name joined by " - ", e.g. user "ADMIN" named "ADMIN" shows "ADMIN -
    // ADMIN".
    EscribePanel(3, gUsuario.toString() + " - " + gNomUsuario.toString());
    HabilitaItems();
}

void frmPrincipal::HabilitaItems() {
    // Each recorded action is enabled exactly when its screen exists, so calling this again
    // re-reads the current state.
    for (const auto& [accion, pantalla] : m_items) accion->setEnabled(pantallas::existe(pantalla));
}

void frmPrincipal::RefrescaReloj() {
    paneles[0]->setText(formats::time(seams::timeOfDay()));
    paneles[1]->setText(formats::shortDate(seams::today()));
}

// Panel numbers are 1-based: 1..4 map to paneles[0..3]. Out-of-range numbers are ignored here and
// give an empty string in Panel.
void frmPrincipal::EscribePanel(int panel, const QString& texto) {
    if (panel >= 1 && panel <= 4) paneles[panel - 1]->setText(texto);
}

QString frmPrincipal::Panel(int panel) const {
    return (panel >= 1 && panel <= 4) ? paneles[panel - 1]->text() : QString();
}

// An unknown name does nothing and shows no message.
void frmPrincipal::AbrePantalla(const QString& nombre) {
    if (!pantallas::existe(nombre)) return;
    pantallas::muestra(nombre, this);
}

// A non-administrator gets a notice and no screen opens; mnu12_Click and mnu14_Click follow the
// same pattern.
void frmPrincipal::mnu11_Click() {
    if (!EsAdministrador()) {
        seams::sistema(this, "Solo el Usuario Administrador, puede ingresar supervisores...!!!");
        return;
    }
    AbrePantalla("frmSupervisor");
}

void frmPrincipal::mnu12_Click() {
    if (!EsAdministrador()) {
        seams::sistema(this, "Solo el Usuario Administrador, puede ingresar vacunadores...!!!");
        return;
    }
    AbrePantalla("frmVacunador");
}

void frmPrincipal::mnu14_Click() {
    if (!EsAdministrador()) {
        seams::sistema(this, "Solo el Usuario Administrador, puede ingresar usuarios registradores...!!!");
        return;
    }
    AbrePantalla("FrmUsuario");
}

void frmPrincipal::Toolbar1_ButtonClick(const QString& key) {
    // B1 goes through mnu14_Click, so the toolbar's user button gets the same administrator test
    // as its menu item. B6 ends the program only after a yes to the question.
    if (key == "B1") mnu14_Click();
    else if (key == "B3") AbrePantalla(QString::fromUtf8("frmcampañaKELTO"));
    else if (key == "B4") AbrePantalla("frmEnvioRango");
    else if (key == "B5") AbrePantalla("frmRecepcion");
    else if (key == "B6") {
        if (seams::pregunta(this, "Desea Salir del Sistema...?")) TerminaPrograma();
    }
    // "B2" does nothing.
}

void frmPrincipal::Cierra() {
    // The flag is set only around close(), so closeEvent skips TerminaPrograma for this call. It
    // is cleared afterwards so any later close ends the program. The clock stops first, so the
    // panes stop updating.
    m_cerrando = true;
    reloj->stop();
    close();
    m_cerrando = false;
}

void frmPrincipal::closeEvent(QCloseEvent* event) {
    // The close is always accepted; the window never refuses to go.
    event->accept();
    // Closing the window in any other way ends the program without a question.
    if (!m_cerrando) TerminaPrograma();
}
