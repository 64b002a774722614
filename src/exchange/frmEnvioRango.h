// frmEnvioRango.h — the send screen: the formularios of a range of
// vaccination dates, pending or all, go to the level above as one package
// written into a chosen folder.
#pragma once
#include "core/pantallas.h"
#include "exchange/envio.h"

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class RowsModel;

class frmEnvioRango : public QDialog, public Cargable {
    Q_OBJECT
public:
    explicit frmEnvioRango(QWidget* parent = nullptr);
    void load() override;

    void MuestraEnvio();               // the list, its label, the package's name
    void chameleonButton2_Click();     // "&Procesar Envío"
    void chameleonButton1_Click();     // "&Salir"
    void Dir1_Click();                 // the destination folder, through the folder dialog

    QDateEdit* DTPicker2;              // from
    QDateEdit* DTPicker1;              // to; its date names the package
    QRadioButton* OptEstado_0;         // "Pendientes"
    QRadioButton* OptEstado_1;         // "Todos "
    QLabel* Label5;
    QTableView* DataGrid1;
    QLineEdit* txtarchivo;             // the destination folder
    QPushButton* Dir1;
    QLineEdit* txtzip;                 // the package's name without ".zip"
    QPushButton* chameleonButton2;
    QPushButton* chameleonButton1;
    QLabel* Label6;                    // "Procesando Información... espere"
    QProgressBar* ProgressBar1;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    envio::Rango rango() const;
    // The outcome of a send of the range `enviado`, once its scratch data is
    // gone and the panel hidden.
    void MuestraEnviado(const envio::Enviado& r, const envio::Rango& enviado);

    RowsModel* modelo;
    QString m_remitente;               // the sender's code, kept for an unknown level
    QString m_destino;                 // the destination folder
    bool m_destinoElegido = false;     // chosen by the user; otherwise Envio, the program's own
    QString m_staging;                 // VacuKELTO
};
