// backup.h — the backup screen: a checked copy of the database, made by the
// engine while the connection stays open, into a file chosen in a save
// dialog; the chosen folder and name are remembered in Backup/config.ini.
#pragma once
#include "core/pantallas.h"
#include "maintenance/archivos.h"
#include "maintenance/panel.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class Backup : public QDialog, public Cargable {
    Q_OBJECT
public:
    explicit Backup(QWidget* parent = nullptr);
    void load() override;
    // The screen's settings folder: the folder Backup of the data folder.
    QString DameDirectorioAplicacion() const;

    void CmdCopiaseguridad_Click();
    void CmdSalir_Click();

    QLabel* Label1;
    QLineEdit* Text2;
    QFrame* Mensaje;
    QLabel* Label14;
    QPushButton* CmdCopiaseguridad;
    QPushButton* CmdSalir;

protected:
    void done(int r) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void CompactaBaseDatos();
    void Unload();
    PanelProgreso m_panel;
    UbicacionRecordada m_ubicacion;
    bool m_cargada = false;
};
