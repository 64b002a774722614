// datos_registro.h — what the registration and deletion screens read from the
// catalogs when they open or start a formulario. Plain functions over a
// connection; they throw DbError and show nothing.
#pragma once
#include "platform/database.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace registro {

// The highest co-morbidity and risk-group codes, the bounds of their cells.
struct Topes {
    int maxCoMorbilidad = 0;
    int maxGrupoRiesgo = 0;
};
Topes LeeTopes(Database& db);

// The start of the first active campaign period (DFInicio), Null without one.
QVariant InicioJornadaActiva(Database& db);

// Every institution outside the ministry (CCod_INS, CDes_INS…), by code.
ResultSet Instituciones(Database& db);

// The establishment's department, province and district codes joined, when
// the establishment exists.
std::optional<QString> UbigeoEstablecimiento(Database& db, const QVariant& codEst);

// Whether any supervisor, and any vaccinator, is registered.
bool HaySupervisores(Database& db);
bool HayVacunadores(Database& db);

}  // namespace registro
