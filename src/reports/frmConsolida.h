// frmConsolida.h — the consolidated report of the vaccinated by place of
// residence or of vaccination: a level of the directorate, a department,
// province or district and a range of vaccination days; "&Vista Previa" runs
// the report of residence or of vaccination, and when its data cannot be
// opened writes the same selection as an Excel listing. The hidden "Totales"
// runs the district totals of the level and range; the screen also carries
// the age-group tally, which none of its controls runs.
#pragma once
#include "core/pantallas.h"
#include "reporting/filtranivel.h"
#include "reporting/filtroreporte.h"
#include "reporting/habitosreporte.h"

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <QVariantList>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

// The rules of the screen that need no widget.
namespace consolida {

struct Seleccion {
    QString formula;
    QStringList parametros;       // by index, each "name ; value; TRUE"
    QString condicion;            // the listing's condition, beginning " WHERE"
    QVariantList valores;         // its bound values
};

// "&Vista Previa": the choices as the two filters read them.
struct Eleccion {
    FiltroReporte filtro;                 // days, directorate, level and place
    QString descripcion;                  // the program's description
    QString nomDisa;                      // the directorate's name
    QStringList encabezados;              // network, micro-network, establishment
    QStringList lugares;                  // department, province, district
};
Seleccion ArmaSeleccion(const Eleccion& e);
// The report of residence, or of the establishment's place under "Vacunación".
QString ArchivoReporte(bool vacunacion);

// "Totales": the level's codes and the lists' shown texts.
struct EleccionTotales {
    FiltraNivel::Eleccion nivel;
    qint64 disa = 0;
    QDate desde, hasta;
    QString textoRed, textoMicroRed, textoEstablecimiento;
};
Seleccion ArmaTotales(const EleccionTotales& e);      // no listing: formula and parameters

inline constexpr const char* kArchivoTotales = "ConsolidaDistritoTotal.rpt";
inline constexpr const char* kArchivoListado = "listadoConsolidado.xlsx";

}  // namespace consolida

class frmConsolida : public QDialog, public Cargable, public NivelDePantalla {
    Q_OBJECT
public:
    explicit frmConsolida(QWidget* parent = nullptr);
    void load() override;

    void DTPicker1_Change();
    void lvButtons_H1_Click();
    void lvButtons_H3_Click();
    void chameleonButton1_Click();        // "Totales"
    // The age-group tally of the screen's level and range into formulario3.
    void LlenaFormulario3();

    // What "&Vista Previa" and "Totales" hand the report for the screen's
    // present choices.
    consolida::Seleccion SeleccionVistaPrevia() const;
    consolida::Seleccion SeleccionTotales() const;

    QGroupBox* Frame4;
    QRadioButton* Option9;
    QRadioButton* Option10;
    QGroupBox* Frame1;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QComboBox* DataCombo4;
    QComboBox* DataCombo5;
    QComboBox* DataCombo6;
    QGroupBox* Frame2;
    QLabel* Label11;
    QLabel* Label4;
    QLabel* Label3;
    QDateEdit* DTPicker1;
    QDateEdit* DTPicker2;
    QLabel* Label5;
    QLabel* LblMensaje;
    QProgressBar* ProBar;
    QGroupBox* Frame3;
    QPushButton* lvButtons_H1;
    QPushButton* chameleonButton1;
    QPushButton* lvButtons_H3;

protected:
    void reject() override;

private:
    bool fechasInvertidas();
    FiltraNivel* m_nivel;
    FiltraUbigeo* m_ubigeo;
    bool m_revisando = false;     // a date message is showing, or the load sets the dates
};
