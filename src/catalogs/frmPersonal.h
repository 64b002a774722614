// frmPersonal.h — supervisors and vaccinators: one screen design over two
// tables, keyed by document, each person with an assigned establishment. A
// change of a person's document is carried into the registered formularios.
#pragma once
#include "core/pantallas.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What tells the two screens apart.
struct DisenoPersonal {
    QString caption;            // "SUPERVISORES"
    QString tabla;              // person table
    QString mensajeBusca;       // prompt of the person search
    QString columnaRegistro;    // column of Registro that names the person
    QString palabra;            // "Supervisor": the word of the save's messages
    int label6X, label6W, text2X, label17W;
};

class frmPersonal : public QDialog, public Cargable {
    Q_OBJECT
public:
    frmPersonal(const DisenoPersonal& diseno, QWidget* parent);
    void load() override;
    void IniVar();              // browse state
    void Establec();            // the establishment search

    QString gdni;               // the document before editing

    QLineEdit* TxtDni;
    QLineEdit* Text1;           // paternal surname
    QLineEdit* Text2;           // maternal surname
    QLineEdit* Text3;           // given names
    QLineEdit* Text4;           // code of the assigned establishment
    QLineEdit* Label14;         // its name, display only
    QCheckBox* Check1;          // "DORVA"
    QPushButton* cmdBuscar;
    QPushButton* chameleonButton5;  // &Salir
    QPushButton* chameleonButton1;  // &Nuevo
    QPushButton* chameleonButton2;  // &Modificar
    QPushButton* chameleonButton3;  // &Buscar
    QPushButton* chameleonButton4;  // &Grabar

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void chameleonButton1_Click();  // &Nuevo
    void chameleonButton2_Click();  // &Modificar
    void chameleonButton3_Click();  // &Buscar
    void chameleonButton4_Click();  // &Grabar
    void chameleonButton5_Click();  // &Salir
    void TxtDni_Enter();
    void GrabaPersona();
    QList<QLineEdit*> cajas() const;

    DisenoPersonal m_diseno;
    bool m_modifica = false;

    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QLabel* Label5;
    QLabel* Label2;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label17;
};

class frmSupervisor : public frmPersonal {
    Q_OBJECT
public:
    explicit frmSupervisor(QWidget* parent = nullptr);
};

class frmVacunador : public frmPersonal {
    Q_OBJECT
public:
    explicit frmVacunador(QWidget* parent = nullptr);
};
