/*
 * Holds the consolidation rules and the screen that uses them. consolida::ArmaSeleccion turns the
 * choices into the preview's formula, ten named parameters and the listing condition. ArmaTotales
 * builds the totals formula and headings from the level choice alone. frmConsolida lays out the
 * residence or vaccination, ubigeo, level and date controls and guards the date range. On Vista
 * Previa it runs the chosen report. When the report says its data is unavailable, it exports the
 * same selection as an Excel listing instead, shown in the progress label and bar.
 */
#include "reports/frmConsolida.h"

#include "core/arranque.h"
#include "core/controles.h"
#include "core/descripcion.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "platform/action.h"
#include "platform/campofecha.h"
#include "platform/formats.h"
#include "platform/seams.h"
#include "platform/widgets.h"
#include "reports/cumplimiento.h"
#include "reports/formulario3.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace consolida {

namespace {
// The same "name ; value; TRUE" form as the Vacunados parameters.
QString parametro(const QString& nombre, const QString& valor) { return nombre + " ; " + valor + "; TRUE"; }
}  // namespace

Seleccion ArmaSeleccion(const Eleccion& e) {
    const FiltroReporte& f = e.filtro;
    Seleccion s;
    s.formula = FormulaFiltro(f);
    // Encabezados 0 to 2 are the network, micro-network and establishment headings; value() gives
    // an empty string when the list is shorter.
    s.parametros << parametro("descrireporte", e.descripcion) << parametro("descridisa", e.nomDisa)
                 << parametro("descrired", e.encabezados.value(0)) << parametro("descrimicrored", e.encabezados.value(1))
                 << parametro("descestabled", e.encabezados.value(2))
                 << parametro("fechaini", formats::shortDate(f.desde))
                 << parametro("fechafin", formats::shortDate(f.hasta))
                 // the report knows the chosen department's name by this form
                 << (f.lugar.nivel() != FiltraUbigeo::Nivel::Todos
                         ? "descDepartamento; " + e.lugares.value(0) + "; TRUE"
                         : parametro("descDepartamento", e.lugares.value(0)))
                 << parametro("descProvincia", e.lugares.value(1)) << parametro("descDistrito", e.lugares.value(2));
    // The condition and its bound values serve the Excel listing, built from the same filter as
    // the formula.
    s.condicion = CondicionFiltro(f, s.valores);
    return s;
}

QString ArchivoReporte(bool vacunacion) {
    return vacunacion ? "Rpt_CumplimientoUBIGEO_VAC.rpt" : "Rpt_CumplimientoUBIGEO_PROC.rpt";
}

Seleccion ArmaTotales(const EleccionTotales& e) {
    using Nivel = FiltraNivel::Nivel;
    const FiltraNivel::Eleccion& n = e.nivel;
    // The date clause is appended to every level's formula, Otros included.
    const QString fechas = " and {Registro.Fecha} >= " + FechaFormula(e.desde) + " and {Registro.Fecha} <= " +
                           FechaFormula(e.hasta);
    const QString disa = "{T_Establec.CCod_DISA} = " + TextoFormula(QString::number(e.disa));
    Seleccion s;
    // The headings start from the shown labels of the lists.
    QString mred = e.textoMicroRed, red = e.textoRed;
    switch (n.nivel) {
    case Nivel::Directorate: s.formula = disa; break;
    case Nivel::Red: s.formula = disa + " and {T_Establec.CCod_RED} = " + TextoFormula(n.red); break;
    case Nivel::MicroRed:
        s.formula = disa + " and {T_Establec.CCod_RED} = " + TextoFormula(n.red) +
                    " and {T_Establec.CCod_MRED} = " + TextoFormula(n.microred);
        break;
    case Nivel::Establecimiento:
    case Nivel::Hospital:
        s.formula = disa + " and {T_Establec.CCod_Est} = " + TextoFormula(n.establecimiento);
        break;
    case Nivel::Hospitales:
        s.formula = disa + " and ({T_Establec.CCodTEst} = '01' or {T_Establec.CCodTEst} = '04')";
        break;
    case Nivel::Otros:
        // An empty or "00" code selects every institution whose CCod_INS is not '01'; any other
        // code selects the one institution with that CUnionIns.
        s.formula = n.establecimiento.isEmpty() || n.establecimiento == QLatin1String("00")
                        ? QString("{Institucion.CCod_INS}<>'01'")
                        : "{Institucion.CUnionIns} = " + TextoFormula(n.establecimiento);
        break;
    }
    s.formula += fechas;
    // Hospital levels and Otros head both the network and the micro-network with a fixed word
    // instead of a label.
    if (n.nivel == Nivel::Hospital || n.nivel == Nivel::Hospitales) mred = red = "HOSPITAL";
    if (n.nivel == Nivel::Otros) mred = red = "OTRO";
    // a list left without a choice means all at its level: the heading says
    // so rather than showing a label with nothing after it
    if (red.trimmed().isEmpty()) red = "TODAS";
    if (mred.trimmed().isEmpty()) mred = "TODAS";
    const QString establecimiento =
        e.textoEstablecimiento.trimmed().isEmpty() ? QString("TODOS") : e.textoEstablecimiento;
    // This order fixes positions 0 to 4 when parametros() numbers them.
    s.parametros << parametro("ESTB", establecimiento) << parametro("MRED", mred) << parametro("RED", red)
                 << parametro("fechaini", formats::shortDate(e.desde))
                 << parametro("fechafin", formats::shortDate(e.hasta));
    return s;
}

}  // namespace consolida

namespace {

const char* kFechasInvertidas = "La Fecha de Inicio no puede ser mayor a la Fecha Final...!!!";
const char* kRangoIncorrecto = " El Rango de Fecha de Consolidación es incorrecta, verifique...!!!";

report::Parameters parametros(const QStringList& campos) {
    // Each text's position in the list becomes its parameter index, so the order of the parametros
    // lists matters.
    report::Parameters p;      // every run starts from an empty set
    for (int i = 0; i < campos.size(); ++i) p.set(i, campos[i]);
    return p;
}

}  // namespace

frmConsolida::frmConsolida(QWidget* parent) : QDialog(parent) {
    setObjectName("frmConsolida");
    ui::preparaPantalla(this, QString::fromUtf8("CONSOLIDADO POR LUGAR DE PROCEDENCIA O VACUNACIÓN"), 9600, 7650);

    Frame4 = Control<QGroupBox>(this, "Frame4", "Consolidado Por ...", QRect(15, 8, 610, 54));
    Option9 = Control<QRadioButton>(Frame4, "Option9", "Residencia", QRect(40, 22, 150, 22));
    Option10 = Control<QRadioButton>(Frame4, "Option10", QString::fromUtf8("Vacunación"), QRect(300, 22, 150, 22));

    Frame1 = Control<QGroupBox>(this, "Frame1", "Ubigeo", QRect(15, 68, 610, 124));
    Label6 = Control<QLabel>(Frame1, "Label6", "Departamento :", QRect(12, 26, 115, 22));
    DataCombo4 = Control<QComboBox>(Frame1, "DataCombo4", {}, QRect(130, 24, 460, 26));
    Label7 = Control<QLabel>(Frame1, "Label7", "Provincia :", QRect(12, 58, 115, 22));
    DataCombo5 = Control<QComboBox>(Frame1, "DataCombo5", {}, QRect(130, 56, 460, 26));
    Label8 = Control<QLabel>(Frame1, "Label8", "Distrito :", QRect(12, 90, 115, 22));
    DataCombo6 = Control<QComboBox>(Frame1, "DataCombo6", {}, QRect(130, 88, 460, 26));

    Frame2 = Control<QGroupBox>(this, "Frame2", "Nivel de :", QRect(15, 198, 610, 124));
    Option1 = Control<QRadioButton>(Frame2, "Option1", "RED", QRect(12, 26, 60, 22));
    Option2 = Control<QRadioButton>(Frame2, "Option2", "HOSPITAL", QRect(80, 26, 100, 22));
    Option3 = Control<QRadioButton>(Frame2, "Option3", "Establecimiento  (No DORVA)", QRect(190, 26, 220, 22));
    // Option3 stays hidden, and DataCombo3 takes its place on the same row.
    Option3->setVisible(false);
    DataCombo3 = Control<QComboBox>(Frame2, "DataCombo3", {}, QRect(190, 24, 400, 26));
    Label10 = Control<QLabel>(Frame2, "Label10", "Microred :", QRect(12, 58, 115, 22));
    DataCombo1 = Control<QComboBox>(Frame2, "DataCombo1", {}, QRect(130, 56, 460, 26));
    Label1 = Control<QLabel>(Frame2, "Label1", "Establecimiento :", QRect(12, 90, 115, 22));
    DataCombo2 = Control<QComboBox>(Frame2, "DataCombo2", {}, QRect(130, 88, 460, 26));

    Label11 = Control<QLabel>(this, "Label11", "Fecha :", QRect(30, 336, 60, 22));
    Label4 = Control<QLabel>(this, "Label4", "desde :", QRect(110, 336, 55, 22));
    DTPicker1 = Control<ui::CampoFecha>(this, "DTPicker1", {}, QRect(165, 334, 120, 26));
    Label3 = Control<QLabel>(this, "Label3", "hasta :", QRect(330, 336, 50, 22));
    DTPicker2 = Control<ui::CampoFecha>(this, "DTPicker2", {}, QRect(385, 334, 120, 26));
    static_cast<ui::CampoFecha*>(DTPicker1)->setNombre("Fecha desde");
    static_cast<ui::CampoFecha*>(DTPicker2)->setNombre("Fecha hasta");
    // Hidden; it holds the directorate name read into the descridisa parameter.
    Label5 = Control<QLabel>(this, "Label5", {}, QRect(15, 0, 10, 10));
    Label5->setVisible(false);

    // The label and bar stay hidden until an export reports progress.
    LblMensaje = MensajeDeAvance(this, QString::fromUtf8("Avance de la generación del archivo excel "),
                                 QRect(15, 368, 610, 20));
    ProBar = BarraDeAvance(this, QRect(45, 390, 550, 18));

    Frame3 = Control<QGroupBox>(this, "Frame3", {}, QRect(15, 420, 610, 66));
    lvButtons_H1 = Boton(Frame3, "lvButtons_H1", "&Salir", QRect(20, 15, 120, 36));
    lvButtons_H1->setToolTip("Salir del Sistema");
    chameleonButton1 = Boton(Frame3, "chameleonButton1", "Totales", QRect(245, 15, 120, 36));
    // Hidden yet still connected below, so Totales runs only when code clicks it.
    chameleonButton1->setVisible(false);
    lvButtons_H3 = Boton(Frame3, "lvButtons_H3", "&Vista Previa", QRect(470, 15, 120, 36));
    lvButtons_H3->setToolTip("Muestra el Reporte");

    m_nivel = new FiltraNivel(ControlesNivel(), this);
    m_ubigeo = new FiltraUbigeo({DataCombo4, DataCombo5, DataCombo6}, this);

    // Only the start date is checked as it changes; both runs check the whole range again through
    // fechasInvertidas.
    connect(DTPicker1, &QDateEdit::dateChanged, this, &frmConsolida::DTPicker1_Change);
    connect(lvButtons_H1, &QPushButton::clicked, this, &frmConsolida::lvButtons_H1_Click);
    connect(lvButtons_H3, &QPushButton::clicked, this, &frmConsolida::lvButtons_H3_Click);
    connect(chameleonButton1, &QPushButton::clicked, this, &frmConsolida::chameleonButton1_Click);
}

void frmConsolida::load() {
    CreaDSN(this);
    ui::centra(this);
    LblMensaje->setVisible(false);
    ProBar->setVisible(false);
    ProBar->setValue(0);
    // With the flag set, DTPicker1_Change returns at once.
    m_revisando = true;       // setting both dates is no check
    DTPicker2->setDate(seams::today());
    DTPicker1->setDate(seams::today());
    m_revisando = false;
    Option9->setChecked(true);
    m_nivel->EligeRed();
    Label5->setText(MuestraNombreDisa(false));
    m_nivel->LlenaRedes();
    m_ubigeo->LlenaDepartamentos(false);
    // The department list starts on its all-row, which means what a list
    // left blank means, with the province and district lists empty as that
    // row leaves them.
    if (const int todos = DataCombo4->findData(QStringLiteral("00")); todos >= 0) DataCombo4->setCurrentIndex(todos);
}

void frmConsolida::DTPicker1_Change() {
    // The flag also keeps a second check from starting while the message box is open.
    if (m_revisando || DTPicker1->date() <= DTPicker2->date()) return;
    m_revisando = true;
    DTPicker1->setFocus();
    // The start date keeps the value chosen; only the focus and the message mark it.
    seams::sistema(this, kFechasInvertidas);
    m_revisando = false;
}

void frmConsolida::lvButtons_H1_Click() { done(QDialog::Rejected); }
void frmConsolida::reject() { lvButtons_H1_Click(); }

// Returns true, and has shown the range message with the focus on the end date, when the start
// comes after the end.
bool frmConsolida::fechasInvertidas() {
    if (DTPicker1->date() <= DTPicker2->date()) return false;
    seams::sistema(this, QString::fromUtf8(kRangoIncorrecto));
    DTPicker2->setFocus();
    return true;
}

consolida::Seleccion frmConsolida::SeleccionVistaPrevia() const {
    consolida::Eleccion e;
    e.filtro.desde = DTPicker1->date();
    e.filtro.hasta = DTPicker2->date();
    e.filtro.disa = gCodDisa;
    e.filtro.nivel = m_nivel->eleccion();
    e.filtro.lugar = m_ubigeo->eleccion();
    // the listing takes the place as the chosen report relates it
    e.filtro.relacion = Option10->isChecked() ? LugarUbigeo::Vacunacion : LugarUbigeo::Residencia;
    e.descripcion = DescripcionPrograma();
    e.nomDisa = Label5->text();
    e.encabezados = m_nivel->encabezados("Todos");
    e.lugares = m_ubigeo->nombres("Todos");
    return consolida::ArmaSeleccion(e);
}

consolida::Seleccion frmConsolida::SeleccionTotales() const {
    consolida::EleccionTotales e;
    e.nivel = m_nivel->eleccion();
    // The directorate code as a number; ArmaTotales writes it back as text in the formula.
    e.disa = gCodDisa.toLongLong();
    e.desde = DTPicker1->date();
    e.hasta = DTPicker2->date();
    // The shown texts of the level lists become the totals' headings.
    e.textoRed = DataCombo3->currentText();
    e.textoMicroRed = DataCombo1->currentText();
    e.textoEstablecimiento = DataCombo2->currentText();
    return consolida::ArmaTotales(e);
}

void frmConsolida::lvButtons_H3_Click() {
    // The progress display is reset on every run, so only an export in this run shows it.
    LblMensaje->setVisible(false);
    ProBar->setVisible(false);
    ProBar->setValue(0);
    if (fechasInvertidas()) return;
    // The button is disabled only while the selection is built and is enabled again before the
    // report runs.
    lvButtons_H3->setEnabled(false);
    const consolida::Seleccion s = SeleccionVistaPrevia();
    const QString archivo = consolida::ArchivoReporte(Option10->isChecked());
    lvButtons_H3->setEnabled(true);
    try {
        // A ReportError of kDatosNoDisponibles leads to the Excel listing. Any other report error,
        // or any std::exception, is shown as critical and nothing is exported.
        EjecutaReporte(this, archivo, s.formula, parametros(s.parametros));
    } catch (const report::ReportError& err) {
        if (err.number() != report::kDatosNoDisponibles) {
            seams::sistema(this, err.description(), QMessageBox::Critical);
            return;
        }
        // The condition, which begins with " WHERE", is appended to the listing statement, and its
        // values are bound in the same order.
        ExportaListadoExcel(this,
                            {cumplimiento::SentenciaListado() + s.condicion, s.valores,
                             cumplimiento::EncabezadosListado(), cumplimiento::kColumnaFechaListado,
                             consolida::kArchivoListado},
                            LblMensaje, ProBar);
    } catch (const std::exception& err) {
        seams::sistema(this, QString::fromUtf8(err.what()), QMessageBox::Critical);
    }
}

void frmConsolida::chameleonButton1_Click() {
    // The same range check as the preview, then the totals run inside runAction.
    if (fechasInvertidas()) return;
    const consolida::Seleccion s = SeleccionTotales();
    // any failure of the run, the data's included, is told in the "Sistema" box
    ui::runAction(this, [&] { EjecutaReporte(this, consolida::kArchivoTotales, s.formula, parametros(s.parametros)); });
}

void frmConsolida::LlenaFormulario3() {
    // Rewrites formulario3 for the level as chosen and the range from DTPicker1 to DTPicker2;
    // runAction reports any failure.
    ui::runAction(this, [this] {
        ::LlenaFormulario3(gConexion, m_nivel->eleccion(), DTPicker1->date(), DTPicker2->date());
    });
}
