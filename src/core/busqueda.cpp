// busqueda.cpp — the search contract.
#include "core/busqueda.h"

#include "core/globales.h"
#include "core/modulo.h"
#include "core/pantallas.h"

void PreparaBusqueda(const QStringList& campos, const QString& tablas, const QVariantList& anchos,
                     const QVariantList& titulos, const QString& mensaje, const QString& titulo,
                     const QVariant& campoBusca) {
    const int n = int(campos.size());
    // Only the first eight columns reach gCampo1..8. With five columns, gCampo6..8 are set to null
    // values, so nothing is left over from an earlier search.
    QVariant* items[] = {&gCampo1, &gCampo2, &gCampo3, &gCampo4, &gCampo5, &gCampo6, &gCampo7, &gCampo8};
    for (int i = 0; i < 8; ++i) *items[i] = i < n ? QVariant(campos[i]) : QVariant();
    gNroCampos = n;
    gAnchos = anchos;
    gTitulos = titulos;
    // One empty text per column, so BusquedaElegida reads false until the search screen writes a
    // chosen row.
    gResultado = QVariantList(n, QString());
    gTablas = tablas;
    gMensaje = mensaje;
    gTituloBusca = titulo;
    gCampoBusca = campoBusca;
}

// False both for an empty list, which is what a search with no columns gives, and for a row whose
// first column is empty text.
bool BusquedaElegida() { return !gResultado.isEmpty() && !gResultado.value(0).toString().isEmpty(); }

bool AbreBusqueda(QWidget* parent, const QStringList& campos, const QString& tablas, const QVariantList& anchos,
                  const QVariantList& titulos, const QString& mensaje, const QString& titulo,
                  const QVariant& campoBusca, const QString& pantalla) {
    PreparaBusqueda(campos, tablas, anchos, titulos, mensaje, titulo, campoBusca);
    // BusquedaElegida is read only after muestra returns, so it sees whatever the screen left in
    // gResultado.
    pantallas::muestra(pantalla, parent);
    return BusquedaElegida();
}

QString SentenciaBusqueda(const QStringList& columnas, const QString& tablas) {
    // For {"DNI","CNombre"} over "Integrante" this gives "SELECT DNI , CNombre FROM Integrante".
    // Joins, WHERE and ORDER BY carried inside tablas land after FROM as they are.
    return "SELECT " + columnas.join(" , ") + " FROM " + tablas;
}

QVariant NombrePorDni(const QString& tabla, const QString& dni) {
    return DevuelveValor("DNI", "CNombre", tabla, dni, 1);
}

namespace busqueda {

// Only program codes enter these statements: the directorate is a number.
bool Establecimiento(QWidget* parent, qint64 disa, const QString& titulo) {
    // disa enters as QString::number's digits, e.g. 15 gives "= 15". The condition and the order
    // travel inside tablas, after the joins.
    const QString tablas =
        "T_Establec INNER JOIN T_TipoEst ON T_Establec.CCodTEst = T_TipoEst.CCodTEst "
        "INNER JOIN T_Ubigeo ON T_Establec.CCOD_DPTO = T_Ubigeo.CCod_Dpto "
        "AND T_Establec.CCOD_PROV = T_Ubigeo.CCod_Prov AND T_Establec.CCOD_DIST = T_Ubigeo.CCod_Dist "
        "WHERE T_Establec.CCod_Disa = " +
        QString::number(disa) + " ORDER BY T_Establec.CCod_Est";
    // The fifth column concatenates the department, province and district codes into CCodUbi. Its
    // width "0" and empty title leave it out of view while it still reaches gResultado. The search
    // runs on CNom_Est.
    return AbreBusqueda(parent,
                        {"T_Establec.CCod_Est", "T_TipoEst.CDesTEst", "T_Establec.CNom_Est", "T_Ubigeo.CDesUbi",
                         "T_Establec.CCod_Dpto || T_Establec.CCod_Prov || T_Establec.CCod_Dist as CCodUbi"},
                        tablas, {"1000", "1500", "3200", "2300", "0"},
                        {QString::fromUtf8("Código"), "Tipo", "Establecimiento", "Distrito", ""},
                        "Ingrese Establecimiento a Buscar:", titulo, "CNom_Est");
}

bool EstablecimientoConRed(QWidget* parent, qint64 disa, const QString& titulo) {
    // Outer joins: an establishment whose network or micro-network row is
    // missing is still offered.
    const QString tablas = "TEstablec LEFT JOIN T_Red ON (TEstablec.CCod_DISA = T_Red.CCod_DISA AND "
                           "TEstablec.CCod_Red = T_Red.CCod_RED) "
                           "LEFT JOIN T_Microred ON (TEstablec.CCod_DISA = T_Microred.CCod_DISA AND "
                           "TEstablec.CCod_Red = T_Microred.CCod_RED AND TEstablec.CCod_MRed = T_Microred.CCod_MRec) "
                           "WHERE TEstablec.ESTCEST = '1' AND TEstablec.CCod_DISA = " +
                           QString::number(disa) + " ORDER BY TEstablec.CNOM_EST";
    // Only rows with ESTCEST = '1' are listed, ordered by name. All six columns show, and the
    // search runs on CNOM_EST.
    return AbreBusqueda(parent, {"CCOD_EST", "CDesTEST", "CNOM_EST", "CDes_RED", "CDes_MRed", "CDesUbi"}, tablas,
                        {1000, 1500, 3000, 2500, 1500, 1500},
                        {QString::fromUtf8("Código"), "Tipo", QString::fromUtf8("Descripción"), "Red", "Microred",
                         "Distrito"},
                        "Ingrese Establecimiento a Buscar:", titulo, "CNOM_EST");
}

QString TituloEstablecimientos(qint64 disa) {
    // The directorate's number is passed to DevuelveValor as its decimal text; a DbError from that
    // lookup propagates.
    return "ESTABLECIMIENTOS DE LA DIRECCION DE SALUD " +
           DevuelveValor("CCod_DISA", "CNom_DISA", "T_DISAS", QString::number(disa), 2).toString();
}

bool Persona(QWidget* parent, const QString& tabla, const QString& mensaje, const QString& titulo,
             ColumnasPersona columnas) {
    // Catalogo gets widths 2000 and 6000 with mixed-case titles. Registro gets narrower widths
    // given as text.
    if (columnas == ColumnasPersona::Catalogo)
        return AbreBusqueda(parent, {"DNI", "CNombre"}, tabla, {2000, 6000},
                            {QString::fromUtf8("Nº Documento"), "Apellidos y Nombres"}, mensaje, titulo, "CNombre");
    return AbreBusqueda(parent, {"DNI", "CNombre"}, tabla, {"1500", "5000"}, {"D.N.I.", "APELLIDOS Y NOMBRES"},
                        mensaje, titulo, "CNombre");
}

bool Distrito(QWidget* parent, const QString& titulo) {
    // The six-character code is built from department, province and district, and the '000000' row
    // is dropped. This search opens in the "frmbuscarF" screen instead of the default one.
    return AbreBusqueda(parent, {"CCod_Dpto||CCod_Prov||CCod_Dist as CCodUbi", "CNomUbi1"},
                        "T_Ubigeo Where CCod_Dpto||CCod_Prov||CCod_Dist <>'000000' Order by "
                        "CCod_Dpto,CCod_Prov,CCod_Dist",
                        {"1500", "6000"}, {"Ubigeo", "Distrito   -   Provincia   -   Departamento"},
                        "Ingrese Distrito a Buscar:", titulo, "CNomUbi1", "frmbuscarF");
}

}  // namespace busqueda
