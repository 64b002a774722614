// filtranivel.cpp — the level filter of the report screens.
#include "reporting/filtranivel.h"

#include "core/cascada.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "platform/action.h"
#include "reporting/habitosreporte.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

namespace {

// A network or micro-network code that restricts: chosen and not "00".
bool restringe(const QString& codigo) { return !codigo.isEmpty() && codigo != QLatin1String("00"); }
// An establishment code that stands for all of them: none chosen, or 0.
bool todosLosEstablecimientos(const QString& codigo) { return codigo.isEmpty() || codigo.toLongLong() == 0; }

}  // namespace

// The one-argument form passes default Opciones, so eligePrimera and establecimientoTodos are both
// off: a refill leaves no row chosen, and the "RED" establishment list lacks the row of code 0.
FiltraNivel::FiltraNivel(const Controles& c, QObject* parent) : FiltraNivel(c, Opciones{}, parent) {}

// Only the options and the two upper lists are connected; nothing depends on the establishment
// list. The third option is connected only when the screen has one. Nothing is filled here, so the
// network list stays as the screen left it until LlenaRedes runs.
FiltraNivel::FiltraNivel(const Controles& c, const Opciones& o, QObject* parent) : QObject(parent), m_c(c), m_o(o) {
    connect(c.red, &QRadioButton::clicked, this, &FiltraNivel::EligeRed);
    connect(c.hospital, &QRadioButton::clicked, this, &FiltraNivel::EligeHospital);
    if (c.otros) connect(c.otros, &QRadioButton::clicked, this, &FiltraNivel::EligeOtros);
    // currentIndexChanged fires whenever the current index changes, including when a fill changes
    // it, so a refill of the networks can cascade into CambiaRed and, through the micro-network
    // list, into CambiaMicroRed.
    connect(c.redes, &QComboBox::currentIndexChanged, this, &FiltraNivel::CambiaRed);
    connect(c.microredes, &QComboBox::currentIndexChanged, this, &FiltraNivel::CambiaMicroRed);
}

// The window that holds the establishment list is the one given to ui::runAction around every
// fill.
QWidget* FiltraNivel::pantalla() const { return m_c.establecimientos->window(); }

// The two network lists are hidden or shown together. The micro-network label is optional and is
// touched only when present.
void FiltraNivel::muestraRedes(bool visibles) {
    m_c.redes->setVisible(visibles);
    m_c.microredes->setVisible(visibles);
    if (m_c.etiquetaMicrored) m_c.etiquetaMicrored->setVisible(visibles);
}

void FiltraNivel::EligeRed() {
    // Checking the option here makes a call from code behave like a click on it.
    m_c.red->setChecked(true);
    muestraRedes(true);
    // the establishments come back with the next micro-network chosen; under
    // "RED" the list stays enabled, empty or not
    VaciaLista(m_c.establecimientos);
    m_c.establecimientos->setEnabled(true);
}

// A level without the network lists: its option chosen, the lists hidden, and
// the establishment list emptied, then filled with the level's rows, the
// first one chosen. A list never keeps the rows of another option.
void FiltraNivel::eligeSinRedes(QRadioButton* opcion, const std::function<ResultSet()>& filas) {
    opcion->setChecked(true);
    muestraRedes(false);
    // The list is emptied before filas() runs its query, so if the query throws, the list is left
    // empty rather than holding the previous option's rows.
    ui::runAction(pantalla(), [&] {
        VaciaLista(m_c.establecimientos);
        LlenaCombo(m_c.establecimientos, filas());
    });
    // Enabled only when the fill left at least one row. For example, a query that returns nothing
    // gives a count of 0 and a disabled list.
    m_c.establecimientos->setEnabled(m_c.establecimientos->count() > 0);
}

void FiltraNivel::EligeHospital() {
    eligeSinRedes(m_c.hospital, [] {
        // The row of code 0 is taken whatever its directorate. The others must belong to gCodDisa
        // and be of type '01' or '04'. Rows sort by name, so the row of code 0 is not necessarily
        // first.
        return gConexion.query("SELECT CCod_Est, CNom_EST FROM T_Establec WHERE CCod_Est = 0 OR "
                               "(CCOD_DISA = ? AND (CCodTEst = '01' OR CCodTEst = '04')) ORDER BY CNom_EST",
                               {gCodDisa});
    });
}

void FiltraNivel::EligeOtros() {
    // The guard makes a direct call do nothing on a screen without the third option.
    if (!m_c.otros) return;
    // Institutions are not narrowed by directorate; every row of Institucion is offered.
    eligeSinRedes(m_c.otros,
                  [] { return gConexion.query("SELECT CUnionIns, CDesIns FROM Institucion ORDER BY CDesIns"); });
}

void FiltraNivel::LlenaRedes() {
    // The global ::LlenaRedes does the filling. This member only wraps it in runAction and passes
    // eligePrimera.
    ui::runAction(pantalla(), [this] { ::LlenaRedes(m_c.redes, m_o.eligePrimera); });
}

void FiltraNivel::CambiaRed() {
    // the network's micro-networks replace the list's rows (a network without
    // any leaves it empty, never with another network's); the establishment
    // list follows from that change
    ui::runAction(pantalla(), [this] { LlenaMicroRedes(m_c.microredes, CodigoTexto(m_c.redes), m_o.eligePrimera); });
}

void FiltraNivel::CambiaMicroRed() {
    // Under "HOSPITAL" or the third option, the establishment list holds that option's rows, and a
    // micro-network change must not replace them.
    if (!m_c.red->isChecked()) return;
    ui::runAction(pantalla(), [this] {
        LlenaEstablecimientos(m_c.establecimientos, CodigoTexto(m_c.redes), CodigoTexto(m_c.microredes),
                              m_o.eligePrimera, m_o.establecimientoTodos);
    });
}

FiltraNivel::Lectura FiltraNivel::lectura() const {
    Lectura l;
    // Red is the fallback: when neither of the other options is checked, including when no option
    // is checked at all, the reading reports Red.
    l.opcion = m_c.hospital->isChecked()               ? Opcion::Hospital
               : m_c.otros && m_c.otros->isChecked() ? Opcion::Otros
                                                     : Opcion::Red;
    l.red = CodigoTexto(m_c.redes);
    l.microred = CodigoTexto(m_c.microredes);
    l.establecimiento = CodigoTexto(m_c.establecimientos);
    l.textoRed = m_c.redes->currentText();
    l.textoMicroRed = m_c.microredes->currentText();
    l.textoEstablecimiento = m_c.establecimientos->currentText();
    return l;
}

FiltraNivel::Nivel FiltraNivel::nivel() const {
    // "HOSPITAL" is tested first, so the network lists are ignored under it even if they hold
    // choices. For example, establishment "0" gives Hospitales and "125" gives Hospital.
    if (m_c.hospital->isChecked())
        return todosLosEstablecimientos(CodigoTexto(m_c.establecimientos)) ? Nivel::Hospitales : Nivel::Hospital;
    if (m_c.otros && m_c.otros->isChecked()) return Nivel::Otros;
    // Traced: network "" or "00" gives Directorate; network "01" with micro-network "00" gives
    // Red; "01" and "03" with no establishment gives MicroRed.
    if (!restringe(CodigoTexto(m_c.redes))) return Nivel::Directorate;
    if (!restringe(CodigoTexto(m_c.microredes))) return Nivel::Red;
    if (todosLosEstablecimientos(CodigoTexto(m_c.establecimientos))) return Nivel::MicroRed;
    return Nivel::Establecimiento;
}

FiltraNivel::Eleccion FiltraNivel::eleccion() const {
    Eleccion e;
    e.nivel = nivel();
    // The fall-through gathers codes downward. Establecimiento fills all three codes, MicroRed
    // fills the micro-network and the network, and Red fills the network alone. Directorate and
    // Hospitales leave all three "".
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

QString FiltraNivel::piezaFormula(const Eleccion& e) {
    const QString red = " and {TEstablec.CCod_RED} = " + TextoFormula(e.red);
    const QString mred = " and {TEstablec.CCod_MRED} = " + TextoFormula(e.microred);
    // The establishment goes into the formula as a number, so "0125" becomes 125. A text with no
    // leading digits gives 0.
    const QString est = "{TEstablec.CCod_Est} = " + QString::number(e.establecimiento.toLongLong());
    switch (e.nivel) {
    case Nivel::Directorate: return {};
    case Nivel::Red: return red;
    case Nivel::MicroRed: return red + mred;
    case Nivel::Establecimiento: return red + mred + "  and " + est;
    case Nivel::Hospital: return " and " + est;
    case Nivel::Hospitales: return " and ({TEstablec.CCodTEst} = '01' or {TEstablec.CCodTEst} = '04')";
    // An institution's code goes through TextoFormula as text, unlike an establishment's number.
    case Nivel::Otros: return " and {Institucion.CUnionIns} = " + TextoFormula(e.establecimiento);
    }
    return {};
}

QString FiltraNivel::condicionListado(QVariantList& v) const { return condicionListado(eleccion(), gCodDisa, v); }

QString FiltraNivel::condicionListado(const Eleccion& e, const QVariant& disa, QVariantList& v) {
    // Otros returns before the directorate is bound. Its condition is on CRegistro, and the only
    // value is the institution's code.
    if (e.nivel == Nivel::Otros) {
        v << e.establecimiento;
        return " AND CRegistro.CCod_Est = ?";
    }
    // Every other level binds the directorate first, so the order of the values matches the order
    // of the "?" in the condition.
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
        // Bound as a number, so "0125" is compared as 125.
        v << e.establecimiento.toLongLong();
        break;
    case Nivel::Hospitales:
        // The types are literals in the text, so nothing is appended to the values.
        c += " AND T_Establec.CCodTEst IN ('01', '04')";
        break;
    }
    return c;
}

QStringList FiltraNivel::encabezados(const QString& todos) const {
    const Nivel n = nivel();
    // "HOSPITAL" and the third option have fixed network and micro-network headings and show only
    // the establishment list's text.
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

