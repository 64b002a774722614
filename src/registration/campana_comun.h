// campana_comun.h — what the formulario entry screen (frmcampañaKELTO) and the
// deletion screen (frmcampañaKELTO_D1) have in common: the header they both
// show, the grid's frame, columns and floating editor, and the searches of a
// person, a district and a saved formulario. Each screen passes what differs.
#pragma once
#include <QDate>
#include <QRect>
#include <QString>

class QCheckBox;
class QColor;
class QComboBox;
class QDateEdit;
class QDialog;
class QFont;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace campana {

// A rectangle given in twips.
QRect Lugar(int x, int y, int w, int h);
// The font of the header's boxes and of the cell editor.
QFont FuenteCaja();
// The colour of a box the user may type into.
QColor ColorVentana();

// The header's controls, with the object names and captions both screens give
// them. Both screens inherit it, so the controls are their own members.
struct ControlesCabecera {
    QLabel* Label4 = nullptr;
    QLineEdit* txtcodigo = nullptr;
    QLineEdit* txtestablecimiento = nullptr;
    QPushButton* chameleonButton3 = nullptr;     // &E
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QLabel* Label58 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* DataComboInst = nullptr;
    QLabel* Label5 = nullptr;
    QDateEdit* DTPicker1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text5 = nullptr;
    QPushButton* chameleonButton9 = nullptr;     // &V
    QLabel* Label2 = nullptr;
    QLineEdit* TxtDni = nullptr;
    QLineEdit* txtsupervisor = nullptr;
    QPushButton* chameleonButton2 = nullptr;     // &S
    QLabel* Label6 = nullptr;                    // the first hint line
};
// Builds the header on `d`; the institution list is `anchoInstitucion` twips wide.
ControlesCabecera ConstruyeCabecera(QDialog* d, int anchoInstitucion);
// A hint line across the screen at `y` twips (red on light yellow).
QLabel* LineaAviso(QDialog* d, const char* name, int y);

// The grid "Grid1" at `r`: no editing of its own, no selection, fixed columns
// under a 500-twip caption row, no row captions.
QTableWidget* NuevaGrilla(QDialog* d, const QRect& r);
// The first `columnas` columns of the person rows (13 with the loaded-row
// marker, 12 without), their captions and widths; the ages are `anchoEdad`
// twips wide. Column 1 (the hidden document) stays hidden.
void ColumnasGrilla(QTableWidget* grid, int columnas, int anchoEdad);
// The person rows' height: as designed (`alto` pixels) when `filas` rows fit
// whole under the caption row, otherwise as much as lets them fit.
void AjustaAltoFilas(QTableWidget* grid, int filas, int alto);
// The floating cell editor "Text7", hidden.
QLineEdit* NuevoEditor(QDialog* d);
// Puts the editor over the cell `it`, `dx` pixels to the right of its corner.
void ColocaEditor(QLineEdit* editor, QTableWidget* grid, QTableWidgetItem* it, int dx);

// The institution code chosen in the list ("" when none).
QString CodigoInstitucion(const QComboBox* lista);
void PonInstitucion(QComboBox* lista, const QString& codigo);
// Sets the picker without running its change handler.
void PonFecha(QDateEdit* picker, const QDate& d);

// The search of saved formularios: establishment code, type, name, number,
// date; fills gResultado and tells whether a row was chosen. Throws DbError.
// PreparaBusquedaFormularios fills its search block without showing it.
// (The person, district and establishment searches are core's: busqueda::.)
void PreparaBusquedaFormularios();
bool BuscaFormularioRegistrado(QWidget* parent);
// A typed document: the person's name in `n`, or both boxes emptied when no
// person in `tabla` has it. An empty document changes nothing.
void RefrescaNombre(QLineEdit* d, QLineEdit* n, const QString& tabla);

}  // namespace campana
