// frmRecepcion.h — the receive screen: a package sent by an installation of
// the level below is picked, unpacked with the exchange password, checked,
// imported and merged into the local database, all of it or nothing.
#pragma once
#include "core/pantallas.h"
#include "exchange/recepcion.h"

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
    // "&Recepcionar": the picked package received in one call
    // (recepcion::Recibe), its outcome shown.
    void chameleonButton2_Click();
    void chameleonButton1_Click();             // "&Salir"
    // The outcome in the status line and its message; a retry given up at
    // the extraction closes the screen.
    void MuestraRecibido(const recepcion::Recibido& r);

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

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
