// formulario_guardado.h — a stored formulario read back for a screen: the
// entry screen loads it to modify it, the deletion screen to delete it or
// some of its rows. One read, the screens differ only in what they show. A
// stored formulario is found by its key as Registro's index holds it
// (establishment, vaccination day, number as six zero-padded digits); the
// list of the registered formularios reads those keys first.
#pragma once
#include "platform/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace registro {

// The stored text of a formulario number: its value as six zero-padded
// digits (12 -> "000012"), so that a number typed without its zeros finds
// the stored one. A value that is not a whole number from 0 to 999999 is no
// stored number: nullopt.
std::optional<QString> NroFormulaGuardado(double valor);
// Every text under which that value may stand in Registro: the six digits
// the registration writes first, then the same value with fewer leading
// zeros ("12", "012" ...), as rows of an older origin may carry it; always
// six texts (the six-digit one repeated), none when there is no stored number.
QStringList FormasNroFormula(double valor);

// The condition on Registro that names one formulario by the whole index;
// ValoresClaveGuardada gives its values in that order, the number by its
// value (Null, matching nothing, when it can be no stored number).
inline constexpr const char* kPorClaveGuardada =
    "CCod_Est = ? AND DFechaVac = ? AND NroFormula IN (?, ?, ?, ?, ?, ?)";
QVariantList ValoresClaveGuardada(qint64 codEst, const QDate& fechaVac, double numero);

// Every column of the rows of the formulario of that establishment, number
// (by value) and day, in grid order (NCod_Reg); none when the number names no
// stored formulario. Throws DbError.
ResultSet FilasFormulario(Database& db, qint64 codEst, double numero, const QDate& fechaVac);

// The search "FORMULARIOS REGISTRADOS": its select list and what follows
// FROM. The distinct keys come from the formulario index first; only they are
// joined to the establishment and its type, grouped and ordered.
QStringList CamposFormulariosRegistrados();
QString TablasFormulariosRegistrados();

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

// The rows of formulario number `nro` (by its numeric value) of
// establishment `codEst` vaccinated on `fecha`; none when it has no rows.
// The district of each row is named by NombreDistrito, the people's names
// are looked up by document. Throws DbError.
std::optional<FormularioGuardado> LeeFormularioGuardado(Database& db, const QVariant& nro, const QVariant& codEst,
                                                        const QDate& fecha);

// The name of a district of residence as every grid of formularios shows it:
// district, province and department ("SAN ISIDRO DEL VALLE - VALLEVERDE -
// VALLEVERDE"), the order in which the district search offers it; "0" when
// the code names no district. Throws DbError.
QString NombreDistrito(Database& db, const QString& codUbi);

}  // namespace registro
