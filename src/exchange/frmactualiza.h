// frmactualiza.h — the catalog update screen: a catalog archive picked in
// the drive, folder and file lists is extracted with the catalog password,
// its six files imported and merged into the network and geography
// catalogs, stage by stage, in one transaction.
#pragma once
#include "core/pantallas.h"
#include "exchange/toma.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class SelectorArchivo;

class frmactualiza : public QDialog, public Cargable {
    Q_OBJECT
public:
    explicit frmactualiza(QWidget* parent = nullptr);
    void load() override;

    void File1_Click(const QString& nombre);    // judges the picked name
    // "&Actualizar": the picked archive applied in one call
    // (actualiza::Actualiza), the stage captions in label6, the outcome shown;
    // a retry given up at the extraction closes the screen.
    void chameleonButton1_Click();
    void chameleonButton2_Click();              // "&Salir"
    // The outcome in the status line and its message.
    void MuestraToma(const archivozip::Toma& t);

    SelectorArchivo* selector;
    QLabel* lblproceso;
    QLineEdit* txtarchivo;
    QLineEdit* txtzip;                  // hidden: the picked archive's name up to its first dot
    QPushButton* label6;                // the notice with the stage captions
    QProgressBar* ProgressBar1;
    QPushButton* chameleonButton1;      // "&Actualizar"
    QPushButton* chameleonButton2;      // "&Salir"

    QString patharch;                   // the working folder
};
