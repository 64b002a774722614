// frmcampanaKELTO_D1.cpp — the deletion screen's controls, load, states,
// header, and the finding, loading and deletion of a formulario.
#include "registration/frmcampanaKELTO_D1.h"

#include "core/arranque.h"
#include "core/busqueda.h"
#include "core/controles.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "platform/action.h"
#include "platform/formats.h"
#include "platform/seams.h"
#include "platform/widgets.h"
#include "registration/campana_comun.h"
#include "registration/datos_registro.h"
#include "registration/formulario_guardado.h"
#include "registration/reglas.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTableWidget>

namespace {

// The same message serves a load that finds no saved formulario and a deletion that removes no
// rows; each use passes it through QString::fromUtf8 so its accented letters survive.
const char* const kNoExiste = " No existe datos para el Número de formulario y establecimiento , verifique...!!!";

using campana::ColorVentana;
using campana::Lugar;

// Reads column i of the row the last search dialog left in gResultado; value() gives a default
// QVariant for an index it lacks, which becomes an empty string rather than an error.
QString resultado(int i) { return gResultado.value(i).toString(); }

}  // namespace

// The steps run in this order because each one names controls built by the ones before it: the
// grid, buttons and tab order use the header controls, and conecta() connects buttons that
// construyeBotones() has just created.
frmcampanaKELTO_D1::frmcampanaKELTO_D1(QWidget* parent) : QDialog(parent) {
    // The object name keeps the ñ spelling while the class is written in ASCII; the method
    // definitions below reach the class through the ñ alias.
    setObjectName(QString::fromUtf8("frmcampañaKELTO_D1"));
    ui::preparaPantalla(this, QString(), 14970, 9015);
    // CustomizeWindowHint turns off the default title-bar buttons and only the title hint is added
    // back, so the window has no close, minimize or maximize button and is left through Sali&r.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    construyeCabecera();
    construyeGrilla();
    construyeBotones();
    conecta();
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

void frmcampañaKELTO_D1::construyeCabecera() {
    // The shared builder returns the whole set of header controls, and assigning it to the
    // ControlesCabecera base makes Text3, txtcodigo, DataComboInst, DTPicker1, Check1 and the rest
    // usable as members of this screen.
    static_cast<campana::ControlesCabecera&>(*this) = campana::ConstruyeCabecera(this, 2415);
    // The institution list is narrow here; it widens where its prompt would be cut.
    {
        // The width the style needs to show the whole placeholder: the text's advance and height
        // from the box's font, to which sizeFromContents adds the frame and the drop-down arrow.
        // The box only grows: if the prompt needs 230 px and the box is 200, it becomes 230; if it
        // needs 180, the box stays at 200.
        QStyleOptionComboBox opt;
        opt.initFrom(DataComboInst);
        const QFontMetrics fm = DataComboInst->fontMetrics();
        const QSize texto(fm.horizontalAdvance(DataComboInst->placeholderText()), fm.height());
        const int ancho =
            DataComboInst->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, texto, DataComboInst).width();
        if (ancho > DataComboInst->width()) DataComboInst->resize(ancho, DataComboInst->height());
    }

    // The number box keeps the focus colour when left.
    ui::Campo numero{ui::Filtro::Digitos, false, [this] { return Text3_Enter(); }};
    numero.colorSalida = QColor(127, 255, 212);
    ui::instalaCampo(Text3, numero);
    // Enter on the code box looks the establishment up by its code and falls back to the search
    // dialog when the box is empty or the code is unknown.
    ui::instalaCampo(txtcodigo, {ui::Filtro::Digitos, false, [this] { return txtcodigo_Enter(); }});
    // Enter on either DNI box fills the matching name box; the final flag only decides where the
    // focus goes after a name is found.
    ui::instalaCampo(Text4, {ui::Filtro::Digitos, false,
                             [this] { return BuscaNombrePorDni(Text4, Text5, "T_Vacunador", false); }});
    ui::instalaCampo(TxtDni, {ui::Filtro::Digitos, false,
                              [this] { return BuscaNombrePorDni(TxtDni, txtsupervisor, "Integrante", true); }});

    // Every key of this map gets the screen as its event filter in the loop below, so the set of
    // controls with a hint and the set of filtered controls are the same.
    m_hints = {
        {Text3, QString::fromUtf8("Escribir Nº de Formulario")},
        {txtcodigo, "Presione [Enter] para buscar Establecimiento"},
        {Text4, "Presione [Enter] para buscar Vacunador"},
        {Text5, QString::fromUtf8("Dar [Click] en el Botón para buscar Vacunador")},
        {TxtDni, "Presione [Enter] para buscar Supervisor"},
        {txtestablecimiento, QString::fromUtf8("Dar [Click] en el Botón para buscar Establecimiento")},
        {txtsupervisor, QString::fromUtf8("Dar [Click] en el Botón para buscar Supervisor")},
        {chameleonButton2, "Presione [Enter] o [Click] para buscar Supervisor"},
        {chameleonButton3, "Presione [Enter] o [Click] para buscar Establecimiento"},
        {chameleonButton9, "Presione [Enter] o [Click] para buscar Vacunador"},
    };
    for (auto it = m_hints.cbegin(); it != m_hints.cend(); ++it) it.key()->installEventFilter(this);
}

void frmcampañaKELTO_D1::construyeGrilla() {
    Grid1 = campana::NuevaGrilla(this, Lugar(0, 2040, 14775, 6375));
    // Minimum and default row heights are both 300 twips, so every grid row is given that height.
    Grid1->verticalHeader()->setMinimumSectionSize(ui::twips(300));
    Grid1->verticalHeader()->setDefaultSectionSize(ui::twips(300));
    // The row-number column is as narrow as laid out, not the style's least
    // width: the twelve columns then fit beside the vertical bar.
    Grid1->horizontalHeader()->setMinimumSectionSize(0);
    // The grid and the floating editor Text7 send their events to this screen's eventFilter first,
    // so keys typed in them can be handled before the widgets see them.
    Grid1->installEventFilter(this);

    Text7 = campana::NuevoEditor(this);
    Text7->installEventFilter(this);

    // The hidden table sits over the grid's area; load() hides it again at every load.
    DataGrid1 = Control<QTableView>(this, "DataGrid1", {}, Lugar(600, 4920, 4000, 1500));
    DataGrid1->hide();
}

void frmcampañaKELTO_D1::construyeBotones() {
    // Every button sits on the bottom strip (top 8520, height 375), 1215 wide unless told
    // otherwise; autoDefault is off so that Enter in a field runs the field's own action instead
    // of pressing a focused button of the dialog.
    auto boton = [this](const char* name, const QString& text, int x, int w = 1215) {
        auto* b = Control<QPushButton>(this, name, text, Lugar(x, 8520, w, 375));
        b->setAutoDefault(false);
        return b;
    };
    chameleonButton1 = boton("chameleonButton1", "Sali&r", 120);
    chameleonBGrabar = boton("chameleonBGrabar", "&Grabar", 1680);
    chameleonButton7 = boton("chameleonButton7", "&Nuevo", 5160);
    chameleonButton6 = boton("chameleonButton6", "M&odificar", 6720);
    chameleonButton12 = boton("chameleonButton12", "&Buscar", 8160);
    chameleonButton8 = boton("chameleonButton8", "&Cancelar", 9720);
    // At 1815 wide from x 12840, this button's right edge lies at 14655, inside the 14970-wide
    // screen.
    chameleonButton5 = boton("chameleonButton5", "E&liminar Formulario", 12840, 1815);
    chameleonButton5->setToolTip("Elimina Formulario");
    // Its caption is not cut: where the font needs it the button grows to the
    // left, its right edge in place.
    if (const int ancho = chameleonButton5->sizeHint().width(); ancho > chameleonButton5->width()) {
        const QRect r = chameleonButton5->geometry();
        chameleonButton5->setGeometry(r.right() + 1 - ancho, r.top(), ancho, r.height());
    }
    // Created only so that load(), BotonGraCan-style resets and Cancelar can disable it; it is
    // hidden at once.
    chameleonButton11 = Control<QPushButton>(this, "chameleonButton11", {}, Lugar(2400, 8400, 495, 375));
    chameleonButton11->setAutoDefault(false);
    chameleonButton11->hide();
    // Nothing is started or saved here: both buttons stay hidden, disabled and
    // without an action, so nothing typed on the screen reaches the database.
    chameleonBGrabar->hide();
    chameleonBGrabar->setEnabled(false);
    chameleonButton7->hide();
    chameleonButton7->setEnabled(false);

    // Each pair links orden[i] after orden[i-1], so the 21 widgets take 20 setTabOrder calls; Qt
    // skips the hidden and disabled ones when moving the focus, so the chain can list them all.
    QWidget* orden[] = {chameleonButton7, Text3, txtcodigo, chameleonButton3, DataComboInst, DTPicker1, Text4,
                        Text5, chameleonButton9, TxtDni, txtsupervisor, chameleonButton2, Grid1,
                        txtestablecimiento, chameleonBGrabar, chameleonButton1, Text7, chameleonButton6,
                        chameleonButton8, chameleonButton12, chameleonButton5};
    for (size_t i = 1; i < std::size(orden); ++i) setTabOrder(orden[i - 1], orden[i]);
}

void frmcampañaKELTO_D1::conecta() {
    // Each connection has this screen as its context object, so Qt drops it when the screen is
    // destroyed.
    connect(chameleonButton3, &QPushButton::clicked, this, [this] { BuscaEstablecimiento(); });
    connect(chameleonButton9, &QPushButton::clicked, this, [this] { chameleonButton9_Click(); });
    connect(chameleonButton2, &QPushButton::clicked, this, [this] { chameleonButton2_Click(); });
    connect(chameleonButton12, &QPushButton::clicked, this, [this] { chameleonButton12_Click(); });
    connect(chameleonButton6, &QPushButton::clicked, this, [this] { chameleonButton6_Click(); });
    connect(chameleonButton8, &QPushButton::clicked, this, [this] { chameleonButton8_Click(); });
    connect(chameleonButton1, &QPushButton::clicked, this, [this] { chameleonButton1_Click(); });
    connect(chameleonButton5, &QPushButton::clicked, this, [this] { chameleonButton5_Click(); });
    // Any change of the date reaches DTPicker1_Change, which reloads only while ModoFormulario is
    // 1.
    connect(DTPicker1, &QDateEdit::dateChanged, this, [this] { DTPicker1_Change(); });
}

// ---------------------------------------------------------------------------
// Load
// ---------------------------------------------------------------------------

void frmcampañaKELTO_D1::load() {
    // All of the load runs inside one ui::runAction; when a step throws, the steps after it do not
    // run.
    ui::runAction(this, [&] {
        // The co-morbidity and risk-group limits are read once per load for the row rules.
        const registro::Topes topes = registro::LeeTopes(gConexion);
        MaxCoMorbilidad = topes.maxCoMorbilidad;
        MaxGrupoRiesgo = topes.maxGrupoRiesgo;

        DataComboInst->clear();
        // Each item shows the description and carries the code as its data, which is what
        // codigoInstitucion() reads back; index -1 leaves no item chosen, so the prompt shows.
        for (const Row& r : registro::Instituciones(gConexion))
            DataComboInst->addItem(r.text("CDes_INS"), r.text("CCod_INS"));
        DataComboInst->setCurrentIndex(-1);

        DataGrid1->hide();
        Grid1->setEnabled(false);
        ModoFormulario = 0;
        NumColumnas = eliminacion::kUltimaColumna;
        UbigeoElegido = 0;
        // The row count from T_Filas entry "01" plus one for the caption row: a count of 10 gives
        // NumFilas 11 and ten person rows sized below. A missing value converts to 0, which leaves
        // only the caption row.
        NumFilas = int(DevuelveValor("CCodigo", "NFila", "T_Filas", "01", 1).toLongLong()) + 1;
        campana::AjustaAltoFilas(Grid1, NumFilas - 1, ui::twips(300));

        Text7->clear();
        Text7->hide();
        ui::centra(this);
        ponFecha(seams::today());
        Text3->clear();
        txtcodigo->setReadOnly(false);
        txtestablecimiento->setReadOnly(true);
        // All seven header boxes start in the locked colour until a search or Modificar opens
        // them.
        for (QLineEdit* b : {Text3, Text4, Text5, txtcodigo, txtestablecimiento, TxtDni, txtsupervisor})
            ui::pinta(b, ui::colorBgr(ui::kBloqueado));

        // The casts give the initializer list one element type, since the buttons and the check
        // box are different classes.
        for (QWidget* w : {static_cast<QWidget*>(chameleonButton2), static_cast<QWidget*>(chameleonButton3),
                           static_cast<QWidget*>(chameleonButton8), static_cast<QWidget*>(chameleonButton9),
                           static_cast<QWidget*>(Check1)})
            w->setEnabled(false);
        chameleonButton6->setEnabled(true);
        chameleonButton12->setEnabled(true);
        BLOQUEA();
        Check2->hide();
        ponCargado(std::nullopt);

        // An administrator can look at the screen but can start nothing: the five action buttons
        // are disabled and the message explains why; ponCargado() also keeps Eliminar off for this
        // user.
        if (EsAdministrador()) {
            for (QPushButton* b : {chameleonButton6, chameleonButton7, chameleonButton11, chameleonButton12,
                                   chameleonButton5})
                b->setEnabled(false);
            seams::sistema(this, QString::fromUtf8(
                                     "El Registro del Formulario no pueder ser realizado por el Usuario "
                                     "Administrador...!!!"));
        }

        // The title ends with the DISA name found by the global gCodDisa in T_DISAS.
        setWindowTitle("FORMULARIO INFLUENZA KELTO - DIRECCION DE SALUD " +
                       DevuelveValor("CCod_DISA", "CNom_DISA", "T_DISAS", gCodDisa.toString(), 2).toString());

        // When gTipo is "4" the establishment comes from the globals, and its ubigeo is set only
        // when the lookup finds one.
        if (gTipo.toString() == QLatin1String("4")) {
            txtcodigo->setText(QString::number(gCodEst));
            txtestablecimiento->setText(gPuntoDigitacion.toString());
            if (auto ubigeo = registro::UbigeoEstablecimiento(gConexion, gCodEst)) UbigeoEstablecimiento = *ubigeo;
        }
        // The grid is emptied before it is formatted, so no row of an earlier opening stays.
        vaciaGrilla();
        FormateaGrilla();
        Label6->clear();
    });
}

// ---------------------------------------------------------------------------
// States
// ---------------------------------------------------------------------------

void frmcampañaKELTO_D1::BotonGraCan() {
    // The resting state: among these buttons only Modificar and Buscar are enabled.
    chameleonButton2->setEnabled(false);
    chameleonButton3->setEnabled(false);
    chameleonButton6->setEnabled(true);
    chameleonButton8->setEnabled(false);
    chameleonButton9->setEnabled(false);
    chameleonButton12->setEnabled(true);
    // "&Nuevo" and "&Grabar" are hidden on this screen and stay disabled.
}

// The searching state is the inverse of BotonGraCan: the three person and establishment search
// buttons and Cancelar on, Modificar and Buscar off.
void frmcampañaKELTO_D1::BotonNueMod() {
    chameleonButton2->setEnabled(true);
    chameleonButton3->setEnabled(true);
    chameleonButton6->setEnabled(false);
    chameleonButton8->setEnabled(true);
    chameleonButton9->setEnabled(true);
    chameleonButton12->setEnabled(false);
}

void frmcampañaKELTO_D1::BLOQUEA() {
    // DESBLOQUEA reopens only the number and code boxes, so once blocked the two DNI boxes stay
    // disabled on this screen.
    for (QLineEdit* b : {Text3, Text4, TxtDni, txtcodigo}) b->setEnabled(false);
}

void frmcampañaKELTO_D1::DESBLOQUEA() {
    txtcodigo->setEnabled(true);
    Text3->setEnabled(true);
}

// A formulario on the screen can be deleted, and its key can no longer be
// edited: the header shows what the deletion will remove.
void frmcampañaKELTO_D1::ponCargado(std::optional<eliminacion::Formulario> f) {
    // Clearing the formulario does not reopen the key boxes; the callers that need them open again
    // run DESBLOQUEA themselves.
    FormularioCargado = std::move(f);
    // Eliminar is enabled only while a formulario is loaded and the user is not the administrator.
    chameleonButton5->setEnabled(FormularioCargado.has_value() && !EsAdministrador());
    if (FormularioCargado) {
        Text3->setEnabled(false);
        txtcodigo->setEnabled(false);
        chameleonButton3->setEnabled(false);
    }
}

// ---------------------------------------------------------------------------
// Header
// ---------------------------------------------------------------------------

bool frmcampañaKELTO_D1::Text3_Enter() {
    if (Text3->text().trimmed().isEmpty()) return true;   // swallowed, without a beep
    // The number is normalised by FormateaNroFormulario before the focus moves on; every path
    // returns true, so the Enter key is always consumed.
    Text3->setText(registro::FormateaNroFormulario(Text3->text()));
    // Both boxes become read-only as soon as a number is entered; the code can still be filled by
    // the search, since setText works on a read-only box.
    txtcodigo->setReadOnly(true);
    txtestablecimiento->setReadOnly(true);
    txtcodigo->setFocus();
    return true;
}

bool frmcampañaKELTO_D1::txtcodigo_Enter() {
    const QString codigo = txtcodigo->text().trimmed();
    if (codigo.isEmpty()) {
        BuscaEstablecimiento();
        return true;
    }
    try {
        const QVariant nombre = DevuelveValor("CCod_Est", "CNom_Est", "T_Establec", codigo, 2);
        // An unknown code behaves like an empty one: the search dialog opens instead of an error.
        if (SinFila(nombre)) {
            BuscaEstablecimiento();
            return true;
        }
        txtestablecimiento->setText(nombre.toString());
        ui::pinta(txtcodigo, ColorVentana());
        DTPicker1->setFocus();
    } catch (const DbError& e) {
        seams::sistema(this, e.message(), QMessageBox::Critical);
    }
    return true;
}

void frmcampañaKELTO_D1::txtcodigo_LostFocus() {
    const QString codigo = txtcodigo->text().trimmed();
    // The check on leaving runs only while Check1 is ticked; an unknown code then clears both
    // boxes instead of opening the search.
    if (!Check1->isChecked() || codigo.isEmpty()) return;
    ui::runAction(this, [&] {
        const QVariant nombre = DevuelveValor("CCod_Est", "CNom_Est", "T_Establec", codigo, 2);
        if (SinFila(nombre)) {
            txtcodigo->clear();
            txtestablecimiento->clear();
        } else {
            txtestablecimiento->setText(nombre.toString());
        }
    });
}

void frmcampañaKELTO_D1::BuscaEstablecimiento() {
    // The code is cleared before the dialog opens, so cancelling the search leaves it empty.
    // Result columns 0, 2 and 4 hold the code, the name and the ubigeo.
    txtcodigo->clear();
    ui::runAction(this, [&] {
        const qint64 disa = gCodDisa.toLongLong();
        const bool elegido = busqueda::Establecimiento(this, disa, busqueda::TituloEstablecimientos(disa));
        if (!elegido) return;
        txtcodigo->setText(resultado(0));
        txtestablecimiento->setText(resultado(2));
        UbigeoEstablecimiento = resultado(4);
        ui::pinta(txtcodigo, ColorVentana());
        DTPicker1->setFocus();
    });
}

// Copies result columns 0 and 1 into the DNI and name boxes when a person is chosen; on cancel it
// returns false and leaves both boxes untouched.
bool frmcampañaKELTO_D1::buscaPersona(QLineEdit* d, QLineEdit* n, const QString& tabla, const QString& mensaje,
                                      const QString& titulo) {
    if (!busqueda::Persona(this, tabla, mensaje, titulo)) return false;
    d->setText(resultado(0));
    n->setText(resultado(1));
    return true;
}

// After the vacunador the focus goes to the supervisor's DNI; after the supervisor it goes to the
// first person row, column 2, where each row's DNI is shown.
void frmcampañaKELTO_D1::siguienteDePersona(QLineEdit* d, bool supervisor) {
    ui::pinta(d, ColorVentana());
    if (!supervisor) {
        TxtDni->setFocus();
        return;
    }
    irACelda(1, 2);
    Grid1->setFocus();
}

bool frmcampañaKELTO_D1::BuscaNombrePorDni(QLineEdit* d, QLineEdit* n, const QString& tabla, bool supervisor) {
    // The table name picks the prompt and title of the search; the supervisor flag separately
    // picks the next focus.
    const bool esVacunador = tabla == QLatin1String("T_Vacunador");
    const QString mensaje = esVacunador ? "Ingrese Vacunador a Buscar:" : "Ingrese Supervisor a Buscar:";
    const QString titulo = esVacunador ? "VACUNADORES" : "SUPERVISORES";
    try {
        const QString dni = d->text().trimmed();
        // Three cases: a known DNI fills the name and moves on; an unknown DNI is cleared and the
        // search opens; an empty box goes straight to the search.
        if (!dni.isEmpty()) {
            const QVariant nombre = NombrePorDni(tabla, dni);
            if (!SinFila(nombre)) {
                n->setText(nombre.toString());
                siguienteDePersona(d, supervisor);
                return true;
            }
            d->clear();
        }
        if (buscaPersona(d, n, tabla, mensaje, titulo)) siguienteDePersona(d, supervisor);
    } catch (const DbError& e) {
        seams::sistema(this, e.message(), QMessageBox::Critical);
    }
    return true;
}

void frmcampañaKELTO_D1::documento_LostFocus(QLineEdit* d, QLineEdit* n, const QString& tabla) {
    ui::runAction(this, [&] {
        // RefrescaNombre is given the DNI box, the name box and the table to look the person up
        // in.
        campana::RefrescaNombre(d, n, tabla);
    });
}

void frmcampañaKELTO_D1::chameleonButton9_Click() {
    ui::runAction(this, [&] {
        if (buscaPersona(Text4, Text5, "T_Vacunador", "Ingrese Vacunador a Buscar:", "VACUNADORES"))
            siguienteDePersona(Text4, false);
    });
}

void frmcampañaKELTO_D1::chameleonButton2_Click() {
    ui::runAction(this, [&] {
        if (buscaPersona(TxtDni, txtsupervisor, "Integrante", "Ingrese Supervisor a Buscar:", "SUPERVISORES"))
            siguienteDePersona(TxtDni, true);
    });
    // The institution check runs after the search whatever its outcome; an empty code or "00"
    // counts as none chosen.
    const QString ins = codigoInstitucion();
    if (ins.isEmpty() || ins == QLatin1String("00")) {
        seams::sistema(this, QString::fromUtf8(" Debe seleccionar el tipo de institución, verifique...!!!"),
                       QMessageBox::Critical);
        DataComboInst->setFocus();
    }
}

QString frmcampañaKELTO_D1::codigoInstitucion() const { return campana::CodigoInstitucion(DataComboInst); }

void frmcampañaKELTO_D1::ponInstitucion(const QString& codigo) { campana::PonInstitucion(DataComboInst, codigo); }

void frmcampañaKELTO_D1::ponFecha(const QDate& d) { campana::PonFecha(DTPicker1, d); }

// ---------------------------------------------------------------------------
// The formulario: find, load, modify, cancel, leave, delete
// ---------------------------------------------------------------------------

void frmcampañaKELTO_D1::chameleonButton12_Click() {
    // Buscar puts the screen in the searching state with the three search buttons off and sets
    // mode 1, so later date changes reload the formulario.
    BotonNueMod();
    Check1->setEnabled(true);
    DESBLOQUEA();
    chameleonButton2->setEnabled(false);
    chameleonButton9->setEnabled(false);
    chameleonButton3->setEnabled(false);
    ModoFormulario = 1;
    try {
        // A cancelled search returns before any box is filled. Result columns 3, 0, 2 and 4 give
        // the number, code, establishment name and date.
        if (!campana::BuscaFormularioRegistrado(this)) return;
        Text3->setText(resultado(3));
        txtcodigo->setText(resultado(0));
        txtestablecimiento->setText(resultado(2));
        ponFecha(formats::dateFromDb(gResultado.value(4)));
    } catch (const DbError& e) {
        seams::sistema(this, e.message(), QMessageBox::Critical);
        return;
    }
    CargaFormulario();
}

void frmcampañaKELTO_D1::CargaFormulario() {
    ui::runAction(this, [this] {
        // Both key boxes must pass EsNumero; otherwise the formulario is treated as not found,
        // without a query. The lookup uses the number, the code and the picker's date.
        const QString numero = Text3->text().trimmed();
        const QString codigo = txtcodigo->text().trimmed();
        std::optional<registro::FormularioGuardado> guardado;
        if (eliminacion::EsNumero(numero) && eliminacion::EsNumero(codigo))
            guardado = registro::LeeFormularioGuardado(gConexion, eliminacion::Valor(numero),
                                                       eliminacion::Valor(codigo), DTPicker1->date());
        // When nothing is found the key is released, the message is shown and the grid is emptied,
        // so no rows of an earlier formulario remain.
        if (!guardado) {
            ponCargado(std::nullopt);
            seams::sistema(this, QString::fromUtf8(kNoExiste));
            vaciaGrilla();
            FormateaGrilla();
            return;
        }
        Text3->setText(registro::FormateaNroFormulario(numero));
        vaciaGrilla();
        // A formulario whose rows outnumber the grid (its row count lowered
        // since) is shown whole.
        if (guardado->filas.size() > NumFilas - 1) NumFilas = int(guardado->filas.size()) + 1;
        FormateaGrilla();
        ponInstitucion(guardado->codIns);
        Grid1->setEnabled(true);
        ponFecha(guardado->fecha);
        TxtDni->setText(guardado->supervisorDni);
        txtsupervisor->setText(guardado->supervisor);
        Text4->setText(guardado->vacunadorDni);
        Text5->setText(guardado->vacunador);
        // k starts at 1 because row 0 is the caption row; saved rows fill grid rows 1, 2, 3 and so
        // on in their saved order.
        int k = 0;
        for (const registro::FilaGuardada& r : guardado->filas) {
            ++k;
            ponCelda(k, 2, r.dni);
            ponCelda(k, 3, r.orden);
            ponCelda(k, 4, r.ubigeo);
            ponCelda(k, 5, r.distrito);
            // The age goes to column 7 for "F" and column 6 for "M", and the other column is
            // emptied; any other sex value writes neither column.
            if (r.sexo == QLatin1String("F")) {
                ponCelda(k, 7, r.edad);
                ponCelda(k, 6, QString());
            } else if (r.sexo == QLatin1String("M")) {
                ponCelda(k, 6, r.edad);
                ponCelda(k, 7, QString());
            }
            ponCelda(k, 8, r.mesGes);
            ponCelda(k, 9, r.dosis);
            ponCelda(k, 10, r.riesgo);
            ponCelda(k, 11, r.coMor);
        }
        // The key kept for the deletion comes from the saved record itself (establishment, number,
        // vaccination date), not from the header boxes, which the user could still change.
        ponCargado(eliminacion::Formulario{guardado->codEst, guardado->nroFormula, guardado->fechaVac});
    });
}

void frmcampañaKELTO_D1::chameleonButton6_Click() {
    // Modificar opens an empty key for typing a number by hand, in mode 1; the person search
    // buttons stay off.
    ModoFormulario = 1;
    BotonNueMod();
    Check1->setEnabled(true);
    DTPicker1->setEnabled(true);
    DESBLOQUEA();
    txtcodigo->setReadOnly(false);
    ui::pinta(txtcodigo, ColorVentana());
    chameleonButton2->setEnabled(false);
    chameleonButton9->setEnabled(false);
    for (QLineEdit* b : {txtsupervisor, TxtDni, Text3, txtcodigo, txtestablecimiento}) b->clear();
    DataComboInst->setCurrentIndex(-1);
    Text3->setFocus();
}

// Cancelar returns to the resting state: mode 0 stops reloads on date changes, every box is
// cleared and painted locked, and the loaded formulario is forgotten.
void frmcampañaKELTO_D1::chameleonButton8_Click() {
    Text7->hide();
    ModoFormulario = 0;
    BotonGraCan();
    vaciaGrilla();
    FormateaGrilla();
    Grid1->setEnabled(false);
    Check1->setEnabled(false);
    DTPicker1->setEnabled(true);
    BLOQUEA();
    for (QLineEdit* b : {TxtDni, txtsupervisor, Text3, Text4, Text5, txtcodigo, txtestablecimiento}) b->clear();
    DataComboInst->setCurrentIndex(-1);
    chameleonButton11->setEnabled(false);
    for (QLineEdit* b : {TxtDni, txtcodigo, Text3, Text4}) ui::pinta(b, ui::colorBgr(ui::kBloqueado));
    ponCargado(std::nullopt);
}

// Sali&r resets the row, column and mode before accept(); closeEvent does the same when the window
// is closed another way.
void frmcampañaKELTO_D1::chameleonButton1_Click() {
    FilaActual = 0;
    ColActual = 0;
    ModoFormulario = 0;
    Text7->hide();
    accept();
}

void frmcampañaKELTO_D1::closeEvent(QCloseEvent* e) {
    FilaActual = 0;
    ColActual = 0;
    ModoFormulario = 0;
    Text7->hide();
    QDialog::closeEvent(e);
}

void frmcampañaKELTO_D1::keyPressEvent(QKeyEvent* e) {
    // QDialog would reject() the dialog on Escape, so the key is stopped here before the base
    // class sees it.
    if (e->key() == Qt::Key_Escape) return;   // Esc does nothing on this screen
    QDialog::keyPressEvent(e);
}

// The deletion removes the formulario that was loaded and is shown, by the
// key remembered at its load: the log entry and the removal of its rows go
// together or not at all.
void frmcampañaKELTO_D1::chameleonButton5_Click() {
    // The same conditions that enable the button are checked again, so a call without a loaded
    // formulario or by the administrator does nothing.
    if (!FormularioCargado || EsAdministrador()) return;
    if (!seams::pregunta(this, "Seguro de Eliminar este Formulario y todos sus Registros...?")) return;
    int filas = 0;
    // When the action fails, the screen keeps the formulario and nothing is reset; when it removes
    // zero rows, the message is shown and the screen is still reset.
    if (!ui::runAction(this, [&] {
        filas = eliminacion::EliminaFormulario(gConexion, *FormularioCargado);
    })) return;
    if (filas == 0) seams::sistema(this, QString::fromUtf8(kNoExiste));
    reiniciaTrasEliminar();
}

// After a deletion the screen goes back to the resting state with the focus on Buscar, ready for
// the next search.
void frmcampañaKELTO_D1::reiniciaTrasEliminar() {
    Text7->hide();
    Text7->clear();
    vaciaGrilla();
    FormateaGrilla();
    Grid1->setEnabled(false);
    BLOQUEA();
    BotonGraCan();
    for (QLineEdit* b : {TxtDni, txtsupervisor, txtcodigo, txtestablecimiento, Text3, Text4, Text5}) b->clear();
    ponCargado(std::nullopt);
    chameleonButton12->setFocus();
}

void frmcampañaKELTO_D1::DTPicker1_Change() {
    // Only mode 1 (after Buscar or Modificar) reloads on a new date, using the number and code in
    // the boxes with that date.
    if (ModoFormulario == 1) CargaFormulario();
}
