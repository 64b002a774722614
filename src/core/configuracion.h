// configuracion.h — the installation's data-entry point as the configuration
// screen saves it in T_Sistema, its one row.
#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

class Database;

struct PuntoElegido {
    QString tipo;                 // "1" directorate, "2" network, "3" micro-network, "4" establishment
    QVariant disa;
    QVariant red = QString("00");
    QVariant microRed = QString("00");
    qint64 establecimiento = 0;
    QString codEstElegido;        // the establishment's code as chosen ("" above that level)
};

// Completes an establishment's point with its network and micro-network and
// writes the point with the directorate's acronym and the date into
// T_Sistema, in one transaction: the row there is updated, or inserted when
// the table has none (a row left without a level is completed rather than
// followed by a second one that the login would never read). Returns the
// point as saved. Throws DbError.
PuntoElegido GrabaConfiguracion(Database& db, PuntoElegido punto, const QDate& fecha);
