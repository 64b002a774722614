// frmReportes_Varios.h — "Reportes Gestión": the ten statistical reports.
// The user picks a report and a cut-off date; "Exportar" counts the
// directorate's registrations up to that date, fills the report's template
// and saves the workbook where the user says.
#pragma once
#include "core/pantallas.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace gestion { struct Reporte; }

class frmReportes_Varios : public QDialog, public Cargable {
    Q_OBJECT
public:
    explicit frmReportes_Varios(QWidget* parent = nullptr);
    void load() override;

    void CmdEjecutar_Click();
    void lvButtons_H1_Click();

    QFrame* Shape2;
    QLabel* Label2;
    QLabel* Label3;
    QDateEdit* DTPicker1;
    QLabel* LblMensaje;
    QProgressBar* ProBar;
    QLabel* Label1;
    QComboBox* ComboLista;
    QPushButton* lvButtons_H1;
    QPushButton* CmdEjecutar;

    QString nombreDisa() const { return m_nomDisa; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // One report from its template to the saved file; any failure stops it
    // with a "Sistema" message and nothing is saved.
    void GeneraReporte(const gestion::Reporte& reporte);
    void muestraAvance(bool visible);
    QString m_nomDisa;
};
