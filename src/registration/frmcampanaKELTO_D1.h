// frmcampanaKELTO_D1.h — the formulario deletion screen: the registration
// screen's header over a twelve-column grid, where a saved formulario is found,
// shown and deleted whole, its key logged in RegisEli for the level above.
// Nothing typed on this screen is stored: "&Grabar" and "&Nuevo" stay hidden.
//
// The class is spelled in ASCII so that moc reads it; the screen's object
// name and its name in the registry of screens stay "frmcampañaKELTO_D1", and
// the code may name the class that way too (the alias below).
#pragma once
#include "core/pantallas.h"
#include "registration/campana_comun.h"
#include "registration/reglas_d1.h"

#include <QDialog>
#include <QHash>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

class frmcampanaKELTO_D1 : public QDialog, public Cargable, private campana::ControlesCabecera {
    Q_OBJECT
public:
    explicit frmcampanaKELTO_D1(QWidget* parent = nullptr);
    void load() override;     // runs at every opening

    // The formulario on the screen, remembered when its rows were loaded:
    // the deletion works on this key, never on a header edited afterwards.
    const std::optional<eliminacion::Formulario>& formularioCargado() const { return FormularioCargado; }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // ---- construction ----
    void construyeCabecera();
    void construyeGrilla();
    void construyeBotones();
    void conecta();

    // ---- states ----
    void BotonGraCan();
    void BotonNueMod();
    void BLOQUEA();
    void DESBLOQUEA();
    void ponCargado(std::optional<eliminacion::Formulario> f);

    // ---- header ----
    bool Text3_Enter();
    bool txtcodigo_Enter();
    void txtcodigo_LostFocus();
    void BuscaEstablecimiento();
    bool BuscaNombrePorDni(QLineEdit* d, QLineEdit* n, const QString& tabla, bool supervisor);
    void documento_LostFocus(QLineEdit* d, QLineEdit* n, const QString& tabla);
    bool buscaPersona(QLineEdit* d, QLineEdit* n, const QString& tabla, const QString& mensaje,
                      const QString& titulo);
    void siguienteDePersona(QLineEdit* d, bool supervisor);
    void chameleonButton9_Click();
    void chameleonButton2_Click();
    QString codigoInstitucion() const;
    void ponInstitucion(const QString& codigo);
    void ponFecha(const QDate& d);     // sets the picker without running its Change

    // ---- grid and cell editor (frmcampanaKELTO_D1_grilla.cpp) ----
    void FormateaGrilla();
    void vaciaGrilla();
    QString celda(int fila, int col) const;
    void ponCelda(int fila, int col, const QString& texto);
    void pintaCelda(int fila, int col, quint32 color);
    quint32 colorCelda(int fila, int col) const;
    static quint32 colorFila(int fila);
    int filaActual() const;
    int colActual() const;
    void irACelda(int fila, int col);
    bool Grid1_GotFocus();
    bool Grid1_KeyDown(int tecla);
    void Invoca01();
    void EditaCelda();
    void MuestraMensajeCelda(const QString& mensaje);
    bool Text7_KeyPress(QKeyEvent* e);
    void escribeYTermina(const QString& valor);
    void cancelaEdicion();
    eliminacion::Grilla grilla() const;

    // ---- the formulario ----
    void chameleonButton12_Click();    // &Buscar
    void CargaFormulario();
    void chameleonButton6_Click();     // M&odificar
    void chameleonButton8_Click();     // &Cancelar
    void chameleonButton1_Click();     // Sali&r
    void chameleonButton5_Click();     // E&liminar Formulario
    void reiniciaTrasEliminar();
    void DTPicker1_Change();

    // ---- controls, named as the screen names them ----
    // the header (Label4 .. Label6) comes from campana::ControlesCabecera
    QTableWidget* Grid1;
    QLineEdit* Text7;
    QTableView* DataGrid1;             // hidden by the load; not used
    QPushButton* chameleonButton1;     // Sali&r
    QPushButton* chameleonBGrabar;     // &Grabar: hidden, no action
    QPushButton* chameleonButton7;     // &Nuevo: hidden
    QPushButton* chameleonButton6;     // M&odificar
    QPushButton* chameleonButton12;    // &Buscar
    QPushButton* chameleonButton8;     // &Cancelar
    QPushButton* chameleonButton5;     // E&liminar Formulario
    QPushButton* chameleonButton11;    // never shown

    QHash<QObject*, QString> m_hints;  // the hint line of each control's focus

    // ---- form variables ----
    int ModoFormulario = 0;            // 0 browsing, 1 modify
    int NumFilas = 1;                  // grid rows, caption row included
    int NumColumnas = eliminacion::kUltimaColumna;
    int FilaActual = 0;
    int ColActual = 0;
    int MaxCoMorbilidad = 0;
    int MaxGrupoRiesgo = 0;
    int UbigeoElegido = 0;
    QString UbigeoEstablecimiento;
    std::optional<eliminacion::Formulario> FormularioCargado;

    bool m_enFocoGrilla = false;       // a message of the grid's focus check is up
};

using frmcampañaKELTO_D1 = frmcampanaKELTO_D1;
