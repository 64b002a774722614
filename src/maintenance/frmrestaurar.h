// frmrestaurar.h — the restore screen: a chosen copy, once checked, takes the
// database's place and the program ends; the current database is kept when
// anything fails.
#pragma once
#include "core/pantallas.h"
#include "maintenance/archivos.h"
#include "maintenance/panel.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class frmRestaurar : public QDialog, public Cargable {
    Q_OBJECT
public:
    explicit frmRestaurar(QWidget* parent = nullptr);
    void load() override;
    // The screen's settings folder: the data folder itself.
    QString DameDirectorioAplicacion() const;

    void CmdRecuperar_Click();
    void CmdSalir_Click();
    // The copy of the sibling system's database behind the hidden button.
    void CmdCopiaseguridad_Click();

    QLabel* Label1;
    QLineEdit* Text2;
    QPushButton* CmdRecuperar;
    QPushButton* CmdSalir;
    QPushButton* CmdCopiaseguridad;    // never shown
    QFrame* Mensaje;
    QLabel* Label14;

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
