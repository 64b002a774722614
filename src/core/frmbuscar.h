// frmbuscar.h — the search dialogs. A calling screen describes the list in the
// search block (gNroCampos, gCampo1.., gTablas, gAnchos, gTitulos, gMensaje,
// gTituloBusca, gCampoBusca), opens the dialog modally and reads the chosen
// row from gResultado: element 0 holds no value when the user cancelled.
// The statement comes only from the program's code; what the user types
// narrows the loaded rows in memory and never enters the SQL.
#pragma once
#include "core/pantallas.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class RowsModel;
class Row;

// What both dialogs share; frmbuscar and frmbuscarF differ in their layout,
// their title and how the code column is matched.
class BusquedaBase : public QDialog, public Cargable {
    Q_OBJECT
public:
    void load() override;

    QLabel* Label1;          // the prompt
    QLineEdit* txtbusca;
    QTableView* DataGrid1;
    QPushButton* cmdaceptar;
    QPushButton* CmdSalir;
    QLabel* lblCaption;      // the list's caption
    RowsModel* modelo;

    void Acepta();
    void Cancela();

protected:
    BusquedaBase(QWidget* parent, const char* name, int altoTwips, int dy);
    // True when typing matches the beginning of the filtered column.
    virtual bool PorPrefijo() const { return false; }
    virtual QString Titulo() const = 0;
    void txtbusca_Change();
    void LeeFilas();
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void reject() override;      // Esc cancels
    void done(int r) override;
    void showEvent(QShowEvent* event) override;

private:
    void ConfiguraGrilla();
    void AnchosSegunContenido();
    void HabilitaLista();
    int ColumnaBusca() const;
    bool TeclaBusca(QKeyEvent* ke);
    QStringList m_items;
    int m_n = 0;
};

class frmbuscar : public BusquedaBase {
    Q_OBJECT
public:
    explicit frmbuscar(QWidget* parent = nullptr);

protected:
    QString Titulo() const override;
};

// The district search: a click on a column's header switches the filtered
// column between the code (matched from its beginning) and the name.
class frmbuscarF : public BusquedaBase {
    Q_OBJECT
public:
    explicit frmbuscarF(QWidget* parent = nullptr);
    QLabel* Label2;
    void DataGrid1_HeadClick(int columna);

protected:
    QString Titulo() const override;
    bool PorPrefijo() const override;
};

// The name under which an item of the select list comes back: its alias
// when it has one, else the column name without its table.
QString NombreEnResultado(const QString& item);
