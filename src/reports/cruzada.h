// cruzada.h — the compliance crosstab of the "Vacunados" screen: vaccinated
// persons per network, micro-network, establishment and institution, with a
// column per vaccination date of the range; and the rule that highlights a
// record when a grid is filled from it. No widget here.
#pragma once
#include "platform/database.h"
#include "reports/cumplimiento.h"

#include <QDate>
#include <QString>

namespace cruzada {

struct Eleccion {
    cumplimiento::Alcance alcance = cumplimiento::Alcance::Todos;
    QString red;          // code of the chosen network (Red and MicroRed)
    QString microred;     // code of the chosen micro-network (MicroRed)
    QDate desde, hasta;
};

// The headings of the fixed columns, before the date columns.
QStringList ColumnasFijas();

// The crosstab over Cumplimiento within the range and the scope: one row per
// network, micro-network, establishment and institution names (in their
// order), their "Total Vacunado" over the whole range, then one column per
// vaccination date that has rows, in date order, headed by the short date;
// Null where the group has nobody on that date. No row: the fixed headings
// alone. Option1 counts every row of the range, whatever its directorate.
ResultSet ArmaCruzada(Database& db, const Eleccion& e);

// A record is highlighted when its fourth field holds a number below 3; a
// text that is no number, Null, or a record of fewer fields is not.
bool Resaltada(const Row& fila);

}  // namespace cruzada
