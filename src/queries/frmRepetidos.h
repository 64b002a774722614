// frmRepetidos.h — "CONSULTA DE VACUNADOS": the registrations of the card
// layout by card number, given names and surnames, or their duplicates per
// jornada; the result can be exported to a workbook.
#pragma once
#include "queries/pantallacarnets.h"

class frmRepetidos : public PantallaCarnets {
    Q_OBJECT
public:
    explicit frmRepetidos(QWidget* parent = nullptr);

protected:
    void alConsultar() override;
    void alDuplicados() override;
};
