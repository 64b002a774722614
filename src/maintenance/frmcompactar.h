// frmcompactar.h — the compaction screen of the sibling system's database:
// one action, after which the program ends.
#pragma once
#include "core/pantallas.h"
#include "maintenance/panel.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class frmCompactar : public QDialog, public Cargable {
    Q_OBJECT
public:
    explicit frmCompactar(QWidget* parent = nullptr);
    void load() override;

    void Command1_Click();
    void CmdSalir_Click();
    // Compacts the sibling's database with the connection closed meanwhile,
    // and opens the connection again.
    void CompactaConClave();

    QFrame* Mensaje;
    QLabel* Label14;
    QPushButton* Command1;
    QPushButton* CmdSalir;     // never shown

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    PanelProgreso m_panel;
};
