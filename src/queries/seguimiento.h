// seguimiento.h — the rules of the follow-up list of vaccinated children,
// without widgets: which rows of cninos a level and its choices select, the
// report's selection formula and parameters for the same choices, and the
// Excel listing that takes over when the report's data cannot be opened.
#pragma once
#include "platform/report.h"
#include "reporting/filtroreporte.h"

class Database;

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace seguimiento {

enum class Nivel { Red, Hospital };

// What the screen's filter holds: the level option and the codes chosen in
// its lists ("" for a list without a choice, which means all at that level).
struct Eleccion {
    Nivel nivel = Nivel::Red;
    QString red, microred, establecimiento;       // codes as the lists bind them
    QString textoRed, textoMicroRed;              // the labels the lists show
    QString textoEstablecimiento;
    QVariant disa;                                // the installation's directorate
};

// The cases, tested in this order: no network; a network without a
// micro-network; network, micro-network and establishment; network and
// micro-network without an establishment; a hospital.
enum class Caso { Todos, Red, Establecimiento, MicroRed, Hospital, HospitalSinElegir };
Caso CasoDe(const Eleccion& e);

// The choices as the filter that the grid's statement, the report's formula
// and the listing's condition render. Not for HospitalSinElegir.
FiltroReporte Filtro(const Eleccion& e);

struct Sentencia {
    QString sql;
    QVariantList valores;
};

// "&Ejecutar": every column of cninos for the case, codes bound. Not for
// HospitalSinElegir (the screen refuses it first).
Sentencia ConsultaSeguimiento(const Eleccion& e);
// The rows of a statement, counted without reading their columns: one row
// of "1" for each of them.
Sentencia ConteoDe(const Sentencia& s);

// "&Vista Previa": the report file, its base formula (first doses of children
// from 6 months to 9 years) and the case's formula and parameter slots.
inline constexpr const char* kReporteSeguimiento = "Rpt_Listado.rpt";
inline constexpr const char* kFormulaBase =
    "{Registro.NroDosis}=1 and (({Registro.Edad}>5 and {Registro.TipoEdad}='M') or "
    "({Registro.Edad}<10 and {Registro.TipoEdad}='A'))";
QString FormulaSeguimiento(const Eleccion& e);
// Every slot of the report's heading, "name ; value; TRUE" each: the
// program's description, the directorate's name, and for each level the
// chosen row's label or "TODAS"/"TODOS" where the case takes all of it.
report::Parameters ParametrosSeguimiento(const Eleccion& e, const QString& nombreDisa);

// The Excel listing: fifteen columns of cninos with the case's condition.
inline constexpr const char* kArchivoListado = "listadoSeguimiento.xlsx";
inline constexpr int kColumnaFechaListado = 10;
QStringList EncabezadosListado();
Sentencia ListadoSeguimiento(const Eleccion& e);

// The listing's rows read once, in the order the listing reads them, into a
// table of the connection's scratch schema (encrypted, the connection's own):
// the workbook then counts them for its progress and writes them from that
// table, and the view over Registro runs a single time. At most `maximo` + 1
// rows are kept: one more than the workbook may hold is enough to refuse it.
// Values keep their stored types (codes with leading zeros stay texts). The
// table is dropped when this goes out of scope (emptied, when another
// statement of the connection still reads). Throws DbError.
class ListadoLeido {
public:
    ListadoLeido(Database& db, const Sentencia& listado, qint64 maximo);
    ~ListadoLeido();
    ListadoLeido(const ListadoLeido&) = delete;
    ListadoLeido& operator=(const ListadoLeido&) = delete;
    // The kept rows, in their order.
    Sentencia sentencia() const;
private:
    Database& m_db;
    QString m_tabla;
};

// Texts shown by the screen.
inline constexpr const char* kSinDatos = "No existe datos, ingrese nuevos valores...!!!";
inline constexpr const char* kEligeHospital = "Elija el Hospital...!!!";
QString TextoTotal(qint64 filas);     // "Total 12 registros"
QString TextoTotalPorContar();        // "Total … registros", while the rows are counted
// Put before the engine's own words when the count of the rows fails (the
// grid's further rows have kFallaLecturaGrilla, exportagrilla.h).
inline constexpr const char* kFallaConteo = "No se pueden contar las filas de la consulta: ";

}  // namespace seguimiento
