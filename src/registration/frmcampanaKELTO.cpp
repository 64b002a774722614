// frmcampanaKELTO.cpp — the screen's controls, its load and its states.
#include "registration/frmcampanaKELTO.h"

#include "core/arranque.h"
#include "core/controles.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "platform/action.h"
#include "platform/formats.h"
#include "platform/seams.h"
#include "platform/widgets.h"
#include "registration/campana_comun.h"
#include "registration/datos_registro.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHideEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using campana::Lugar;

// The screen is 14970 by 9015 twips, and its title bar has no system buttons. conecta must come
// last because it connects and filters controls that the three builders create.
frmcampanaKELTO::frmcampanaKELTO(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::fromUtf8("frmcampañaKELTO"));
    ui::preparaPantalla(this, QString(), 14970, 9015);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    construyeCabecera();
    construyeGrilla();
    construyeBotones();
    conecta();
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

void frmcampañaKELTO::construyeCabecera() {
    // Assigning to the ControlesCabecera base makes the inherited members point at the controls
    // just built; the institution list is 3495 twips wide.
    static_cast<campana::ControlesCabecera&>(*this) = campana::ConstruyeCabecera(this, 3495);
    Label7 = campana::LineaAviso(this, "Label7", 2040);

    // Each of these four boxes accepts digits only. The lambda is the box's action (its Enter, as
    // the hints tell the user): it loads the formulario, finds the establishment, or names the
    // vaccinator or supervisor by document.
    ui::instalaCampo(Text3, {ui::Filtro::Digitos, false, [this] { return Text3_Enter(); }});
    ui::instalaCampo(txtcodigo, {ui::Filtro::Digitos, false, [this] { return txtcodigo_Enter(); }});
    ui::instalaCampo(Text4, {ui::Filtro::Digitos, false, [this] {
                         return BuscaNombrePorDni(Text4, Text5, "T_Vacunador", false);
                     }});
    ui::instalaCampo(TxtDni, {ui::Filtro::Digitos, false, [this] {
                         return BuscaNombrePorDni(TxtDni, txtsupervisor, "Integrante", true);
                     }});
}

void frmcampañaKELTO::construyeGrilla() {
    // The grid sits below both hint lines, and its rows are 285 twips high, the same height load
    // passes to AjustaAltoFilas. A minimum section size of 0 lets ajustaAnchos narrow columns
    // below Qt's default minimum.
    Grid1 = campana::NuevaGrilla(this, Lugar(0, 2400, 14775, 6015));
    Grid1->setTabKeyNavigation(true);
    Grid1->horizontalHeader()->setMinimumSectionSize(0);
    Grid1->verticalHeader()->setDefaultSectionSize(ui::twips(285));
    campana::ColumnasGrilla(Grid1, registro::kColumnasGrilla, 850);
    ajustaAnchos();
    Text7 = campana::NuevoEditor(this);
}

void frmcampañaKELTO::construyeBotones() {
    // The buttons' row is at 8520 twips and each button is 1215 wide by default; autoDefault is
    // off for the same reason as in the header.
    auto boton = [this](const char* name, const QString& text, int x, int y = 8520, int w = 1215) {
        auto* b = Control<QPushButton>(this, name, text, Lugar(x, y, w, 375));
        b->setAutoDefault(false);
        return b;
    };
    chameleonButton1 = boton("chameleonButton1", "Sali&r", 120);
    chameleonBGrabar = boton("chameleonBGrabar", "&Grabar", 1680);
    chameleonButton7 = boton("chameleonButton7", "&Nuevo", 8040);
    chameleonButton6 = boton("chameleonButton6", "M&odificar", 9360);
    chameleonButton12 = boton("chameleonButton12", "&Buscar", 10680);
    chameleonButton8 = boton("chameleonButton8", "&Cancelar", 12000);
    chameleonButton4 = boton("chameleonButton4", "E&liminar", 13440);
    // This button is smaller, placed apart and hidden; load still disables it for the
    // administrator.
    chameleonButton11 = boton("chameleonButton11", QString(), 2400, 8400, 495);
    chameleonButton11->hide();

    // Tab order as the screen sets it: "&Nuevo" first.
    QWidget* orden[] = {chameleonButton7, Text3, txtcodigo, chameleonButton3, DataComboInst, DTPicker1, Text4,
                        Text5, chameleonButton9, TxtDni, txtsupervisor, chameleonButton2, Grid1,
                        txtestablecimiento, chameleonBGrabar, chameleonButton1, Text7, chameleonButton4,
                        chameleonButton6, chameleonButton8, chameleonButton12};
    // setTabOrder chains consecutive pairs, so Tab follows the array from "&Nuevo" through to
    // "&Buscar".
    for (size_t i = 1; i < std::size(orden); ++i) setTabOrder(orden[i - 1], orden[i]);
}

void frmcampañaKELTO::conecta() {
    connect(chameleonButton3, &QPushButton::clicked, this, [this] { BuscaEstablecimiento(); });
    connect(chameleonButton9, &QPushButton::clicked, this, [this] { chameleonButton9_Click(); });
    connect(chameleonButton2, &QPushButton::clicked, this, [this] { chameleonButton2_Click(); });
    connect(chameleonButton12, &QPushButton::clicked, this, [this] { chameleonButton12_Click(); });
    connect(chameleonButton6, &QPushButton::clicked, this, [this] { chameleonButton6_Click(); });
    connect(chameleonButton7, &QPushButton::clicked, this, [this] { chameleonButton7_Click(); });
    connect(chameleonButton8, &QPushButton::clicked, this, [this] { chameleonButton8_Click(); });
    connect(chameleonButton4, &QPushButton::clicked, this, [this] { chameleonButton4_Click(); });
    connect(chameleonButton1, &QPushButton::clicked, this, [this] { chameleonButton1_Click(); });
    connect(chameleonBGrabar, &QPushButton::clicked, this, [this] { chameleonBGrabar_Click(); });
    connect(DTPicker1, &QDateEdit::dateChanged, this, [this] { DTPicker1_Change(); });
    // The grid's rows are 0-based, while the handlers take 1-based rows and unchanged columns. The
    // old cell is left before the new one is entered, and only when there was a previous cell (-1
    // at first).
    connect(Grid1, &QTableWidget::currentCellChanged, this, [this](int r, int c, int pr, int pc) {
        if (pr >= 0 && pc >= 0) Grid1_LeaveCell(pr + 1, pc);
        if (r >= 0 && c >= 0) Grid1_EnterCell(r + 1, c);
    });
    // This also enters a cell that is already current, where currentCellChanged does not fire. A
    // click on a new cell therefore reaches Grid1_EnterCell twice.
    connect(Grid1, &QTableWidget::cellClicked, this, [this](int r, int c) { Grid1_EnterCell(r + 1, c); });

    // These controls' focus and key events go through eventFilter, which shows the hints and runs
    // the leave handlers.
    for (QWidget* w : std::initializer_list<QWidget*>{Text3, txtcodigo, chameleonButton3, txtestablecimiento, Text4,
                                                      Text5, chameleonButton9, TxtDni, txtsupervisor,
                                                      chameleonButton2, Grid1, Text7})
        w->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Load
// ---------------------------------------------------------------------------

void frmcampañaKELTO::load() {
    ui::runAction(this, [&] {
        const registro::Topes topes = registro::LeeTopes(gConexion);
        MaxCoMorbilidad = topes.maxCoMorbilidad;
        MaxGrupoRiesgo = topes.maxGrupoRiesgo;
        // Set again at every opening: without an active period there is no lower bound.
        const QVariant inicio = registro::InicioJornadaActiva(gConexion);
        FechaInicioJornada.reset();
        // No active period gives a Null value, which leaves FechaInicioJornada empty.
        if (inicio.isValid() && !inicio.isNull()) FechaInicioJornada = formats::dateFromDb(inicio);

        DataComboInst->clear();
        for (const Row& r : registro::Instituciones(gConexion))
            DataComboInst->addItem(r.text("CDes_INS"), r.text("CCod_INS"));
        Label7->clear();
        // An index of -1 shows the placeholder until an institution is chosen or loaded.
        DataComboInst->setCurrentIndex(-1);
        Grid1->setEnabled(false);
        NumColumnas = registro::NumColumnas;
        ModoFormulario = 0;
        DiasEntreDosis = registro::kDiasEntreDosis;
        FormularioCargado.reset();
        ClaveFija.reset();
        // NFila of row "01" in T_Filas plus one; for example, NFila 20 gives NumFilasBase 21, and
        // the row height is fitted for the 20 rows.
        NumFilasBase = DevuelveValor("CCodigo", "NFila", "T_Filas", "01", 1).toInt() + 1;
        campana::AjustaAltoFilas(Grid1, NumFilasBase - 1, ui::twips(285));
        NumFilas = NumFilasBase;
        Text7->clear();
        Text7->hide();
        ui::centra(this);
        ponFecha(seams::today());
        Text3->clear();
        txtcodigo->setReadOnly(false);
        chameleonButton3->setEnabled(false);
        chameleonButton9->setEnabled(false);
        chameleonButton2->setEnabled(false);
        chameleonButton4->setEnabled(false);
        chameleonBGrabar->setEnabled(false);
        chameleonButton8->setEnabled(false);
        Check1->setEnabled(false);
        // The key and document boxes stay disabled until a formulario is started or opened, even
        // though txtcodigo was just made writable.
        BLOQUEA();
        Check2->hide();
        for (QLineEdit* e : {Text5, txtestablecimiento, txtsupervisor}) ui::pinta(e, ui::colorBgr(ui::kBloqueado));
        chameleonButton6->setEnabled(true);
        chameleonButton7->setEnabled(true);
        chameleonButton12->setEnabled(true);
        // The administrator may open the screen but not start, modify or search a formulario, so
        // every such button is turned off and a message says why.
        if (EsAdministrador()) {
            chameleonButton6->setEnabled(false);
            chameleonButton7->setEnabled(false);
            chameleonButton11->setEnabled(false);
            chameleonButton12->setEnabled(false);
            seams::sistema(this, QString::fromUtf8("El Registro del Formulario no pueder ser realizado por el "
                                                   "Usuario Administrador...!!!"));
        }
        setWindowTitle("FORMULARIO INFLUENZA KELTO - DIRECCION DE SALUD " +
                       DevuelveValor("CCod_DISA", "CNom_DISA", "T_DISAS", gCodDisa.toString(), 2).toString());
        // When gTipo is "4", the establishment comes prefilled with gCodEst and its name
        // gPuntoDigitacion.
        if (gTipo.toString().trimmed() == QLatin1String("4")) {
            txtcodigo->setText(QString::number(gCodEst));
            txtestablecimiento->setText(gPuntoDigitacion.toString());
        }
        FormateaGrilla();
        ponHint(QString(), QString());
    });
}

// ---------------------------------------------------------------------------
// States
// ---------------------------------------------------------------------------

void frmcampañaKELTO::BotonGraCan() {
    // The idle state after saving or cancelling: lookups, Delete, Save and Cancel are off, and
    // New, Modify and Search are on except for the administrator. BotonNueMod sets the opposite
    // editing state.
    for (QPushButton* b : {chameleonButton2, chameleonButton3, chameleonButton4, chameleonBGrabar, chameleonButton8,
                           chameleonButton9})
        b->setEnabled(false);
    for (QPushButton* b : {chameleonButton6, chameleonButton7, chameleonButton12}) b->setEnabled(!EsAdministrador());
}

void frmcampañaKELTO::BotonNueMod() {
    for (QPushButton* b : {chameleonButton2, chameleonButton3, chameleonButton4, chameleonBGrabar, chameleonButton8,
                           chameleonButton9})
        b->setEnabled(true);
    for (QPushButton* b : {chameleonButton6, chameleonButton7, chameleonButton12}) b->setEnabled(false);
}

void frmcampañaKELTO::BLOQUEA() {
    for (QLineEdit* e : {Text3, Text4, TxtDni, txtcodigo}) e->setEnabled(false);
}

void frmcampañaKELTO::DESBLOQUEA() {
    // Only the key fields are enabled here; Text4 and TxtDni, which BLOQUEA also disables, are
    // left as they are.
    txtcodigo->setEnabled(true);
    Text3->setEnabled(true);
}

// The key of a loaded formulario is fixed: its number and establishment
// cannot be edited, only its date (which loads the formulario of that date).
void frmcampañaKELTO::bloqueaClave(bool bloqueada) {
    Text3->setEnabled(!bloqueada);
    txtcodigo->setEnabled(!bloqueada);
    chameleonButton3->setEnabled(!bloqueada);
}

void frmcampañaKELTO::ponHint(const QString& linea1, const QString& linea2) {
    Label6->setText(linea1);
    Label7->setText(linea2);
}

void frmcampañaKELTO::muestraHintDe(QObject* c) {
    struct Hint { QObject* control; const char* linea1; bool vaciaSegunda; };
    const Hint hints[] = {
        {Text3, "Escribir Nº de Formulario", true},
        {txtcodigo, "Presione [Enter] para buscar Establecimiento", true},
        {chameleonButton3, "Pulse [Enter] ó [Click] para buscar Establecimiento", true},
        {txtestablecimiento, "Dar [Click] en el Botón para buscar Establecimiento", false},
        {Text4, "Presione [Enter] para buscar Vacunador", true},
        {Text5, "Dar [Click] en el Botón para buscar Vacunador", true},
        {chameleonButton9, "Pulse [Enter] ó [Click] para buscar Vacunador", true},
        {TxtDni, "Presione [Enter] para buscar Supervisor", true},
        {txtsupervisor, "Dar [Click] en el Botón para buscar Supervisor", false},
        {chameleonButton2, "Pulse [Enter] o [Click] para buscar Supervisor", true},
    };
    // A control without an entry changes no hint. vaciaSegunda false (txtestablecimiento,
    // txtsupervisor) keeps Label7's current text.
    for (const Hint& h : hints) {
        if (h.control != c) continue;
        Label6->setText(QString::fromUtf8(h.linea1));
        if (h.vaciaSegunda) Label7->clear();
        return;
    }
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

bool frmcampañaKELTO::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == Grid1) {
        if (ev->type() == QEvent::KeyPress) {
            // Arrows, Tab and paging move through the grid as the control does;
            // any other key the grid does not take does nothing.
            auto* ke = static_cast<QKeyEvent*>(ev);
            if (Grid1_KeyDown(ui::virtualKey(ke))) return true;
            static const int navegacion[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Tab,
                                             Qt::Key_Backtab, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home,
                                             Qt::Key_End};
            return std::find(std::begin(navegacion), std::end(navegacion), ke->key()) == std::end(navegacion);
        }
        if (ev->type() == QEvent::FocusIn) {
            const auto razon = static_cast<QFocusEvent*>(ev)->reason();
            // A window becoming active again or a popup closing is not an entry into the grid, so
            // Grid1_GotFocus runs only when focus moves into it.
            if (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason) Grid1_GotFocus();
        }
        return false;
    }
    if (obj == Text7) {
        // Text7_KeyPress decides whether the key is consumed or still reaches the editor.
        if (ev->type() == QEvent::KeyPress) return Text7_KeyPress(static_cast<QKeyEvent*>(ev));
        return false;
    }
    // The four typed boxes are highlighted and every filtered control shows its hint. The event
    // still passes on, so the control does receive focus.
    if (ev->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(obj); box && (box == Text3 || box == txtcodigo || box == Text4 ||
                                                               box == TxtDni))
            ResaltaCampo(box);
        muestraHintDe(obj);
        return false;
    }
    if (ev->type() == QEvent::FocusOut) {
        // A window that opens over the screen (a search, a message) is no leave.
        const auto razon = static_cast<QFocusEvent*>(ev)->reason();
        if (razon == Qt::ActiveWindowFocusReason || razon == Qt::PopupFocusReason) return false;
        // Leaving the establishment code or a document runs its lookup; other controls' focus-out
        // events pass without action.
        if (obj == txtcodigo) txtcodigo_LostFocus();
        else if (obj == Text4) documento_LostFocus(Text4, Text5, "T_Vacunador");
        else if (obj == TxtDni) documento_LostFocus(TxtDni, txtsupervisor, "Integrante");
    }
    return false;
}

// Esc does nothing on this screen.
void frmcampañaKELTO::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

// The window's close button is "Sali&r".
void frmcampañaKELTO::closeEvent(QCloseEvent* e) {
    // The cursor, the mode and the loaded formulario are cleared so the next opening starts with
    // nothing loaded.
    FilaActual = 0;
    ColActual = 0;
    ModoFormulario = 0;
    FormularioCargado.reset();
    ClaveFija.reset();
    e->accept();
}

// A closed screen holds no statement on the connection: whatever runs while
// it is closed (a restore, a catalog update) finds the database free of it.
void frmcampañaKELTO::hideEvent(QHideEvent* e) {
    m_sentencias.reset();
    QDialog::hideEvent(e);
}

registro::Sentencias& frmcampañaKELTO::sentencias() {
    // The statements are created on first use after each hide, so they are always reached through
    // this method and never through m_sentencias directly, which hideEvent empties.
    if (!m_sentencias) m_sentencias = std::make_unique<registro::Sentencias>(gConexion);
    return *m_sentencias;
}
