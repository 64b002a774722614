// cumplimiento.h — the rules of the "Vacunados" report that need no widget:
// the selection formula, the parameters, the listing's condition and the
// report file of each breakdown.
#pragma once
#include "reporting/filtroreporte.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace cumplimiento {

enum class Alcance { Todos, Red, MicroRed };    // Option1; Option2; Option2 with "Micro Red"

struct Eleccion {
    Alcance alcance = Alcance::Todos;
    QDate desde, hasta;
    qint64 disa = 0;                  // gCodDisa
    QString red, textoRed;            // bound code and shown label of DataCombo1
    QString microred, textoMicroRed;  // of DataCombo2
    QString nomDisa, dpto, prov, dist;
};

struct Seleccion {
    QString formula;
    QStringList parametros;       // index 0 to 6, each "name ; value; TRUE"
    QString condicion;            // appended to the listing statement
    QVariantList valores;         // its bound values
};

// The choices as the filter that both the formula and the listing render.
FiltroReporte Filtro(const Eleccion& e);
Seleccion ArmaSeleccion(const Eleccion& e);

// The breakdown options and their report files.
enum class Detalle { Dosis, Sexo, Todo, Riesgo, CoMorbilidad };
QString ArchivoReporte(Detalle d);

// The 22-column listing of the registrations; a condition beginning with
// " WHERE" follows it.
QString SentenciaListado();
QStringList EncabezadosListado();
inline constexpr int kColumnaFechaListado = 5;
inline constexpr const char* kArchivoListado = "listadoCumplimiento.xlsx";

}  // namespace cumplimiento
