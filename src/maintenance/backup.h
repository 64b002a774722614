// backup.h — the backup screen: a checked copy of the database, made by the
// engine while the connection stays open, into a file chosen in a save
// dialog; the chosen folder and name are remembered in Backup/config.ini.
#pragma once
#include "maintenance/pantallacopia.h"

class QPushButton;

class Backup : public PantallaCopia {
    Q_OBJECT
public:
    explicit Backup(QWidget* parent = nullptr);
    void load() override;
    // The screen's settings folder: the folder Backup of the data folder.
    QString DameDirectorioAplicacion() const override;

    void CmdCopiaseguridad_Click();

    QPushButton* CmdCopiaseguridad;
    QPushButton* CmdSalir;
};
