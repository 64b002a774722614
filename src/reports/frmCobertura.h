// frmCobertura.h — coverage of the vaccination as of the day the screen is
// opened: counted at the place of origin or of vaccination, for the target
// population, the population at risk or everybody, by level and geography.
// The screen also carries the district totals and the age-group tally of its
// level, which no control of it starts.
#pragma once
#include "core/pantallas.h"
#include "reports/cobertura.h"
#include "reports/nivelreporte.h"

#include <QDialog>

class FiltraUbigeo;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class frmCobertura : public QDialog, public Cargable, public nivel::Marco {
    Q_OBJECT
public:
    explicit frmCobertura(QWidget* parent = nullptr);
    void load() override;

    void lvButtons_H3_Click();
    void lvButtons_H1_Click();
    // Operations that no control starts.
    void MuestraTotales();
    void LlenaFormulario3();

    cobertura::Eleccion eleccion() const;
    // What a run runs, or false with its message shown.
    bool ArmaReporte(cobertura::Seleccion& s);
    bool ArmaTotales(cobertura::Seleccion& s);

    QGroupBox* Frame1;
    QRadioButton* Option7;
    QRadioButton* Option8;
    QGroupBox* Frame2;
    QRadioButton* Option4;
    QRadioButton* Option5;
    QRadioButton* Option6;
    QGroupBox* Frame3;
    QRadioButton* Option10;
    QLabel* Label2;
    QComboBox* DataCombo4;
    QLabel* Label3;
    QComboBox* DataCombo5;
    QLabel* Label4;
    QComboBox* DataCombo6;
    QGroupBox* Frame4;
    QDateEdit* DTPicker1;
    QGroupBox* Frame5;
    QPushButton* lvButtons_H3;

protected:
    void reject() override;

private:
    FiltraNivel* m_nivel = nullptr;
    FiltraUbigeo* m_ubigeo = nullptr;
};
