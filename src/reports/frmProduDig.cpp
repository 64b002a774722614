/*
 * Builds and runs the screen for the user production report. It is keyed by registration date and
 * by a user, who is held in three boxes: the document, the full name and a locked login-code box,
 * Text3. Only the login code reaches the report. load resets the screen and fills the network
 * list, and the user is found by document or through the search over T_Usuario. Leaving the
 * document box brings the three boxes back into agreement. The report button checks the date range
 * and, under "Buscar", that the login code still belongs to the document shown, then hands
 * Eleccion's choices to CorreReporte.
 */
#include "reports/frmProduDig.h"

#include "core/busqueda.h"
#include "core/cascada.h"
#include "core/globales.h"
#include "platform/action.h"
#include "platform/seams.h"
#include "platform/widgets.h"
#include "reporting/habitosreporte.h"
#include "reports/controlesproduccion.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

using namespace produccion;

namespace {
// Passed to RangoEnOrden when the registration date range fails its check.
const char* kFechasInvertidas = " El Rango de Fecha de Registro es incorrecta, verifique...!!!";
// Shown under "Buscar" when the login code and the document shown do not match one user.
const char* kSinUsuario = "Ingrese el D.N.I. de un Usuario registrado, o elija Todos...!!!";
}  // namespace

frmProduDig::frmProduDig(QWidget* parent) : QDialog(parent) {
    setObjectName("frmProduDig");
    ui::preparaPantalla(this, "PRODUCCION DE USUARIO", 10200, 4650);

    ArmaComunes(this, "Fecha Registro:", "Usuario");
    // Text3 holds the chosen user's login code, the only user value that Eleccion sends.
    Text3 = Control<QLineEdit>(Frame2, "Text3", QString(), QRect(300, 24, 156, 26));
    Label2 = Control<QLabel>(Frame2, "Label2", "Nombres y Apellidos", QRect(100, 56, 200, 20));
    Text2 = Control<QLineEdit>(Frame2, "Text2", QString(), QRect(100, 78, 356, 26));
    CajaDocumento(Text1, [this] { return Text1_Enter(); });
    CajaBloqueada(Text2);
    CajaBloqueada(Text3, true);
    Text1->installEventFilter(this);

    // A level filter that nothing shows and nothing reads.
    Frame3 = Control<QGroupBox>(this, "Frame3", QString::fromUtf8("Consolidación a nivel de :"),
                                QRect(15, 222, 650, 120));
    Option6 = Control<QRadioButton>(Frame3, "Option6", "RED", QRect(14, 26, 190, 22));
    Option7 = Control<QRadioButton>(Frame3, "Option7", "HOSPITAL", QRect(14, 56, 190, 22));
    DataCombo3 = Control<QComboBox>(Frame3, "DataCombo3", QString(), QRect(330, 24, 308, 26));
    Label10 = Control<QLabel>(Frame3, "Label10", "Microred :", QRect(215, 56, 110, 22));
    DataCombo1 = Control<QComboBox>(Frame3, "DataCombo1", QString(), QRect(330, 54, 308, 26));
    Label6 = Control<QLabel>(Frame3, "Label6", "Establecimiento :", QRect(215, 86, 110, 22));
    DataCombo2 = Control<QComboBox>(Frame3, "DataCombo2", QString(), QRect(330, 84, 308, 26));
    Frame3->setVisible(false);

    ArmaBotones(this, 250);

    for (QWidget* w : std::initializer_list<QWidget*>{Frame1, Frame2, Option1, Option2, Option3, Option4, Option5,
                                                      Label11, Label4, Label3, Label1, Label2})
        Resalta(w);

    connect(chameleonButton1, &QPushButton::clicked, this, &frmProduDig::chameleonButton1_Click);
    connect(chameleonButton2, &QPushButton::clicked, this, &frmProduDig::chameleonButton2_Click);
    connect(chameleonButton3, &QPushButton::clicked, this, &frmProduDig::chameleonButton3_Click);
    connect(Option4, &QRadioButton::clicked, this, &frmProduDig::Option4_Click);
    connect(Option5, &QRadioButton::clicked, this, &frmProduDig::Option5_Click);
    // Frame3 is never shown, so these handlers and the two list handlers below have no visible
    // control for the user to reach.
    connect(Option6, &QRadioButton::clicked, this, &frmProduDig::Option6_Click);
    connect(Option7, &QRadioButton::clicked, this, &frmProduDig::Option7_Click);
    connect(DataCombo3, &QComboBox::currentIndexChanged, this, &frmProduDig::DataCombo3_Change);
    connect(DataCombo1, &QComboBox::currentIndexChanged, this, &frmProduDig::DataCombo1_Change);
}

void frmProduDig::load() {
    ui::centra(this);
    DTPicker1->setDate(seams::today());
    DTPicker2->setDate(seams::today());
    // The three user boxes are cleared together before they are hidden.
    limpiaUsuario();
    muestraUsuario(false);
    // every opening starts from the design state
    Option1->setChecked(true);
    Option4->setChecked(true);
    // Option6 is checked although its frame stays hidden, so DataCombo1_Change fills
    // establishments instead of returning as it does under Option7.
    Option6->setChecked(true);
    chameleonButton2->setEnabled(true);
    ui::runAction(this, [this] {
        Label5->setText(MuestraNombreDisa(false));
        // If this fill changes DataCombo3's index, DataCombo3_Change runs for the hidden frame's
        // cascade.
        LlenaCombo(DataCombo3, RedesSinEstado());
    });
}

void frmProduDig::muestraUsuario(bool visible) {
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, Text1, Text2, Text3, chameleonButton3})
        w->setVisible(visible);
}

// The document, the name and the login code go together: none of them is
// left from another user.
void frmProduDig::limpiaUsuario() {
    Text1->clear();
    Text2->clear();
    Text3->clear();
}

void frmProduDig::ponUsuario(const QString& dni, const QString& nombre, const QString& login) {
    Text1->setText(dni);
    Text2->setText(nombre);
    Text3->setText(login);
    ui::pintaEstado(Text1);
    // Once a user is set, focus moves to the report button, the next step.
    chameleonButton2->setFocus();
}

void frmProduDig::chameleonButton1_Click() { done(QDialog::Rejected); }
void frmProduDig::reject() { chameleonButton1_Click(); }

void frmProduDig::Option4_Click() { muestraUsuario(false); }

void frmProduDig::Option5_Click() {
    muestraUsuario(true);
    limpiaUsuario();
}

bool frmProduDig::BuscaUsuario() {
    // The password is never read into a list.
    if (!AbreBusqueda(this, {"CUsuario", "CNom_Usu", "'' as CCla_Usu", "CApP_Usu", "CApM_Usu", "CNombre", "DNI"},
                      "T_Usuario", {"1500", "6000", "0", "0", "0", "0", "0"},
                      {"Usuario", QString::fromUtf8("Descripción"), "", "", "", "", ""}, "Ingrese Usuario a Buscar:",
                      "USUARIO", "CNom_Usu"))
        return false;
    // Result columns 6, 5 and 0 are DNI, CNombre and CUsuario. The name shown is CNombre alone,
    // without the surname columns.
    ponUsuario(gResultado.value(6).toString(), gResultado.value(5).toString(), gResultado.value(0).toString());
    return true;
}

bool frmProduDig::Text1_Enter() {
    // A known document fills all three boxes through ponUsuario. An unknown one clears them and,
    // like an empty box, opens the search. The method returns true in every case.
    ui::runAction(this, [this] {
        const QString dni = Text1->text().trimmed();
        if (!dni.isEmpty()) {
            const Usuario u = UsuarioPorDni(dni);
            if (u.encontrado) {
                ponUsuario(dni, u.nombreCompleto, u.login);
                return;
            }
            limpiaUsuario();
        }
        BuscaUsuario();
    });
    return true;
}

// Leaving the box with a document other than the chosen user's looks it up,
// so the login code never belongs to another document than the one shown.
void frmProduDig::Text1_LostFocus() {
    ui::runAction(this, [this] {
        const QString dni = Text1->text().trimmed();
        const QString login = Text3->text().trimmed();
        // With both boxes empty there is nothing to check.
        if (dni.isEmpty() && login.isEmpty()) return;
        if (!login.isEmpty()) {
            const Usuario elegido = UsuarioPorLogin(login);
            // If the login code still belongs to the document shown, nothing is looked up again. A
            // user picked by search and left unchanged returns here.
            if (elegido.encontrado && elegido.dni == dni) return;
        }
        // An empty document skips the lookup by document.
        const Usuario u = dni.isEmpty() ? Usuario{} : UsuarioPorDni(dni);
        if (!u.encontrado) {
            limpiaUsuario();
            return;
        }
        // The trimmed document is written back together with the name and login code found for it.
        Text1->setText(dni);
        Text2->setText(u.nombreCompleto);
        Text3->setText(u.login);
    });
}

bool frmProduDig::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on to QDialog's filter, so focus handling continues as usual.
    if (watched == Text1 && event->type() == QEvent::FocusOut) Text1_LostFocus();
    return QDialog::eventFilter(watched, event);
}

void frmProduDig::chameleonButton3_Click() {
    ui::runAction(this, [this] { BuscaUsuario(); });
}

EleccionDigitador frmProduDig::Eleccion() const {
    EleccionDigitador e;
    PonComunes(e);
    // Only the login code under "Buscar" is added to the shared choices. The hidden frame's lists
    // are not read.
    e.usuario = Option5->isChecked() ? Text3->text().trimmed() : QString();
    return e;
}

void frmProduDig::chameleonButton2_Click() {
    // The date check runs first and outside runAction, so an inverted range stops before any
    // lookup.
    if (!RangoEnOrden(this, kFechasInvertidas)) return;
    ui::runAction(this, [this] {
        if (Option5->isChecked()) {
            // "Buscar" reports one user: the login code must be a user's, and
            // that user's document the one shown
            const Usuario u = UsuarioPorLogin(Text3->text().trimmed());
            // An empty login code fails whatever the lookup returned. A document edited to another
            // user's after a pick fails the comparison and clears all three boxes.
            if (Text3->text().trimmed().isEmpty() || !u.encontrado || u.dni != Text1->text().trimmed()) {
                limpiaUsuario();
                seams::sistema(this, QString::fromUtf8(kSinUsuario));
                Text1->setFocus();
                return;
            }
        }
        CorreReporte(this, chameleonButton2, ArmaSeleccionDigitador(Eleccion()));
    });
}

// ---- the frame that nothing shows: a network, micro-network and
// establishment choice of its own, with the "00" rows standing for all ----

void frmProduDig::Option6_Click() {
    // The network level shows the network and micro-network lists and empties the establishments
    // until the next micro-network change. Label6 and DataCombo2 keep their visibility.
    DataCombo3->setVisible(true);
    DataCombo1->setVisible(true);
    Label10->setVisible(true);
    VaciaLista(DataCombo2);
}

void frmProduDig::Option7_Click() {
    // The hospital level hides the cascade and puts hospitals in DataCombo2, disabling it when
    // none come back.
    DataCombo3->setVisible(false);
    DataCombo1->setVisible(false);
    Label10->setVisible(false);
    ui::runAction(this, [this] {
        LlenaCombo(DataCombo2, Hospitales());
        DataCombo2->setEnabled(DataCombo2->count() > 0);
    });
}

void frmProduDig::DataCombo3_Change() {
    const QString red = CodigoTexto(DataCombo3);
    if (TodosLosCodigos(red)) {
        VaciaLista(DataCombo1);
        VaciaLista(DataCombo2);
        return;
    }
    ui::runAction(this, [this, red] {
        DataCombo1->setEnabled(true);
        // The network code is captured by value, so the query uses the code read before runAction
        // started.
        LlenaCombo(DataCombo1, MicroRedesSinEstado(red));
    });
}

void frmProduDig::DataCombo1_Change() {
    // Under HOSPITAL, DataCombo2 holds hospitals, and a micro-network change must not replace
    // them.
    if (Option7->isChecked()) return;
    const QString mred = CodigoTexto(DataCombo1);
    if (TodosLosCodigos(mred)) {
        VaciaLista(DataCombo2);
        return;
    }
    ui::runAction(this, [this, mred] {
        // The network code is read again from DataCombo3 inside the action, and the establishments
        // are queried by both codes.
        LlenaCombo(DataCombo2, EstablecimientosConTipo(CodigoTexto(DataCombo3), mred));
        DataCombo2->setEnabled(DataCombo2->count() > 0);
    });
}
