// busqueda.h — the search contract in one place: a screen names the columns,
// tables, widths and titles of a search, the dialog shows them and leaves the
// chosen row in gResultado.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

// Fills the search block (gCampo1..8 — the ones past the list are emptied —,
// gNroCampos, gTablas, gAnchos, gTitulos, gMensaje, gTituloBusca, gCampoBusca,
// and gResultado with one empty text per column), shows `pantalla`
// ("frmbuscar" or "frmbuscarF") through pantallas::muestra, and tells whether
// a row was chosen: element 0 of gResultado holds a value.
bool AbreBusqueda(QWidget* parent, const QStringList& campos, const QString& tablas, const QVariantList& anchos,
                  const QVariantList& titulos, const QString& mensaje, const QString& titulo,
                  const QVariant& campoBusca, const QString& pantalla = QStringLiteral("frmbuscar"));

// The name (CNombre) of the person with document `dni` in `tabla`
// (T_Vacunador, Integrante): DevuelveValor by text, so SinFila() tells that
// no person has that document. Throws DbError.
QVariant NombrePorDni(const QString& tabla, const QString& dni);
