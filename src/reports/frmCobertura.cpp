#include "reports/frmCobertura.h"

#include "core/filtraubigeo.h"
#include "core/globales.h"
#include "core/habitosreporte.h"
#include "core/modulo.h"
#include "platform/action.h"
#include "platform/seams.h"
#include "platform/widgets.h"
#include "reports/formulario3.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

template <class T>
T* control(QWidget* parent, const char* nombre, const QString& texto, const QRect& r) {
    T* w = new T(parent);
    w->setObjectName(nombre);
    if constexpr (std::is_base_of_v<QAbstractButton, T> || std::is_same_v<T, QLabel>)
        w->setText(texto);
    else if constexpr (std::is_same_v<T, QGroupBox>)
        w->setTitle(texto);
    w->setGeometry(r);
    if constexpr (std::is_same_v<T, QPushButton>) w->setAutoDefault(false);
    return w;
}

QString u(const char* texto) { return QString::fromUtf8(texto); }

}  // namespace

frmCobertura::frmCobertura(QWidget* parent) : QDialog(parent) {
    setObjectName("frmCobertura");
    ui::preparaPantalla(this, "COBERTURA DE VACUNACION A LA FECHA", 9600, 7700);

    Label5 = control<QLabel>(this, "Label5", {}, QRect(10, 8, 620, 30));
    Label5->setAlignment(Qt::AlignCenter);
    QFont grande = Label5->font();
    grande.setPointSize(11);
    grande.setBold(true);
    Label5->setFont(grande);

    Frame1 = control<QGroupBox>(this, "Frame1", "Lugar de...", QRect(15, 44, 300, 64));
    Option7 = control<QRadioButton>(Frame1, "Option7", "Procedencia", QRect(15, 28, 130, 24));
    Option8 = control<QRadioButton>(Frame1, "Option8", u("Vacunación"), QRect(155, 28, 130, 24));

    Frame2 = control<QGroupBox>(this, "Frame2", u("Población"), QRect(325, 44, 300, 64));
    Option4 = control<QRadioButton>(Frame2, "Option4", "Objetivo", QRect(15, 28, 90, 24));
    Option5 = control<QRadioButton>(Frame2, "Option5", "En Riesgo", QRect(110, 28, 100, 24));
    Option6 = control<QRadioButton>(Frame2, "Option6", "Todos", QRect(215, 28, 80, 24));

    Frame3 = control<QGroupBox>(this, "Frame3", "Ubigeo", QRect(15, 116, 610, 150));
    Option10 = control<QRadioButton>(Frame3, "Option10", "Consolidado por", QRect(15, 26, 150, 24));
    Label2 = control<QLabel>(Frame3, "Label2", "Departamento:", QRect(120, 54, 110, 24));
    DataCombo4 = control<QComboBox>(Frame3, "DataCombo4", {}, QRect(235, 52, 360, 26));
    Label3 = control<QLabel>(Frame3, "Label3", "Provincia:", QRect(120, 84, 110, 24));
    DataCombo5 = control<QComboBox>(Frame3, "DataCombo5", {}, QRect(235, 82, 360, 26));
    Label4 = control<QLabel>(Frame3, "Label4", "Distrito:", QRect(120, 114, 110, 24));
    DataCombo6 = control<QComboBox>(Frame3, "DataCombo6", {}, QRect(235, 112, 360, 26));

    Frame4 = control<QGroupBox>(this, "Frame4", u("Consolidación a nivel de :"), QRect(15, 274, 610, 150));
    Option1 = control<QRadioButton>(Frame4, "Option1", "RED", QRect(15, 26, 70, 24));
    Option2 = control<QRadioButton>(Frame4, "Option2", "HOSPITAL", QRect(15, 56, 100, 24));
    Option3 = control<QRadioButton>(Frame4, "Option3", "Establecimiento  (No DORVA)", QRect(15, 86, 220, 24));
    DataCombo3 = control<QComboBox>(Frame4, "DataCombo3", {}, QRect(240, 24, 355, 26));
    Label10 = control<QLabel>(Frame4, "Label10", "Microred :", QRect(150, 58, 85, 24));
    DataCombo1 = control<QComboBox>(Frame4, "DataCombo1", {}, QRect(240, 56, 355, 26));
    Label1 = control<QLabel>(Frame4, "Label1", "Establecimiento :", QRect(120, 112, 115, 24));
    DataCombo2 = control<QComboBox>(Frame4, "DataCombo2", {}, QRect(240, 110, 355, 26));

    DTPicker1 = control<QDateEdit>(this, "DTPicker1", {}, QRect(15, 440, 120, 28));
    DTPicker1->setDisplayFormat("dd/MM/yyyy");

    Frame5 = control<QGroupBox>(this, "Frame5", {}, QRect(15, 432, 610, 64));
    lvButtons_H1 = control<QPushButton>(Frame5, "lvButtons_H1", "&Salir", QRect(20, 14, 130, 38));
    lvButtons_H1->setToolTip("Salir del Sistema");
    lvButtons_H3 = control<QPushButton>(Frame5, "lvButtons_H3", "&Vista Previa", QRect(460, 14, 130, 38));
    lvButtons_H3->setToolTip("Muestra el Reporte");

    m_nivel = new nivel::Listas({Option1, Option2, Option3, DataCombo3, DataCombo1, Label10, DataCombo2}, this);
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
    ui::runAction(this, [this] { Label5->setText(MuestraNombreDisa(true)); });
    m_nivel->LlenaRedes();
    m_ubigeo->LlenaDepartamentos(true);
}

void frmCobertura::lvButtons_H1_Click() { done(QDialog::Rejected); }
void frmCobertura::reject() { lvButtons_H1_Click(); }

cobertura::Eleccion frmCobertura::eleccion() const {
    cobertura::Eleccion e;
    e.nivel = m_nivel->eleccion();
    e.vacunacion = Option8->isChecked();
    e.poblacion = Option5->isChecked()   ? cobertura::Poblacion::EnRiesgo
                  : Option6->isChecked() ? cobertura::Poblacion::Todos
                                         : cobertura::Poblacion::Objetivo;
    e.geografia = {m_ubigeo->piezaFormula(), m_ubigeo->nombres(QStringLiteral(" TODOS "))};
    e.fecha = DTPicker1->date();
    e.disa = gCodDisa.toString();
    e.descripcionDisa = Label5->text();
    return e;
}

// A level that needs a choice and has none: said, and the focus on the list
// or, when it is empty, on the level's option.
void frmCobertura::NivelSinEleccion(const QString& mensaje) {
    seams::sistema(this, mensaje);
    if (DataCombo2->isEnabled()) DataCombo2->setFocus();
    else if (Option3->isChecked()) Option3->setFocus();
    else Option2->setFocus();
}

bool frmCobertura::ArmaReporte(cobertura::Seleccion& s) {
    s = cobertura::ArmaSeleccion(eleccion());
    if (s.mensaje.isEmpty()) return true;
    NivelSinEleccion(s.mensaje);
    return false;
}

void frmCobertura::lvButtons_H3_Click() {
    cobertura::Seleccion s;
    if (!ArmaReporte(s)) return;
    lvButtons_H3->setEnabled(false);
    nivel::CorreReporte(this, s.archivo, s.formula, s.parametros);
    lvButtons_H3->setEnabled(true);
}

// The district totals and the tally cover the report's day: the screen's
// only date, which its load sets and nobody can change.
bool frmCobertura::ArmaTotales(cobertura::Seleccion& s) {
    s = cobertura::ArmaTotales(m_nivel->eleccion(), gCodDisa.toString(), DTPicker1->date(), DTPicker1->date());
    if (s.mensaje.isEmpty()) return true;
    NivelSinEleccion(s.mensaje);
    return false;
}

void frmCobertura::MuestraTotales() {
    cobertura::Seleccion s;
    if (!ArmaTotales(s)) return;
    nivel::CorreReporte(this, s.archivo, s.formula, s.parametros);
}

void frmCobertura::LlenaFormulario3() {
    const nivel::Resultado r = nivel::Resuelve(m_nivel->eleccion());
    if (!r.mensaje.isEmpty()) {
        NivelSinEleccion(r.mensaje);
        return;
    }
    ui::runAction(this, [this] {
        ::LlenaFormulario3(gConexion, nivel::ParaTally(m_nivel->eleccion()), DTPicker1->date(), DTPicker1->date());
    });
}
