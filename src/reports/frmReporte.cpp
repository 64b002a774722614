#include "reports/frmReporte.h"

#include "core/busqueda.h"
#include "core/controles.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "platform/action.h"
#include "platform/campofecha.h"
#include "platform/formats.h"
#include "platform/seams.h"
#include "platform/textnumber.h"
#include "platform/widgets.h"
#include "reporting/habitosreporte.h"
#include "reports/formulario3.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace {

// kRangoFechas holds an accented letter and goes through u() where it is shown; the other messages
// are passed as they are.
const char* kFechasInvertidas = "La Fecha de Inicio no puede ser mayor a la Fecha Final...!!!";
const char* kRangoFechas = "El Rango de Fecha de Consolidación es incorrecta, verifique...!!!";
const char* kRangoFormulario = "El Rango de Formulario es incorrecta, verifique...!!!";
const char* kVacunadorDesconocido = "Ingrese el D.N.I. de un Vacunador registrado...!!!";

// A date field that also carries the name given as rotulo through setNombre; both vaccination
// dates are made this way.
QDateEdit* fecha(QWidget* parent, const char* nombre, const QRect& r, const QString& rotulo) {
    auto* d = Control<ui::CampoFecha>(parent, nombre, {}, r);
    d->setNombre(rotulo);
    return d;
}

// Converts a UTF-8 literal; the texts with accented letters go through it.
QString u(const char* texto) { return QString::fromUtf8(texto); }

}  // namespace

frmReporte::frmReporte(QWidget* parent) : QDialog(parent) {
    setObjectName("frmReporte");
    ui::preparaPantalla(this, "FORMULARIOS PRE IMPRESOS A1-A2", 9600, 9000);

    ArmaEncabezado(this);

    Label2 = Control<QLabel>(this, "Label2", u("Fecha Vacunación :"), QRect(20, 48, 130, 24));
    Label3 = Control<QLabel>(this, "Label3", "desde :", QRect(155, 48, 50, 24));
    DTPicker1 = fecha(this, "DTPicker1", QRect(205, 46, 120, 28), u("Fecha Vacunación desde"));
    Label4 = Control<QLabel>(this, "Label4", "hasta :", QRect(350, 48, 50, 24));
    DTPicker2 = fecha(this, "DTPicker2", QRect(400, 46, 120, 28), u("Fecha Vacunación hasta"));

    Frame1 = Control<QGroupBox>(this, "Frame1", "Tipo", QRect(15, 84, 190, 110));
    Option4 = Control<QRadioButton>(Frame1, "Option4", "Formato A1", QRect(15, 26, 160, 24));
    Option5 = Control<QRadioButton>(Frame1, "Option5", "Formato A2", QRect(15, 54, 160, 24));

    Frame2 = Control<QGroupBox>(this, "Frame2", "Para la...", QRect(215, 84, 205, 110));
    Option6 = Control<QRadioButton>(Frame2, "Option6", "2da Jornada", QRect(15, 24, 185, 24));
    Option7 = Control<QRadioButton>(Frame2, "Option7", "3ra Jornada", QRect(15, 50, 185, 24));
    Option8 = Control<QRadioButton>(Frame2, "Option8", "Pendientes 3ra Jornada", QRect(15, 76, 185, 24));

    Frame3 = Control<QGroupBox>(this, "Frame3", "Rango de Formulario", QRect(430, 84, 195, 110));
    Label6 = Control<QLabel>(Frame3, "Label6", "Desde :", QRect(15, 30, 60, 24));
    Text1 = Control<QLineEdit>(Frame3, "Text1", {}, QRect(80, 28, 95, 26));
    Label9 = Control<QLabel>(Frame3, "Label9", "Hasta :", QRect(15, 66, 60, 24));
    Text2 = Control<QLineEdit>(Frame3, "Text2", {}, QRect(80, 64, 95, 26));
    // Formulario numbers are at most six digits. FormateaNroFormulario rewrites them on Enter and
    // when the box loses focus, and load starts both boxes at "000000".
    for (QLineEdit* t : {Text1, Text2}) {
        t->setMaxLength(6);
        t->setAlignment(Qt::AlignCenter);
    }

    Frame4 = Control<QGroupBox>(this, "Frame4", "Dosis", QRect(15, 200, 190, 140));
    const char* dosis[] = {"Primera", "Segunda", "Tercera", "Todas"};
    // The dose options are indexed 0 to 3 in the order of dosis, and eleccion passes the checked
    // index to impresos::Dosis, so index 3, "Todas", is the one load checks.
    for (int i = 0; i < 4; ++i)
        OptDosis[i] = Control<QRadioButton>(Frame4, QString("OptDosis_%1").arg(i).toLatin1().constData(), dosis[i],
                                            QRect(15, 24 + 28 * i, 160, 24));

    Frame5 = Control<QGroupBox>(this, "Frame5", "Vacunador", QRect(215, 200, 410, 140));
    Option10 = Control<QRadioButton>(Frame5, "Option10", "Todos", QRect(15, 26, 90, 24));
    Option9 = Control<QRadioButton>(Frame5, "Option9", "Buscar", QRect(110, 26, 90, 24));
    Label8 = Control<QLabel>(Frame5, "Label8", "D.N.I.", QRect(15, 58, 110, 20));
    Text4 = Control<QLineEdit>(Frame5, "Text4", {}, QRect(15, 80, 110, 28));
    // A document is at most eight digits; ArmaReporte looks up only a document of exactly eight
    // characters.
    Text4->setMaxLength(8);
    Text4->setAlignment(Qt::AlignCenter);
    QFont negrita = Text4->font();
    negrita.setBold(true);
    Text4->setFont(negrita);
    chameleonButton3 = Boton(Frame5, "chameleonButton3", {}, QRect(130, 80, 32, 28));
    chameleonButton3->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    chameleonButton3->setToolTip("Buscar Vacunador");
    Label7 = Control<QLabel>(Frame5, "Label7", "Nombres y Apellidos", QRect(170, 58, 230, 20));
    Text3 = Control<QLineEdit>(Frame5, "Text3", {}, QRect(170, 80, 230, 28));
    Text3->setReadOnly(true);
    ui::pintaEstado(Text3);

    Frame6 = Control<QGroupBox>(this, "Frame6", u("Consolidación a nivel de :"), QRect(15, 348, 610, 150));
    ArmaNivel(Frame6);

    Frame7 = Control<QGroupBox>(this, "Frame7", {}, QRect(15, 505, 610, 64));
    chameleonButton1 = ArmaPie(Frame7, "chameleonButton1");

    // The level filter works on the controls ArmaNivel put in Frame6; load calls its EligeRed and
    // LlenaRedes, and eleccion and LlenaFormulario3 read its lectura.
    m_nivel = new FiltraNivel(ControlesNivel(), nivel::kOpcionesNivel, this);

    // Enter in Text1 formats it and moves to Text2, and Enter in Text2 moves to Option1; the digit
    // filter keeps other characters out of all three boxes.
    ui::instalaCampo(Text1, {ui::Filtro::Digitos, false, [this] { return NroFormulario_Enter(Text1, Text2); }});
    ui::instalaCampo(Text2, {ui::Filtro::Digitos, false, [this] { return NroFormulario_Enter(Text2, Option1); }});
    ui::instalaCampo(Text4, {ui::Filtro::Digitos, false, [this] { return Text4_Enter(); }});
    // The filter lets eventFilter see these boxes lose focus, where the formulario numbers are
    // formatted and the document is looked up.
    for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text2, Text4, DTPicker1}) w->installEventFilter(this);

    connect(Option6, &QRadioButton::clicked, this, &frmReporte::Option6_Click);
    connect(Option7, &QRadioButton::clicked, this, &frmReporte::Option7_Click);
    connect(Option8, &QRadioButton::clicked, this, &frmReporte::Option8_Click);
    connect(Option9, &QRadioButton::clicked, this, &frmReporte::Option9_Click);
    connect(Option10, &QRadioButton::clicked, this, &frmReporte::Option10_Click);
    connect(chameleonButton3, &QPushButton::clicked, this, &frmReporte::chameleonButton3_Click);
    connect(DTPicker1, &QDateEdit::dateChanged, this, &frmReporte::DTPicker1_Change);
    connect(chameleonButton1, &QPushButton::clicked, this, &frmReporte::chameleonButton1_Click);
    connect(lvButtons_H1, &QPushButton::clicked, this, &frmReporte::lvButtons_H1_Click);
}

void frmReporte::load() {
    CreaDSN(this);
    ui::centra(this);
    m_revisando = true;       // setting both dates is no check
    DTPicker2->setDate(seams::today());
    DTPicker1->setDate(seams::today());
    m_revisando = false;
    // Defaults are format A1, the first campaign-day option (code "01"), all doses and all
    // vaccinators; Jornada("01") at the end then loads that day's dates over today's.
    Option4->setChecked(true);
    Option6->setChecked(true);
    OptDosis[3]->setChecked(true);
    Option10->setChecked(true);
    Text1->setText("000000");
    Text2->setText("000000");
    Text3->clear();
    Text4->clear();
    m_nivel->EligeRed();
    // Label5 shows the DISA name, and eleccion later reads this text back as descripcionDisa.
    ui::runAction(this, [this] { Label5->setText(MuestraNombreDisa(true)); });
    // setChecked does not emit clicked, so Option10_Click is called by hand to hide the vaccinator
    // fields.
    Option10_Click();
    m_nivel->LlenaRedes();
    Jornada("01");
}

// The campaign day's dates, when exactly one row holds them.
void frmReporte::Jornada(const QString& codigo) {
    ui::runAction(this, [&] {
        const ResultSet filas = impresos::FechasJornada(gConexion, codigo);
        if (filas.size() != 1) return;
        // The guard keeps DTPicker1_Change quiet while the pair is replaced. With old dates 1 to 5
        // and a campaign day of 10 to 12, setting the start to 10 first would find it after the
        // old end 5 and warn.
        m_revisando = true;
        DTPicker1->setDate(formats::dateFromDb(filas[0][0]));
        DTPicker2->setDate(formats::dateFromDb(filas[0][1]));
        m_revisando = false;
    });
}

// Each campaign-day option loads its own day's dates: Option6 uses code "01", Option7 "02" and
// Option8 "03". eleccion maps the same options to jornada 1, 2 and 3.
void frmReporte::Option6_Click() { Jornada("01"); }
void frmReporte::Option7_Click() { Jornada("02"); }
void frmReporte::Option8_Click() { Jornada("03"); }

// Showing the fields also empties them, so a search starts with no document and no name. Option10
// only hides them, and ArmaReporte then ignores their text.
void frmReporte::Option9_Click() {
    for (QWidget* w : std::initializer_list<QWidget*>{Label7, Label8, Text4, Text3, chameleonButton3})
        w->setVisible(true);
    Text4->clear();
    Text3->clear();
}

void frmReporte::Option10_Click() {
    for (QWidget* w : std::initializer_list<QWidget*>{Label7, Label8, Text4, Text3, chameleonButton3})
        w->setVisible(false);
}

// Enter in a formulario box rewrites a filled box with FormateaNroFormulario and moves the focus
// to siguiente. It returns true in both cases.
bool frmReporte::NroFormulario_Enter(QLineEdit* box, QWidget* siguiente) {
    if (box->text().trimmed().isEmpty()) return true;      // the focus stays
    box->setText(impresos::FormateaNroFormulario(box->text()));
    siguiente->setFocus();
    return true;
}

void frmReporte::BuscaVacunador() {
    // A search that returns false leaves both boxes as they were. Otherwise column 0 of gResultado
    // is the document and column 1 the name.
    if (!busqueda::Persona(this, "T_Vacunador", "Ingrese Vacunador a Buscar:", "VACUNADORES")) return;
    Text4->setText(gResultado.value(0).toString());
    Text3->setText(gResultado.value(1).toString());
    ui::pintaEstado(Text4);
    Option1->setFocus();
}

bool frmReporte::Text4_Enter() {
    ui::runAction(this, [this] {
        const QString dni = Text4->text().trimmed();
        // An empty document skips the query and takes the value 0 in its place. That value then
        // goes through the same SinFila test as a lookup result.
        const QVariant nombre = dni.isEmpty() ? QVariant(0) : NombrePorDni("T_Vacunador", dni);
        if (!SinFila(nombre)) {
            Text3->setText(nombre.toString());
            Option1->setFocus();
            return;
        }
        // a document that names nobody leaves no name behind
        Text4->clear();
        Text3->clear();
        // Unlike leaving the box, Enter with a document that names nobody opens the vaccinator
        // search at once.
        BuscaVacunador();
    });
    return true;
}

// Leaving the box checks the document without opening the search: an empty box does nothing, an
// unknown document clears both boxes, and a known one fills the name.
void frmReporte::Text4_LostFocus() {
    ui::runAction(this, [this] {
        const QString dni = Text4->text().trimmed();
        if (dni.isEmpty()) return;
        const QVariant nombre = NombrePorDni("T_Vacunador", dni);
        if (SinFila(nombre)) {
            Text4->clear();
            Text3->clear();
        } else {
            Text3->setText(nombre.toString());
        }
    });
}

void frmReporte::chameleonButton3_Click() { ui::runAction(this, [this] { BuscaVacunador(); }); }

void frmReporte::DTPicker1_Change() {
    // The start date keeps the value picked; only the message and the focus point at it.
    // m_revisando is held during the message so that a change made meanwhile does not raise a
    // second one.
    if (m_revisando || DTPicker1->date() <= DTPicker2->date()) return;
    m_revisando = true;
    DTPicker1->setFocus();
    seams::sistema(this, kFechasInvertidas);
    m_revisando = false;
}

bool frmReporte::eventFilter(QObject* watched, QEvent* event) {
    // Leaving Text1 or Text2 formats whatever the box holds, while Enter leaves an empty box
    // alone. The event always goes on to QDialog.
    if (event->type() == QEvent::FocusOut) {
        if (watched == Text1 || watched == Text2) {
            auto* t = static_cast<QLineEdit*>(watched);
            t->setText(impresos::FormateaNroFormulario(t->text()));
        } else if (watched == Text4) {
            Text4_LostFocus();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmReporte::lvButtons_H1_Click() { done(QDialog::Rejected); }
// Escape and the window's close button go through reject, so they close the screen the same way as
// the exit button.
void frmReporte::reject() { lvButtons_H1_Click(); }

impresos::Eleccion frmReporte::eleccion() const {
    impresos::Eleccion e;
    e.nivel = m_nivel->lectura();
    // Option8 gives day 3, otherwise Option7 gives day 2, otherwise the day is 1. The format is 2
    // only when Option5 is checked.
    e.jornada = Option8->isChecked() ? 3 : Option7->isChecked() ? 2 : 1;
    e.formato = Option5->isChecked() ? 2 : 1;
    // The dose options share one parent, so at most one is checked. If none is, e.dosis keeps its
    // default.
    for (int i = 0; i < 4; ++i)
        if (OptDosis[i]->isChecked()) e.dosis = impresos::Dosis(i);
    e.desde = Text1->text();
    e.hasta = Text2->text();
    e.inicio = DTPicker1->date();
    e.fin = DTPicker2->date();
    e.disa = gCodDisa.toString();
    e.descripcionDisa = Label5->text();
    return e;
}

bool frmReporte::FechasValidas() {
    // Equal dates pass. Only a start after the end is refused, and the focus goes to the end date.
    if (DTPicker1->date() <= DTPicker2->date()) return true;
    seams::sistema(this, u(kRangoFechas));
    DTPicker2->setFocus();
    return false;
}

bool frmReporte::ArmaReporte(impresos::Seleccion& s) {
    if (!FechasValidas()) return false;
    // The formulario range compares numbers, not text: "000100" to "000120" passes, "000120" to
    // "000100" is refused, and equal numbers pass.
    if (textnumber::Val(Text2->text()) < textnumber::Val(Text1->text())) {
        seams::sistema(this, kRangoFormulario);
        Text2->setFocus();
        return false;
    }
    impresos::Eleccion e = eleccion();
    if (Option9->isChecked()) {
        // a print for one vaccinator needs a vaccinator who exists
        const QString dni = Text4->text().trimmed();
        QVariant nombre = 0;
        // A document that is not exactly eight characters long is not looked up and gets 0 in
        // place of a result. If runAction returns false, the run stops here.
        if (!ui::runAction(this, [&] { nombre = dni.size() == 8 ? NombrePorDni("T_Vacunador", dni) : QVariant(0); }))
            return false;
        if (SinFila(nombre)) {
            seams::sistema(this, kVacunadorDesconocido);
            Text4->setFocus();
            return false;
        }
        e.vacunador = dni;
    }
    s = impresos::ArmaSeleccion(e);
    if (s.mensaje.isEmpty()) return true;
    NivelSinEleccion(this, s.mensaje);
    return false;
}

// A level that needs a choice and has none: said, and the focus on the list
// or, when it is empty, on the level's option.
void frmReporte::chameleonButton1_Click() {
    impresos::Seleccion s;
    if (!ArmaReporte(s)) return;
    // The button stays disabled while the report runs, so a second click cannot start another run.
    chameleonButton1->setEnabled(false);
    nivel::CorreReporte(this, s.archivo, s.formula, s.parametros);
    chameleonButton1->setEnabled(true);
}

// The district consolidation checks only the dates, not the formulario range or the vaccinator.
bool frmReporte::ArmaConsolidadoDistrito(impresos::Seleccion& s) {
    if (!FechasValidas()) return false;
    s = impresos::ArmaConsolidadoDistrito(eleccion());
    if (s.mensaje.isEmpty()) return true;
    NivelSinEleccion(this, s.mensaje);
    return false;
}

void frmReporte::MuestraConsolidadoDistrito() {
    impresos::Seleccion s;
    if (!ArmaConsolidadoDistrito(s)) return;
    nivel::CorreReporte(this, s.archivo, s.formula, s.parametros);
}

void frmReporte::LlenaFormulario3() {
    if (!FechasValidas()) return;
    const nivel::Eleccion n = m_nivel->lectura();
    const nivel::Resultado r = nivel::Resuelve(n);
    if (!r.mensaje.isEmpty()) {
        NivelSinEleccion(this, r.mensaje);
        return;
    }
    // The leading :: calls the free function LlenaFormulario3; without it, the name would resolve
    // to this member and the member would call itself.
    ui::runAction(this, [&] {
        ::LlenaFormulario3(gConexion, nivel::ParaTally(n), DTPicker1->date(), DTPicker2->date());
    });
}
