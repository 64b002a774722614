/*
 * Builds and runs the screen for the vaccinator production report. The constructor lays out the
 * shared date and vaccinator controls and a level frame with radio buttons and three lists, then
 * connects each button, option and list to its handler. Each time the screen opens, load resets it
 * and fills the network list. Choosing a network refills the micro-networks, and a micro-network
 * change refills the establishments. The vaccinator is found by typing a document or through the
 * search. The report button checks the date range and, under "Buscar", the vaccinator, before
 * Eleccion gathers every choice for CorreReporte.
 */
#include "reports/frmProdu.h"

#include "core/busqueda.h"
#include "core/cascada.h"
#include "core/globales.h"
#include "core/modulo.h"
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
// Passed to RangoEnOrden, which the report button checks before any lookup runs.
const char* kFechasInvertidas = " El Rango de Fecha de Vacunación es incorrecta, verifique...!!!";
// Converted with fromUtf8 when shown, after the report button finds that the "Buscar" document
// names no vaccinator.
const char* kSinVacunador = "Ingrese el D.N.I. de un Vacunador registrado, o elija Todos...!!!";
}  // namespace

frmProdu::frmProdu(QWidget* parent) : QDialog(parent) {
    setObjectName("frmProdu");
    ui::preparaPantalla(this, "PRODUCCION DE VACUNADOR", 10200, 6600);

    ArmaComunes(this, QString::fromUtf8("Fecha Vacunación:"), "Vacunador");
    Label2 = Control<QLabel>(Frame2, "Label2", "Nombres y Apellidos", QRect(100, 56, 200, 20));
    Text2 = Control<QLineEdit>(Frame2, "Text2", QString(), QRect(100, 78, 356, 26));
    // Text1_Enter is given to CajaDocumento as the document box's callback, and it returns true in
    // every case.
    CajaDocumento(Text1, [this] { return Text1_Enter(); });
    CajaBloqueada(Text2);
    // The filter lets eventFilter call Text1_LostFocus each time the document box loses focus.
    Text1->installEventFilter(this);

    Frame3 = Control<QGroupBox>(this, "Frame3", QString::fromUtf8("Consolidación a nivel de :"),
                                QRect(15, 222, 650, 150));
    Option9 = Control<QRadioButton>(Frame3, "Option9", "Todos", QRect(14, 26, 190, 22));
    Option6 = Control<QRadioButton>(Frame3, "Option6", "RED", QRect(14, 56, 190, 22));
    Option7 = Control<QRadioButton>(Frame3, "Option7", "HOSPITAL", QRect(14, 86, 190, 22));
    Option8 = Control<QRadioButton>(Frame3, "Option8", "Establecimiento  (No DORVA)", QRect(14, 116, 215, 22));
    DataCombo3 = Control<QComboBox>(Frame3, "DataCombo3", QString(), QRect(345, 54, 293, 26));
    Label10 = Control<QLabel>(Frame3, "Label10", "Microred :", QRect(232, 86, 108, 22));
    DataCombo1 = Control<QComboBox>(Frame3, "DataCombo1", QString(), QRect(345, 84, 293, 26));
    Label6 = Control<QLabel>(Frame3, "Label6", "Establecimiento :", QRect(232, 116, 108, 22));
    DataCombo2 = Control<QComboBox>(Frame3, "DataCombo2", QString(), QRect(345, 114, 293, 26));
    for (QLabel* l : {Label10, Label6}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    ArmaBotones(this, 390);

    for (QWidget* w : std::initializer_list<QWidget*>{Frame1, Frame2, Frame3, Option1, Option2, Option3, Option4,
                                                      Option5, Option6, Option7, Option8, Option9, Label11, Label4,
                                                      Label3, Label1, Label2, Label10, Label6})
        Resalta(w);

    connect(chameleonButton1, &QPushButton::clicked, this, &frmProdu::chameleonButton1_Click);
    connect(chameleonButton2, &QPushButton::clicked, this, &frmProdu::chameleonButton2_Click);
    connect(chameleonButton3, &QPushButton::clicked, this, &frmProdu::chameleonButton3_Click);
    connect(Option4, &QRadioButton::clicked, this, &frmProdu::Option4_Click);
    connect(Option5, &QRadioButton::clicked, this, &frmProdu::Option5_Click);
    connect(Option6, &QRadioButton::clicked, this, &frmProdu::Option6_Click);
    connect(Option7, &QRadioButton::clicked, this, &frmProdu::Option7_Click);
    connect(Option8, &QRadioButton::clicked, this, &frmProdu::Option8_Click);
    connect(Option9, &QRadioButton::clicked, this, &frmProdu::Option9_Click);
    // Both list signals fire on any change of the current index, whether the user makes it or code
    // refills the list.
    connect(DataCombo3, &QComboBox::currentIndexChanged, this, &frmProdu::DataCombo3_Change);
    connect(DataCombo1, &QComboBox::currentIndexChanged, this, &frmProdu::DataCombo1_Change);
}

void frmProdu::load() {
    ui::centra(this);
    // Both dates start at today, so the range covers a single day until the user changes it.
    DTPicker1->setDate(seams::today());
    DTPicker2->setDate(seams::today());
    Text1->clear();
    Text2->clear();
    // The vaccinator controls start hidden to match Option4, which is checked below. They only
    // become visible when Option5 is clicked.
    muestraDocumento(false);
    for (QWidget* w : std::initializer_list<QWidget*>{DataCombo1, DataCombo2, DataCombo3, Label6, Label10})
        w->setVisible(false);
    // every opening starts from the design state
    Option1->setChecked(true);
    Option4->setChecked(true);
    Option9->setChecked(true);
    // Option6 leaves DataCombo2 empty and disabled, and the hospital or institution level leaves
    // other rows in it, so it is emptied and enabled again here.
    VaciaLista(DataCombo2);
    DataCombo2->setEnabled(true);
    chameleonButton2->setEnabled(true);
    ui::runAction(this, [this] {
        Label5->setText(MuestraNombreDisa(false));
        // If this fill changes DataCombo3's current index, DataCombo3_Change runs and fills the
        // micro-networks in turn.
        LlenaCombo(DataCombo3, Redes());
    });
}

void frmProdu::muestraDocumento(bool visible) {
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, Text1, Text2, chameleonButton3})
        w->setVisible(visible);
}

// A refill always replaces the rows: a micro-network without establishments
// never keeps another one's; the list can be used whenever it holds rows.
void frmProdu::llenaEstablecimientos(const ResultSet& filas) {
    LlenaCombo(DataCombo2, filas);
    DataCombo2->setEnabled(DataCombo2->count() > 0);
}

void frmProdu::chameleonButton1_Click() { done(QDialog::Rejected); }
// Escape and the window's close button both reach reject, which goes through the same handler, so
// every way of closing returns Rejected.
void frmProdu::reject() { chameleonButton1_Click(); }

// Going back to all vaccinators only hides the boxes. Their text stays, but Eleccion ignores it
// unless Option5 is checked.
void frmProdu::Option4_Click() { muestraDocumento(false); }

void frmProdu::Option5_Click() {
    // The boxes are cleared as they appear, so no earlier document or name carries over into a new
    // search.
    muestraDocumento(true);
    Text1->clear();
    Text2->clear();
}

void frmProdu::Option9_Click() {
    for (QWidget* w : std::initializer_list<QWidget*>{DataCombo1, DataCombo2, DataCombo3, Label6, Label10})
        w->setVisible(false);
}

void frmProdu::Option6_Click() {
    for (QWidget* w : std::initializer_list<QWidget*>{DataCombo3, DataCombo1, Label10, DataCombo2, Label6})
        w->setVisible(true);
    // filled again at the next change of micro-network; meanwhile the report
    // covers the chosen micro-network whole
    VaciaLista(DataCombo2);
    DataCombo2->setEnabled(false);
}

void frmProdu::Option7_Click() {
    for (QWidget* w : std::initializer_list<QWidget*>{DataCombo3, DataCombo1, Label10}) w->setVisible(false);
    DataCombo2->setVisible(true);
    Label6->setVisible(true);
    // llenaEstablecimientos replaces whatever the cascade left in DataCombo2 and disables the list
    // when no hospital comes back.
    ui::runAction(this, [this] { llenaEstablecimientos(Hospitales()); });
}

void frmProdu::Option8_Click() {
    for (QWidget* w : std::initializer_list<QWidget*>{DataCombo3, DataCombo1, Label10}) w->setVisible(false);
    DataCombo2->setVisible(true);
    Label6->setVisible(true);
    // Institutions replace the list in the same way. With zero rows the list stays disabled.
    ui::runAction(this, [this] { llenaEstablecimientos(Instituciones()); });
}

void frmProdu::DataCombo3_Change() {
    // The micro-networks are queried by the network code that CodigoTexto reads from DataCombo3's
    // current row.
    ui::runAction(this, [this] { LlenaCombo(DataCombo1, MicroRedes(CodigoTexto(DataCombo3))); });
}

void frmProdu::DataCombo1_Change() {
    // the hospital and institution lists are not the cascade's
    if (Option7->isChecked() || Option8->isChecked()) return;
    ui::runAction(this, [this] {
        // The establishments need both codes, the network's and the micro-network's.
        llenaEstablecimientos(Establecimientos(CodigoTexto(DataCombo3), CodigoTexto(DataCombo1)));
    });
}

void frmProdu::vacunadorElegido() {
    // Marks the document box and moves focus to the RED option, the next choice on the screen.
    ui::pintaEstado(Text1);
    Option6->setFocus();
}

bool frmProdu::BuscaVacunador() {
    // Opens the search over T_Vacunador. A cancelled search changes nothing and returns false.
    if (!busqueda::Persona(this, "T_Vacunador", "Ingrese Vacunador a Buscar:", "VACUNADORES")) return false;
    // Columns 0 and 1 of gResultado are taken as the document and the name.
    Text1->setText(gResultado.value(0).toString());
    Text2->setText(gResultado.value(1).toString());
    vacunadorElegido();
    return true;
}

bool frmProdu::Text1_Enter() {
    // A known document shows its name. An unknown document is cleared and, like an empty box,
    // opens the search.
    ui::runAction(this, [this] {
        const QString dni = Text1->text().trimmed();
        if (!dni.isEmpty()) {
            const QVariant nombre = NombrePorDni("T_Vacunador", dni);
            if (!SinFila(nombre)) {
                // The trimmed document is written back, so spaces around it are dropped.
                Text1->setText(dni);
                Text2->setText(nombre.toString());
                vacunadorElegido();
                return;
            }
            // a document that no vaccinator has leaves no name behind
            Text1->clear();
            Text2->clear();
        }
        BuscaVacunador();
    });
    return true;
}

void frmProdu::Text1_LostFocus() {
    // Unlike Enter, leaving the box never opens the search. An empty box is left alone, and an
    // unknown document clears both boxes.
    ui::runAction(this, [this] {
        const QString dni = Text1->text().trimmed();
        if (dni.isEmpty()) return;
        const QVariant nombre = NombrePorDni("T_Vacunador", dni);
        if (SinFila(nombre)) {
            Text1->clear();
            Text2->clear();
        } else {
            Text2->setText(nombre.toString());
        }
    });
}

bool frmProdu::eventFilter(QObject* watched, QEvent* event) {
    // Only focus loss on Text1 is acted on. The event still goes on to QDialog's filter, so it is
    // not consumed here.
    if (watched == Text1 && event->type() == QEvent::FocusOut) Text1_LostFocus();
    return QDialog::eventFilter(watched, event);
}

void frmProdu::chameleonButton3_Click() {
    ui::runAction(this, [this] { BuscaVacunador(); });
}

EleccionVacunador frmProdu::Eleccion() const {
    EleccionVacunador e;
    PonComunes(e);
    // The document is sent only under "Buscar". Otherwise an empty string goes to the report
    // rules.
    e.dni = Option5->isChecked() ? Text1->text().trimmed() : QString();
    e.nivel = Option6->isChecked()   ? Nivel::Red
              : Option7->isChecked() ? Nivel::Hospital
              : Option8->isChecked() ? Nivel::Otros
                                     : Nivel::Todos;
    // toLongLong gives 0 when gCodDisa is not a number.
    e.disa = gCodDisa.toLongLong();
    e.red = CodigoTexto(DataCombo3);
    e.textoRed = DataCombo3->currentText();
    e.microred = CodigoTexto(DataCombo1);
    e.textoMicroRed = DataCombo1->currentText();
    e.establecimiento = CodigoTexto(DataCombo2);
    e.textoEstablecimiento = DataCombo2->currentText();
    return e;
}

void frmProdu::chameleonButton2_Click() {
    // The date check runs first and outside runAction, so an inverted range stops before any
    // lookup.
    if (!RangoEnOrden(this, kFechasInvertidas)) return;
    ui::runAction(this, [this] {
        if (Option5->isChecked()) {
            // "Buscar" reports one vaccinator: a document that names nobody is
            // no choice, and never stands for every vaccinator
            const QString dni = Text1->text().trimmed();
            // The document is checked again at this point, because the box may have been edited
            // since the last lookup.
            if (dni.isEmpty() || !ExisteVacunador(dni)) {
                Text1->clear();
                Text2->clear();
                seams::sistema(this, QString::fromUtf8(kSinVacunador));
                Text1->setFocus();
                return;
            }
        }
        CorreReporte(this, chameleonButton2, ArmaSeleccionVacunador(Eleccion()));
    });
}
