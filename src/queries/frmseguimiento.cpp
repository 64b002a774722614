#include "queries/frmseguimiento.h"

#include "core/arranque.h"
#include "core/controles.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "platform/action.h"
#include "platform/reloj.h"
#include "platform/rowcounter.h"
#include "platform/rowsmodel.h"
#include "platform/seams.h"
#include "platform/widgets.h"
#include "queries/exportagrilla.h"
#include "reporting/habitosreporte.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>

namespace {

// The grid's ten columns, whatever the result holds: caption, column of
// cninos and width in pixels.
struct ColumnaGrilla {
    const char* titulo;
    const char* columna;
    int ancho;
};
const ColumnaGrilla kColumnas[] = {
    {"Nº DNI", "NRODNI", 84},
    {"Edad", "Edad", 38},
    {"Tipo Edad", "TipoEdad", 62},
    {"Sexo", "Sexo", 38},
    {"Residencia", "CNomUbi", 100},
    {"Establecimiento", "CNom_Est1", 110},
    {"Microred", "CDes_MRed", 84},
    {"Red", "CDes_RED", 84},
    {"Fecha Vacunacion", "DFechaVac", 102},
    {"Nro Formulario", "NroFormula", 90},
};

// A result with no rows that still names the grid's columns.
ResultSet sinFilas() {
    ResultSet vacio;
    for (const ColumnaGrilla& c : kColumnas) vacio.columns << QString::fromLatin1(c.columna);
    return vacio;
}

}  // namespace

frmseguimiento::frmseguimiento(QWidget* parent) : QDialog(parent) {
    setObjectName("frmseguimiento");
    ui::preparaPantalla(this, "SEGUIMIENTO DE VACUNADOS", 12780, 6450);

    Frame1 = Control<QGroupBox>(this, "Frame1", QString::fromUtf8("Consolidación a nivel de :"),
                                QRect(10, 6, 600, 150));
    Option1 = Control<QRadioButton>(Frame1, "Option1", "RED", QRect(14, 26, 100, 22));
    DataCombo3 = Control<QComboBox>(Frame1, "DataCombo3", QString(), QRect(130, 24, 455, 26));
    Label10 = Control<QLabel>(Frame1, "Label10", "Microred :", QRect(34, 58, 90, 22));
    DataCombo1 = Control<QComboBox>(Frame1, "DataCombo1", QString(), QRect(130, 56, 455, 26));
    Label2 = Control<QLabel>(Frame1, "Label2", "Establecimiento :", QRect(14, 90, 112, 22));
    DataCombo2 = Control<QComboBox>(Frame1, "DataCombo2", QString(), QRect(130, 88, 455, 26));
    Option2 = Control<QRadioButton>(Frame1, "Option2", "HOSPITAL", QRect(14, 122, 110, 22));
    for (QLabel* l : {Label10, Label2}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    LblMensaje = MensajeDeAvance(this, "Avance de la generacion del archivo excel ", QRect(622, 0, 222, 34));
    LblMensaje->setWordWrap(true);
    ProBar = BarraDeAvance(this, QRect(622, 34, 222, 14));

    chameleonButton2 = Boton(this, "chameleonButton2", "&Ejecutar", QRect(626, 52, 104, 34));
    chameleonButton3 = Boton(this, "chameleonButton3", "&Exportar", QRect(738, 52, 104, 34));
    lvButtons_H3 = Boton(this, "lvButtons_H3", "&Vista Previa", QRect(626, 92, 104, 34));
    lvButtons_H3->setToolTip("Muestra el Reporte");
    chameleonButton1 = Boton(this, "chameleonButton1", "&Salir", QRect(738, 92, 104, 34));
    Command1 = Boton(this, "Command1", "Limpiar", QRect(738, 132, 104, 26));

    DataGrid1 = Control<QTableView>(this, "DataGrid1", QString(), QRect(10, 164, 832, 232));
    m_modelo = new RowsModel(DataGrid1);
    DataGrid1->setModel(m_modelo);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->verticalHeader()->setDefaultSectionSize(20);
    DataGrid1->verticalHeader()->setVisible(false);
    DataGrid1->horizontalHeader()->setHighlightSections(false);
    m_conteo = new RowCounter(this);
    // The count looks every child up among the second doses: their index,
    // some 15 MB at ten million rows, stays in memory while Registro streams past.
    m_conteo->cacheKib = 32 * 1024;
    connect(m_conteo, &RowCounter::counted, this, &frmseguimiento::MuestraTotal);
    connect(m_conteo, &RowCounter::failed, this,
            [this](const QString& error) { FallaLectura(QString::fromUtf8(seguimiento::kFallaConteo) + error); });
    connect(m_modelo, &RowsModel::readFailed, this,
            [this](const QString& error) { FallaLectura(QString::fromUtf8(kFallaLecturaGrilla) + error); });

    Label1 = Control<QLabel>(this, "Label1", QString(), QRect(10, 402, 832, 22));
    Label1->setAlignment(Qt::AlignCenter);
    QFont negrita = Label1->font();
    negrita.setBold(true);
    Label1->setFont(negrita);
    Label5 = Control<QLabel>(this, "Label5", QString(), QRect(10, 402, 200, 18));
    Label5->setVisible(false);

    connect(Option1, &QRadioButton::clicked, this, &frmseguimiento::Option1_Click);
    connect(Option2, &QRadioButton::clicked, this, &frmseguimiento::Option2_Click);
    connect(DataCombo3, &QComboBox::currentIndexChanged, this, &frmseguimiento::DataCombo3_Change);
    connect(DataCombo1, &QComboBox::currentIndexChanged, this, &frmseguimiento::DataCombo1_Change);
    connect(chameleonButton2, &QPushButton::clicked, this, &frmseguimiento::chameleonButton2_Click);
    connect(Command1, &QPushButton::clicked, this, &frmseguimiento::Command1_Click);
    connect(chameleonButton3, &QPushButton::clicked, this, &frmseguimiento::chameleonButton3_Click);
    connect(lvButtons_H3, &QPushButton::clicked, this, &frmseguimiento::lvButtons_H3_Click);
    connect(chameleonButton1, &QPushButton::clicked, this, &frmseguimiento::chameleonButton1_Click);

    VaciaGrilla();
}

void frmseguimiento::load() {
    CreaDSN(this);
    ui::centra(this);
    chameleonButton3->setEnabled(false);
    LblMensaje->setVisible(false);
    ProBar->setVisible(false);
    ProBar->setValue(0);
    ui::runAction(this, [this] { Label5->setText(MuestraNombreDisa(false)); });

    // Every opening starts at "RED" with nothing chosen and an empty grid.
    Option1->setChecked(true);
    DataCombo3->setVisible(true);
    DataCombo1->setVisible(true);
    Label10->setVisible(true);
    VaciaLista(DataCombo1);
    VaciaLista(DataCombo2);
    DataCombo2->setEnabled(true);
    DataCombo2->setVisible(false);
    Label2->setVisible(false);
    Label1->clear();
    VaciaGrilla();
    LlenaRedesSinEleccion();
}

// The network list, no network chosen; the cascade empties the lists below.
void frmseguimiento::LlenaRedesSinEleccion() {
    ui::runAction(this, [this] { LlenaRedes(DataCombo3, false); });
}

seguimiento::Eleccion frmseguimiento::Eleccion() const {
    seguimiento::Eleccion e;
    e.nivel = Option2->isChecked() ? seguimiento::Nivel::Hospital : seguimiento::Nivel::Red;
    e.red = CodigoTexto(DataCombo3);
    e.microred = CodigoTexto(DataCombo1);
    e.establecimiento = CodigoTexto(DataCombo2);
    e.textoRed = DataCombo3->currentText();
    e.textoMicroRed = DataCombo1->currentText();
    e.textoEstablecimiento = DataCombo2->currentText();
    e.disa = gCodDisa;
    return e;
}

void frmseguimiento::VaciaGrilla() {
    m_conteo->stop();     // a count under way belongs to the rows that go
    MuestraFilas(sinFilas());
    chameleonButton3->setEnabled(false);
}

// The rows in the grid, showing only its ten columns in their order.
void frmseguimiento::MuestraFilas(ResultSet filas) {
    m_modelo->setRows(std::move(filas));
    MuestraColumnas();
}

// The model's columns shown in the grid's order with their captions.
void frmseguimiento::MuestraColumnas() {
    QStringList titulos = m_modelo->allRows().columns;
    QHeaderView* h = DataGrid1->horizontalHeader();
    const QStringList columnas = m_modelo->allRows().columns;
    for (int i = 0; i < columnas.size(); ++i) DataGrid1->setColumnHidden(i, true);
    int visual = 0;
    QList<int> mostradas;
    for (const ColumnaGrilla& c : kColumnas) {
        int logica = -1;
        for (int i = 0; i < columnas.size() && logica < 0; ++i)
            if (columnas[i].compare(QLatin1String(c.columna), Qt::CaseInsensitive) == 0) logica = i;
        if (logica < 0) continue;
        titulos[logica] = QString::fromUtf8(c.titulo);
        DataGrid1->setColumnHidden(logica, false);
        h->moveSection(h->visualIndex(logica), visual++);
        DataGrid1->setColumnWidth(logica, c.ancho);
        mostradas << logica;
    }
    m_modelo->setHeaders(titulos);
    for (int logica : mostradas)      // every caption whole
        DataGrid1->setColumnWidth(logica, std::max(DataGrid1->columnWidth(logica), h->sectionSizeHint(logica)));
    // a result widens a column to its values (the first rows measured)
    if (m_modelo->rowCount() > 0)
        for (int logica : mostradas) DataGrid1->resizeColumnToContents(logica);
    AjustaAncho(mostradas);
    DataGrid1->clearSelection();
}

// The ten columns fit the grid's width, so the last one is never cut: what
// exceeds it is taken from the widest names first (residence, establishment,
// micro-network, network), never below a column's caption; a longer value
// then shows cut with "…".
void frmseguimiento::AjustaAncho(const QList<int>& mostradas) {
    QHeaderView* h = DataGrid1->horizontalHeader();
    int disponible = DataGrid1->maximumViewportSize().width();
    if (m_modelo->rowCount() * DataGrid1->verticalHeader()->defaultSectionSize() > DataGrid1->maximumViewportSize().height() - h->height())
        disponible -= DataGrid1->verticalScrollBar()->sizeHint().width();
    int total = 0;
    for (int logica : mostradas) total += DataGrid1->columnWidth(logica);
    int sobra = total - disponible;
    QList<int> orden;
    for (int i : {4, 5, 6, 7}) orden << mostradas.value(i, -1);
    for (int logica : mostradas) orden << logica;
    for (int logica : orden) {
        if (sobra <= 0 || logica < 0) break;
        const int quita = std::min(sobra, DataGrid1->columnWidth(logica) - h->sectionSizeHint(logica));
        if (quita <= 0) continue;
        DataGrid1->setColumnWidth(logica, DataGrid1->columnWidth(logica) - quita);
        sobra -= quita;
    }
}

void frmseguimiento::Option2_Click() {
    Option2->setChecked(true);
    DataCombo3->setVisible(false);
    DataCombo1->setVisible(false);
    Label10->setVisible(false);
    ui::runAction(this, [this] {
        const ResultSet hospitales = gConexion.query(
            "SELECT CCod_Est, CNom_EST FROM T_Establec WHERE CCOD_DISA = ? AND (CCodTEst = '01' OR CCodTEst = '04') "
            "ORDER BY CNom_EST",
            {gCodDisa});
        // the first hospital by name is chosen
        LlenaCombo(DataCombo2, hospitales, true);
        DataCombo2->setEnabled(!hospitales.isEmpty());
    });
    DataCombo2->setVisible(true);
    Label2->setVisible(true);
    Label1->clear();
    VaciaGrilla();
}

void frmseguimiento::Option1_Click() {
    Option1->setChecked(true);
    DataCombo3->setVisible(true);
    DataCombo1->setVisible(true);
    Label10->setVisible(true);
    // establishments come back with the next micro-network chosen; a list
    // that the hospitals left disabled is usable again
    VaciaLista(DataCombo2);
    DataCombo2->setEnabled(true);
    Label1->clear();
    VaciaGrilla();
}

void frmseguimiento::DataCombo3_Change() {
    ui::runAction(this, [this] { LlenaMicroRedes(DataCombo1, CodigoTexto(DataCombo3), false); });
}

void frmseguimiento::DataCombo1_Change() {
    if (Option2->isChecked()) return;
    ui::runAction(this, [this] {
        LlenaEstablecimientos(DataCombo2, CodigoTexto(DataCombo3), CodigoTexto(DataCombo1), false);
    });
    DataCombo2->setVisible(true);
    Label2->setVisible(true);
}

bool frmseguimiento::HospitalElegido() {
    if (seguimiento::CasoDe(Eleccion()) != seguimiento::Caso::HospitalSinElegir) return true;
    seams::sistema(this, QString::fromUtf8(seguimiento::kEligeHospital));
    if (DataCombo2->isEnabled()) DataCombo2->setFocus();
    return false;
}

void frmseguimiento::chameleonButton2_Click() {
    if (!HospitalElegido()) return;
    // the former result goes first: two large results never stand in memory
    // at once, and a failing statement leaves the screen in its empty state
    Label1->clear();
    VaciaGrilla();
    ui::runAction(this, [this] {
        const seguimiento::Sentencia s = seguimiento::ConsultaSeguimiento(Eleccion());
        // The grid shows its first rows as soon as they are read and reads
        // the rest as it scrolls; the total is known at once when those rows
        // were all of them, and otherwise follows from a count behind the
        // screen.
        {
            const ui::Reloj reloj;
            m_modelo->setQuery(gConexion, s.sql, s.valores);
        }
        if (m_modelo->rowCount() == 0) {
            Label1->setText(seguimiento::TextoTotal(0));
            VaciaGrilla();
            seams::sistema(this, QString::fromUtf8(seguimiento::kSinDatos));
            return;
        }
        MuestraColumnas();
        chameleonButton3->setEnabled(true);
        if (!m_modelo->canFetchMore()) {
            MuestraTotal(m_modelo->rowCount());
            return;
        }
        Label1->setText(seguimiento::TextoTotalPorContar());
        const seguimiento::Sentencia c = seguimiento::ConteoDe(s);
        m_conteo->start(gConexion, c.sql, c.valores);
    });
}

void frmseguimiento::MuestraTotal(qint64 filas) { Label1->setText(seguimiento::TextoTotal(filas)); }

// A count, or a read of the grid's further rows, that fails leaves no
// result on screen as if it were the answer; the screen stays ready for
// another query.
void frmseguimiento::FallaLectura(const QString& mensaje) {
    Label1->clear();
    VaciaGrilla();
    seams::sistema(this, mensaje, QMessageBox::Critical);
}

void frmseguimiento::Command1_Click() {
    LblMensaje->setVisible(false);
    ProBar->setVisible(false);
    ProBar->setValue(0);
    LlenaRedesSinEleccion();
}

void frmseguimiento::chameleonButton3_Click() {
    ExportaGrillaExcel(DataGrid1, kEncabezadoAzul);
    // The export reads the rows the grid still lacks; one that failed there
    // was told by the export, and the grid's part of the result goes.
    if (!m_modelo->readError().isEmpty()) {
        Label1->clear();
        VaciaGrilla();
    }
}

void frmseguimiento::lvButtons_H3_Click() {
    LblMensaje->setVisible(false);
    ProBar->setVisible(false);
    ProBar->setValue(0);
    if (!HospitalElegido()) return;
    const seguimiento::Eleccion e = Eleccion();
    try {
        EjecutaReporte(this, QString::fromUtf8(seguimiento::kReporteSeguimiento), seguimiento::FormulaSeguimiento(e),
                       seguimiento::ParametrosSeguimiento(e, Label5->text()));
        return;
    } catch (const report::ReportError& err) {
        if (err.number() != report::kDatosNoDisponibles) {
            seams::sistema(this, err.description(), QMessageBox::Critical);
            return;
        }
    } catch (const std::exception& err) {
        seams::sistema(this, QString::fromUtf8(err.what()), QMessageBox::Critical);
        return;
    }
    // The report's data cannot be opened: the listing takes over, and its
    // own failures are shown as any other's.
    ui::runAction(this, [&] {
        // The listing's query runs once: its rows are kept for the count and the writing.
        const seguimiento::ListadoLeido leido(gConexion, seguimiento::ListadoSeguimiento(e), kMaximoRegistrosExcel);
        const seguimiento::Sentencia l = leido.sentencia();
        ExportaListadoExcel(this,
                            {l.sql, l.valores, seguimiento::EncabezadosListado(), seguimiento::kColumnaFechaListado,
                             QString::fromUtf8(seguimiento::kArchivoListado)},
                            LblMensaje, ProBar);
    });
}

void frmseguimiento::chameleonButton1_Click() {
    // no statement stays open on the connection
    m_conteo->stop();
    m_modelo->stopReading();
    done(QDialog::Rejected);
}
void frmseguimiento::reject() { chameleonButton1_Click(); }
