// frmcampanaKELTO_D1_grilla.cpp — the deletion screen's grid: its layout,
// colours, keys, the district pick and the floating cell editor. What is typed
// here stays on the screen; nothing of it is ever stored.
#include "registration/frmcampanaKELTO_D1.h"

#include "core/busqueda.h"
#include "core/globales.h"
#include "platform/action.h"
#include "platform/seams.h"
#include "platform/widgets.h"
#include "registration/campana_comun.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace {

// kGris and kBlanco are the two row colours that colorFila alternates between. kFalta is compared
// by exact value in colorCelda checks, so it must stay distinct from both.
constexpr quint32 kGris = 0x00E0E0E0;
constexpr quint32 kBlanco = 0x00FFFFFF;
constexpr quint32 kFalta = 0x00C0C0FF;      // a cell marked as missing
// The screen's colour value is kept under its own role beside the brush. colorCelda can then
// compare it with kFalta exactly instead of reading a QColor back from the background.
constexpr int kRolColor = Qt::UserRole + 1;  // the cell's colour as the screen knows it
const QFont kFuenteNumero("Arial", 8);       // the row numbers

}  // namespace

// ---------------------------------------------------------------------------
// Layout and cells
// ---------------------------------------------------------------------------

void frmcampañaKELTO_D1::vaciaGrilla() { Grid1->clearContents(); }

// Screen rows are 1-based and NumFilas counts the caption row, so screen row r lives in table row
// r-1. For example, NumFilas = 3 gives two table rows holding screen rows 1 and 2. Items are
// created only where missing and are not editable, so all typing goes through the Text7 editor.
void frmcampañaKELTO_D1::FormateaGrilla() {
    // Repaints are held off while every cell is styled, then released once at the end.
    Grid1->setUpdatesEnabled(false);
    // One more column than NumColumnas, because column 0 holds the row numbers.
    campana::ColumnasGrilla(Grid1, NumColumnas + 1, 900);
    // qMax keeps the row count from going negative when NumFilas is 0.
    Grid1->setRowCount(qMax(0, NumFilas - 1));
    for (int r = 1; r < NumFilas; ++r) {
        for (int c = 0; c <= NumColumnas; ++c) {
            auto* item = Grid1->item(r - 1, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                Grid1->setItem(r - 1, c, item);
            }
            // Columns 6 and 9 are centred in every row.
            if (c == 6 || c == 9) item->setTextAlignment(Qt::AlignCenter);
            if (c == 0) {
                item->setText(QString::number(r));
                item->setFont(kFuenteNumero);   // two digits fit the narrow column
                item->setBackground(QApplication::palette().color(QPalette::Button));
                continue;
            }
            // Column 3 starts each row as "00"; the other data cells keep whatever text they had.
            if (c == 3) item->setText(QStringLiteral("00"));
            // pintaCelda takes the screen row, so r reaches table row r-1 built above.
            pintaCelda(r, c, colorFila(r));
        }
    }
    Grid1->setUpdatesEnabled(true);
    // The current cell is the last one, but the person sees the grid from its
    // first row and column: making it current does not scroll the grid, now
    // or when the screen is shown.
    Grid1->setAutoScroll(false);
    // Guarded so a grid with no data rows never gets a current cell at table row -1.
    if (NumFilas > 1) Grid1->setCurrentCell(NumFilas - 2, NumColumnas);
    Grid1->setAutoScroll(true);
    Grid1->scrollToTop();
    Grid1->horizontalScrollBar()->setValue(0);
    // The editor's remembered row goes back to the first data row.
    FilaActual = 1;
}

// A missing item reads as empty text, so row 0, rows past the end and cleared cells all look blank
// to callers.
QString frmcampañaKELTO_D1::celda(int fila, int col) const {
    const auto* item = Grid1->item(fila - 1, col);
    return item ? item->text() : QString();
}

void frmcampañaKELTO_D1::ponCelda(int fila, int col, const QString& texto) {
    // Writing to a cell without an item does nothing.
    if (auto* item = Grid1->item(fila - 1, col)) item->setText(texto);
}

void frmcampañaKELTO_D1::pintaCelda(int fila, int col, quint32 color) {
    auto* item = Grid1->item(fila - 1, col);
    if (!item) return;
    item->setData(kRolColor, color);
    item->setBackground(ui::colorBgr(color));
}

quint32 frmcampañaKELTO_D1::colorCelda(int fila, int col) const {
    const auto* item = Grid1->item(fila - 1, col);
    // A missing item reports white, so it never counts as marked with kFalta.
    return item ? item->data(kRolColor).toUInt() : kBlanco;
}

// Even rows are grey and odd rows white, for example row 2 grey and row 3 white.
quint32 frmcampañaKELTO_D1::colorFila(int fila) { return fila % 2 == 0 ? kGris : kBlanco; }

// With no current cell, currentRow() is -1, so this gives 0, which callers reject with r < 1.
int frmcampañaKELTO_D1::filaActual() const { return Grid1->currentRow() + 1; }
int frmcampañaKELTO_D1::colActual() const { return Grid1->currentColumn(); }

void frmcampañaKELTO_D1::irACelda(int fila, int col) {
    // Row 0 and rows past the last are ignored; the column is passed through unchecked.
    if (fila >= 1 && fila < NumFilas) Grid1->setCurrentCell(fila - 1, col);
}

// A snapshot of every data row from row 1, kColumnasGrilla cells each, that the eliminacion checks
// read.
eliminacion::Grilla frmcampañaKELTO_D1::grilla() const {
    eliminacion::Grilla g;
    for (int r = 1; r < NumFilas; ++r) {
        eliminacion::Fila f;
        for (int c = 0; c < eliminacion::kColumnasGrilla; ++c) f[size_t(c)] = celda(r, c);
        g << f;
    }
    return g;
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

bool frmcampañaKELTO_D1::eventFilter(QObject* obj, QEvent* ev) {
    // The hint line follows the focus of any control with a hint, before that control's own
    // handling, and never consumes the event.
    if (ev->type() == QEvent::FocusIn && m_hints.contains(obj)) Label6->setText(m_hints.value(obj));
    if (obj == Grid1) {
        // A refused focus is swallowed, so the grid does not keep it while a header box is being
        // focused.
        if (ev->type() == QEvent::FocusIn && Grid1_GotFocus()) return true;
        if (ev->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(ev);
            if (Grid1_KeyDown(ui::virtualKey(ke))) return true;
            // Keys that move the current cell are the grid's own; a refused
            // character does nothing.
            const QString t = ke->text();
            // Returning false lets the grid handle keys without text, such as arrows, and Tab.
            return !t.isEmpty() && t != QLatin1String("\t");
        }
    } else if (obj == Text7) {
        // Text7_KeyPress returning false lets the box type the character as usual.
        if (ev->type() == QEvent::KeyPress) return Text7_KeyPress(static_cast<QKeyEvent*>(ev));
    } else if (ev->type() == QEvent::FocusOut) {
        // Leaving a header box refreshes what depends on it: the establishment name or the
        // person's name by document.
        if (obj == txtcodigo) txtcodigo_LostFocus();
        else if (obj == Text4) documento_LostFocus(Text4, Text5, "T_Vacunador");
        else if (obj == TxtDni) documento_LostFocus(TxtDni, txtsupervisor, "Integrante");
    }
    return QDialog::eventFilter(obj, ev);
}

// The grid takes the focus only under a complete header.
bool frmcampañaKELTO_D1::Grid1_GotFocus() {
    // The message box and setFocus can send the grid another FocusIn; the flag stops that from
    // raising a second message. Boxes are checked in order, and only the first empty one is
    // reported.
    if (m_enFocoGrilla) return false;
    struct Falta { QLineEdit* caja; const char* mensaje; };
    const Falta faltas[] = {{txtcodigo, "Falta ingresar Establecimiento, verifique...!!!"},
                            {Text4, "Falta ingresar Vacunador, verifique...!!!"},
                            {TxtDni, "Falta ingresar Supervisor, verifique...!!!"}};
    for (const Falta& f : faltas) {
        if (!f.caja->text().trimmed().isEmpty()) continue;
        m_enFocoGrilla = true;
        seams::sistema(this, QString::fromUtf8(f.mensaje));
        f.caja->setFocus();
        m_enFocoGrilla = false;
        return true;
    }
    return false;
}

bool frmcampañaKELTO_D1::Grid1_KeyDown(int tecla) {
    const int r = filaActual();
    const int c = colActual();
    if (r < 1) return false;
    // ultima marks the last data row, which Enter treats differently below.
    const bool ultima = r == NumFilas - 1;
    const bool distrito = c == 4 || c == 5;

    // Enter in a district column (4 or 5) opens the district search only when column 2 of the row
    // holds a value.
    if (tecla == 13) {
        if (distrito) {
            if (!celda(r, 2).isEmpty()) {
                Invoca01();
                UbigeoElegido = 0;
            }
        } else if (c == NumColumnas) {
            // From the last column, Enter goes to column 2 of the next row. On the last row it
            // goes to E&liminar, if that button is enabled.
            if (!ultima) irACelda(r + 1, 2);
            else if (chameleonButton5->isEnabled()) chameleonButton5->setFocus();
        } else {
            if (!ultima) {
                // Leaving a cell on any row but the last repaints it. It is marked missing when it
                // is empty, lies past column 2 and its row has column 2 filled; otherwise it gets
                // the row colour.
                if (celda(r, c).isEmpty() && c > 2 && !celda(r, 2).isEmpty()) pintaCelda(r, c, kFalta);
                else pintaCelda(r, c, colorFila(r));
            }
            irACelda(r, c + 1);
        }
        return true;
    }
    // Keys 113 and 45 open the district search from columns 4 and 5 without needing column 2.
    if ((tecla == 113 || tecla == 45) && distrito) {
        Invoca01();
        UbigeoElegido = 0;
        return true;
    }
    // The editor's length limit is set only when the column gives a positive one; otherwise the
    // previous limit stays.
    if (const int largo = eliminacion::LargoEditor(c); largo > 0) Text7->setMaxLength(largo);
    if (eliminacion::AbreEditor(c, tecla)) {
        // Key 8 opens the editor empty; EditaCelda then fills it with the cell's current text.
        if (tecla == 8) Text7->clear();
        else Text7->setText(eliminacion::PoneDigitoCelda(tecla));
        EditaCelda();
        return true;
    }
    return false;
}

void frmcampañaKELTO_D1::Invoca01() {
    const int r = filaActual();
    // A database error is shown and counts as no choice. UbigeoElegido is set to 1 either way, and
    // both callers put it back to 0.
    const bool elegido = [this] {
        try {
            return busqueda::Distrito(this, "DISTRITO DE PROCEDENCIA");
        } catch (const DbError& e) {
            seams::sistema(this, e.message(), QMessageBox::Critical);
            return false;
        }
    }();
    UbigeoElegido = 1;
    if (!elegido) return;
    const int c = colActual();
    // The first two result fields fill columns 4 and 5 of the row where the search started.
    ponCelda(r, 4, gResultado.value(0).toString());
    ponCelda(r, 5, gResultado.value(1).toString());
    // Only the current cell's mark is checked, but both district cells return to the row colour.
    if (colorCelda(r, c) == kFalta) {
        pintaCelda(r, 4, colorFila(r));
        pintaCelda(r, 5, colorFila(r));
    }
    irACelda(r, 6);
    Grid1->setFocus();
}

// ---------------------------------------------------------------------------
// The cell editor
// ---------------------------------------------------------------------------

void frmcampañaKELTO_D1::EditaCelda() {
    // The position is stored so the editor's result goes to the cell it opened on, even if the
    // grid's current cell changes meanwhile.
    FilaActual = filaActual();
    ColActual = colActual();
    // Rows without a number in column 0 never open the editor.
    if (FilaActual < 1 || celda(FilaActual, 0).isEmpty()) return;
    campana::ColocaEditor(Text7, Grid1, Grid1->item(FilaActual - 1, ColActual), +1);
    // Text seeded by Grid1_KeyDown is kept; only an empty editor takes the cell's text.
    if (Text7->text().isEmpty()) Text7->setText(celda(FilaActual, ColActual));
    Text7->show();
    Text7->raise();
    Text7->setCursorPosition(int(Text7->text().size()));
    Text7->setFocus();
}

void frmcampañaKELTO_D1::MuestraMensajeCelda(const QString& mensaje) {
    seams::sistema(this, mensaje);
    // The rejected value is selected so the next keystroke replaces it.
    Text7->setSelection(0, int(Text7->text().size()));
    Text7->setFocus();
}

bool frmcampañaKELTO_D1::Text7_KeyPress(QKeyEvent* e) {
    const QString t = e->text();
    if (t.isEmpty()) return false;                 // keys without a character edit as in any box
    const QChar ch = t.at(0);
    const int code = ch.unicode();
    if (code == 13) {
        ui::runAction(this, [&] {
            // ConfirmaCelda checks the value against the whole grid and the two maximums. A
            // failure puts its editor text back and keeps the editor open; a success writes the
            // returned value.
            const auto v = eliminacion::ConfirmaCelda(gConexion, grilla(), FilaActual, ColActual, Text7->text(),
                                                      MaxGrupoRiesgo, MaxCoMorbilidad);
            if (!v) {
                Text7->setText(v.editor);
                MuestraMensajeCelda(v.mensaje);
            } else {
                escribeYTermina(v.valor);
            }
        });
        return true;
    }
    if (code == 27) {
        cancelaEdicion();
        return true;
    }
    if ((code >= 48 && code <= 57) || (code >= 65 && code <= 122 && code != 96)) {
        if (eliminacion::TeclaCelda(ColActual, ch)) return false;
        QApplication::beep();
        return true;
    }
    // Backspace, space and delete edit the text normally.
    if (code == 8 || code == 32 || code == 127) return false;
    // Any other character ends the edit without being typed. For example, "ab" followed by '.'
    // writes "AB".
    escribeYTermina(Text7->text().toUpper());
    return true;
}

void frmcampañaKELTO_D1::escribeYTermina(const QString& valor) {
    ponCelda(FilaActual, ColActual, valor);
    // A cell marked missing returns to the row colour whatever is written; otherwise an empty
    // result marks it missing.
    if (colorCelda(FilaActual, ColActual) == kFalta) pintaCelda(FilaActual, ColActual, colorFila(FilaActual));
    else if (celda(FilaActual, ColActual).isEmpty()) pintaCelda(FilaActual, ColActual, kFalta);
    // From the last column the editor moves to column 2 of the next row; the last cell of the last
    // row stays put.
    if (FilaActual < NumFilas - 1 && ColActual == NumColumnas) irACelda(FilaActual + 1, 2);
    else if (ColActual < NumColumnas) irACelda(FilaActual, ColActual + 1);
    Text7->clear();
    Text7->hide();
    Grid1->setFocus();
}

void frmcampañaKELTO_D1::cancelaEdicion() {
    // Escape in column 2 also empties that cell; in other columns the cell keeps its text.
    if (ColActual == 2) ponCelda(FilaActual, 2, QString());
    irACelda(FilaActual, ColActual);
    Text7->clear();
    Text7->hide();
    Grid1->setFocus();
}
