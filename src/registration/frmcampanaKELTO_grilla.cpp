// frmcampanaKELTO_grilla.cpp — the grid of person rows: its layout and
// colours, the keys that move through it, the district pick, and the
// floating cell editor Text7 that confirms each typed cell.
#include "registration/frmcampanaKELTO.h"

#include "core/busqueda.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "platform/action.h"
#include "platform/seams.h"
#include "platform/widgets.h"
#include "registration/campana_comun.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>

using namespace registro;

namespace {
constexpr quint32 kFilaPar = 0x00E0E0E0;
constexpr quint32 kFilaImpar = 0x00FFFFFF;
constexpr quint32 kCeldaActual = 0x00C0FFFF;
constexpr quint32 kCeldaVacia = 0x00C0C0FF;   // a required cell left empty

const QString kObligatorios = QString::fromUtf8("Debe registrarse los datos obligatorios,verifique...!!!");

bool en(int tecla, std::initializer_list<std::pair<int, int>> rangos) {
    for (auto [desde, hasta] : rangos)
        if (tecla >= desde && tecla <= hasta) return true;
    return false;
}
}  // namespace

// ---------------------------------------------------------------------------
// Layout and cells (rows are numbered as the screen numbers them: 1 upward)
// ---------------------------------------------------------------------------

void frmcampañaKELTO::FormateaGrilla() {
    const QSignalBlocker bloqueo(Grid1);
    Grid1->setUpdatesEnabled(false);
    Grid1->setRowCount(0);
    NumFilas = NumFilasBase;
    asegurFilas(NumFilas - 1);
    // A fresh grid shows its first row and has no current cell yet: the first
    // move into it (the supervisor's Enter puts it on row 1's document) enters
    // a cell, with its hint and colour.
    Grid1->setCurrentIndex(QModelIndex());
    Grid1->scrollToTop();
    Grid1->horizontalScrollBar()->setValue(0);
    Grid1->setUpdatesEnabled(true);
    FilaActual = 1;
}

// Column 0 is as wide as a two-digit row number needs, and the district
// column gives up what the whole row lacks to fit beside the vertical scroll
// bar, so that no column hides behind a horizontal one.
void frmcampañaKELTO::ajustaAnchos() {
    QStyleOptionViewItem op;
    op.initFrom(Grid1);
    op.font = Grid1->font();
    op.fontMetrics = Grid1->fontMetrics();
    op.text = QStringLiteral("99");
    op.features = QStyleOptionViewItem::HasDisplay;
    op.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const int linea = Grid1->showGrid() ? 1 : 0;
    const int numero = Grid1->style()->sizeFromContents(QStyle::CT_ItemViewItem, &op, QSize(), Grid1).width() + linea;
    Grid1->setColumnWidth(ColNro, qMax(Grid1->columnWidth(ColNro), numero));
    const int visible = Grid1->width() - 2 * Grid1->frameWidth() -
                        Grid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid1);
    int otras = 0;
    for (int c = 0; c < Grid1->columnCount(); ++c)
        if (c != ColDistrito && !Grid1->isColumnHidden(c)) otras += Grid1->columnWidth(c);
    Grid1->setColumnWidth(ColDistrito, qMin(Grid1->columnWidth(ColDistrito), visible - otras));
}

void frmcampañaKELTO::vaciaGrilla() { Grid1->clearContents(); }

// Lays out person rows up to `filas`: their number, the child order "00" and
// the stripes. A formulario with more rows than the code table's count makes
// the grid grow, so that none of its rows is lost.
void frmcampañaKELTO::asegurFilas(int filas) {
    const int antes = Grid1->rowCount();
    if (filas <= antes) return;
    Grid1->setRowCount(filas);
    NumFilas = filas + 1;
    for (int r = antes + 1; r <= filas; ++r) {
        auto* numero = new QTableWidgetItem(QString::number(r));
        numero->setFlags(Qt::NoItemFlags);
        numero->setBackground(QApplication::palette().color(QPalette::Button));
        numero->setForeground(QApplication::palette().color(QPalette::ButtonText));
        Grid1->setItem(r - 1, ColNro, numero);
        for (int c = 1; c <= NumColumnas; ++c) {
            auto* it = new QTableWidgetItem(c == ColOrden ? QStringLiteral("00") : QString());
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (c == ColEdadM || c == ColDosis) it->setTextAlignment(Qt::AlignCenter);
            it->setBackground(ui::colorBgr(colorFila(r)));
            Grid1->setItem(r - 1, c, it);
        }
    }
}

QString frmcampañaKELTO::celda(int fila, int col) const {
    const QTableWidgetItem* it = Grid1->item(fila - 1, col);
    return it ? it->text() : QString();
}

void frmcampañaKELTO::ponCelda(int fila, int col, const QString& texto) {
    if (QTableWidgetItem* it = Grid1->item(fila - 1, col)) it->setText(texto);
}

void frmcampañaKELTO::pintaCelda(int fila, int col, quint32 color) {
    if (QTableWidgetItem* it = Grid1->item(fila - 1, col)) it->setBackground(ui::colorBgr(color));
}

quint32 frmcampañaKELTO::colorCelda(int fila, int col) const {
    const QTableWidgetItem* it = Grid1->item(fila - 1, col);
    if (!it) return kFilaImpar;
    const QColor c = it->background().color();
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

quint32 frmcampañaKELTO::colorFila(int fila) const { return fila % 2 == 0 ? kFilaPar : kFilaImpar; }

int frmcampañaKELTO::filaActual() const { return Grid1->currentRow() + 1; }
int frmcampañaKELTO::colActual() const { return Grid1->currentColumn(); }

void frmcampañaKELTO::irACelda(int fila, int col) {
    if (fila < 1 || fila > NumFilas - 1) return;
    Grid1->setCurrentCell(fila - 1, col);
}

Grilla frmcampañaKELTO::grilla() const {
    Grilla g;
    g.reserve(NumFilas - 1);
    for (int r = 1; r <= NumFilas - 1; ++r) {
        FilaGrid f;
        for (int c = 0; c < kColumnasGrilla; ++c) f[c] = celda(r, c);
        g << f;
    }
    return g;
}

Contexto frmcampañaKELTO::contexto() const {
    Contexto ctx;
    ctx.maxGrupoRiesgo = MaxGrupoRiesgo;
    ctx.maxCoMorbilidad = MaxCoMorbilidad;
    ctx.diasEntreDosis = DiasEntreDosis;
    ctx.fechaVac = FormularioCargado ? FormularioCargado->fechaVac : DTPicker1->date();
    if (ModoFormulario == 1) ctx.cargado = FormularioCargado;
    return ctx;
}

// ---------------------------------------------------------------------------
// Entering and leaving cells, and the grid's focus
// ---------------------------------------------------------------------------

void frmcampañaKELTO::Grid1_EnterCell(int fila, int col) {
    const QString corrige = "Pulse [Backspace] para corregir o borrar";
    switch (col) {
    case ColDni:
        ponHint("Escribir Documento de Identidad (DNI) y luego pulse la tecla [Enter] para confirmar ", corrige);
        break;
    case ColOrden:
        ponHint(QString::fromUtf8("Escribir Orden de acuerdo el número de Hijo de la Madre, DNI: ") +
                    celda(fila, ColDni) + " y luego pulse la tecla [Enter] ",
                corrige);
        break;
    case ColUbigeo:
    case ColDistrito:
        ponHint(QString::fromUtf8("Pulse [F2] ó [Insert] ó [Enter] para Buscar o Corregir el Distrito de "
                                  "Residencia y luego pulse la tecla [Enter]"),
                QString());
        break;
    case ColEdadM:
        ponHint(QString::fromUtf8("Escribir la edad para el Sexo Masculino en el siguiente formato: nnA (para "
                                  "años), nnM (para meses) y luego pulse la tecla [Enter]"),
                corrige);
        break;
    case ColEdadF:
        ponHint(QString::fromUtf8("Escribir la edad para el Sexo Femenino en el siguiente formato: nnA (para "
                                  "años), nnM (para meses) y luego pulse la tecla [Enter]"),
                corrige);
        break;
    case ColMesGes:
        ponHint(QString::fromUtf8("Escribir el mes de gestación: 4 al 9 y luego pulse la tecla [Enter]"), corrige);
        break;
    case ColDosis:
        ponHint(QString::fromUtf8("Escribir el Nro. de Dosis: 1 ó 2 y luego pulse la tecla [Enter]"),
                QString::fromUtf8(" Para corregir escribir el Nro. de Dosis: 1 ó 2"));
        break;
    case ColRiesgo:
        ponHint(AyudaRiesgo(MaxGrupoRiesgo),
                QString::fromUtf8(" Para corregir escribir el código de Población en Riesgo"));
        break;
    case ColCoMor:
        ponHint(AyudaCoMorbilidad(MaxCoMorbilidad),
                QString::fromUtf8(" Para corregir escribir el código de Co-Morbilidad"));
        break;
    default:
        break;
    }
    if (col > ColNro) pintaCelda(fila, col, kCeldaActual);
}

// A required cell passed over empty in a row that has a document stays marked.
void frmcampañaKELTO::Grid1_LeaveCell(int fila, int col) {
    if (col <= ColNro) return;
    const bool marca = col > ColDni && col != ColCoMor && col != ColActual && celda(fila, col).isEmpty() &&
                       !celda(fila, ColDni).isEmpty();
    pintaCelda(fila, col, marca ? kCeldaVacia : colorFila(fila));
}

// The grid refuses the focus while the header lacks its references.
bool frmcampañaKELTO::Grid1_GotFocus() {
    if (m_enFocoGrilla) return true;
    QLineEdit* falta = nullptr;
    QString mensaje;
    if (txtcodigo->text().trimmed().isEmpty()) {
        falta = txtcodigo;
        mensaje = "Falta ingresar Establecimiento, verifique...!!!";
    } else if (Text4->text().trimmed().isEmpty()) {
        falta = Text4;
        mensaje = "Falta ingresar Vacunador, verifique...!!!";
    } else if (TxtDni->text().trimmed().isEmpty()) {
        falta = TxtDni;
        mensaje = "Falta ingresar Supervisor, verifique...!!!";
    }
    if (!falta) return true;
    m_enFocoGrilla = true;
    seams::sistema(this, mensaje);
    falta->setFocus();
    m_enFocoGrilla = false;
    return false;
}

// ---------------------------------------------------------------------------
// Keys on the grid
// ---------------------------------------------------------------------------

// Returns true when the key was handled here.
bool frmcampañaKELTO::Grid1_KeyDown(int tecla) {
    if (tecla == 13) {
        ui::runAction(this, [this] { enterEnGrilla(); });
        return true;
    }
    int largo = 0;
    bool abre = false;
    switch (colActual()) {
    case ColDni:
    case ColOrden:
        largo = colActual() == ColDni ? 8 : 2;
        abre = en(tecla, {{8, 8}, {48, 57}, {96, 105}});
        break;
    case ColUbigeo:
    case ColDistrito:
        if (tecla == 113 || tecla == 45) {
            ui::runAction(this, [this] { Invoca01(); });
            return true;
        }
        break;
    case ColEdadM:
    case ColEdadF:
        largo = 4;
        abre = en(tecla, {{8, 8}, {49, 57}, {96, 105}, {65, 65}, {77, 77}, {109, 109}, {127, 127}});
        break;
    case ColMesGes:
        largo = 1;
        abre = en(tecla, {{8, 8}, {52, 57}, {100, 105}});
        break;
    case ColDosis:
        largo = 1;
        abre = en(tecla, {{49, 50}, {97, 98}});
        break;
    case ColRiesgo:
        largo = 1;
        abre = en(tecla, {{49, 54}, {96, 105}});
        break;
    case ColCoMor:
        largo = 2;
        abre = en(tecla, {{49, 57}, {96, 105}});
        break;
    default:
        break;
    }
    if (largo > 0) Text7->setMaxLength(largo);
    if (!abre) return false;
    PoneDigitoCelda(tecla);
    EditaCelda();
    return true;
}

void frmcampañaKELTO::enterEnGrilla() {
    const int r = filaActual(), c = colActual();
    if (r < 1 || c < 1) return;
    if (r == NumFilas - 1) {
        enterEnUltimaFila(c);
        return;
    }
    if (c == ColMarca) {
        if (celda(r, ColMarca).isEmpty()) {
            seams::sistema(this, kObligatorios);
            return;
        }
        irACelda(r + 1, ColDni);
        Grid1->setFocus();
        return;
    }
    if (c == ColUbigeo || c == ColDistrito) {
        Invoca01();
        return;
    }
    if (celda(r, c).isEmpty() && c > ColDni) {
        if (c >= ColDosis) {
            seams::sistema(this, kObligatorios);
            return;
        }
        pintaCelda(r, c, kCeldaVacia);
        irACelda(r, c + 1);
        Grid1->setFocus();
        return;
    }
    pintaCelda(r, c, colorFila(r));
    if (c == ColCoMor) {
        irACelda(r + 1, ColDni);
        Grid1->setFocus();
        return;
    }
    const bool conDocumento = !celda(r, ColDni).isEmpty();
    std::optional<Veredicto> v;
    if (c == ColOrden && conDocumento) v = RevisaPersonaEnGrilla(sentencias(), grilla(), r, contexto());
    else if (c == ColDosis && conDocumento && celda(r, ColMarca).isEmpty())
        v = RevisaDosis(sentencias(), grilla(), r, contexto());
    if (v) {
        FilaActual = r;
        if (v->prefill) aplicaFila(r, *v->prefill, ColUbigeo, ColCoMor);
        if (!v->aceptado) {
            seams::sistema(this, v->mensaje, v->icono);
            return;
        }
    }
    irACelda(r, c + 1);
    Grid1->setFocus();
}

// The last row: no check, no colour.
void frmcampañaKELTO::enterEnUltimaFila(int c) {
    if (c == ColCoMor) {
        if (chameleonBGrabar->isEnabled()) chameleonBGrabar->setFocus();
        return;
    }
    if (c == ColUbigeo || c == ColDistrito) {
        Invoca01();
        return;
    }
    if (c == ColMarca) return;
    irACelda(filaActual(), c + 1);
    Grid1->setFocus();
}

// The district of residence, picked from the district search.
void frmcampañaKELTO::Invoca01() {
    if (!busqueda::Distrito(this, "DISTRITO DE RESIDENCIA")) return;
    const int r = filaActual();
    ponCelda(r, ColUbigeo, gResultado.value(0).toString());
    ponCelda(r, ColDistrito, gResultado.value(1).toString());
    if (colorCelda(r, colActual()) == kCeldaVacia) {
        pintaCelda(r, ColUbigeo, colorFila(r));
        pintaCelda(r, ColDistrito, colorFila(r));
    }
    irACelda(r, ColEdadM);
    Grid1->setFocus();
}

// ---------------------------------------------------------------------------
// The cell editor
// ---------------------------------------------------------------------------

void frmcampañaKELTO::PoneDigitoCelda(int tecla) {
    if (en(tecla, {{48, 57}})) Text7->setText(QString::number(tecla - 48));
    else if (en(tecla, {{96, 105}})) Text7->setText(QString::number(tecla - 96));
}

void frmcampañaKELTO::EditaCelda() {
    FilaActual = filaActual();
    ColActual = colActual();
    if (FilaActual < 1 || celda(FilaActual, ColNro).isEmpty()) return;
    colocaEditor();
    if (Text7->text().isEmpty()) Text7->setText(celda(FilaActual, ColActual));
    Text7->show();
    Text7->raise();
    Text7->setCursorPosition(Text7->text().size());
    Text7->setFocus();
}

// The editor covers the cell it edits.
void frmcampañaKELTO::colocaEditor() {
    campana::ColocaEditor(Text7, Grid1, Grid1->item(FilaActual - 1, ColActual), -1);
}

void frmcampañaKELTO::MuestraMensajeCelda(const QString& mensaje) {
    seams::sistema(this, mensaje);
    Text7->setSelection(0, Text7->text().size());
    Text7->setFocus();
}

// Returns true when the key was handled here (kept out of the editor).
bool frmcampañaKELTO::Text7_KeyPress(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        ui::runAction(this, [this] { confirmaEditor(); });
        return true;
    }
    const QString t = e->text();
    // Keys that type nothing are the box's own; so is Delete, although some
    // keyboards give it the character 127.
    if (t.isEmpty() || e->key() == Qt::Key_Delete) return false;
    const ushort k = t.at(0).unicode();
    if (k == 27 || k == 8 || k == 32 || k == 9) return false;
    if ((k >= 48 && k <= 57) || (k >= 65 && k <= 122 && k != 96)) {
        if (TeclaCelda(ColActual, t.at(0))) return false;
        QApplication::beep();
        return true;
    }
    // Any other key writes the editor's text as it stands and moves on; the
    // save runs every cell rule again. A loaded row whose document or order
    // changes this way loses its marker too, so that the lookups against
    // Registro no longer pass it over as the row that was loaded.
    const QString valor = Text7->text().toUpper();
    if ((ColActual == ColDni || ColActual == ColOrden) && celda(FilaActual, ColMarca) == QLatin1String("1") &&
        valor.trimmed() != celda(FilaActual, ColActual))
        ponCelda(FilaActual, ColMarca, QString());
    ponCelda(FilaActual, ColActual, valor);
    CierraCelda();
    return true;
}

// Enter in the editor: the column's rules, then the value into the cell.
// Returns false when the value was refused (the editor stays open).
bool frmcampañaKELTO::confirmaEditor() {
    const int c = ColActual;
    const bool conReglas = c == ColDni || c == ColOrden || (c >= ColEdadM && c <= ColCoMor);
    if (conReglas) {
        const Veredicto v = ConfirmaCelda(sentencias(), grilla(), FilaActual, c, Text7->text(), contexto());
        if (v.prefill) aplicaFila(FilaActual, *v.prefill, ColUbigeo, ColCoMor);
        if (v.vaciaMarca) ponCelda(FilaActual, ColMarca, QString());
        if (!v.aceptado) {
            aplicaVeredicto(v);
            return false;
        }
        ponCelda(FilaActual, c, v.valor);
    }
    CierraCelda();
    return true;
}

// A refused cell: the editor keeps what the rule leaves in it.
void frmcampañaKELTO::aplicaVeredicto(const Veredicto& v) {
    Text7->setText(v.editor);
    if (v.mensajeCelda) {
        MuestraMensajeCelda(v.mensaje);
        return;
    }
    seams::sistema(this, v.mensaje, v.icono);
}

void frmcampañaKELTO::aplicaFila(int fila, const FilaGrid& f, int desde, int hasta) {
    for (int c = desde; c <= hasta; ++c) ponCelda(fila, c, f[c]);
}

// After a cell is written: its colour, the next cell, the editor put away.
void frmcampañaKELTO::CierraCelda() {
    const int r = filaActual(), c = colActual();
    if (colorCelda(r, c) == kCeldaVacia) pintaCelda(r, c, colorFila(FilaActual));
    else if (celda(FilaActual, ColActual).isEmpty()) pintaCelda(r, c, kCeldaVacia);

    int siguiente;
    if (r != NumFilas - 1) {
        if (c == NumColumnas || c == ColCoMor) {
            ++FilaActual;
            siguiente = ColDni;
        } else {
            siguiente = ColActual + 1;
        }
    } else {
        siguiente = ColActual == ColCoMor ? ColCoMor : qMin(ColActual + 1, NumColumnas);
    }
    irACelda(FilaActual, siguiente);
    Text7->clear();
    Text7->hide();
    Grid1->setFocus();
}
