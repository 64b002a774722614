// frmactualiza.h — the catalog update screen: a catalog archive picked in
// the drive, folder and file lists is extracted with the catalog password,
// its six files imported and merged into the network and geography
// catalogs, stage by stage, in one transaction.
#pragma once
#include "core/pantallas.h"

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
    void chameleonButton1_Click();              // "&Actualizar"
    void chameleonButton2_Click();              // "&Salir"
    // Extracts, checks and imports the six tables; importado becomes 1 when
    // they were imported.
    void ImportaPaquete();
    bool Desempaquetar();
    // The merge, with its stage captions in label6 and its progress; true when applied.
    bool adicionar();
    void BorraArchivosTemporales();
    void EliminaTablasTemporales();

    SelectorArchivo* selector;
    QLabel* lblproceso;
    QLineEdit* txtarchivo;
    QLineEdit* txtzip;                  // hidden: the picked archive's name up to its first dot
    QPushButton* label6;                // the notice with the stage captions
    QProgressBar* ProgressBar1;
    QPushButton* chameleonButton1;      // "&Actualizar"
    QPushButton* chameleonButton2;      // "&Salir"

    QString patharch;                   // the working folder
    int importado = 0;

private:
    bool m_cerrada = false;             // closed at the extraction's error question
};
