// frmReporte.h — the pre-printed formulario prints: format A1 or A2, campaign
// day, vaccination dates, level, formulario range, dose and vaccinator;
// "&Vista Previa" prints the registered persons on the formulario's layout.
// The screen also carries the district consolidation and the age-group tally
// of its level and dates, which no control of it starts.
#pragma once
#include "core/pantallas.h"
#include "reports/impresos.h"
#include "reports/nivelreporte.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmReporte : public QDialog, public Cargable, public nivel::Marco {
    Q_OBJECT
public:
    explicit frmReporte(QWidget* parent = nullptr);
    void load() override;

    void Option6_Click();
    void Option7_Click();
    void Option8_Click();
    void Option9_Click();
    void Option10_Click();
    void chameleonButton3_Click();
    void DTPicker1_Change();
    void chameleonButton1_Click();
    void lvButtons_H1_Click();
    // Operations that no control starts.
    void MuestraConsolidadoDistrito();
    void LlenaFormulario3();

    // The choices as the report rules read them (the vaccinator left out).
    impresos::Eleccion eleccion() const;
    // The checks of a run, with their messages, and what it runs; false when
    // a check refused it.
    bool ArmaReporte(impresos::Seleccion& s);
    bool ArmaConsolidadoDistrito(impresos::Seleccion& s);

    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QDateEdit* DTPicker1;
    QDateEdit* DTPicker2;
    QGroupBox* Frame1;
    QRadioButton* Option4;
    QRadioButton* Option5;
    QGroupBox* Frame2;
    QRadioButton* Option6;
    QRadioButton* Option7;
    QRadioButton* Option8;
    QGroupBox* Frame3;
    QLabel* Label6;
    QLineEdit* Text1;
    QLabel* Label9;
    QLineEdit* Text2;
    QGroupBox* Frame4;
    QRadioButton* OptDosis[4];
    QGroupBox* Frame5;
    QRadioButton* Option10;
    QRadioButton* Option9;
    QLabel* Label8;
    QLineEdit* Text4;
    QLabel* Label7;
    QLineEdit* Text3;
    QPushButton* chameleonButton3;
    QGroupBox* Frame6;
    QGroupBox* Frame7;
    QPushButton* chameleonButton1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void Jornada(const QString& codigo);
    bool NroFormulario_Enter(QLineEdit* box, QWidget* siguiente);
    bool Text4_Enter();
    void Text4_LostFocus();
    void BuscaVacunador();
    bool FechasValidas();
    FiltraNivel* m_nivel = nullptr;
    bool m_revisando = false;     // the screen sets the dates, or a date message is showing
};
