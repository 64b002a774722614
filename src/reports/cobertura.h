// cobertura.h — the rules of the coverage reports that need no widget: the
// selection formula, parameters and report file of a coverage run, and of
// the district totals that the coverage screen carries.
#pragma once
#include "reports/nivelreporte.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace cobertura {

enum class Poblacion { Objetivo, EnRiesgo, Todos };     // Option4, Option5, Option6

// The geography filter's piece of a formula and the three place names, " TODOS "
// for the levels not chosen.
struct Geografia {
    QString pieza;
    QStringList nombres;
};

struct Eleccion {
    nivel::Eleccion nivel;
    bool vacunacion = false;        // "Vacunación" rather than "Procedencia"
    Poblacion poblacion = Poblacion::Objetivo;
    Geografia geografia;
    QDate fecha;                    // the report's date, the day the screen was opened
    QString disa;                   // gCodDisa
    QString descripcionDisa;        // Label5's caption
};

struct Seleccion {
    QString formula;
    QStringList parametros;         // index 0 upward, each "name ; value; TRUE"
    QString archivo;
    QString mensaje;                // not empty: the report cannot run, and this says why
};

Seleccion ArmaSeleccion(const Eleccion& e);

// The district totals (MuestraTotales) of a level and a range of dates.
Seleccion ArmaTotales(const nivel::Eleccion& n, const QString& disa, const QDate& inicio, const QDate& fin);

}  // namespace cobertura
