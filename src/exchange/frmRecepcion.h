// frmRecepcion.h — the receive screen: a package sent by an installation of
// the level below is picked, unpacked with the exchange password, checked,
// imported and merged into the local database, all of it or nothing.
#pragma once
#include "core/pantallas.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class SelectorArchivo;

class frmRecepcion : public QDialog, public Cargable {
    Q_OBJECT
public:
    explicit frmRecepcion(QWidget* parent = nullptr);
    void load() override;

    void File1_Click(const QString& nombre);   // judges the picked name
    void chameleonButton2_Click();             // "&Recepcionar"
    void chameleonButton1_Click();             // "&Salir"
    // Unpacks, checks and imports the picked package; importado becomes 1
    // when the six tables are in the database.
    void ImportaPaquete();
    bool Desempaquetar();
    void BorraArchivosTemporales();
    void EliminaTablasTemporales();

    SelectorArchivo* selector;
    QComboBox* Drive1;
    QListWidget* Dir1;
    QListWidget* File1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* lblproceso;
    QLineEdit* txtarchivo;     // the chosen folder (hidden)
    QLineEdit* txtzip;         // the picked package's name before its first dot (hidden)
    QPushButton* chameleonButton1;
    QPushButton* chameleonButton2;
    QProgressBar* ProgressBar1;

    QString patharch;          // the working folder
    int importado = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_desempaquetado = false;   // this press got as far as the extraction
};
