// nivelreporte.h — the level filter of the coverage and pre-printed
// formulario screens, and what their choice means. Unlike the consolidated
// screen, these screens' lists keep their first row chosen, the establishment
// list under "RED" offers the row of code 0 (all establishments), and a report
// names the level by the codes that mean "all" on these screens: "00" for a
// network, micro-network or institution, the value 0 for an establishment.
#pragma once
#include "reporting/filtranivel.h"
#include "reporting/habitosreporte.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace nivel {

// The option and the lists' chosen codes and shown texts as a report reads them.
using Opcion = FiltraNivel::Opcion;      // "RED", "HOSPITAL", "Establecimiento  (No DORVA)"
using Eleccion = FiltraNivel::Lectura;

// The level filter as these screens hold it: each fill keeps its first row
// chosen, and the establishment list under "RED" offers the row of code 0.
inline constexpr FiltraNivel::Opciones kOpcionesNivel{true, true};

// How far the choice narrows the report.
enum class Alcance {
    Disa,               // "RED" with the network at "all"
    Red,                // a network, the micro-network at "all"
    MicroRed,           // a network and a micro-network, the establishment at "all"
    Establecimiento,    // one establishment under "RED"
    Hospitales,         // "HOSPITAL" with the row of code 0: the directorate's hospitals and institutes
    Hospital,           // one hospital or institute
    Instituciones,      // every institution outside the ministry ("00")
    Institucion,        // one institution outside the ministry
};

struct Resultado {
    Alcance alcance = Alcance::Disa;
    QString mensaje;    // not empty: the report cannot run, and this says why
};

// A list left without a choice stands for "all" where its level has an
// "all": the network, the micro-network and the establishment under "RED".
// Under "HOSPITAL" and for the institutions a choice is needed.
Resultado Resuelve(const Eleccion& e);

// The level as the age-group tally reads it. The tally has no "all" for the
// institutions: "00" is the institution of that code there.
FiltraNivel::Eleccion ParaTally(const Eleccion& e);

// True when an establishment code is the row that stands for all of them.
bool TodosLosEstablecimientos(const QString& codigo);

inline constexpr const char* kEligeEstablecimiento = "Elija el Establecimiento del reporte...!!!";

// A parameter field: "name ; value; TRUE", the value as it is.
QString Parametro(const QString& nombre, const QString& valor);
// "{campo} like 'valor'" as the formulas write it; a value holding a pattern
// character is compared with " = " so that it matches only itself.
QString Como(const QString& campo, const QString& valor);
// "{campo} = 'valor'".
QString Igual(const QString& campo, const QString& valor);

// Runs a report file into the preview window with a fresh parameter set. Any
// failure, the engine's own included (a field it cannot resolve, data that
// cannot be opened), is shown in the "Sistema" box; false then.
bool CorreReporte(QWidget* pantalla, const QString& archivo, const QString& formula, const QStringList& parametros);

// The controls the coverage and pre-printed formulario screens have alike,
// in the same places: the directorate heading, the level frame and the
// exit button at the foot.
struct Marco : NivelDePantalla {
    QLabel* Label5;
    QPushButton* lvButtons_H1;

    // The heading that shows the directorate's name: bold, centred.
    void ArmaEncabezado(QWidget* pantalla);
    // The level options and lists inside the frame.
    void ArmaNivel(QGroupBox* marco);
    // "&Salir" and the report button of that name, "&Vista Previa", in the
    // foot frame; the report button is returned.
    QPushButton* ArmaPie(QGroupBox* pie, const char* nombreVista);
    // A level that needs a choice and has none: said, and the focus on the
    // list or, when it is empty, on the level's option.
    void NivelSinEleccion(QWidget* pantalla, const QString& mensaje);
};

}  // namespace nivel
