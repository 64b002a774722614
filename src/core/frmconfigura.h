// frmconfigura.h — the choice, once per installation, of the node of the
// health hierarchy whose data-entry point this installation is.
#pragma once
#include "core/pantallas.h"

#include <QDialog>

class CascadaJerarquia;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class frmconfigura : public QDialog, public Cargable {
    Q_OBJECT
public:
    explicit frmconfigura(QWidget* parent = nullptr);
    void load() override;

    QTabWidget* SSTab1;
    QComboBox* DataCombo1;     // DISA/DIRESA tab
    QComboBox* DataCombo2;     // RED tab
    QComboBox* DataCombo3;
    QComboBox* DataCombo4;     // MICRORED tab
    QComboBox* DataCombo5;
    QComboBox* DataCombo6;
    QComboBox* DataCombo7;     // ESTABLECIMIENTO/HOSPITAL tab
    QLineEdit* Text1;          // the picked establishment's code
    QLineEdit* Text2;          // its type and name
    QPushButton* chameleonButton1;   // establishment search
    QPushButton* chameleonButton2;   // exit
    QPushButton* chameleonButton3;   // save

    void chameleonButton1_Click();
    void chameleonButton2_Click();
    void chameleonButton3_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;         // the window's close button acts as the exit button

private:
    void DataCombo7_Change();
    bool Verifica();
    // The RED tab's network list, and the MICRORED tab's two lists, follow
    // the directorate chosen above them.
    CascadaJerarquia* m_cascadaRed;
    CascadaJerarquia* m_cascadaMicroRed;
    QString m_codEstElegido;     // the establishment last picked, as text
};
