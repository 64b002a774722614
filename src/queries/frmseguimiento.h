// frmseguimiento.h — "SEGUIMIENTO DE VACUNADOS": the follow-up list of
// vaccinated children (the rows of cninos) for all, a network, a
// micro-network, an establishment or a hospital, shown in a grid with its
// count, exported from the grid to Excel, previewed as a report, or written
// as an Excel listing when the report's data cannot be opened. The grid
// shows its first rows as soon as they are read; the count follows from the
// event loop while the screen stays usable.
#pragma once
#include "core/pantallas.h"
#include "platform/database.h"
#include "queries/seguimiento.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class RowCounter;
class RowsModel;

class frmseguimiento : public QDialog, public Cargable {
    Q_OBJECT
public:
    explicit frmseguimiento(QWidget* parent = nullptr);
    void load() override;

    void Option1_Click();
    void Option2_Click();
    void DataCombo3_Change();
    void DataCombo1_Change();
    void chameleonButton2_Click();     // "&Ejecutar"
    void Command1_Click();             // "Limpiar"
    void chameleonButton3_Click();     // "&Exportar"
    void lvButtons_H3_Click();         // "&Vista Previa"
    void chameleonButton1_Click();     // "&Salir"

    // The filter as the controls hold it.
    seguimiento::Eleccion Eleccion() const;
    RowsModel* modelo() const { return m_modelo; }
    // Counts the rows of the grid's statement after "&Ejecutar".
    RowCounter* conteo() const { return m_conteo; }

    QGroupBox* Frame1;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QComboBox* DataCombo3;
    QLabel* Label10;
    QComboBox* DataCombo1;
    QLabel* Label2;
    QComboBox* DataCombo2;
    QTableView* DataGrid1;
    QLabel* Label1;
    QLabel* Label5;
    QLabel* LblMensaje;
    QProgressBar* ProBar;
    QPushButton* Command1;
    QPushButton* chameleonButton2;
    QPushButton* chameleonButton3;
    QPushButton* lvButtons_H3;
    QPushButton* chameleonButton1;

protected:
    void reject() override;

private:
    void LlenaRedesSinEleccion();
    void VaciaGrilla();
    void AjustaAncho(const QList<int>& mostradas);
    void MuestraFilas(ResultSet filas);
    void MuestraColumnas();
    bool HospitalElegido();
    void MuestraTotal(qint64 filas);
    void FallaLectura(const QString& mensaje);     // the failure told, the grid emptied

    RowsModel* m_modelo;
    RowCounter* m_conteo;
};
