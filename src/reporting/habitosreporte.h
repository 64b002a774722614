// habitosreporte.h — the habits that the report screens of the reports and of
// the follow-up queries share: list labels computed in SQL, filling a list,
// the network → micro-network → establishment lists, the directorate's name, running a report file and the Excel listing that takes
// over when the report's data cannot be opened.
#pragma once
#include "core/cascada.h"
#include "platform/database.h"
#include "platform/report.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QProgressBar;
class QWidget;

// ---- ArmaEtiquetaCombo: the label items of the list queries ----
enum class NivelLista { Red, MicroRed, Establecimiento };
// "... AS CDes_RED1", "... AS CDes_MRed1", "... AS CNom_Est1": the name with the
// establishment's type prefix and " - [Activo]" / " - [Inactivo]" by status;
// type '00' is the bare name, any other unknown type gives Null.
QString ArmaEtiquetaCombo(NivelLista nivel);

// ---- LlenaCombo ----
// Replaces the list's rows with the query's, code first and label second
// (LlenaLista of the hierarchy cascade), and chooses the first row; with no
// rows the list is left empty. The list's change signal fires once, after the
// fill, as the screens' cascades expect. The chosen code is CodigoElegido's.
void LlenaCombo(QComboBox* lista, const ResultSet& filas, bool eligePrimera = true);

// ---- the report lists, over the installation's directorate gCodDisa ----
// Unlike the hierarchy cascade's lists (active entries by their names), a
// report offers active and inactive entries alike, labelled by
// ArmaEtiquetaCombo.
void LlenaRedes(QComboBox* redes, bool eligePrimera = true);
void LlenaMicroRedes(QComboBox* microredes, const QString& red, bool eligePrimera = true);
// With conTodos the row of code 0, which stands for all of them, is offered too.
void LlenaEstablecimientos(QComboBox* establecimientos, const QString& red, const QString& microred,
                           bool eligePrimera = true, bool conTodos = false);
// The chosen row's code as text; "" when no row is chosen.
QString CodigoTexto(const QComboBox* lista);

// ---- MuestraNombreDisa ----
// "DISA/DIRESA " and the directorate's name, or the name alone; an empty name
// when the directorate has no row.
QString MuestraNombreDisa(bool conPrefijo = true);

// ---- EjecutaReporte ----
// Runs a report file of the data folder with a selection formula and its
// parameters and shows it in the preview window (modal). Throws
// report::ReportError: report::kDatosNoDisponibles when the file or its data
// cannot be opened; report::kCampoSinResolver when the file names a field or
// column that its data does not give, which the screen shows (message()).
void EjecutaReporte(QWidget* parent, const QString& archivo, const QString& formula,
                    const report::Parameters& parametros);

// ---- ExportaListadoExcel ----
inline constexpr qint64 kMaximoRegistrosExcel = 1000000;
struct ListadoExcel {
    QString sql;                 // the listing statement with its condition
    QVariantList valores;        // the condition's bound values
    QStringList encabezados;
    int columnaFecha = 0;        // 1-based
    QString archivo;             // file name inside the data folder
};
// Shows the progress label and bar, writes the listing into the data folder
// and tells where it is; too many records, or a failure, is told in a
// "Sistema" box and nothing is written. Returns true when the file was written.
bool ExportaListadoExcel(QWidget* parent, const ListadoExcel& listado, QLabel* LblMensaje, QProgressBar* ProBar);

// Formula literal helpers: a text quoted with its quotes doubled; a date as #MM/dd/yyyy#.
QString TextoFormula(const QString& texto);
QString FechaFormula(const QDate& fecha);
