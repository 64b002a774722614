// frmrestaurar.h — the restore screen: a chosen copy, once checked, takes the
// database's place and the program ends; the current database is kept when
// anything fails.
#pragma once
#include "maintenance/pantallacopia.h"

class QPushButton;

class frmRestaurar : public PantallaCopia {
    Q_OBJECT
public:
    explicit frmRestaurar(QWidget* parent = nullptr);
    void load() override;
    // The screen's settings folder: the data folder itself.
    QString DameDirectorioAplicacion() const override;

    void CmdRecuperar_Click();
    // The copy of the sibling system's database behind the hidden button.
    void CmdCopiaseguridad_Click();

    QPushButton* CmdRecuperar;
    QPushButton* CmdSalir;
    QPushButton* CmdCopiaseguridad;    // never shown
};
