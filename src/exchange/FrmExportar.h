// FrmExportar.h — the table export screen: eight tables of the local
// database written whole as dBase files into the folder Tablas.
#pragma once
#include "core/pantallas.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class FrmExportar : public QDialog, public Cargable {
    Q_OBJECT
public:
    explicit FrmExportar(QWidget* parent = nullptr);
    void load() override;

    // Writes the eight files. A file already in the folder is replaced only
    // when the user agrees; a file that cannot be written is reported with
    // the reason and the others go on. The closing message names the files
    // written, kept and failed unless all eight were written.
    void enviar();
    void chameleonButton1_Click();     // "&Exportar"
    void chameleonButton2_Click();     // "&Salir"

    QLabel* Label1;
    QLineEdit* txtarchivo;             // the export folder
    QPushButton* chameleonButton1;
    QPushButton* chameleonButton2;
    QPushButton* Command1;             // "Un Momento Procesando", while the export runs
};
