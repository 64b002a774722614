// pantallacarnets.h — what the card query screen and the card correction
// screen share: the heading, the two modes with their frames, the search
// boxes, the jornada and "Por ..." options, the result grid with its caption,
// the progress display and the buttons "&Salir", "&Exportar" and the run.
#pragma once
#include "core/pantallas.h"
#include "queries/carnets.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class RowsModel;

class PantallaCarnets : public QDialog, public Cargable {
    Q_OBJECT
public:
    void load() override;

    // Handlers, one per control event.
    void Option4_Click();       // "Consultar"
    void Option5_Click();       // "Duplicados"
    void Option6_Click();       // "Nº Carnet"
    void Option7_Click();       // "Nombres y Apellidos"
    void Option1_Click();       // "1ra Jornada"
    void Option2_Click();       // "2da Jornada"
    void Option3_Click();       // "3ra Jornada"
    void chameleonButton1_Click();      // "&Salir"
    void chameleonButton2_Click();      // the run
    void chameleonButton3_Click();      // "&Exportar"

    // The grid's caption, shown in the bar above it.
    QString tituloGrilla() const;
    // The rows the grid shows, in the grid's columns.
    const RowsModel* modelo() const { return m_modelo; }
    // The statement of the last run, run again by a refresh.
    const carnets::Sentencia& sentenciaGuardada() const { return m_guardada; }

    QLabel* Label1;
    QRadioButton* Option4;
    QRadioButton* Option5;
    QGroupBox* Frame1;          // "Jornada"
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QRadioButton* Option9;
    QGroupBox* Frame2;          // the search boxes
    QLabel* Label2;
    QComboBox* DataCombo1;
    QLineEdit* Text1;
    QLabel* Label3;
    QLineEdit* Text2;
    QLabel* Label4;
    QLineEdit* Text3;
    QGroupBox* Frame3;          // "Por ..."
    QRadioButton* Option6;
    QRadioButton* Option7;
    QRadioButton* Option8;
    QLabel* DataGrid1_Caption;
    QTableView* DataGrid1;
    QProgressBar* ProgressBar1;
    QLabel* Label6;
    QPushButton* chameleonButton1;
    QPushButton* chameleonButton3;
    QPushButton* chameleonButton2;

protected:
    PantallaCarnets(const char* nombre, const QString& titulo, carnets::Columnas columnas, int anchoTwips,
                    int altoTwips, const QString& textoEjecutar, QWidget* parent);
    void reject() override;

    // What the screens add to the shared handling.
    virtual void alConsultar() {}       // after the switch to consult mode
    virtual void alDuplicados() {}      // after the switch to duplicates mode

    void vaciaGrilla();
    // Runs the statement and shows its rows; no rows empties the grid and
    // says so. Returns true when rows came back. A failure is told in the
    // "Sistema" box and leaves the grid as it was.
    bool muestraFilas(const carnets::Sentencia& s);
    void avance(int valor);
    void ocultaProgreso();
    void ponTitulo(const QString& titulo);

    carnets::Columnas m_columnas;
    RowsModel* m_modelo;
    carnets::Sentencia m_guardada;

private:
    carnets::Modo modo() const;
    carnets::Jornada jornada() const;
    carnets::Por por() const;
    void Text1_LostFocus();
};
