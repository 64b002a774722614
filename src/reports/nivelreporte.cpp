/*
 * Holds the helpers that the coverage and formulario screens share: text builders for formula
 * comparisons and parameter strings, a report run that shows its own failures, and the resolution
 * of a level choice into an Alcance. Resolve's result also feeds ParaTally, which maps it onto the
 * age-group tally's level. Marco's Arma methods create widgets into the members it inherits.
 * NivelSinEleccion reads DataCombo2, Option3 and Option2, so ArmaNivel must have run before it.
 */
#include "reports/nivelreporte.h"

#include "core/controles.h"
#include "core/globales.h"
#include "platform/action.h"
#include "platform/report.h"
#include "platform/seams.h"
#include "reporting/habitosreporte.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace nivel {

// The value is neither quoted nor escaped: ("RED", "OTRO") gives "RED ; OTRO; TRUE".
QString Parametro(const QString& nombre, const QString& valor) { return nombre + " ; " + valor + "; TRUE"; }

QString Como(const QString& campo, const QString& valor) {
    // Only '*' and '?' count as pattern characters here.
    const bool patron = valor.contains('*') || valor.contains('?');
    return "{" + campo + (patron ? "} = " : "} like ") + report::quoted(valor);
}

QString Igual(const QString& campo, const QString& valor) { return "{" + campo + "} = " + report::quoted(valor); }

bool CorreReporte(QWidget* pantalla, const QString& archivo, const QString& formula, const QStringList& parametros) {
    report::Parameters p;     // every run starts from an empty set
    // Position i in the list becomes parameter i, so each caller's order fixes the indices the
    // report file reads.
    for (int i = 0; i < parametros.size(); ++i) p.set(i, parametros[i]);
    try {
        EjecutaReporte(pantalla, archivo, formula, p);
        return true;
    } catch (const report::ReportError& err) {
        seams::sistema(pantalla, err.message(), QMessageBox::Critical);
        return false;
    } catch (const std::exception&) {
        // shown as every other failure of a screen's action
        return ui::runAction(pantalla, [] { throw; });
    }
}

FiltraNivel::Eleccion ParaTally(const Eleccion& e) {
    using N = FiltraNivel::Nivel;
    FiltraNivel::Eleccion t;
    // Both institution alcances map to the tally's Otros.
    switch (Resuelve(e).alcance) {
    case Alcance::Disa: t.nivel = N::Directorate; break;
    case Alcance::Red: t.nivel = N::Red; break;
    case Alcance::MicroRed: t.nivel = N::MicroRed; break;
    case Alcance::Establecimiento: t.nivel = N::Establecimiento; break;
    case Alcance::Hospitales: t.nivel = N::Hospitales; break;
    case Alcance::Hospital: t.nivel = N::Hospital; break;
    case Alcance::Instituciones:
    case Alcance::Institucion: t.nivel = N::Otros; break;
    }
    // Codes are copied only down to the mapped depth: MicroRed carries red and micro-network.
    // Hospital and Otros carry red and establishment. For Otros, an institution code of "00" goes
    // through unchanged.
    if (t.nivel != N::Directorate) t.red = e.red;
    if (t.nivel == N::MicroRed) t.microred = e.microred;
    if (t.nivel == N::Establecimiento || t.nivel == N::Hospital || t.nivel == N::Otros)
        t.establecimiento = e.establecimiento;
    return t;
}

// The code is trimmed and must parse as a whole number: "0" and " 000" count, while "" and "A1" do
// not.
bool TodosLosEstablecimientos(const QString& codigo) {
    bool numero = false;
    const qlonglong v = codigo.trimmed().toLongLong(&numero);
    return numero && v == 0;
}

Resultado Resuelve(const Eleccion& e) {
    // Exact match only, without trimming, so " 00" is a real choice here.
    const auto todos = [](const QString& c) { return c.isEmpty() || c == QLatin1String("00"); };
    switch (e.opcion) {
    case Opcion::Red:
        // A network at "all" gives Disa whatever the lower lists hold.
        if (todos(e.red)) return {Alcance::Disa, {}};
        if (todos(e.microred)) return {Alcance::Red, {}};
        if (e.establecimiento.isEmpty() || TodosLosEstablecimientos(e.establecimiento))
            return {Alcance::MicroRed, {}};
        return {Alcance::Establecimiento, {}};
    case Opcion::Hospital:
        // The message comes back with Alcance::Hospital, and the alcance is then not meant to be
        // used.
        if (e.establecimiento.isEmpty()) return {Alcance::Hospital, QString::fromUtf8(kEligeEstablecimiento)};
        return {TodosLosEstablecimientos(e.establecimiento) ? Alcance::Hospitales : Alcance::Hospital, {}};
    case Opcion::Otros:
        if (e.establecimiento.isEmpty()) return {Alcance::Institucion, QString::fromUtf8(kEligeEstablecimiento)};
        return {e.establecimiento == QLatin1String("00") ? Alcance::Instituciones : Alcance::Institucion, {}};
    }
    // Reached only for an option outside the three cases: Disa with no message.
    return {};
}

void Marco::ArmaEncabezado(QWidget* pantalla) {
    // A fixed place on the screen: 11 pt bold, centred.
    Label5 = Control<QLabel>(pantalla, "Label5", {}, QRect(10, 8, 620, 30));
    Label5->setAlignment(Qt::AlignCenter);
    QFont grande = Label5->font();
    grande.setPointSize(11);
    grande.setBold(true);
    Label5->setFont(grande);
}

void Marco::ArmaNivel(QGroupBox* marco) {
    // The geometries are relative to the frame, which parents every control.
    Option1 = Control<QRadioButton>(marco, "Option1", "RED", QRect(15, 26, 70, 24));
    Option2 = Control<QRadioButton>(marco, "Option2", "HOSPITAL", QRect(15, 56, 100, 24));
    Option3 = Control<QRadioButton>(marco, "Option3", "Establecimiento  (No DORVA)", QRect(15, 86, 220, 24));
    DataCombo3 = Control<QComboBox>(marco, "DataCombo3", {}, QRect(240, 24, 355, 26));
    Label10 = Control<QLabel>(marco, "Label10", "Microred :", QRect(150, 58, 85, 24));
    DataCombo1 = Control<QComboBox>(marco, "DataCombo1", {}, QRect(240, 56, 355, 26));
    Label1 = Control<QLabel>(marco, "Label1", "Establecimiento :", QRect(120, 112, 115, 24));
    DataCombo2 = Control<QComboBox>(marco, "DataCombo2", {}, QRect(240, 110, 355, 26));
}

QPushButton* Marco::ArmaPie(QGroupBox* pie, const char* nombreVista) {
    // nombreVista becomes the report button's object name.
    lvButtons_H1 = Boton(pie, "lvButtons_H1", "&Salir", QRect(20, 14, 130, 38));
    lvButtons_H1->setToolTip("Salir del Sistema");
    QPushButton* vista = Boton(pie, nombreVista, "&Vista Previa", QRect(460, 14, 130, 38));
    vista->setToolTip("Muestra el Reporte");
    return vista;
}

void Marco::NivelSinEleccion(QWidget* pantalla, const QString& mensaje) {
    seams::sistema(pantalla, mensaje);
    // Focus goes to the establishment list when it is enabled, else to the checked establishment
    // option, else to "HOSPITAL".
    if (DataCombo2->isEnabled()) DataCombo2->setFocus();
    else if (Option3->isChecked()) Option3->setFocus();
    else Option2->setFocus();
}

}  // namespace nivel
