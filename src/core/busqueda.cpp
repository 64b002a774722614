// busqueda.cpp — the search contract.
#include "core/busqueda.h"

#include "core/globales.h"
#include "core/modulo.h"
#include "core/pantallas.h"

bool AbreBusqueda(QWidget* parent, const QStringList& campos, const QString& tablas, const QVariantList& anchos,
                  const QVariantList& titulos, const QString& mensaje, const QString& titulo,
                  const QVariant& campoBusca, const QString& pantalla) {
    const int n = int(campos.size());
    QVariant* items[] = {&gCampo1, &gCampo2, &gCampo3, &gCampo4, &gCampo5, &gCampo6, &gCampo7, &gCampo8};
    for (int i = 0; i < 8; ++i) *items[i] = i < n ? QVariant(campos[i]) : QVariant();
    gNroCampos = n;
    gAnchos = anchos;
    gTitulos = titulos;
    gResultado = QVariantList(n, QString());
    gTablas = tablas;
    gMensaje = mensaje;
    gTituloBusca = titulo;
    gCampoBusca = campoBusca;
    pantallas::muestra(pantalla, parent);
    return !gResultado.isEmpty() && !gResultado.value(0).toString().isEmpty();
}

QVariant NombrePorDni(const QString& tabla, const QString& dni) {
    return DevuelveValor("DNI", "CNombre", tabla, dni, 1);
}
