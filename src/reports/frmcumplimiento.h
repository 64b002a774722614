// frmcumplimiento.h — the "Vacunados" report screen: scope (all the
// directorate's establishments, a network, or one of its micro-networks),
// vaccination dates and breakdown; "&Vista Previa" runs the breakdown's
// report file, and when its data cannot be opened writes the Excel listing.
#pragma once
#include "core/pantallas.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    bool m_revisando = false;     // a date message is showing: no second check
};
