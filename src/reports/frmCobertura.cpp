/*
 * Builds and runs the coverage screen. The constructor lays out the place, population, ubigeo and
 * level frames and wires the two foot buttons. load then fills the lists and fixes the hidden
 * report date to today. Each run first reads the screen, either eleccion or the level and date for
 * the totals, and passes it to the cobertura rules. When those rules return a message, it is shown
 * and nothing runs. m_nivel and m_ubigeo hold the level and geography lists that these reads
 * consult.
 */
#include "reports/frmCobertura.h"

#include "core/controles.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "platform/action.h"
#include "platform/campofecha.h"
#include "platform/seams.h"
#include "platform/widgets.h"
#include "reporting/filtraubigeo.h"
#include "reporting/habitosreporte.h"
#include "reports/formulario3.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }

}  // namespace

frmCobertura::frmCobertura(QWidget* parent) : QDialog(parent) {
    setObjectName("frmCobertura");
    ui::preparaPantalla(this, "COBERTURA DE VACUNACION A LA FECHA", 9600, 7700);

    ArmaEncabezado(this);

    Frame1 = Control<QGroupBox>(this, "Frame1", "Lugar de...", QRect(15, 44, 300, 64));
    Option7 = Control<QRadioButton>(Frame1, "Option7", "Procedencia", QRect(15, 28, 130, 24));
    Option8 = Control<QRadioButton>(Frame1, "Option8", u("Vacunación"), QRect(155, 28, 130, 24));

    Frame2 = Control<QGroupBox>(this, "Frame2", u("Población"), QRect(325, 44, 300, 64));
    Option4 = Control<QRadioButton>(Frame2, "Option4", "Objetivo", QRect(15, 28, 90, 24));
    Option5 = Control<QRadioButton>(Frame2, "Option5", "En Riesgo", QRect(110, 28, 100, 24));
    Option6 = Control<QRadioButton>(Frame2, "Option6", "Todos", QRect(215, 28, 80, 24));

    Frame3 = Control<QGroupBox>(this, "Frame3", "Ubigeo", QRect(15, 116, 610, 150));
    Option10 = Control<QRadioButton>(Frame3, "Option10", "Consolidado por", QRect(15, 26, 150, 24));
    Label2 = Control<QLabel>(Frame3, "Label2", "Departamento:", QRect(120, 54, 110, 24));
    DataCombo4 = Control<QComboBox>(Frame3, "DataCombo4", {}, QRect(235, 52, 360, 26));
    Label3 = Control<QLabel>(Frame3, "Label3", "Provincia:", QRect(120, 84, 110, 24));
    DataCombo5 = Control<QComboBox>(Frame3, "DataCombo5", {}, QRect(235, 82, 360, 26));
    Label4 = Control<QLabel>(Frame3, "Label4", "Distrito:", QRect(120, 114, 110, 24));
    DataCombo6 = Control<QComboBox>(Frame3, "DataCombo6", {}, QRect(235, 112, 360, 26));

    Frame4 = Control<QGroupBox>(this, "Frame4", u("Consolidación a nivel de :"), QRect(15, 274, 610, 150));
    // Frame4's level controls are built here, before the FiltraNivel below is given
    // ControlesNivel().
    ArmaNivel(Frame4);

    // The report date; load sets it and then hides it.
    DTPicker1 = Control<ui::CampoFecha>(this, "DTPicker1", {}, QRect(15, 440, 120, 28));
    static_cast<ui::CampoFecha*>(DTPicker1)->setNombre("Fecha");

    Frame5 = Control<QGroupBox>(this, "Frame5", {}, QRect(15, 432, 610, 64));
    lvButtons_H3 = ArmaPie(Frame5, "lvButtons_H3");

    // Both filters are created only after all the combos and options they take exist.
    m_nivel = new FiltraNivel(ControlesNivel(), nivel::kOpcionesNivel, this);
    m_ubigeo = new FiltraUbigeo({DataCombo4, DataCombo5, DataCombo6}, this);

    connect(lvButtons_H3, &QPushButton::clicked, this, &frmCobertura::lvButtons_H3_Click);
    connect(lvButtons_H1, &QPushButton::clicked, this, &frmCobertura::lvButtons_H1_Click);
}

void frmCobertura::load() {
    CreaDSN(this);
    ui::centra(this);
    // the report's date is the day the screen is opened, and cannot be changed
    DTPicker1->setDate(seams::today());
    DTPicker1->setVisible(false);
    m_nivel->EligeRed();
    Option4->setChecked(true);
    Option7->setChecked(true);
    Option10->setChecked(true);
    // The directorate name look-up runs inside ui::runAction, so a failure is reported in a box.
    ui::runAction(this, [this] { Label5->setText(MuestraNombreDisa(true)); });
    m_nivel->LlenaRedes();
    m_ubigeo->LlenaDepartamentos(true);
}

void frmCobertura::lvButtons_H1_Click() { done(QDialog::Rejected); }
// Closing the dialog or pressing Escape goes through the same exit as Salir.
void frmCobertura::reject() { lvButtons_H1_Click(); }

cobertura::Eleccion frmCobertura::eleccion() const {
    cobertura::Eleccion e;
    e.nivel = m_nivel->lectura();
    e.vacunacion = Option8->isChecked();
    // Objetivo is the fallback whenever neither of the other two options is checked.
    e.poblacion = Option5->isChecked()   ? cobertura::Poblacion::EnRiesgo
                  : Option6->isChecked() ? cobertura::Poblacion::Todos
                                         : cobertura::Poblacion::Objetivo;
    e.geografia = {m_ubigeo->piezaFormula(), m_ubigeo->nombres(QStringLiteral(" TODOS "))};
    e.fecha = DTPicker1->date();
    e.disa = gCodDisa.toString();
    e.descripcionDisa = Label5->text();
    return e;
}

bool frmCobertura::ArmaReporte(cobertura::Seleccion& s) {
    s = cobertura::ArmaSeleccion(eleccion());
    // An empty message means the selection is ready to run; otherwise the level has no usable
    // choice and the message is shown.
    if (s.mensaje.isEmpty()) return true;
    NivelSinEleccion(this, s.mensaje);
    return false;
}

void frmCobertura::lvButtons_H3_Click() {
    cobertura::Seleccion s;
    if (!ArmaReporte(s)) return;
    // The button is disabled during the run so a second click cannot start another run.
    lvButtons_H3->setEnabled(false);
    nivel::CorreReporte(this, s.archivo, s.formula, s.parametros);
    lvButtons_H3->setEnabled(true);
}

// The district totals and the tally cover the report's day: the screen's
// only date, which its load sets and nobody can change.
bool frmCobertura::ArmaTotales(cobertura::Seleccion& s) {
    // Both ends of the range are the same day. Example: on a screen opened on day D, the totals
    // cover D alone.
    s = cobertura::ArmaTotales(m_nivel->lectura(), gCodDisa.toString(), DTPicker1->date(), DTPicker1->date());
    if (s.mensaje.isEmpty()) return true;
    NivelSinEleccion(this, s.mensaje);
    return false;
}

void frmCobertura::MuestraTotales() {
    cobertura::Seleccion s;
    if (!ArmaTotales(s)) return;
    // No button is disabled here, since no control starts this run.
    nivel::CorreReporte(this, s.archivo, s.formula, s.parametros);
}

void frmCobertura::LlenaFormulario3() {
    // The level is resolved first; if it lacks a choice, its message is shown and the table is not
    // touched.
    const nivel::Resultado r = nivel::Resuelve(m_nivel->lectura());
    if (!r.mensaje.isEmpty()) {
        NivelSinEleccion(this, r.mensaje);
        return;
    }
    ui::runAction(this, [this] {
        ::LlenaFormulario3(gConexion, nivel::ParaTally(m_nivel->lectura()), DTPicker1->date(), DTPicker1->date());
    });
}
