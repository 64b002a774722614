/*
 * Shows the compliance screen for a date range and a scope of all establishments, one network, or
 * one micro-network, and runs its reports. "Vista Previa" checks the dates and the scope, builds
 * the filter with cumplimiento::ArmaSeleccion and runs the report file of the chosen detail; when
 * that report finds no data, it falls back to an Excel export of the listing under the same
 * condition. The crosstab path, started by Ejecutar (hidden at load) or by elegir, asks
 * cruzada::ArmaCruzada for rows and fills GridCruzada, enlarging the window to hold it. The two
 * date handlers share m_revisando, so neither their own corrections nor the load defaults trigger
 * a check.
 */
#include "reports/frmcumplimiento.h"

#include "core/controles.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "platform/action.h"
#include "platform/campofecha.h"
#include "platform/seams.h"
#include "platform/widgets.h"
#include "reporting/habitosreporte.h"
#include "reports/cruzada.h"
#include "reports/cumplimiento.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

const char* kFechasInvertidas = "La Fecha de Inicio no puede ser mayor a la Fecha Final...!!!";

// The screen's size, and its size with the crosstab's grid below its controls.
constexpr int kAncho = 9000, kAlto = 7350, kAnchoConGrid = 18300, kAltoConGrid = 11250;

// The result grid's colours of a highlighted record, and the plain background.
constexpr quint32 kTextoResaltado = 0x800000, kFondoResaltado = 0xC0C0FF, kFondoComun = 0xFFFFFF;

// Draws a control's text in the application's highlight colour. The constructor applies it to the
// scope and detail options and to the date labels.
void resaltado(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Highlight));
    w->setPalette(p);
}

// A name looked up at start-up, empty when no row matched.
QString nombreGlobal(const QVariant& v) { return SinFila(v) ? QString() : v.toString(); }

}  // namespace

frmcumplimiento::frmcumplimiento(QWidget* parent) : QDialog(parent) {
    setObjectName("frmcumplimiento");
    // The screen starts at kAncho by kAlto; MuestraGrid switches between this size and the larger
    // one.
    ui::preparaPantalla(this, QString(), kAncho, kAlto);

    Label1 = Control<QLabel>(this, "Label1", {}, QRect(10, 8, 580, 36));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    QFont grande = Label1->font();
    grande.setPointSize(11);
    grande.setBold(true);
    Label1->setFont(grande);

    Label2 = Control<QLabel>(this, "Label2", "Fecha  desde :", QRect(70, 56, 90, 22));
    DTPicker1 = Control<ui::CampoFecha>(this, "DTPicker1", {}, QRect(165, 54, 120, 26));
    Label4 = Control<QLabel>(this, "Label4", "hasta :", QRect(320, 56, 50, 22));
    DTPicker2 = Control<ui::CampoFecha>(this, "DTPicker2", {}, QRect(375, 54, 120, 26));
    static_cast<ui::CampoFecha*>(DTPicker1)->setNombre("Fecha desde");
    static_cast<ui::CampoFecha*>(DTPicker2)->setNombre("Fecha hasta");
    // The filter lets eventFilter rerun each date's check when the field loses focus.
    for (QDateEdit* d : {DTPicker1, DTPicker2}) d->installEventFilter(this);

    Frame1 = Control<QGroupBox>(this, "Frame1", {}, QRect(15, 90, 570, 100));
    Option1 = Control<QRadioButton>(Frame1, "Option1", "Todo los establecimientos DORVA", QRect(12, 8, 260, 22));
    Option2 = Control<QRadioButton>(Frame1, "Option2", "Elegir Red", QRect(12, 38, 100, 22));
    // Option3 is a check box, not a radio button, so it can be ticked together with Option2 to
    // narrow the network to one of its micro-networks.
    Option3 = Control<QCheckBox>(Frame1, "Option3", "Micro Red", QRect(12, 68, 100, 22));
    DataCombo1 = Control<QComboBox>(Frame1, "DataCombo1", {}, QRect(115, 36, 440, 26));
    DataCombo2 = Control<QComboBox>(Frame1, "DataCombo2", {}, QRect(115, 66, 440, 26));

    Frame3 = Control<QGroupBox>(this, "Frame3", "Detallado por...", QRect(15, 198, 570, 150));
    Option7 = Control<QRadioButton>(Frame3, "Option7", "Dosis", QRect(30, 24, 250, 22));
    Option8 = Control<QRadioButton>(Frame3, "Option8", "Sexo", QRect(30, 48, 250, 22));
    Option4 = Control<QRadioButton>(Frame3, "Option4", QString::fromUtf8("Población de Riesgo"), QRect(30, 72, 250, 22));
    Option5 = Control<QRadioButton>(Frame3, "Option5", "Co-Morbilidad", QRect(30, 96, 250, 22));
    Option9 = Control<QRadioButton>(Frame3, "Option9", "Todo", QRect(30, 120, 250, 22));

    LblMensaje = MensajeDeAvance(this, QString::fromUtf8("Avance de la generación del archivo excel "),
                                 QRect(15, 354, 570, 20));
    ProBar = BarraDeAvance(this, QRect(45, 376, 510, 18));

    Frame2 = Control<QGroupBox>(this, "Frame2", {}, QRect(15, 420, 570, 64));
    lvButtons_H1 = Boton(Frame2, "lvButtons_H1", "&Salir", QRect(20, 14, 110, 36));
    chameleonButton1 = Boton(Frame2, "chameleonButton1", "E&xportar", QRect(160, 14, 110, 36));
    chameleonButton1->setToolTip("Exporta a Excel");
    lvButtons_H3 = Boton(Frame2, "lvButtons_H3", "&Ejecutar", QRect(300, 14, 110, 36));
    lvButtons_H2 = Boton(Frame2, "lvButtons_H2", "&Vista Previa", QRect(440, 14, 110, 36));

    // The grid starts at y 494, below Frame2 (420 + 64 = 484), and fills the enlarged window. A 15
    // px margin on each side gives a width of twips(kAnchoConGrid) − 30, and the height leaves 12
    // px below the grid.
    GridCruzada = Control<QTableWidget>(this, "GridCruzada", {},
                                        QRect(15, 494, ui::twips(kAnchoConGrid) - 30, ui::twips(kAltoConGrid) - 494 - 12));
    // Cells cannot be edited, and a selection takes one whole row at a time.
    GridCruzada->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridCruzada->setSelectionBehavior(QAbstractItemView::SelectRows);   // the current row marked whole
    GridCruzada->setSelectionMode(QAbstractItemView::SingleSelection);
    GridCruzada->setWordWrap(false);
    // The row header keeps a fixed width of twips(300) whatever the data; it is the narrow first
    // column that llenar_Grid leaves without text.
    GridCruzada->verticalHeader()->setFixedWidth(ui::twips(300));
    GridCruzada->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    GridCruzada->setVisible(false);

    for (QWidget* w : std::initializer_list<QWidget*>{Frame3, Option1, Option2, Option3, Option7, Option8, Option4,
                                                      Option5, Option9, Label2, Label4})
        resaltado(w);

    connect(Option1, &QRadioButton::clicked, this, &frmcumplimiento::Option1_Click);
    connect(Option2, &QRadioButton::clicked, this, &frmcumplimiento::Option2_Click);
    // unticking from code hides the micro-network list as a click does
    connect(Option3, &QCheckBox::toggled, this, &frmcumplimiento::Option3_Click);
    connect(DataCombo1, &QComboBox::currentIndexChanged, this, &frmcumplimiento::DataCombo1_Change);
    connect(DTPicker1, &QDateEdit::dateChanged, this, &frmcumplimiento::DTPicker1_Change);
    connect(DTPicker2, &QDateEdit::dateChanged, this, &frmcumplimiento::DTPicker2_Change);
    connect(lvButtons_H1, &QPushButton::clicked, this, &frmcumplimiento::lvButtons_H1_Click);
    connect(lvButtons_H2, &QPushButton::clicked, this, &frmcumplimiento::lvButtons_H2_Click);
    connect(lvButtons_H3, &QPushButton::clicked, this, &frmcumplimiento::lvButtons_H3_Click);
}

void frmcumplimiento::load() {
    ui::centra(this);
    Label1->setText(MuestraNombreDisa(true));
    // The export and Ejecutar buttons start hidden, and MuestraGrid(false) hides the grid and sets
    // the small size.
    chameleonButton1->setVisible(false);
    lvButtons_H3->setVisible(false);
    MuestraGrid(false);
    LblMensaje->setVisible(false);
    ProBar->setVisible(false);
    ProBar->setValue(0);
    m_revisando = true;       // setting both dates is no check
    DTPicker2->setDate(seams::today());
    DTPicker1->setDate(seams::today());
    m_revisando = false;
    Option1->setChecked(true);
    // setChecked does not emit clicked, so Option1_Click is called by hand to hide the network
    // controls.
    Option1_Click();
    Option7->setChecked(true);
    // Filling DataCombo1 can change its index and so refill DataCombo2 through DataCombo1_Change.
    // The three controls are hidden afterwards because Option1 is the chosen scope.
    ui::runAction(this, [this] { LlenaRedes(DataCombo1, true); });
    Option3->setVisible(false);
    DataCombo1->setVisible(false);
    DataCombo2->setVisible(false);
}

void frmcumplimiento::Option1_Click() {
    Option3->setVisible(false);
    // Unticking Option3 emits toggled, so Option3_Click hides DataCombo2 as well.
    Option3->setChecked(false);
    DataCombo1->setVisible(false);
    DataCombo2->setVisible(false);
}

void frmcumplimiento::Option2_Click() {
    Option3->setVisible(true);
    // Option3 starts unticked each time the network option is chosen, so the micro-network list
    // stays hidden until it is ticked.
    Option3->setChecked(false);
    DataCombo1->setVisible(true);
}

void frmcumplimiento::Option3_Click() { DataCombo2->setVisible(Option3->isChecked()); }

void frmcumplimiento::DataCombo1_Change() {
    // a network without micro-networks leaves the list empty, never another
    // network's micro-network
    ui::runAction(this, [this] { LlenaMicroRedes(DataCombo2, CodigoTexto(DataCombo1), true); });
}

void frmcumplimiento::DTPicker1_Change() {
    // A start after the end is pulled back to the end: with the end on 10 March and the start
    // picked as 15 March, the start becomes 10 March. The setDate inside fires this handler again,
    // and that call returns at once because m_revisando is set.
    if (m_revisando || DTPicker1->date() <= DTPicker2->date()) return;
    m_revisando = true;
    DTPicker1->setDate(DTPicker2->date());
    DTPicker1->setFocus();
    seams::sistema(this, kFechasInvertidas);
    m_revisando = false;
}

void frmcumplimiento::DTPicker2_Change() {
    // This mirrors the start check: an end before the start is raised to the start, with the focus
    // on the end date and the same message.
    if (m_revisando || DTPicker2->date() >= DTPicker1->date()) return;
    m_revisando = true;
    DTPicker2->setDate(DTPicker1->date());
    DTPicker2->setFocus();
    seams::sistema(this, kFechasInvertidas);
    m_revisando = false;
}

bool frmcumplimiento::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == DTPicker1) DTPicker1_Change();
        else if (watched == DTPicker2) DTPicker2_Change();
    }
    return QDialog::eventFilter(watched, event);
}

void frmcumplimiento::lvButtons_H1_Click() { done(QDialog::Rejected); }
void frmcumplimiento::reject() { lvButtons_H1_Click(); }

cumplimiento::Seleccion frmcumplimiento::SeleccionVistaPrevia() const {
    using namespace cumplimiento;
    Eleccion e;
    // Option1 means all establishments; otherwise a ticked Option3 narrows the network to its
    // micro-network.
    e.alcance = Option1->isChecked() ? Alcance::Todos : Option3->isChecked() ? Alcance::MicroRed : Alcance::Red;
    e.desde = DTPicker1->date();
    e.hasta = DTPicker2->date();
    e.disa = gCodDisa.toLongLong();
    e.red = CodigoTexto(DataCombo1);
    e.textoRed = DataCombo1->currentText();
    e.microred = CodigoTexto(DataCombo2);
    e.textoMicroRed = DataCombo2->currentText();
    e.nomDisa = gNomDisa;
    // The department, province and district names come from start-up lookups and are empty when
    // those lookups found no row.
    e.dpto = nombreGlobal(gDesDpto);
    e.prov = nombreGlobal(gDesProv);
    e.dist = nombreGlobal(gDesDist);
    return ArmaSeleccion(e);
}

void frmcumplimiento::lvButtons_H2_Click() {
    LblMensaje->setVisible(false);
    ProBar->setVisible(false);
    // Equal dates pass. The date handlers normally keep the range in order, and this check still
    // stops a run with an inverted range, with the focus on the end date.
    if (DTPicker1->date() > DTPicker2->date()) {
        seams::sistema(this, QString::fromUtf8("El Rango de Fecha de Consolidación es incorrecta, verifique...!!!"));
        DTPicker2->setFocus();
        return;
    }
    if (!AlcanceElegido()) return;
    using namespace cumplimiento;
    const Seleccion s = SeleccionVistaPrevia();
    const Detalle d = Option8->isChecked()   ? Detalle::Sexo
                      : Option9->isChecked() ? Detalle::Todo
                      : Option4->isChecked() ? Detalle::Riesgo
                      : Option5->isChecked() ? Detalle::CoMorbilidad
                                             : Detalle::Dosis;

    lvButtons_H2->setEnabled(false);
    report::Parameters parametros;      // every run starts from an empty set
    // Parameters are copied by position into the fresh set: index i of s.parametros becomes
    // parameter i.
    for (int i = 0; i < s.parametros.size(); ++i) parametros.set(i, s.parametros[i]);
    lvButtons_H2->setEnabled(true);
    try {
        EjecutaReporte(this, ArchivoReporte(d), s.formula, parametros);
        lvButtons_H2->setEnabled(true);
    } catch (const report::ReportError& err) {
        lvButtons_H2->setEnabled(true);
        if (err.number() != report::kDatosNoDisponibles) {
            seams::sistema(this, err.message(), QMessageBox::Critical);
            return;
        }
        ExportaListadoExcel(this, {SentenciaListado() + s.condicion, s.valores, EncabezadosListado(),
                                   kColumnaFechaListado, kArchivoListado},
                            LblMensaje, ProBar);
    } catch (const std::exception& err) {
        // Other failures of the run are shown as critical, with their message.
        lvButtons_H2->setEnabled(true);
        seams::sistema(this, QString::fromUtf8(err.what()), QMessageBox::Critical);
    }
}

bool frmcumplimiento::AlcanceElegido() {
    // All establishments needs no list choice. A network needs a code in DataCombo1, and a
    // micro-network code is required only when Option3 is ticked.
    if (Option1->isChecked()) return true;
    if (CodigoTexto(DataCombo1).isEmpty()) {
        seams::sistema(this, "Elija la Red del reporte...!!!");
        DataCombo1->setFocus();
        return false;
    }
    if (Option3->isChecked() && CodigoTexto(DataCombo2).isEmpty()) {
        seams::sistema(this, "Elija la Micro Red del reporte...!!!");
        DataCombo2->setFocus();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The compliance crosstab

void frmcumplimiento::lvButtons_H3_Click() {
    // Ejecutar refuses an inverted range with the focus on the end date; otherwise it fills the
    // grid and puts the focus on it.
    if (DTPicker1->date() > DTPicker2->date()) {
        seams::sistema(this, "El Rango de Fecha es incorrecta, verifique...!!!");
        DTPicker2->setFocus();
        return;
    }
    Cruzada(true);
}

void frmcumplimiento::elegir() {
    // elegir refuses an inverted range with the focus on the start date; otherwise it fills the
    // grid without moving the focus into it.
    if (DTPicker1->date() > DTPicker2->date()) {
        DTPicker1->setFocus();
        seams::sistema(this, kFechasInvertidas);
        return;
    }
    Cruzada(false);
}

void frmcumplimiento::Cruzada(bool enfocaGrid) {
    // The scope is checked before any query, with the same rule as the preview.
    if (!AlcanceElegido()) return;
    cruzada::Eleccion e;
    e.alcance = Option1->isChecked()   ? cumplimiento::Alcance::Todos
                : Option3->isChecked() ? cumplimiento::Alcance::MicroRed
                                       : cumplimiento::Alcance::Red;
    e.red = CodigoTexto(DataCombo1);
    e.microred = CodigoTexto(DataCombo2);
    e.desde = DTPicker1->date();
    e.hasta = DTPicker2->date();
    ui::runAction(this, [&] {
        const ResultSet rs = cruzada::ArmaCruzada(gConexion, e);
        if (rs.isEmpty()) {
            // nobody vaccinated in the range: the grid shows nothing
            GridCruzada->clearSelection();
            GridCruzada->setRowCount(0);
            GridCruzada->setColumnCount(0);
        } else {
            llenar_Grid(rs, GridCruzada);
        }
        // The grid is shown and the window enlarged even for an empty result.
        MuestraGrid(true);
        if (enfocaGrid) GridCruzada->setFocus();
    });
}

void frmcumplimiento::MuestraGrid(bool visible) {
    // Both sizes go through ui::twips. Only the enlarged window is centred again; the small one
    // keeps its position.
    setFixedSize(ui::twips(visible ? kAnchoConGrid : kAncho), ui::twips(visible ? kAltoConGrid : kAlto));
    GridCruzada->setVisible(visible);
    if (visible) ui::centra(this);
}

void frmcumplimiento::llenar_Grid(const ResultSet& rs, QTableWidget* flexi) {
    // An empty result returns at once here; Cruzada clears the grid itself and never passes an
    // empty result.
    if (rs.isEmpty()) return;
    const int n = int(rs.columns.size());
    flexi->setColumnCount(n);
    flexi->setHorizontalHeaderLabels(rs.columns);
    flexi->setRowCount(rs.size());
    // the row headers are the grid's narrow first column, without text
    flexi->setVerticalHeaderLabels(QStringList(rs.size(), QString()));
    for (int r = 0; r < rs.size(); ++r) {
        const Row& fila = rs[r];
        // a refill sets every part of a cell's format, so that nothing of an
        // earlier highlighting stays behind
        const bool resaltada = cruzada::Resaltada(fila);
        for (int i = 0; i < n; ++i) {
            QTableWidgetItem* celda = flexi->item(r, i);
            // Existing cells are reused on a refill; new ones are selectable but not editable.
            if (!celda) {
                celda = new QTableWidgetItem;
                celda->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                flexi->setItem(r, i, celda);
            }
            const QVariant v = fila[i];
            // Null or invalid values show as empty text.
            celda->setText(v.isNull() || !v.isValid() ? QString() : v.toString());
            QFont letra = celda->font();
            letra.setBold(resaltada);
            celda->setFont(letra);
            // A highlighted row gets kTextoResaltado as its text colour. A plain row drops any
            // foreground of its own, so the default text colour returns, and its background is set
            // to kFondoComun.
            if (resaltada) celda->setForeground(ui::colorBgr(kTextoResaltado));
            else celda->setData(Qt::ForegroundRole, QVariant());
            celda->setBackground(ui::colorBgr(resaltada ? kFondoResaltado : kFondoComun));
        }
    }
    // a name longer than the column widens it, so that it shows whole
    for (int i = 0; i < n; ++i) {
        flexi->resizeColumnToContents(i);
        // Each column fits its contents but is never narrower than twips(1500), so short headers
        // and values still get a readable width.
        flexi->setColumnWidth(i, qMax(ui::twips(1500), flexi->columnWidth(i)));
    }
}
