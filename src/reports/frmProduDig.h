// frmProduDig.h — "PRODUCCION DE USUARIO": the registrations of one campaign
// day whose registration date lies in a range, for every data-entry user or
// one found by document or in the user search.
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

class frmProduDig : public QDialog, public Cargable, public produccion::Comunes {
    Q_OBJECT
public:
    explicit frmProduDig(QWidget* parent = nullptr);
    void load() override;

    void chameleonButton1_Click();
    void chameleonButton2_Click();
    void chameleonButton3_Click();
    void Option4_Click();
    void Option5_Click();
    bool Text1_Enter();
    void Text1_LostFocus();
    // the level lists of the frame that nothing shows
    void Option6_Click();
    void Option7_Click();
    void DataCombo3_Change();
    void DataCombo1_Change();

    produccion::EleccionDigitador Eleccion() const;

    QLabel* Label2;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QGroupBox* Frame3;
    QRadioButton* Option6;
    QRadioButton* Option7;
    QComboBox* DataCombo3;
    QLabel* Label10;
    QComboBox* DataCombo1;
    QLabel* Label6;
    QComboBox* DataCombo2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void muestraUsuario(bool visible);
    void limpiaUsuario();
    void ponUsuario(const QString& dni, const QString& nombre, const QString& login);
    bool BuscaUsuario();
};
