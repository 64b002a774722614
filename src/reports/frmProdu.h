// frmProdu.h — "PRODUCCION DE VACUNADOR": the vaccinations of one campaign
// period and vaccination-date range, for every vaccinator or one found by
// document, at the level of the whole data, a network, micro-network or
// establishment, a hospital, or an institution outside the ministry.
#pragma once
#include "core/pantallas.h"
#include "reports/controlesproduccion.h"
#include "reports/produccion.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmProdu : public QDialog, public Cargable, public produccion::Comunes {
    Q_OBJECT
public:
    explicit frmProdu(QWidget* parent = nullptr);
    void load() override;

    void chameleonButton1_Click();
    void chameleonButton2_Click();
    void chameleonButton3_Click();
    void Option4_Click();
    void Option5_Click();
    void Option6_Click();
    void Option7_Click();
    void Option8_Click();
    void Option9_Click();
    void DataCombo3_Change();
    void DataCombo1_Change();
    bool Text1_Enter();
    void Text1_LostFocus();

    // The screen's choices as the report rules take them.
    produccion::EleccionVacunador Eleccion() const;

    QLabel* Label2;
    QLineEdit* Text2;
    QGroupBox* Frame3;
    QRadioButton* Option9;
    QRadioButton* Option6;
    QRadioButton* Option7;
    QRadioButton* Option8;
    QComboBox* DataCombo3;
    QLabel* Label10;
    QComboBox* DataCombo1;
    QLabel* Label6;
    QComboBox* DataCombo2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void muestraDocumento(bool visible);
    void llenaEstablecimientos(const ResultSet& filas);
    bool BuscaVacunador();
    void vacunadorElegido();
};
