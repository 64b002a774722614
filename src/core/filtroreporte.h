// filtroreporte.h — a report screen's choices as one value, and its two
// renderings: the selection formula that the report file takes and the
// condition of the Excel listing that stands in for the report when its
// data cannot be opened. Both come from the same value, so the report and
// the listing select the same registrations.
#pragma once
#include "core/filtraubigeo.h"
#include "core/habitosreporte.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct FiltroReporte {
    QDate desde, hasta;                     // days of vaccination, both included
    QVariant disa;                          // the directorate, bound to the listing as given
    FiltraNivel::Eleccion nivel;            // network, micro-network, establishment...
    FiltraUbigeo::Eleccion lugar;           // department, province, district; "" for all
    LugarUbigeo relacion = LugarUbigeo::Residencia;   // how the listing relates the place
};

// "{Registro.DFechaVac} >= #..# and {Registro.DFechaVac} <= #..# and
// {TEstablec.CCod_Disa} = 11", then the level's piece and the place's.
QString FormulaFiltro(const FiltroReporte& f);

// " WHERE CRegistro.DFechaVac >= ? AND CRegistro.DFechaVac <= ?", then the
// place's condition and the level's (the directorate's included), with their
// values appended to `valores` in the same order. It follows a statement
// over CRegistro joined to T_Establec.
QString CondicionFiltro(const FiltroReporte& f, QVariantList& valores);
