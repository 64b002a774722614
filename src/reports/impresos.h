// impresos.h — the rules of the pre-printed formulario prints that need no
// widget: the selection formula, parameters and report file of a print, and
// of the district consolidation that the same screen carries.
#pragma once
#include "reports/nivelreporte.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace impresos {

enum class Dosis { Primera, Segunda, Tercera, Todas };    // OptDosis(0) to OptDosis(3)

struct Eleccion {
    nivel::Eleccion nivel;
    int jornada = 1;            // 1 "2da Jornada", 2 "3ra Jornada", 3 "Pendientes 3ra Jornada"
    int formato = 1;            // 1 "Formato A1", 2 "Formato A2"
    Dosis dosis = Dosis::Todas;
    QString desde, hasta;       // Text1, Text2
    QString vacunador;          // the chosen vaccinator's document; "" for all of them
    QDate inicio, fin;
    QString disa;               // gCodDisa
    QString descripcionDisa;    // Label5's caption
};

struct Seleccion {
    QString formula;
    QStringList parametros;     // index 0 upward, each "name ; value; TRUE"
    QString archivo;
    QString mensaje;            // not empty: the print cannot run, and this says why
};

// A formulario number as shown and compared: the last six characters of
// "000000" and the trimmed text.
QString FormateaNroFormulario(const QString& texto);
// True when the two boxes give no range: both blank, or both of value 0.
bool SinRango(const QString& desde, const QString& hasta);

Seleccion ArmaSeleccion(const Eleccion& e);

// The district consolidation (MuestraConsolidadoDistrito) of the same choices.
Seleccion ArmaConsolidadoDistrito(const Eleccion& e);

// A campaign day's start and end (DFInicio, DFTermino) by its code.
ResultSet FechasJornada(Database& db, const QString& codigo);

}  // namespace impresos
