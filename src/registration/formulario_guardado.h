// formulario_guardado.h — a stored formulario read back for a screen: the
// entry screen loads it to modify it, the deletion screen to delete it or
// some of its rows. One read, the screens differ only in what they show.
#pragma once
#include "platform/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace registro {

struct FilaGuardada {
    QString dni, orden, ubigeo, distrito;
    QString sexo;            // "F", "M" or what the row holds, upper-cased
    QString edad;            // three digits and the age type ("045A")
    QString mesGes;          // "" for none
    QString dosis, riesgo, coMor;
};

struct FormularioGuardado {
    // The key as stored, from the first row.
    qint64 codEst = 0;
    QString nroFormula;
    QDate fechaVac;
    // The header, as the last row holds it.
    QString codIns;
    QDate fecha;
    QString supervisorDni, supervisor, vacunadorDni, vacunador;
    QList<FilaGuardada> filas;   // by row number
};

// The rows of formulario number `nro` (compared by numeric value) of
// establishment `codEst` vaccinated on `fecha`; none when it has no rows.
// The district of each row is its T_Ubigeo `columnaDistrito` (CNomUbi1 or
// CNomUbi), the people's names are looked up by document. Throws DbError.
std::optional<FormularioGuardado> LeeFormularioGuardado(Database& db, const QVariant& nro, const QVariant& codEst,
                                                        const QDate& fecha, const QString& columnaDistrito);

}  // namespace registro
