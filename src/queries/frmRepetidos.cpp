#include "queries/frmRepetidos.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QTableView>

frmRepetidos::frmRepetidos(QWidget* parent)
    : PantallaCarnets("frmRepetidos", "CONSULTA DE VACUNADOS", carnets::Columnas::Consulta, 12060, 6045,
                      "&Ejecutar", parent) {
    // the jornada chosen when the screen is made survives its openings
    Option1->setChecked(true);
}

void frmRepetidos::alConsultar() { DataGrid1->setColumnHidden(0, false); }

// Duplicates carry no jornada column; the jornada is chosen in its frame.
void frmRepetidos::alDuplicados() {
    DataGrid1->setColumnHidden(0, true);
    Frame1->setVisible(true);
}
