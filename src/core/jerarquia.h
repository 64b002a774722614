// jerarquia.h — the four levels of the health services: directorate (DISA),
// network (RED), micro-network (MICRORED) and establishment. Each function
// returns the active entries of one level under the codes chosen above it,
// as rows of two columns: the code, then the name, in the order the lists
// show them. No widget here; the lists on screen are CascadaJerarquia's.
#pragma once
#include "platform/database.h"

#include <QVariant>
#include <QVariantList>

namespace jerarquia {

enum Nivel { Disa = 0, Red = 1, MicroRed = 2, Establecimiento = 3 };

ResultSet Disas(Database& db);                                                    // by name
ResultSet Redes(Database& db, const QVariant& disa);                              // by code
ResultSet MicroRedes(Database& db, const QVariant& disa, const QVariant& red);    // by code
ResultSet Establecimientos(Database& db, const QVariant& disa, const QVariant& red,
                           const QVariant& microRed);                             // by name

// The entries of `nivel` under the codes chosen for the levels above it
// (elegidos[0] the directorate, elegidos[1] the network...). Throws DbError.
ResultSet Entradas(Database& db, Nivel nivel, const QVariantList& elegidos);

// The establishment's name as the lists and listings show it, an SQL
// expression over the columns of T_Establec (qualified by `tabla` when one is
// given): the name after its type's short form, "HOSP. " for '01', "C.S. "
// for '02', "P.S. " for '03', "INST. " for '04' and none for '00'.
enum class Etiqueta {
    Nombre,          // a type outside '00' to '04' gives Null
    NombreSiempre,   // a type outside '00' to '04' gives the name alone
    ConEstado        // as Nombre, then " - [Activo]" or " - [Inactivo]" (none for '00')
};
QString EtiquetaEstablecimiento(Etiqueta forma, const QString& tabla = QString());

}  // namespace jerarquia
