// FrmUsuario.h — the administrator's screen of user accounts; on the first
// run it completes the administrator's own account and hands over to the
// configuration of the data-entry point.
#pragma once
#include "core/pantallas.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FrmUsuario : public QDialog, public Cargable {
    Q_OBJECT
public:
    explicit FrmUsuario(QWidget* parent = nullptr);
    void load() override;
    void IniVar();                  // browse state
    bool enPrimeraVez() const;      // the first-run mode is in force

    QLineEdit* Text7;               // D.N.I.
    QLineEdit* Text5;               // paternal surname
    QLineEdit* Text6;               // maternal surname
    QLineEdit* Text2;               // given names
    QLineEdit* Text1;               // login
    QLineEdit* Text3;               // password
    QLineEdit* Text4;               // password typed again
    QPushButton* lvButtons_H1;      // &Salir
    QPushButton* chameleonButton2;  // &Nuevo
    QPushButton* chameleonButton3;  // &Modificar
    QPushButton* lvButtons_H2;      // &Buscar
    QPushButton* chameleonButton1;  // &Grabar

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    enum class Modo { Nuevo, Modifica };

    void chameleonButton2_Click();  // &Nuevo
    void chameleonButton3_Click();  // &Modificar
    void lvButtons_H2_Click();      // &Buscar
    void chameleonButton1_Click();  // &Grabar
    void lvButtons_H1_Click();      // &Salir
    void BuscaUsuario();
    void Text7_Enter();
    void Text4_Enter();
    void GrabaUsuario();
    void ContinuaPrimeraVez();

    void editable(QLineEdit* box, bool si);
    bool valoresPrimeraVez() const;

    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;

    Modo m_modo = Modo::Nuevo;
    bool m_primeraVez = false;          // decided when the screen opens
    bool m_primeraVezCumplida = false;  // the administrator's account was completed in this run
};
