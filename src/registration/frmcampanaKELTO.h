// frmcampanaKELTO.h — the formulario entry screen: the header of a formulario
// (establishment, number, institution type, date, vaccinator, supervisor) over
// the grid of its person rows, the floating cell editor, and the buttons that
// start, find, load, modify, clear and save a formulario.
//
// The class is spelled in ASCII so that moc reads it; the screen's object
// name and its name in the registry of screens stay "frmcampañaKELTO", and
// the code may name the class that way too (the alias below).
#pragma once
#include "core/pantallas.h"
#include "registration/campana_comun.h"
#include "registration/reglas.h"
#include "registration/sentencias.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class frmcampanaKELTO : public QDialog, public Cargable, private campana::ControlesCabecera {
    Q_OBJECT
public:
    explicit frmcampanaKELTO(QWidget* parent = nullptr);
    void load() override;     // runs at every opening

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    // ---- construction (frmcampanaKELTO.cpp) ----
    void construyeCabecera();
    void construyeGrilla();
    void construyeBotones();
    void conecta();

    // ---- states ----
    void BotonGraCan();
    void BotonNueMod();
    void BLOQUEA();
    void DESBLOQUEA();
    void bloqueaClave(bool bloqueada);
    void ponHint(const QString& linea1, const QString& linea2);
    void muestraHintDe(QObject* control);

    // ---- header (frmcampanaKELTO_cabecera.cpp) ----
    void ResaltaCampo(QLineEdit* box);
    bool Text3_Enter();
    bool txtcodigo_Enter();
    void txtcodigo_LostFocus();
    std::optional<QString> nombreEstablecimiento(const QString& codigo) const;
    void BuscaEstablecimiento();
    bool BuscaVacunador();
    bool BuscaSupervisor();
    bool BuscaNombrePorDni(QLineEdit* d, QLineEdit* n, const QString& tabla, bool supervisor);
    void documento_LostFocus(QLineEdit* d, QLineEdit* n, const QString& tabla);
    void siguienteDePersona(QLineEdit* d, bool supervisor);
    void chameleonButton9_Click();
    void chameleonButton2_Click();
    QString codigoInstitucion() const;
    void ponInstitucion(const QString& codigo);

    // ---- grid (frmcampanaKELTO_grilla.cpp) ----
    void FormateaGrilla();
    void ajustaAnchos();
    void vaciaGrilla();
    void asegurFilas(int filas);
    QString celda(int fila, int col) const;
    void ponCelda(int fila, int col, const QString& texto);
    void pintaCelda(int fila, int col, quint32 color);
    quint32 colorCelda(int fila, int col) const;
    quint32 colorFila(int fila) const;
    int filaActual() const;          // the grid's current row, 1-based
    int colActual() const;
    void irACelda(int fila, int col);
    void Grid1_EnterCell(int fila, int col);
    void Grid1_LeaveCell(int fila, int col);
    bool Grid1_GotFocus();
    bool Grid1_KeyDown(int tecla);
    void enterEnGrilla();
    void enterEnUltimaFila(int c);
    void Invoca01();
    void EditaCelda();
    void PoneDigitoCelda(int tecla);
    void MuestraMensajeCelda(const QString& mensaje);
    void colocaEditor();
    bool Text7_KeyPress(QKeyEvent* e);
    bool confirmaEditor();
    void CierraCelda();
    void aplicaVeredicto(const registro::Veredicto& v);
    void aplicaFila(int fila, const registro::FilaGrid& f, int desde, int hasta);
    registro::Grilla grilla() const;
    registro::Contexto contexto() const;
    // The statements of the rules and of the save, kept while the screen is open.
    registro::Sentencias& sentencias();

    // ---- the formulario (frmcampanaKELTO_formulario.cpp) ----
    void chameleonButton12_Click();    // &Buscar
    void CargaFormulario();
    void chameleonButton6_Click();     // M&odificar
    void chameleonButton7_Click();     // &Nuevo
    void chameleonButton8_Click();     // &Cancelar
    void chameleonButton4_Click();     // E&liminar (one row)
    void chameleonButton1_Click();     // Sali&r
    void DTPicker1_Change();
    void chameleonBGrabar_Click();     // &Grabar
    // The header that passed the checks before the question; none when the
    // save stops there.
    std::optional<registro::Cabecera> revisaAntesDeGrabar();
    void enfocaRechazo(const registro::Rechazo& r);
    void reiniciaTrasGrabar();
    void muestraCuentaDelDia();
    registro::Cabecera cabecera() const;
    void ponFecha(const QDate& d);     // sets the picker without running its Change

    // ---- controls, named as the screen names them ----
    // the header (Label4 .. Label6) comes from campana::ControlesCabecera
    QLabel* Label7;
    QTableWidget* Grid1;
    QLineEdit* Text7;
    QPushButton* chameleonButton1;     // Sali&r
    QPushButton* chameleonBGrabar;     // &Grabar
    QPushButton* chameleonButton7;     // &Nuevo
    QPushButton* chameleonButton6;     // M&odificar
    QPushButton* chameleonButton12;    // &Buscar
    QPushButton* chameleonButton8;     // &Cancelar
    QPushButton* chameleonButton4;     // E&liminar
    QPushButton* chameleonButton11;    // never shown

    // ---- form variables ----
    int ModoFormulario = 0;            // 0 new formulario, 1 a saved one being modified
    int NumFilas = 1;                  // grid rows, caption row included
    int NumFilasBase = 1;              // NumFilas as the code table gives it
    int NumColumnas = 12;
    int FilaActual = 0;
    int ColActual = 0;
    int MaxCoMorbilidad = 0;
    int MaxGrupoRiesgo = 0;
    int DiasEntreDosis = 28;
    std::optional<QDate> FechaInicioJornada;   // none: no campaign period is active
    // The formulario on the screen while it is modified: every later step
    // works on this key, never on a header edited after the load.
    std::optional<registro::ClaveFormulario> FormularioCargado;
    // Its number and establishment, kept (and their boxes locked) for the
    // loads that a change of the date runs, also after one found nothing.
    std::optional<registro::ClaveFormulario> ClaveFija;

    bool m_enFocoGrilla = false;       // a message of the grid's focus check is up
    std::unique_ptr<registro::Sentencias> m_sentencias;
};

using frmcampañaKELTO = frmcampanaKELTO;
