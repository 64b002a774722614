// filtroreporte.cpp — the two renderings of a report screen's choices.
#include "core/filtroreporte.h"

#include "platform/formats.h"

// The directorate enters the formula as a number: a code "011" gives 11, and a code that is not
// numeric gives 0.
QString FormulaFiltro(const FiltroReporte& f) {
    return "{Registro.DFechaVac} >= " + FechaFormula(f.desde) + " and {Registro.DFechaVac} <= " +
           FechaFormula(f.hasta) + " and {TEstablec.CCod_Disa} = " + QString::number(f.disa.toLongLong()) +
           FiltraNivel::piezaFormula(f.nivel) + FiltraUbigeo::piezaFormula(f.lugar);
}

QString CondicionFiltro(const FiltroReporte& f, QVariantList& valores) {
    valores << formats::dbDate(f.desde) << formats::dbDate(f.hasta);
    QString c = " WHERE CRegistro.DFechaVac >= ? AND CRegistro.DFechaVac <= ?";
    // The place's condition comes before the level's, and each appends its values as it adds its
    // placeholders, so the ? marks and valores stay in the same order.
    c += FiltraUbigeo::condicionListado(f.lugar, f.relacion, valores);
    c += FiltraNivel::condicionListado(f.nivel, f.disa, valores);
    return c;
}
