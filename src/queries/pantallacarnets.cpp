/*
 * Builds the dialog shared by the card query and card correction screens, and runs their searches
 * into a grid. The constructor places every control at pixel positions taken from the twip size.
 * It gives the grid the headers of ColumnasGrilla for the chosen Columnas and connects the option
 * and button clicks. load() then resets the screen to consult mode and fills the acronym combo.
 * Each option handler disables "&Exportar" and empties the grid, so an export only ever takes rows
 * shown by the last run. The run builds a Sentencia from the controls, keeps it in m_guardada and
 * hands it to muestraFilas, which reports its progress through avance and ocultaProgreso.
 */
#include "queries/pantallacarnets.h"

#include "core/controles.h"
#include "core/globales.h"
#include "platform/action.h"
#include "platform/rowsmodel.h"
#include "platform/scopeguard.h"
#include "platform/seams.h"
#include "platform/widgets.h"
#include "queries/cajascarnet.h"
#include "queries/exportagrilla.h"
#include "reporting/habitosreporte.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace carnets;

namespace {

const char* kTituloConsulta = "CONSULTA";
const char* kTituloCarnets = "CONSULTA DE CARNET'S REPETIDOS";
const char* kTituloApellidos = "CONSULTA DE APELLIDOS REPETIDOS";

QString u8(const char* s) { return QString::fromUtf8(s); }

// Pixel width for a grid field, chosen by name: "Sexo" gets 70, "CNom_Est" gets 220, and any field
// not listed gets 150.
int anchoColumna(const QString& campo) {
    if (campo == "NJornada" || campo == "cformato") return 95;
    if (campo == "NroDosis" || campo == "Sexo") return 70;
    if (campo == "NroCarnet" || campo == "NroFormula" || campo == "Fecha" || campo == "CCod_Est") return 90;
    if (campo == "CNomUbi" || campo == "CNom_Est" || campo == "CDireccion") return 220;
    return 150;
}

}  // namespace

PantallaCarnets::PantallaCarnets(const char* nombre, const QString& titulo, Columnas columnas, int anchoTwips,
                                 int altoTwips, const QString& textoEjecutar, QWidget* parent)
    : QDialog(parent), m_columnas(columnas) {
    setObjectName(nombre);
    ui::preparaPantalla(this, titulo, anchoTwips, altoTwips);
    const int ancho = ui::twips(anchoTwips);
    const int alto = ui::twips(altoTwips);

    // Label1 stops 260 pixels short of the right edge, which leaves room for the "Jornada" frame
    // placed at ancho - 230.
    Label1 = Control<QLabel>(this, "Label1", {}, QRect(12, 6, ancho - 260, 26));
    QFont arial("Arial");
    arial.setPointSizeF(11.25);
    arial.setBold(true);
    Label1->setFont(arial);

    Option4 = Control<QRadioButton>(this, "Option4", "Consultar", QRect(16, 44, 110, 22));
    Option5 = Control<QRadioButton>(this, "Option5", "Duplicados", QRect(16, 74, 110, 22));

    // the search boxes and the "Por ..." options take turns in one place
    const QRect marco(136, 34, 430, 96);
    // Option4_Click shows Frame2 and hides Frame3, and Option5_Click does the reverse, so only one
    // of the two overlapping frames is visible at a time.
    Frame2 = Control<QGroupBox>(this, "Frame2", {}, marco);
    Label2 = Control<QLabel>(Frame2, "Label2", u8("Nº Carnet :"), QRect(12, 12, 80, 24));
    DataCombo1 = Control<QComboBox>(Frame2, "DataCombo1", {}, QRect(96, 12, 80, 24));
    Text1 = Control<QLineEdit>(Frame2, "Text1", {}, QRect(182, 12, 90, 24));
    // Text1 takes at most kLargoDigitos characters, and Text1_LostFocus pads what was typed
    // through RellenaCarnet.
    Text1->setMaxLength(kLargoDigitos);
    Label3 = Control<QLabel>(Frame2, "Label3", "Nombres :", QRect(12, 40, 80, 24));
    Text2 = Control<QLineEdit>(Frame2, "Text2", {}, QRect(96, 40, 320, 24));
    Text2->setMaxLength(30);
    Label4 = Control<QLabel>(Frame2, "Label4", "Apellidos :", QRect(12, 68, 80, 24));
    Text3 = Control<QLineEdit>(Frame2, "Text3", {}, QRect(96, 68, 320, 24));
    Text3->setMaxLength(30);
    // an acronym outside the list may stand in it, as a card shows it
    DataCombo1->setEditable(true);
    DataCombo1->setInsertPolicy(QComboBox::NoInsert);

    Frame3 = Control<QGroupBox>(this, "Frame3", "Por ...", marco);
    Option6 = Control<QRadioButton>(Frame3, "Option6", u8("Nº Carnet"), QRect(16, 20, 300, 22));
    Option7 = Control<QRadioButton>(Frame3, "Option7", "Nombres y Apellidos", QRect(16, 44, 300, 22));
    Option8 = Control<QRadioButton>(Frame3, "Option8", u8("Nº Carnet, Nombres y Apellidos"), QRect(16, 68, 300, 22));
    // Option6 starts checked, so por() gives Por::Carnet until another option is picked. If
    // neither Option6 nor Option7 is checked, por() falls back to Por::CarnetNombres.
    Option6->setChecked(true);

    Frame1 = Control<QGroupBox>(this, "Frame1", "Jornada", QRect(ancho - 230, 34, 218, 96));
    Option1 = Control<QRadioButton>(Frame1, "Option1", "1ra Jornada", QRect(12, 20, 100, 22));
    Option2 = Control<QRadioButton>(Frame1, "Option2", "2da Jornada", QRect(12, 44, 100, 22));
    Option3 = Control<QRadioButton>(Frame1, "Option3", "3ra Jornada", QRect(12, 68, 100, 22));
    Option9 = Control<QRadioButton>(Frame1, "Option9", "Todas", QRect(120, 20, 90, 22));

    const int arribaGrilla = 140;
    // Correction screens leave 150 pixels below the grid instead of 80. For example, a height of
    // 600 gives a grid of 600-140-150 = 310 pixels instead of 380.
    const int altoGrilla = columnas == Columnas::Correccion ? alto - arribaGrilla - 150 : alto - arribaGrilla - 80;
    DataGrid1_Caption = Control<QLabel>(this, "DataGrid1_Caption", {}, QRect(12, arribaGrilla, ancho - 24, 22));
    DataGrid1_Caption->setAlignment(Qt::AlignCenter);
    DataGrid1_Caption->setAutoFillBackground(true);
    QPalette barra = DataGrid1_Caption->palette();
    barra.setColor(QPalette::Window, palette().color(QPalette::Mid));
    barra.setColor(QPalette::WindowText, Qt::white);
    DataGrid1_Caption->setPalette(barra);
    // The table starts 22 pixels lower, under the caption bar, and is 22 pixels shorter, so the
    // caption and the table together fill altoGrilla.
    DataGrid1 = Control<QTableView>(this, "DataGrid1", {}, QRect(12, arribaGrilla + 22, ancho - 24, altoGrilla - 22));
    m_modelo = new RowsModel(this);
    const QList<ColumnaGrilla> cols = ColumnasGrilla(columnas);
    QStringList titulos;
    for (const ColumnaGrilla& c : cols) titulos << c.titulo;
    m_modelo->setHeaders(titulos);
    // Giving OrdenaColumnas no rows yields an empty grid that still has the screen's columns.
    // vaciaGrilla repeats the same call.
    m_modelo->setRows(OrdenaColumnas({}, cols));
    DataGrid1->setModel(m_modelo);
    for (int i = 0; i < cols.size(); ++i) DataGrid1->setColumnWidth(i, anchoColumna(cols[i].campo));
    // the current row highlighted whole
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->verticalHeader()->setDefaultSectionSize(22);

    // The bar is 340 pixels wide, so a left edge at ancho/2 - 170 centres it across the screen,
    // halfway down the grid.
    ProgressBar1 = Control<QProgressBar>(this, "ProgressBar1", {},
                                         QRect(ancho / 2 - 170, arribaGrilla + altoGrilla / 2, 340, 20));
    ProgressBar1->setRange(0, 100);
    const int abajo = alto - 48;
    Label6 = Control<QLabel>(this, "Label6", u8("Procesando Información... espere"),
                             QRect(ancho / 2 - 170, abajo + 8, 340, 22));
    Label6->setAlignment(Qt::AlignCenter);
    QFont sans("MS Sans Serif");
    sans.setPointSizeF(9.75);
    sans.setBold(true);
    sans.setItalic(true);
    Label6->setFont(sans);
    QPalette rojo = Label6->palette();
    rojo.setColor(QPalette::WindowText, ui::colorBgr(0x000000C0));
    Label6->setPalette(rojo);

    chameleonButton1 = Control<QPushButton>(this, "chameleonButton1", "&Salir", QRect(12, abajo, 110, 36));
    chameleonButton3 = Control<QPushButton>(this, "chameleonButton3", "&Exportar", QRect(ancho - 244, abajo, 110, 36));
    chameleonButton2 = Control<QPushButton>(this, "chameleonButton2", textoEjecutar, QRect(ancho - 122, abajo, 110, 36));
    // With auto-default off, pressing Enter in a search box does not press any of these buttons.
    // Focus moves through the callbacks below instead.
    for (QPushButton* b : {chameleonButton1, chameleonButton3, chameleonButton2}) b->setAutoDefault(false);

    // The first callback of each box passes focus along Text1, then Text2, then Text3, then the
    // run button. Text1's second callback pads the card number through Text1_LostFocus.
    InstalaCaja(Text1, Caja::Digitos, [this] { Text2->setFocus(); }, [this] { Text1_LostFocus(); });
    InstalaCaja(Text2, Caja::Letras, [this] { Text3->setFocus(); });
    InstalaCaja(Text3, Caja::Letras, [this] { chameleonButton2->setFocus(); });

    connect(Option4, &QRadioButton::clicked, this, &PantallaCarnets::Option4_Click);
    connect(Option5, &QRadioButton::clicked, this, &PantallaCarnets::Option5_Click);
    connect(Option6, &QRadioButton::clicked, this, &PantallaCarnets::Option6_Click);
    connect(Option7, &QRadioButton::clicked, this, &PantallaCarnets::Option7_Click);
    connect(Option1, &QRadioButton::clicked, this, &PantallaCarnets::Option1_Click);
    connect(Option2, &QRadioButton::clicked, this, &PantallaCarnets::Option2_Click);
    connect(Option3, &QRadioButton::clicked, this, &PantallaCarnets::Option3_Click);
    connect(chameleonButton1, &QPushButton::clicked, this, &PantallaCarnets::chameleonButton1_Click);
    connect(chameleonButton2, &QPushButton::clicked, this, &PantallaCarnets::chameleonButton2_Click);
    connect(chameleonButton3, &QPushButton::clicked, this, &PantallaCarnets::chameleonButton3_Click);
}

void PantallaCarnets::load() {
    ocultaProgreso();
    ui::centra(this);
    ui::runAction(this, [this] { Label1->setText(MuestraNombreDisa(true)); });
    Frame1->setVisible(false);
    Frame3->setVisible(false);
    Option4->setChecked(true);
    // setChecked does not emit clicked, so the consult-mode setup is called directly. Without this
    // call, the frames, caption, cleared boxes and alConsultar would not be set.
    Option4_Click();
    chameleonButton3->setEnabled(false);
    // Clearing m_guardada means sentenciaGuardada returns no statement from an earlier opening of
    // the screen.
    m_guardada = {};
    ui::runAction(this, [this] {
        const ResultSet disas = carnets::Acronimos(gConexion);
        // An empty acronym result leaves DataCombo1 as it was.
        if (!disas.isEmpty()) LlenaCombo(DataCombo1, disas);
    });
}

QString PantallaCarnets::tituloGrilla() const { return DataGrid1_Caption->text(); }
void PantallaCarnets::ponTitulo(const QString& titulo) { DataGrid1_Caption->setText(titulo); }

void PantallaCarnets::vaciaGrilla() {
    m_modelo->setRows(OrdenaColumnas({}, ColumnasGrilla(m_columnas)));
    DataGrid1->clearSelection();
    DataGrid1->viewport()->update();
}

// repaint() draws the bar at once. The query that follows blocks the event loop, so a scheduled
// update would not show until the query had finished.
void PantallaCarnets::avance(int valor) {
    ProgressBar1->setValue(valor);
    if (ProgressBar1->isVisible()) ProgressBar1->repaint();
}

void PantallaCarnets::ocultaProgreso() {
    ProgressBar1->setVisible(false);
    Label6->setVisible(false);
}

void PantallaCarnets::Option4_Click() {
    chameleonButton3->setEnabled(false);
    ponTitulo(kTituloConsulta);
    vaciaGrilla();
    // Consult mode unhides column 0, because vaciaGrilla does not change which columns are hidden.
    DataGrid1->setColumnHidden(0, false);
    Frame2->setVisible(true);
    Frame1->setVisible(false);
    Frame3->setVisible(false);
    Text1->clear();
    Text2->clear();
    Text3->clear();
    // Hook through which a derived screen adds its own setup after the shared reset.
    alConsultar();
}

void PantallaCarnets::Option5_Click() {
    chameleonButton3->setEnabled(false);
    ponTitulo(kTituloCarnets);
    vaciaGrilla();
    Frame3->setVisible(true);
    Frame2->setVisible(false);
    alDuplicados();
}

void PantallaCarnets::Option6_Click() {
    chameleonButton3->setEnabled(false);
    ponTitulo(kTituloCarnets);
    vaciaGrilla();
}

void PantallaCarnets::Option7_Click() {
    chameleonButton3->setEnabled(false);
    ponTitulo(kTituloApellidos);
    vaciaGrilla();
}

void PantallaCarnets::Option1_Click() {
    chameleonButton3->setEnabled(false);
    vaciaGrilla();
}
// The second and third jornada options reset the screen the same way as the first.
void PantallaCarnets::Option2_Click() { Option1_Click(); }
void PantallaCarnets::Option3_Click() { Option1_Click(); }

void PantallaCarnets::Text1_LostFocus() { Text1->setText(RellenaCarnet(Text1->text())); }

// When neither mode option is checked, the result is Modo::Ninguno.
Modo PantallaCarnets::modo() const {
    return Option4->isChecked() ? Modo::Consultar : Option5->isChecked() ? Modo::Duplicados : Modo::Ninguno;
}

// If none of the four jornada options is checked, the result is Jornada::Ninguna.
Jornada PantallaCarnets::jornada() const {
    if (Option1->isChecked()) return Jornada::Primera;
    if (Option2->isChecked()) return Jornada::Segunda;
    if (Option3->isChecked()) return Jornada::Tercera;
    if (Option9->isChecked()) return Jornada::Todas;
    return Jornada::Ninguna;
}

Por PantallaCarnets::por() const {
    if (Option6->isChecked()) return Por::Carnet;
    if (Option7->isChecked()) return Por::Nombres;
    return Por::CarnetNombres;
}

// The statement is built from the combo's text, the three boxes, the "Por ..." choice and the
// jornada. The progress display shows 15 before the statement is built.
void PantallaCarnets::chameleonButton2_Click() {
    Label6->setVisible(true);
    ProgressBar1->setVisible(true);
    avance(15);
    const Sentencia s = ArmaSentencia(m_columnas, modo(),
                                      {DataCombo1->currentText(), Text1->text(), Text2->text(), Text3->text()},
                                      por(), jornada());
    // An invalid statement hides the progress display and shows its message. m_guardada keeps the
    // previous run.
    if (!s.valida()) {
        ocultaProgreso();
        seams::sistema(this, s.mensaje);
        return;
    }
    // The statement is saved before it runs, so m_guardada holds it even when muestraFilas finds
    // no rows or fails.
    m_guardada = s;
    muestraFilas(s);
    ocultaProgreso();
}

bool PantallaCarnets::muestraFilas(const Sentencia& s) {
    // Progress goes to 40 before the query, 70 after it, and 100 once the grid is filled.
    avance(40);
    ResultSet filas;
    if (!ui::runAction(this, [&] {
            // The guard hides the progress display only when the query throws. runAction then
            // reports the failure, and the method returns false without touching the grid.
            auto oculta = onFailure([this] { ocultaProgreso(); });
            filas = gConexion.query(s.sql, s.valores);
        }))
        return false;
    avance(70);
    // An empty result disables "&Exportar" and empties the grid, so old rows never stay on screen
    // under new criteria.
    if (filas.isEmpty()) {
        chameleonButton3->setEnabled(false);
        vaciaGrilla();
        avance(100);
        ocultaProgreso();
        seams::sistema(this, "No existe datos, ingrese nuevos valores...!!!");
        return false;
    }
    chameleonButton3->setEnabled(true);
    // The rows are put into the grid's column order before the model shows them.
    m_modelo->setRows(OrdenaColumnas(filas, ColumnasGrilla(m_columnas)));
    DataGrid1->clearSelection();
    avance(100);
    ocultaProgreso();
    return true;
}

// Exports exactly what DataGrid1 shows, with the kEncabezadoRojo header style.
void PantallaCarnets::chameleonButton3_Click() { ExportaGrillaExcel(DataGrid1, kEncabezadoRojo); }

void PantallaCarnets::chameleonButton1_Click() { done(QDialog::Rejected); }
// Escape and the window's close button go through the same handler as "&Salir", so every way out
// ends as Rejected.
void PantallaCarnets::reject() { chameleonButton1_Click(); }
