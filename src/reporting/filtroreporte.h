// filtroreporte.h — a report screen's choices as one value, and its two
// renderings: the selection formula that the report file takes and the
// condition of the Excel listing that stands in for the report when its
// data cannot be opened. Both come from the same value, so the report and
// the listing select the same registrations.
#pragma once
#include "reporting/filtranivel.h"
#include "reporting/filtraubigeo.h"
#include "reporting/habitosreporte.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct FiltroReporte {
    // How the renderings write the filter. Registros: the reports over the
    // registrations, with the days, the directorate, the level and the place.
    // Ninos: the follow-up over the children of cninos, the level alone (no
    // days, no place), written before the report's own selection.
    enum class Forma { Registros, Ninos };
    Forma forma = Forma::Registros;

    QDate desde, hasta;                     // days of vaccination, both included
    QVariant disa;                          // the directorate, bound to the listing as given
    FiltraNivel::Eleccion nivel;            // network, micro-network, establishment...
    FiltraUbigeo::Eleccion lugar;           // department, province, district; "" for all
    LugarUbigeo relacion = LugarUbigeo::Residencia;   // how the listing relates the place

    // Ninos only: what the report selects by itself, after the level's
    // pieces; and the name by which the listing's statement qualifies the
    // view's columns ("CNINOS"), or "" for bare column names.
    QString formulaBase;
    QString vista;
};

// Registros: "{Registro.DFechaVac} >= #..# and {Registro.DFechaVac} <= #..#
// and {TEstablec.CCod_Disa} = 11", then the level's piece and the place's.
// Ninos: "{TEstablec.CCOD_DISA}=11 and {TEstablec.CCOD_RED}='01' and " and
// so on down to the level, then formulaBase; the directorate is named for a
// network or micro-network only, and only when it is given.
QString FormulaFiltro(const FiltroReporte& f);

// Registros: " WHERE CRegistro.DFechaVac >= ? AND CRegistro.DFechaVac <= ?",
// then the place's condition and the level's (the directorate's included),
// with their values appended to `valores` in the same order. It follows a
// statement over CRegistro joined to T_Establec.
// Ninos: " WHERE CCod_DISA = ? AND CCod_RED = ?" and so on down to the
// level, over cninos (its columns qualified by `vista`); "" for all of it.
// The directorate is bound where the formula names it, and only then.
QString CondicionFiltro(const FiltroReporte& f, QVariantList& valores);
