// frmcumplimiento.h — the "Vacunados" report screen: scope (all the
// directorate's establishments, a network, or one of its micro-networks),
// vaccination dates and breakdown; "&Vista Previa" runs the breakdown's
// report file, and when its data cannot be opened writes the Excel listing.
// "&Ejecutar" (hidden: nothing shows it) and elegir build the compliance
// crosstab of the same scope and dates into the result grid.
#pragma once
#include "core/pantallas.h"
#include "platform/database.h"
#include "reports/cumplimiento.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

class frmcumplimiento : public QDialog, public Cargable {
    Q_OBJECT
public:
    explicit frmcumplimiento(QWidget* parent = nullptr);
    void load() override;

    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void DataCombo1_Change();
    void DTPicker1_Change();
    void DTPicker2_Change();
    void lvButtons_H1_Click();
    void lvButtons_H2_Click();
    // What "&Vista Previa" hands the report, and the listing, for the
    // screen's present choices.
    cumplimiento::Seleccion SeleccionVistaPrevia() const;
    void lvButtons_H3_Click();

    // The crosstab with the start-date check of its own; the focus stays
    // where it is.
    void elegir();
    // Copies the rows into the flex grid, field names as headings; every cell
    // of a highlighted record (cruzada::Resaltada) in bold dark blue on pink,
    // every other cell in the grid's plain text on white. Rows without any
    // record leave the grid as it was.
    void llenar_Grid(const ResultSet& rs, QTableWidget* flexi);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label4;
    QDateEdit* DTPicker1;
    QDateEdit* DTPicker2;
    QGroupBox* Frame1;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QCheckBox* Option3;
    QComboBox* DataCombo1;
    QComboBox* DataCombo2;
    QGroupBox* Frame3;
    QRadioButton* Option7;
    QRadioButton* Option8;
    QRadioButton* Option4;
    QRadioButton* Option5;
    QRadioButton* Option9;
    QLabel* LblMensaje;
    QProgressBar* ProBar;
    QGroupBox* Frame2;
    QPushButton* lvButtons_H1;
    QPushButton* chameleonButton1;
    QPushButton* lvButtons_H3;
    QPushButton* lvButtons_H2;
    QTableWidget* GridCruzada;      // the crosstab's result, shown once filled

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // The network and micro-network that the scope needs, chosen; refused
    // with a message otherwise.
    bool AlcanceElegido();
    void Cruzada(bool enfocaGrid);
    void MuestraGrid(bool visible);

    bool m_revisando = false;     // a date message is showing: no second check
};
