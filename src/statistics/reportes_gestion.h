// reportes_gestion.h — the ten management reports: their counts, read from
// the database up to a cut-off date, and how each one fills its template.
// No widget here; the screen frmReportes_Varios runs them.
#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class Database;
class XlsxWorkbook;

namespace gestion {

// One sheet row: its names from column A on, then its counts. A Null name
// and an invalid count leave their cells as the template has them.
struct FilaReporte {
    QVariantList nombres;
    QVariantList conteos;
};
using Filas = QList<FilaReporte>;

// Which registrations the age-group reports count.
enum class Filtro {
    Todos,           // every vaccinated person
    Comorbilidad,    // CCod_CoMor other than 1 (a Null does not count)
    Indigena         // CCod_GRi 4
};

// What a report counts, and per what: the establishments where people were
// vaccinated or the districts where they live.
enum class Familia { Vacunados, Gestantes, Trabajadores };
enum class Lugar { Establecimiento, Distrito };

// Every report counts Registro rows vaccinated on or before corte, for the
// establishments of directorate disa or the districts where people
// vaccinated there live. Errors of the database propagate as DbError.
//
// Per establishment, the names are network, district, micro-network, type,
// name; per district, "DEPARTMENT - PROVINCE - DISTRICT". The counts:
// - Vacunados: age groups by sex (group 1 men, group 1 women, ... group 7
//   women), within filtro; a sex without registrations in a group leaves its
//   cell empty.
// - Gestantes: pregnant women by month of pregnancy, 4 to 6 and 7 to 9
//   (zeros written).
// - Trabajadores: health workers by institution type '01' to '04' (zeros
//   written).
// filtro applies to Vacunados only.
Filas Cuenta(Database& db, Familia familia, Lugar lugar, qint64 disa, const QDate& corte,
             Filtro filtro = Filtro::Todos);

inline Filas VacunadosPorEstablecimiento(Database& db, qint64 disa, const QDate& corte, Filtro filtro) {
    return Cuenta(db, Familia::Vacunados, Lugar::Establecimiento, disa, corte, filtro);
}
inline Filas VacunadosPorDistrito(Database& db, qint64 disa, const QDate& corte, Filtro filtro) {
    return Cuenta(db, Familia::Vacunados, Lugar::Distrito, disa, corte, filtro);
}
inline Filas GestantesPorEstablecimiento(Database& db, qint64 disa, const QDate& corte) {
    return Cuenta(db, Familia::Gestantes, Lugar::Establecimiento, disa, corte);
}
inline Filas GestantesPorDistrito(Database& db, qint64 disa, const QDate& corte) {
    return Cuenta(db, Familia::Gestantes, Lugar::Distrito, disa, corte);
}
inline Filas TrabajadoresPorEstablecimiento(Database& db, qint64 disa, const QDate& corte) {
    return Cuenta(db, Familia::Trabajadores, Lugar::Establecimiento, disa, corte);
}
inline Filas TrabajadoresPorDistrito(Database& db, qint64 disa, const QDate& corte) {
    return Cuenta(db, Familia::Trabajadores, Lugar::Distrito, disa, corte);
}

// The age group (1 to 7) of an age, 0 when it falls into none: the same
// bounds as the counting statements.
int GrupoEdad(const QString& tipoEdad, qint64 edad);

struct Reporte {
    QString titulo;              // the item of ComboLista
    QString procedimiento;       // GeneraVacunadosLugar ...
    QString plantilla;           // file name in the data folder
    QString nombrePropuesto;     // before the date yyyyMMdd
    QString celdaNombre;         // the directorate's name
    QString celdaFecha;          // the cut-off date
    bool prefijos;               // "DISA/DIRESA/GERESA: " and " AL : " before them
    int primeraColumnaConteo;    // 6 = F
    int columnasConteo;
    int desplazamiento;          // the bar reads (row - desplazamiento) * 100 / n after each row
    bool barraAlInicio;          // the bar is set to 1 before the first row
    std::function<Filas(Database&, qint64, const QDate&)> datos;
};

// The ten reports in the order of the list.
const QList<Reporte>& Reportes();

inline constexpr int kFilaTotal = 11;
inline constexpr int kPrimeraFila = 12;

// Writes the headings, one row per entry from row 12 and, when there is at
// least one, "TOTAL" and the sums of row 11. avance gets the bar's value
// after each row.
void LlenaReporte(XlsxWorkbook& libro, const Reporte& reporte, const QString& nombreDisa, const QDate& corte,
                  const Filas& filas, const std::function<void(double)>& avance = {});

// The file that a name chosen in the save dialog gives: ".xlsx" once,
// in place of a typed ".xls".
QString NombreArchivoExcel(const QString& elegido);

}  // namespace gestion
