// campana_comun.cpp — what the formulario entry and deletion screens share.
#include "registration/campana_comun.h"

#include "core/busqueda.h"
#include "core/controles.h"
#include "core/modulo.h"
#include "core/pantallas.h"
#include "platform/campofecha.h"
#include "platform/formats.h"
#include "platform/widgets.h"
#include "registration/formulario_guardado.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace campana {

// Every position on both screens is given in twips and converted by EnTwips, so the coordinates
// below stay in the units the screens were laid out in.
QRect Lugar(int x, int y, int w, int h) { return EnTwips(x, y, w, h); }

QFont FuenteCaja() { return QFont("Arial Unicode MS", 8, QFont::Bold); }

// Taken from the application palette's Base colour, so it follows the current theme rather than a
// fixed value.
QColor ColorVentana() { return QApplication::palette().color(QPalette::Base); }

namespace {

// Every caption of the header uses Arial 8; Control names the label, sets its text and places it
// at `r`.
QLabel* etiqueta(QDialog* d, const char* name, const QString& text, const QRect& r) {
    auto* l = Control<QLabel>(d, name, text, r);
    l->setFont(QFont("Arial", 8));
    return l;
}

// A `largo` of 0 keeps Qt's default maximum length. `centrada` false left-aligns the name boxes
// (txtestablecimiento, Text5, txtsupervisor), which are read-only and filled from a search.
QLineEdit* caja(QDialog* d, const char* name, const QRect& r, int largo, bool centrada = true) {
    auto* e = Control<QLineEdit>(d, name, {}, r);
    e->setFont(FuenteCaja());
    if (largo > 0) e->setMaxLength(largo);
    if (centrada) e->setAlignment(Qt::AlignCenter);
    return e;
}

// With autoDefault off, a focused button does not become the dialog's default. Enter typed in a
// box then goes to that box's own handler instead of clicking a button.
QPushButton* boton(QDialog* d, const char* name, const QString& text, const QRect& r) {
    auto* b = Control<QPushButton>(d, name, text, r);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

ControlesCabecera ConstruyeCabecera(QDialog* d, int anchoInstitucion) {
    ControlesCabecera c;
    c.Label4 = etiqueta(d, "Label4", "Establecimiento de Salud :", Lugar(120, 120, 2415, 255));
    c.txtcodigo = caja(d, "txtcodigo", Lugar(2520, 120, 975, 330), 15);
    c.txtestablecimiento = caja(d, "txtestablecimiento", Lugar(3480, 120, 3495, 330), 0, false);
    c.txtestablecimiento->setReadOnly(true);
    c.chameleonButton3 = boton(d, "chameleonButton3", "&E", Lugar(7080, 120, 615, 315));
    // Check1 shares Label4's place but stays hidden, checked and disabled, so it holds a fixed
    // state rather than a choice the user makes.
    c.Check1 = Control<QCheckBox>(d, "Check1", "&DORVA", Lugar(120, 120, 855, 255));
    c.Check1->setChecked(true);
    c.Check1->setEnabled(false);
    c.Check1->hide();
    // Check2 only needs its object name: it gets no caption or geometry because it is never shown
    // here.
    c.Check2 = new QCheckBox(d);
    c.Check2->setObjectName("Check2");
    c.Check2->hide();
    c.Label58 = etiqueta(d, "Label58", QString::fromUtf8("Nº "), Lugar(12480, 120, 375, 375));
    c.Label58->setFont(QFont("Century Gothic", 14, QFont::Bold));
    // The formulario number takes at most 6 characters, the width of a stored number such as
    // "000012".
    c.Text3 = caja(d, "Text3", Lugar(13080, 120, 1575, 405), 6);
    c.Text3->setFont(QFont("Arial Unicode MS", 12, QFont::Bold));

    c.Label1 = etiqueta(d, "Label1", QString::fromUtf8("Tipo de Institución :"), Lugar(120, 480, 1935, 255));
    // Each screen passes its own width for the list; the entry screen passes 3495 twips.
    c.DataComboInst = Control<QComboBox>(d, "DataComboInst", {}, Lugar(2520, 480, anchoInstitucion, 330));
    c.DataComboInst->setFont(QFont("Arial", 8));   // the labels' font: the whole placeholder fits
    c.DataComboInst->setPlaceholderText(QString::fromUtf8("-- Seleccione un Tipo de Institución --"));

    c.Label5 = etiqueta(d, "Label5", QString::fromUtf8("Fecha de Vacunación :"), Lugar(120, 840, 1935, 255));
    c.DTPicker1 = Control<ui::CampoFecha>(d, "DTPicker1", {}, Lugar(2520, 840, 1815, 375));
    // The control is built as a ui::CampoFecha but kept as a QDateEdit*, so it is cast back to set
    // the name its messages use.
    static_cast<ui::CampoFecha*>(c.DTPicker1)->setNombre(QString::fromUtf8("Fecha de Vacunación"));
    c.DTPicker1->setFont(QFont("Century Gothic", 11, QFont::Bold));

    c.Label3 = etiqueta(d, "Label3", "Ape. y Nomb. del Vacunador :", Lugar(120, 1200, 3255, 255));
    c.Text4 = caja(d, "Text4", Lugar(2520, 1200, 1095, 330), 8);
    c.Text5 = caja(d, "Text5", Lugar(3600, 1200, 3375, 330), 0, false);
    c.Text5->setReadOnly(true);
    c.chameleonButton9 = boton(d, "chameleonButton9", "&V", Lugar(7080, 1200, 615, 330));
    c.Label2 = etiqueta(d, "Label2", "Ape. y Nom. Supervisor :", Lugar(7800, 1200, 2415, 255));
    c.TxtDni = caja(d, "TxtDni", Lugar(9960, 1200, 975, 330), 8);
    c.txtsupervisor = caja(d, "txtsupervisor", Lugar(10920, 1200, 3255, 330), 0, false);
    c.txtsupervisor->setReadOnly(true);
    c.chameleonButton2 = boton(d, "chameleonButton2", "&S", Lugar(14280, 1200, 615, 330));

    // Only the first hint line is shared; the entry screen adds a second one, Label7, at 2040
    // twips.
    c.Label6 = LineaAviso(d, "Label6", 1680);
    return c;
}

QLabel* LineaAviso(QDialog* d, const char* name, int y) {
    auto* l = etiqueta(d, name, QString(), Lugar(0, y, 14775, 345));
    l->setAlignment(Qt::AlignCenter);
    l->setFont(QFont("Arial", 12, QFont::Bold));
    l->setStyleSheet("background-color: #FFFFC0; color: #FF0000;");
    return l;
}

QTableWidget* NuevaGrilla(QDialog* d, const QRect& r) {
    auto* g = Control<QTableWidget>(d, "Grid1", {}, r);
    // The grid edits nothing itself; cells are typed through the floating editor from NuevoEditor.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    g->horizontalHeader()->setFixedHeight(ui::twips(500));
    g->horizontalHeader()->setHighlightSections(false);
    return g;
}

// titulos and anchos both hold 13 entries. `columnas` is clamped to 0..13, so 12 drops the
// trailing marker column and any larger value gives 13. Column 1 is 0 twips wide and also hidden.
void ColumnasGrilla(QTableWidget* grid, int columnas, int anchoEdad) {
    const QStringList titulos = {"", "DNI", "  DNI ", "Orden (Hijo)", "  Ubigeo  ",
                                 "  Distrito de Residencia  ", " Edad M ", " Edad F ", "  Mes Gest.  ",
                                 QString::fromUtf8("  NºDosis  "), "  Pob. Riesgo  ", "  Co-Morbilidad  ", ""};
    const int anchos[] = {300, 0, 1300, 1300, 1000, 4500, anchoEdad, anchoEdad, 900, 800, 1200, 1400, 300};
    columnas = qBound(0, columnas, int(std::size(anchos)));
    grid->setColumnCount(columnas);
    grid->setHorizontalHeaderLabels(titulos.mid(0, columnas));
    for (int c = 0; c < columnas; ++c) grid->setColumnWidth(c, ui::twips(anchos[c]));
    grid->setColumnHidden(1, true);
}

// Example: a grid 400 px high with a 1 px frame and a 33 px header, for 20 rows, gives
// (400-2-33)/20 = 18. A designed `alto` of 19 becomes 18. The minimum section size is lowered so
// it cannot push the default back up. qMax keeps at least 1 px when the grid is too small.
void AjustaAltoFilas(QTableWidget* grid, int filas, int alto) {
    if (filas <= 0) return;
    QHeaderView* cabecera = grid->horizontalHeader();
    // This is the height the header will have once laid out: its size hint clamped to its minimum
    // and maximum, which is the fixed height when one is set.
    const int altoCabecera =
        qMin(qMax(cabecera->minimumHeight(), cabecera->sizeHint().height()), cabecera->maximumHeight());
    const int caben = (grid->height() - 2 * grid->frameWidth() - altoCabecera) / filas;
    alto = qMax(1, qMin(alto, caben));
    QHeaderView* filasCab = grid->verticalHeader();
    filasCab->setMinimumSectionSize(qMin(filasCab->minimumSectionSize(), alto));
    filasCab->setDefaultSectionSize(alto);
}

QLineEdit* NuevoEditor(QDialog* d) {
    auto* e = new QLineEdit(d);
    e->setObjectName("Text7");
    e->setFont(FuenteCaja());
    ui::pinta(e, ui::colorBgr(0x00C0E0FF));
    // Only typed keys reach the cell: a pasted text would be written by the
    // keys that write the editor's text as it stands.
    ui::bloqueaPegado(e);
    // It stays hidden until ColocaEditor puts it over a cell.
    e->hide();
    return e;
}

void ColocaEditor(QLineEdit* editor, QTableWidget* grid, QTableWidgetItem* it, int dx) {
    if (!it) return;
    // The grid scrolls first so the cell's rectangle lies in the visible viewport. That rectangle
    // is then mapped from viewport coordinates to the editor's parent, raised 1 px and widened by
    // 2 px so the editor covers the cell's borders. A null item does nothing.
    grid->scrollToItem(it);
    const QRect r = grid->visualItemRect(it);
    const QPoint p = grid->viewport()->mapTo(editor->parentWidget(), r.topLeft());
    editor->setGeometry(p.x() + dx, p.y() - 1, r.width() + 2, r.height() + 2);
}

QString CodigoInstitucion(const QComboBox* lista) {
    // An index of -1 (placeholder shown) gives "" rather than the data of any row.
    return lista->currentIndex() < 0 ? QString() : lista->currentData().toString();
}

// findData returns -1 for a code not in the list, which clears the choice back to the placeholder.
void PonInstitucion(QComboBox* lista, const QString& codigo) { lista->setCurrentIndex(lista->findData(codigo)); }

void PonFecha(QDateEdit* picker, const QDate& d) {
    // Blocks dateChanged until the blocker leaves scope, so handlers connected to it, such as the
    // entry screen's DTPicker1_Change, do not run for this set.
    const QSignalBlocker bloqueo(picker);
    picker->setDate(d);
}

void PreparaBusquedaFormularios() {
    PreparaBusqueda(registro::CamposFormulariosRegistrados(), registro::TablasFormulariosRegistrados(),
                    {"1100", "1500", "3200", "1100", "1200"},
                    {QString::fromUtf8("Código"), "Tipo", "Establecimiento", QString::fromUtf8("Nº Formulario"),
                     QString::fromUtf8("F. Vacunación")},
                    "Ingrese Establecimiento a Buscar:", "FORMULARIOS REGISTRADOS", "CNom_Est");
}

bool BuscaFormularioRegistrado(QWidget* parent) {
    // The search block must be filled before the "frmbuscar" screen is shown. The choice is read
    // only after it returns.
    PreparaBusquedaFormularios();
    pantallas::muestra(QStringLiteral("frmbuscar"), parent);
    return BusquedaElegida();
}

void RefrescaNombre(QLineEdit* d, QLineEdit* n, const QString& tabla) {
    const QString dni = d->text().trimmed();
    if (dni.isEmpty()) return;
    const QVariant nombre = NombrePorDni(tabla, dni);
    // An unknown document is cleared together with its name, so no document stays on screen
    // without a person behind it.
    if (SinFila(nombre)) {
        d->clear();
        n->clear();
    } else {
        n->setText(nombre.toString());
    }
}

}  // namespace campana
