// frmConsultaCarnet.h — "MODIFICACION DE CARNETS": the consult and duplicate
// search of the card query screen over the correction's columns, and the
// correction of the card number and names of the chosen row's formulario,
// jornada and card.
#pragma once
#include "queries/pantallacarnets.h"

class QModelIndex;

class frmConsultaCarnet : public PantallaCarnets {
    Q_OBJECT
public:
    explicit frmConsultaCarnet(QWidget* parent = nullptr);
    void load() override;

    void DataGrid1_RowColChange(const QModelIndex& actual);
    void chameleonButton4_Click();      // "&Grabar"
    void LimpiaCarnet();

    QLabel* Label7;
    QLineEdit* txtNombres;
    QLabel* Label8;
    QLineEdit* TxtApellidos;
    QLabel* Label5;
    QComboBox* DataCombo2;
    QLineEdit* TxtCarnet;
    QPushButton* chameleonButton4;

protected:
    void alConsultar() override;
    void alDuplicados() override;

private:
    void refresca();
    // "&Grabar" acts on the chosen row only, and only while there is one.
    void sigueFilaElegida();
};
