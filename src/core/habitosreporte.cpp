/*
 * Builds the pieces the report screens share: SQL label expressions for the network, micro-network
 * and establishment lists, the fills of those lists over gCodDisa, the directorate's name, running
 * a report file into a preview, and the Excel listing export. FiltraNivel ties the level options
 * to the three lists. Option clicks and list changes refill the lists below them, and nivel()
 * reads the deepest level that counts back from the widgets. eleccion() turns that level into
 * codes, which piezaFormula renders as a report formula piece, condicionListado as a bound SQL
 * condition and encabezados as headings. Every query goes through the one connection gConexion.
 */
#include "core/habitosreporte.h"

#include "core/globales.h"
#include "core/jerarquia.h"
#include "core/modulo.h"
#include "platform/action.h"
#include "platform/appfolder.h"
#include "platform/formats.h"
#include "platform/listing.h"
#include "platform/reloj.h"
#include "platform/reportpreview.h"
#include "platform/seams.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalBlocker>

// Each label is a column expression meant to follow the code in a SELECT. The alias ends in 1 so
// it does not clash with the raw name column. For networks and micro-networks, any status other
// than '1' reads Inactivo.
QString ArmaEtiquetaCombo(NivelLista nivel) {
    switch (nivel) {
    case NivelLista::Red:
        return "CASE WHEN REDCEST = '1' THEN CDes_RED || ' - [Activo]' ELSE CDes_RED || ' - [Inactivo]' END AS CDes_RED1";
    case NivelLista::MicroRed:
        return "CASE WHEN MRECEST = '1' THEN CDes_MRed || ' - [Activo]' ELSE CDes_MRed || ' - [Inactivo]' END "
               "AS CDes_MRed1";
    case NivelLista::Establecimiento:
        // Uses jerarquia's ConEstado form, so an establishment of type '00' gets no status suffix.
        return jerarquia::EtiquetaEstablecimiento(jerarquia::Etiqueta::ConEstado) + " AS CNom_Est1";
    }
    // Reached only for a value outside the three enumerators, giving an empty expression.
    return {};
}

// Row 0 is chosen under a signal blocker, so the choice raises no change of its own. The explicit
// emit then raises a change after every fill, even when the index ends where it began (for example
// -1 before and after an empty fill), which is what drives FiltraNivel's cascade.
void LlenaCombo(QComboBox* lista, const ResultSet& filas, bool eligePrimera) {
    LlenaLista(lista, filas);
    if (eligePrimera && lista->count() > 0) {
        const QSignalBlocker quieto(lista);
        lista->setCurrentIndex(0);
    }
    // a refill is a change of the list, as the data-bound lists raised it
    emit lista->currentIndexChanged(lista->currentIndex());
}

QString CodigoTexto(const QComboBox* lista) {
    const QVariant c = CodigoElegido(lista);
    return c.isValid() ? c.toString() : QString();
}

// Lists every network of gCodDisa whatever its REDCEST, ordered by code; the status shows only in
// the label.
void LlenaRedes(QComboBox* redes, bool eligePrimera) {
    LlenaCombo(redes,
               gConexion.query("SELECT CCod_RED, " + ArmaEtiquetaCombo(NivelLista::Red) +
                                   " FROM T_Red WHERE CCod_DISA = ? ORDER BY CCod_RED",
                               {gCodDisa}),
               eligePrimera);
}

void LlenaMicroRedes(QComboBox* microredes, const QString& red, bool eligePrimera) {
    LlenaCombo(microredes,
               gConexion.query("SELECT CCod_MREC, " + ArmaEtiquetaCombo(NivelLista::MicroRed) +
                                   " FROM T_MicroRed WHERE CCod_DISA = ? AND CCod_RED = ? ORDER BY CCod_MREC",
                               {gCodDisa, red}),
               eligePrimera);
}

// Establishments are ordered by name, while networks and micro-networks are ordered by code.
void LlenaEstablecimientos(QComboBox* establecimientos, const QString& red, const QString& microred,
                           bool eligePrimera) {
    LlenaCombo(establecimientos,
               gConexion.query("SELECT CCod_Est, " + ArmaEtiquetaCombo(NivelLista::Establecimiento) +
                                   " FROM T_Establec WHERE CCOD_DISA = ? AND CCOD_RED = ? AND CCOD_MRED = ? "
                                   "ORDER BY CNom_EST",
                               {gCodDisa, red, microred}),
               eligePrimera);
}

// Tipo 2 makes DevuelveValor bind the directorate code as a number rather than as text.
QString MuestraNombreDisa(bool conPrefijo) {
    const QVariant v = DevuelveValor("CCod_DISA", "CNom_DISA", "T_DISAS", gCodDisa.toString(), 2);
    // no row: an empty name, never the lookup's 0
    const QString nombre = SinFila(v) ? QString() : v.toString();
    return conPrefijo ? "DISA/DIRESA " + nombre : nombre;
}

// The Run is built over the shared connection and handed, with its ownership, to the preview.
void EjecutaReporte(QWidget* parent, const QString& archivo, const QString& formula,
                    const report::Parameters& parametros) {
    const report::Definition def = report::Definition::load(appfolder::file(archivo));
    auto run = std::make_unique<report::Run>(gConexion, def, formula, parametros);
    report::showPreview(std::move(run), parent);
}

// The label and bar are made visible before the work starts, and nothing here hides them again on
// any path.
bool ExportaListadoExcel(QWidget* parent, const ListadoExcel& l, QLabel* LblMensaje, QProgressBar* ProBar) {
    if (LblMensaje) LblMensaje->setVisible(true);
    if (ProBar) {
        ProBar->setRange(0, 100);
        ProBar->setVisible(true);
    }
    const QString ruta = appfolder::file(l.archivo);
    try {
        ui::Reloj reloj;
        listing::Request r;
        r.sql = l.sql;
        r.values = l.valores;
        r.headings = l.encabezados;
        r.dateColumn = l.columnaFecha;
        r.path = ruta;
        // More than kMaximoRegistrosExcel (1,000,000) records makes write report TooMany instead
        // of writing.
        r.maxRecords = kMaximoRegistrosExcel;
        // write runs synchronously on this thread, so repaint draws each step at once; without it
        // the bar would only update when control returns to the event loop.
        r.progress = [ProBar](int p) {
            if (!ProBar) return;
            ProBar->setValue(p);
            ProBar->repaint();
        };
        const listing::Outcome o = listing::write(gConexion, r);
        // The Reloj is released right after the write, so the message boxes that follow appear
        // without it.
        reloj.suelta();
        // TooMany and exceptions both return false; the location message is reached only after a
        // write that ended neither way.
        if (o == listing::Outcome::TooMany) {
            seams::sistema(parent, QString::fromUtf8(
                                       "El número de registros a exportar a superado la version del EXCEL 2007"));
            return false;
        }
    } catch (const std::exception& e) {
        seams::sistema(parent, QString::fromUtf8(e.what()), QMessageBox::Critical);
        return false;
    }
    seams::sistema(parent, "el archivo excel se encuentra generado en " + QDir::toNativeSeparators(ruta));
    return true;
}

// ---------------------------------------------------------------------------

namespace {

// A network or micro-network code that restricts: chosen and not "00".
bool restringe(const QString& codigo) { return !codigo.isEmpty() && codigo != QLatin1String("00"); }
// An establishment code that stands for all of them: none chosen, or 0.
bool todosLosEstablecimientos(const QString& codigo) { return codigo.isEmpty() || codigo.toLongLong() == 0; }

}  // namespace

// The options are wired to their handlers, and otros is skipped when null. A change of the
// establishment list is not connected, because nivel() reads it only when asked.
FiltraNivel::FiltraNivel(const Controles& c, QObject* parent) : QObject(parent), m_c(c) {
    connect(c.red, &QRadioButton::clicked, this, &FiltraNivel::EligeRed);
    connect(c.hospital, &QRadioButton::clicked, this, &FiltraNivel::EligeHospital);
    if (c.otros) connect(c.otros, &QRadioButton::clicked, this, &FiltraNivel::EligeOtros);
    // These two connections form the chain: a network change runs CambiaRed, whose refill emits a
    // micro-network change, which runs CambiaMicroRed and refills the establishments.
    connect(c.redes, &QComboBox::currentIndexChanged, this, &FiltraNivel::CambiaRed);
    connect(c.microredes, &QComboBox::currentIndexChanged, this, &FiltraNivel::CambiaMicroRed);
}

// runAction takes the screen's top-level window as its parent.
QWidget* FiltraNivel::pantalla() const { return m_c.establecimientos->window(); }

// The establishment list is only emptied here. It fills again when a micro-network change arrives
// under RED, and the network list is not refilled.
void FiltraNivel::EligeRed() {
    m_c.red->setChecked(true);
    m_c.redes->setVisible(true);
    m_c.microredes->setVisible(true);
    if (m_c.etiquetaMicrored) m_c.etiquetaMicrored->setVisible(true);
    VaciaLista(m_c.establecimientos);
}

void FiltraNivel::EligeHospital() {
    m_c.hospital->setChecked(true);
    m_c.redes->setVisible(false);
    m_c.microredes->setVisible(false);
    if (m_c.etiquetaMicrored) m_c.etiquetaMicrored->setVisible(false);
    ui::runAction(pantalla(), [this] {
        // The row of code 0 is taken whatever its directorate. The other rows are gCodDisa's
        // establishments of type '01' or '04', which are labelled HOSP. and INST. elsewhere.
        const ResultSet filas = gConexion.query(
            "SELECT CCod_Est, CNom_EST FROM T_Establec WHERE CCod_Est = 0 OR (CCOD_DISA = ? AND "
            "(CCodTEst = '01' OR CCodTEst = '04')) ORDER BY CNom_EST",
            {gCodDisa});
        LlenaCombo(m_c.establecimientos, filas);
        // The list is enabled only when the query gave rows, and disabled otherwise.
        m_c.establecimientos->setEnabled(!filas.isEmpty());
    });
}

void FiltraNivel::EligeOtros() {
    if (!m_c.otros) return;
    m_c.otros->setChecked(true);
    m_c.redes->setVisible(false);
    m_c.microredes->setVisible(false);
    if (m_c.etiquetaMicrored) m_c.etiquetaMicrored->setVisible(false);
    ui::runAction(pantalla(), [this] {
        // Institutions are not narrowed by directorate, and their code column is CUnionIns.
        const ResultSet filas = gConexion.query("SELECT CUnionIns, CDesIns FROM Institucion ORDER BY CDesIns");
        LlenaCombo(m_c.establecimientos, filas);
        m_c.establecimientos->setEnabled(!filas.isEmpty());
    });
}

// Runs on every change of the network list, including the one LlenaCombo emits after LlenaRedes.
void FiltraNivel::CambiaRed() {
    // the network's micro-networks replace the list's rows, none chosen; the
    // establishment list follows from that change
    ui::runAction(pantalla(), [this] { LlenaMicroRedes(m_c.microredes, CodigoTexto(m_c.redes), false); });
}

void FiltraNivel::CambiaMicroRed() {
    // Under HOSPITAL or the other option, micro-network refills must not overwrite the
    // establishment list those options filled, hence this early return.
    if (!m_c.red->isChecked()) return;
    ui::runAction(pantalla(), [this] {
        LlenaEstablecimientos(m_c.establecimientos, CodigoTexto(m_c.redes), CodigoTexto(m_c.microredes), false);
        // Enables the list when rows came back but never disables it, so an empty fill keeps the
        // earlier enabled state.
        if (m_c.establecimientos->count() > 0) m_c.establecimientos->setEnabled(true);
    });
}

// HOSPITAL is tested first, then otros. Anything else, even with no option checked, takes the RED
// reading. For example, networks "01" and micro-networks "00" give Red; "01", "02" and
// establishment "0" give MicroRed; an establishment "1234" under them gives Establecimiento.
FiltraNivel::Nivel FiltraNivel::nivel() const {
    if (m_c.hospital->isChecked())
        return todosLosEstablecimientos(CodigoTexto(m_c.establecimientos)) ? Nivel::Hospitales : Nivel::Hospital;
    if (m_c.otros && m_c.otros->isChecked()) return Nivel::Otros;
    if (!restringe(CodigoTexto(m_c.redes))) return Nivel::Directorate;
    if (!restringe(CodigoTexto(m_c.microredes))) return Nivel::Red;
    if (todosLosEstablecimientos(CodigoTexto(m_c.establecimientos))) return Nivel::MicroRed;
    return Nivel::Establecimiento;
}

// The fallthrough gathers codes from the deepest level upward, so Establecimiento fills all three
// codes and Red fills only the network code.
FiltraNivel::Eleccion FiltraNivel::eleccion() const {
    Eleccion e;
    e.nivel = nivel();
    switch (e.nivel) {
    case Nivel::Establecimiento:
        e.establecimiento = CodigoTexto(m_c.establecimientos);
        [[fallthrough]];
    case Nivel::MicroRed:
        e.microred = CodigoTexto(m_c.microredes);
        [[fallthrough]];
    case Nivel::Red:
        e.red = CodigoTexto(m_c.redes);
        break;
    case Nivel::Hospital:
    case Nivel::Otros:
        e.establecimiento = CodigoTexto(m_c.establecimientos);
        break;
    case Nivel::Directorate:
    case Nivel::Hospitales:
        break;
    }
    return e;
}

// All three pieces are built before the switch and the level picks among them. The establishment
// code goes through toLongLong, so text that is not a number becomes 0.
QString FiltraNivel::piezaFormula(const Eleccion& e) {
    const QString red = " and {TEstablec.CCod_RED} = " + TextoFormula(e.red);
    const QString mred = " and {TEstablec.CCod_MRED} = " + TextoFormula(e.microred);
    const QString est = "{TEstablec.CCod_Est} = " + QString::number(e.establecimiento.toLongLong());
    switch (e.nivel) {
    case Nivel::Directorate: return {};
    case Nivel::Red: return red;
    case Nivel::MicroRed: return red + mred;
    case Nivel::Establecimiento: return red + mred + "  and " + est;
    case Nivel::Hospital: return " and " + est;
    case Nivel::Hospitales: return " and ({TEstablec.CCodTEst} = '01' or {TEstablec.CCodTEst} = '04')";
    // An institution is compared with CUnionIns as a quoted text, not as a number.
    case Nivel::Otros: return " and {Institucion.CUnionIns} = " + TextoFormula(e.establecimiento);
    }
    return {};
}

QString FiltraNivel::condicionListado(QVariantList& v) const { return condicionListado(eleccion(), gCodDisa, v); }

// Values are appended to v in the order of the ? marks, and v is not cleared first, so values the
// caller already holds stay ahead. An institution returns early with only its code against
// CRegistro.CCod_Est, without the directorate. For example, MicroRed with networks "01" and
// micro-networks "02" yields three marks and appends disa, "01", "02".
QString FiltraNivel::condicionListado(const Eleccion& e, const QVariant& disa, QVariantList& v) {
    if (e.nivel == Nivel::Otros) {
        v << e.establecimiento;
        return " AND CRegistro.CCod_Est = ?";
    }
    QString c = " AND T_Establec.CCOD_DISA = ?";
    v << disa;
    switch (e.nivel) {
    case Nivel::Directorate:
    case Nivel::Otros:
        break;
    case Nivel::Red:
        c += " AND T_Establec.CCOD_RED = ?";
        v << e.red;
        break;
    case Nivel::MicroRed:
        c += " AND T_Establec.CCOD_RED = ? AND T_Establec.CCOD_MRED = ?";
        v << e.red << e.microred;
        break;
    case Nivel::Establecimiento:
    case Nivel::Hospital:
        c += " AND T_Establec.CCod_Est = ?";
        // The establishment code is bound as an integer, matching the numeric CCod_Est.
        v << e.establecimiento.toLongLong();
        break;
    case Nivel::Hospitales:
        // All hospitals and institutes add a fixed IN list and bind nothing more.
        c += " AND T_Establec.CCodTEst IN ('01', '04')";
        break;
    }
    return c;
}

QStringList FiltraNivel::encabezados(const QString& todos) const {
    const Nivel n = nivel();
    switch (n) {
    case Nivel::Hospital:
    case Nivel::Hospitales:
        return {" Ninguna ", " Ninguna ", m_c.establecimientos->currentText()};
    case Nivel::Otros:
        return {" OTRO ", " OTRO ", m_c.establecimientos->currentText()};
    default:
        break;
    }
    return {n >= Nivel::Red ? m_c.redes->currentText() : todos,
            n >= Nivel::MicroRed ? m_c.microredes->currentText() : todos,
            n == Nivel::Establecimiento ? m_c.establecimientos->currentText() : todos};
}

// Formula literals are left to the report and formats helpers, so their quoting and date form are
// defined in one place.
QString TextoFormula(const QString& texto) { return report::quoted(texto); }
QString FechaFormula(const QDate& fecha) { return formats::hashDate(fecha); }
