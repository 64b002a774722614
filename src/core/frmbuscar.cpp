/*
 * Implements the two search dialogs. load reads the search block's globals (field count, items,
 * prompt, titles, widths), runs the search statement into a RowsModel that reads further rows as
 * the grid scrolls, then sizes the columns and enables the list. Text reaches the search box only
 * through the key filter, which upper-cases each key and admits a fixed set of characters; each
 * change sets an in-memory row filter on the model instead of running the statement again.
 * Accepting copies the current row's first m_n values into gResultado, and cancelling fills it
 * with m_n invalid values; both end in done, which stops the model's reading.
 */
#include "core/frmbuscar.h"

#include "core/busqueda.h"
#include "core/controles.h"
#include "core/globales.h"
#include "platform/action.h"
#include "platform/rowsmodel.h"
#include "platform/seams.h"
#include "platform/textnumber.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>
#include <QTimer>

namespace {


QString item(int k) {
    // k runs from 0 to 7 only: load bounds m_n to 8 before calling this.
    const QVariant* campos[8] = {&gCampo1, &gCampo2, &gCampo3, &gCampo4, &gCampo5, &gCampo6, &gCampo7, &gCampo8};
    return campos[k]->toString().trimmed();
}

// The key filter of the search box: the typed character upper-cased, and
// whether it may go in (Windows-1252 codes).
bool admitida(QChar c) {
    const int code = c.unicode();
    if (code == 0xD1) return true;                    // Ñ
    if (code >= 48 && code <= 57) return true;
    if (code >= 65 && code <= 122 && code != 96) return true;
    return code == 45 || code == 32;
}

}  // namespace

QString NombreEnResultado(const QString& item) {
    // "d.CDes_Dist as Distrito" gives "Distrito" and "d.CDes_Dist" gives "CDes_Dist"; with no dot,
    // lastIndexOf gives -1 and mid(0) keeps the whole name.
    static const QRegularExpression alias("\\s+as\\s+(\\S+)\\s*$", QRegularExpression::CaseInsensitiveOption);
    const auto m = alias.match(item);
    if (m.hasMatch()) return m.captured(1);
    const QString t = item.trimmed();
    return t.mid(t.lastIndexOf('.') + 1);
}

BusquedaBase::BusquedaBase(QWidget* parent, const char* name, int altoTwips, int dy) : QDialog(parent) {
    setObjectName(name);
    ui::preparaPantalla(this, QString(), 8670, altoTwips);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* Shape1 = Control<QFrame>(this, "Shape1", {}, EnTwips(0, 240 + dy, 8655, 495));
    Shape1->setStyleSheet("#Shape1 { border: 1px solid #808080; border-radius: 8px; background: #E6FDFD; }");

    Label1 = Control<QLabel>(this, "Label1", {}, EnTwips(240, 360 + dy, 2600, 285));
    Label1->setFont(QFont("Arial", 8));
    QPalette p = Label1->palette();
    p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Highlight));
    Label1->setPalette(p);

    txtbusca = Control<QLineEdit>(this, "txtbusca", {}, EnTwips(2880, 360 + dy, 5655, 285));
    txtbusca->setFont(QFont("Arial", 8));
    // Nothing but the key filter puts text in the box.
    txtbusca->setAttribute(Qt::WA_InputMethodEnabled, false);
    // With no context menu, nothing can be pasted through it; the middle-button release is eaten
    // in eventFilter for the same reason.
    txtbusca->setContextMenuPolicy(Qt::NoContextMenu);
    // The filter sees each key press before the line edit does, so TeclaBusca decides what gets
    // typed.
    txtbusca->installEventFilter(this);
    connect(txtbusca, &QLineEdit::textChanged, this, &BusquedaBase::txtbusca_Change);

    lblCaption = Control<QLabel>(this, "lblCaption", {}, EnTwips(0, 840 + dy, 8655, 255));
    lblCaption->setAlignment(Qt::AlignCenter);
    lblCaption->setAutoFillBackground(true);
    lblCaption->setStyleSheet("#lblCaption { background: #808080; color: white; font-weight: bold; }");

    modelo = new RowsModel(this);
    // Rows that cannot be read on are told, and the list is left as a
    // statement that fails at once leaves it: a pick list with rows missing
    // would hide the ones the user looks for.
    connect(modelo, &RowsModel::readFailed, this, [this](const QString& error) {
        seams::sistema(this, error, QMessageBox::Critical);
        modelo->setRows(ResultSet());
        ConfiguraGrilla();
        HabilitaLista();
    });
    DataGrid1 = Control<QTableView>(this, "DataGrid1", {}, EnTwips(0, 1095 + dy, 8655, 3240));
    DataGrid1->setModel(modelo);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->verticalHeader()->setDefaultSectionSize(20);
    DataGrid1->installEventFilter(this);
    // A double-click accepts the current row, as Enter in the grid does.
    connect(DataGrid1, &QTableView::doubleClicked, this, [this] { Acepta(); });

    auto boton = [this, altoTwips](const char* n, const QString& texto, int x) {
        // A dialog taller than 5205 twips (frmbuscarF, at 5325) drops its buttons by 120 twips,
        // the same shift its dy gives the other controls.
        auto* b = Boton(this, n, texto, EnTwips(x, 4440 + (altoTwips > 5205 ? 120 : 0), 855, 735));
        b->setFont(QFont("Lucida Console", 8));
        b->setStyleSheet("QPushButton:hover { background: #E0E0E0; font-weight: bold; }");
        return b;
    };
    cmdaceptar = boton("cmdaceptar", "&Aceptar", 6840);
    CmdSalir = boton("CmdSalir", "&Salir", 7800);
    connect(cmdaceptar, &QPushButton::clicked, this, &BusquedaBase::Acepta);
    connect(CmdSalir, &QPushButton::clicked, this, &BusquedaBase::Cancela);
}

void BusquedaBase::load() {
    setWindowTitle(Titulo());
    ui::centra(this);
    Label1->setText(gMensaje);
    // An out-of-range count is clamped: 0, or text that is not a number (toInt gives 0), gives 1,
    // and 12 gives 8.
    m_n = qBound(1, gNroCampos.toInt(), 8);
    m_items.clear();
    for (int k = 0; k < m_n; ++k) m_items << item(k);
    {
        // Blocking signals keeps clearing the box from running txtbusca_Change before the new rows
        // are read.
        const QSignalBlocker b(txtbusca);
        txtbusca->clear();
    }
    // A filter left over from an earlier opening is removed before the new rows arrive.
    modelo->setFilter({});
    LeeFilas();
}

// Runs the statement of the search block and shows its first rows; the
// grid reads the rest as it scrolls.
void BusquedaBase::LeeFilas() {
    // When runAction returns false, the model is given an empty set, so no rows from an earlier
    // search remain.
    if (!ui::runAction(this, [this] { modelo->setQuery(gConexion, SentenciaBusqueda(m_items, gTablas)); }))
        modelo->setRows(ResultSet());
    ConfiguraGrilla();
    HabilitaLista();
}

void BusquedaBase::ConfiguraGrilla() {
    lblCaption->setText(gTituloBusca);
    QStringList titulos;
    // A missing title comes back from value() as an empty string.
    for (int k = 0; k < m_n; ++k) titulos << gTitulos.value(k).toString();
    modelo->setHeaders(titulos);
    for (int k = 0; k < modelo->columnCount(); ++k) {
        // A width of zero or less hides the column, as does a missing one; columns from m_n on are
        // always hidden because they are never returned in gResultado.
        const int ancho = int(textnumber::Val(gAnchos.value(k).toString()));
        DataGrid1->setColumnHidden(k, k >= m_n || ancho <= 0);
        if (k < m_n && ancho > 0) DataGrid1->setColumnWidth(k, ui::twips(ancho));
    }
    AnchosSegunContenido();
}

// A column grows to its heading and its widest value, so that neither shows
// cut. When the columns then pass the list's width, the ones that the
// caller made wider than they need give up their spare room first.
void BusquedaBase::AnchosSegunContenido() {
    QHeaderView* cabecera = DataGrid1->horizontalHeader();
    const QAbstractItemView* vista = DataGrid1;
    QList<int> visibles, necesario;
    int total = 0;
    for (int k = 0; k < modelo->columnCount(); ++k) {
        if (DataGrid1->isColumnHidden(k)) continue;
        // A worked case: visible widths 150 and 300 that need 60 and 280, with 400 available. The
        // total of 450 is 50 over, so the first column gives up min(90, 50) = 50 and drops to 100;
        // the total reaches 400 and the loop stops.
        const int n = qMax(cabecera->sectionSizeHint(k), vista->sizeHintForColumn(k));
        if (n > DataGrid1->columnWidth(k)) DataGrid1->setColumnWidth(k, n);
        visibles << k;
        necesario << n;
        total += DataGrid1->columnWidth(k);
    }
    // The room is the grid's width minus both frame borders and one vertical scrollbar, so the
    // columns fit even when the scrollbar shows.
    const int disponible = DataGrid1->width() - 2 * DataGrid1->frameWidth() -
                           DataGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, DataGrid1);
    for (int i = 0; i < visibles.size() && total > disponible; ++i) {
        const int k = visibles[i];
        const int cede = qMin(DataGrid1->columnWidth(k) - necesario[i], total - disponible);
        // A column already at its needed width, including one widened to it above, has nothing to
        // give up.
        if (cede <= 0) continue;
        DataGrid1->setColumnWidth(k, DataGrid1->columnWidth(k) - cede);
        total -= cede;
    }
}

void BusquedaBase::HabilitaLista() {
    const bool hay = modelo->rowCount() > 0;
    cmdaceptar->setEnabled(hay);
    DataGrid1->setEnabled(hay);
    if (hay) {
        int col = 0;
        while (col < modelo->columnCount() - 1 && DataGrid1->isColumnHidden(col)) ++col;
        DataGrid1->setCurrentIndex(modelo->index(0, col));
    }
}

int BusquedaBase::ColumnaBusca() const {
    const QString busca = gCampoBusca.toString().trimmed();
    // The field is first matched against the select items as written, then by its name in the
    // result. For example, "t.CDes_Dist" misses an item written "CDes_Dist" but matches the result
    // column "CDes_Dist". Gives -1 when neither matches.
    for (int k = 0; k < m_items.size(); ++k)
        if (m_items[k].compare(busca, Qt::CaseInsensitive) == 0) return k;
    const QString nombre = NombreEnResultado(busca);
    const QStringList columnas = modelo->allRows().columns;
    for (int k = 0; k < columnas.size(); ++k)
        if (columnas[k].compare(nombre, Qt::CaseInsensitive) == 0) return k;
    return -1;
}

// The rows narrow to those whose filtered column holds the typed text, as
// plain text without regard to case, among the rows read so far and those
// read on as the grid scrolls; an empty box shows every row read so far
// again, without running the statement once more.
void BusquedaBase::txtbusca_Change() {
    const QString texto = txtbusca->text().trimmed();
    if (texto.isEmpty()) {
        modelo->setFilter({});
        ConfiguraGrilla();
        HabilitaLista();
        return;
    }
    const int col = ColumnaBusca();
    const bool prefijo = PorPrefijo();
    modelo->setFilter([col, prefijo, texto](const Row& r) {
        // When no column was found, every row is filtered out, which disables the list.
        if (col < 0) return false;
        const QString valor = RowsModel::display(r[col]);
        // For frmbuscarF on the code column, "01" keeps "0105" but not "1001"; otherwise "01" may
        // appear anywhere in the value.
        return prefijo ? valor.startsWith(texto, Qt::CaseInsensitive) : valor.contains(texto, Qt::CaseInsensitive);
    });
    // Disables Aceptar and the grid when no row passes the filter, and otherwise puts the cursor
    // on the first row.
    HabilitaLista();
}

void BusquedaBase::Acepta() {
    if (modelo->rowCount() == 0) return;
    // With no current index, the first row is taken.
    int fila = DataGrid1->currentIndex().isValid() ? DataGrid1->currentIndex().row() : 0;
    const Row& r = modelo->rowAt(fila);
    gResultado.clear();
    // Only the first m_n values go back: the columns the caller described.
    for (int k = 0; k < m_n; ++k) gResultado << r[k];
    done(QDialog::Accepted);
}

void BusquedaBase::Cancela() {
    gResultado.clear();
    // Element 0 holds no value, which is how the caller tells that the search was cancelled.
    for (int k = 0; k < m_n; ++k) gResultado << QVariant();
    done(QDialog::Rejected);
}

// Esc reaching the dialog is routed through Cancela, so gResultado is reset just as "&Salir"
// resets it.
void BusquedaBase::reject() { Cancela(); }

// A closed dialog keeps no statement open on the connection.
void BusquedaBase::done(int r) {
    // Both Acepta and Cancela end here, so reading stops whichever way the dialog closes.
    modelo->stopReading();
    QDialog::done(r);
}

void BusquedaBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus goes to the box after the base show, so the user can type at once.
    txtbusca->setFocus();
}

bool BusquedaBase::TeclaBusca(QKeyEvent* ke) {
    // Down moves to the grid only when there are rows; the key is eaten either way, so the line
    // edit never sees it.
    if (ke->key() == Qt::Key_Down) {
        if (modelo->rowCount() > 0) DataGrid1->setFocus();
        return true;
    }
    // Tab moves between the controls as anywhere else; it types nothing.
    if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) return false;
    const QString t = ke->text();
    // Returning false lets the line edit handle arrows, Home, End and Delete (127) as usual.
    if (t.isEmpty() || t.at(0).unicode() == 127) return false;    // keys that type nothing
    const QChar c = t.at(0);
    // 27 is Esc, which cancels; 13 is Enter, which selects the current row and moves focus to the
    // grid without accepting, so a second Enter there accepts through eventFilter.
    if (c.unicode() == 27) {
        Cancela();
        return true;
    }
    if (c.unicode() == 13) {
        if (DataGrid1->isEnabled()) {
            DataGrid1->selectRow(DataGrid1->currentIndex().isValid() ? DataGrid1->currentIndex().row() : 0);
            DataGrid1->setFocus();
        }
        return true;
    }
    // Backspace goes to the line edit, so it still deletes.
    if (c.unicode() == 8) return false;
    // ñ (0xF1) becomes Ñ and ASCII is upper-cased; other non-ASCII characters are kept as typed
    // and then refused. For example, "a" goes in as "A", while "é" brings a beep.
    const QChar mayuscula = (c.unicode() == 0xF1) ? QChar(0xD1) : (c.unicode() < 128 ? c.toUpper() : c);
    if (!admitida(mayuscula)) {
        QApplication::beep();
        return true;
    }
    // Inserted at the cursor; textChanged then runs txtbusca_Change.
    txtbusca->insert(QString(mayuscula));
    return true;
}

bool BusquedaBase::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == txtbusca) {
        if (ev->type() == QEvent::KeyPress) return TeclaBusca(static_cast<QKeyEvent*>(ev));
        if (ev->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(ev)->button() == Qt::MiddleButton)
            return true;
    } else if (obj == DataGrid1 && ev->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        // In the grid, Esc cancels and Return or Enter accepts the current row; other keys move
        // through it as usual.
        if (ke->key() == Qt::Key_Escape) {
            Cancela();
            return true;
        }
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            Acepta();
            return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}

// ---- frmbuscar ----

frmbuscar::frmbuscar(QWidget* parent) : BusquedaBase(parent, "frmbuscar", 5205, 0) {}

QString frmbuscar::Titulo() const { return "Busquedad " + gTituloBusca; }

// ---- frmbuscarF ----

frmbuscarF::frmbuscarF(QWidget* parent) : BusquedaBase(parent, "frmbuscarF", 5325, 120) {
    Label2 = Control<QLabel>(this, "Label2",
                             QString::fromUtf8("Hacer Clic sobre la cabecera de la columna para cambiar tipo de búsqueda"),
                             EnTwips(0, 0, 8655, 255));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setStyleSheet("#Label2 { color: #FF0000; background: #FFFFC0; border: 1px solid black; "
                          "font: bold 8pt 'Arial'; }");
    // The prompt keeps the dy shift (480 twips down), but it moves left and narrows, the box
    // widens, and the prompt turns bold.
    Label1->setGeometry(EnTwips(120, 480, 2400, 285));
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    txtbusca->setGeometry(EnTwips(2520, 480, 6015, 285));
    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmbuscarF::DataGrid1_HeadClick);
}

QString frmbuscarF::Titulo() const { return "Busqueda"; }

bool frmbuscarF::PorPrefijo() const {
    // Matching by prefix applies only while the filtered field is gCampo1, the code column.
    return gCampoBusca.toString().trimmed().compare(gCampo1.toString().trimmed(), Qt::CaseInsensitive) == 0;
}

void frmbuscarF::DataGrid1_HeadClick(int columna) {
    // Clearing the box runs txtbusca_Change with empty text, which drops the filter before the
    // field switches. Column 0 selects the code, and any other column selects gCampo2.
    txtbusca->clear();
    if (columna == 0) {
        Label1->setText(QString::fromUtf8(" Ingrese Código a Buscar : "));
        gCampoBusca = gCampo1;
    } else {
        Label1->setText(" Ingrese  Distrito a Buscar : ");
        gCampoBusca = gCampo2;
    }
    txtbusca->setFocus();
}
