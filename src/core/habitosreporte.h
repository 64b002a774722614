// habitosreporte.h — the habits that the report screens of the reports and of
// the follow-up queries share: list labels computed in SQL, filling a list,
// the network → micro-network → establishment cascade, the level filter, the
// directorate's name, running a report file and the Excel listing that takes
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
class QRadioButton;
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
void LlenaEstablecimientos(QComboBox* establecimientos, const QString& red, const QString& microred,
                           bool eligePrimera = true);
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

// ---- FiltraNivel: the level filter of the report screens ----
// "RED" narrows through the network → micro-network → establishment lists,
// each refilled (its rows replaced, none chosen) when the list above
// changes; "HOSPITAL" offers the row of code 0, which stands for all the
// directorate's hospitals and institutes, and each of them by name;
// "Establecimiento  (No DORVA)" offers the institutions outside the
// ministry. A list left without a choice, or at its all-code ("00" for
// networks and micro-networks, 0 for establishments), means all of its
// level. The establishment list is enabled whenever a fill gives it rows.
// A failing list query is shown in the "Sistema" box and the lists stay as
// they were.
class FiltraNivel : public QObject {
    Q_OBJECT
public:
    struct Controles {
        QRadioButton* red = nullptr;            // "RED"
        QRadioButton* hospital = nullptr;       // "HOSPITAL"
        QRadioButton* otros = nullptr;          // "Establecimiento  (No DORVA)"; may be null
        QComboBox* redes = nullptr;
        QComboBox* microredes = nullptr;
        QLabel* etiquetaMicrored = nullptr;     // "Microred :"
        QComboBox* establecimientos = nullptr;
    };
    FiltraNivel(const Controles& c, QObject* parent = nullptr);

    // The level's handling when its option is chosen (connected to the options).
    void EligeRed();
    void EligeHospital();
    void EligeOtros();
    // The cascade (connected to the lists' change).
    void CambiaRed();
    void CambiaMicroRed();

    // Hospital: one hospital or institute; Hospitales: all of them (the row
    // of code 0, or no choice, under "HOSPITAL").
    enum class Nivel { Directorate, Red, MicroRed, Establecimiento, Hospital, Otros, Hospitales };
    // The deepest level that counts: under "RED" a choice counts only below a
    // chosen level; an unchosen list means all.
    Nivel nivel() const;

    // The level with the codes that count for it ("" for the others).
    struct Eleccion {
        Nivel nivel = Nivel::Directorate;
        QString red, microred;
        QString establecimiento;    // an establishment's code, or an institution's CUnionIns
    };
    Eleccion eleccion() const;

    // The pieces that the level adds to a selection formula after
    // "{TEstablec.CCod_Disa} = " and the directorate. All hospitals and
    // institutes name the field {TEstablec.CCodTEst}.
    static QString piezaFormula(const Eleccion& e);
    QString piezaFormula() const { return piezaFormula(eleccion()); }
    // The level's condition for a listing over T_Establec, with its values:
    // the directorate `disa` (bound as given) and the level's codes. An
    // institution is known by its code alone.
    static QString condicionListado(const Eleccion& e, const QVariant& disa, QVariantList& valores);
    QString condicionListado(QVariantList& valores) const;
    // The network, micro-network and establishment headings of a report: the
    // lists' shown texts down to the level that counts and `todos` below it;
    // " Ninguna " for the network and micro-network under "HOSPITAL".
    QStringList encabezados(const QString& todos = QStringLiteral("Todos")) const;

private:
    QWidget* pantalla() const;
    Controles m_c;
};

// Formula literal helpers: a text quoted with its quotes doubled; a date as #MM/dd/yyyy#.
QString TextoFormula(const QString& texto);
QString FechaFormula(const QDate& fecha);
