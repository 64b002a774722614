// busqueda.h — the search contract in one place: a screen names the columns,
// tables, widths and titles of a search, the dialog shows them and leaves the
// chosen row in gResultado.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/database.h"

class QWidget;

// Fills the search block: gCampo1..8 (the ones past the list are emptied),
// gNroCampos, gTablas, gAnchos, gTitulos, gMensaje, gTituloBusca, gCampoBusca,
// and gResultado with one empty text per column.
void PreparaBusqueda(const QStringList& campos, const QString& tablas, const QVariantList& anchos,
                     const QVariantList& titulos, const QString& mensaje, const QString& titulo,
                     const QVariant& campoBusca);

// Whether the search just shown chose a row: element 0 of gResultado holds a value.
bool BusquedaElegida();

// PreparaBusqueda, then shows `pantalla` ("frmbuscar" or "frmbuscarF")
// through pantallas::muestra, and tells BusquedaElegida().
bool AbreBusqueda(QWidget* parent, const QStringList& campos, const QString& tablas, const QVariantList& anchos,
                  const QVariantList& titulos, const QString& mensaje, const QString& titulo,
                  const QVariant& campoBusca, const QString& pantalla = QStringLiteral("frmbuscar"));

// The statement of a search block: its columns over its tables (names, joins
// and conditions of the program's own).
QString SentenciaBusqueda(const QStringList& columnas, const QString& tablas);

// The name (CNombre) of the person with document `dni` in `tabla`
// (T_Vacunador, Integrante): DevuelveValor by text, so SinFila() tells that
// no person has that document. Throws DbError.
QVariant NombrePorDni(const QString& tabla, const QString& dni);

// The searches that several screens open, each written once. Each returns
// whether a row was chosen; the row is in gResultado.
namespace busqueda {

// The directorate's establishments with their type and district, by code:
// gResultado holds code, type, name, district, district code.
bool Establecimiento(QWidget* parent, qint64 disa, const QString& titulo);
// The directorate's active establishments with their network and
// micro-network, by name: code, type, name, network, micro-network, district.
bool EstablecimientoConRed(QWidget* parent, qint64 disa, const QString& titulo);
// "ESTABLECIMIENTOS DE LA DIRECCION DE SALUD " and the directorate's name.
// Throws DbError.
QString TituloEstablecimientos(qint64 disa);

// The people of `tabla` (T_Vacunador, Integrante) by name: document, name.
// The registration's columns read "D.N.I." and "APELLIDOS Y NOMBRES"; the
// catalogs' screens show theirs wider, as "Nº Documento" and "Apellidos y Nombres".
enum class ColumnasPersona { Registro, Catalogo };
bool Persona(QWidget* parent, const QString& tabla, const QString& mensaje, const QString& titulo,
             ColumnasPersona columnas = ColumnasPersona::Registro);

// The districts (every one but the "all" row), by code: code, district -
// province - department; in the search that opens on the name field.
bool Distrito(QWidget* parent, const QString& titulo);

}  // namespace busqueda
