#include "reports/nivelreporte.h"

#include "core/globales.h"
#include "core/habitosreporte.h"
#include "platform/action.h"
#include "platform/report.h"
#include "platform/seams.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

namespace nivel {

QString Parametro(const QString& nombre, const QString& valor) { return nombre + " ; " + valor + "; TRUE"; }

QString Como(const QString& campo, const QString& valor) {
    const bool patron = valor.contains('*') || valor.contains('?');
    return "{" + campo + (patron ? "} = " : "} like ") + report::quoted(valor);
}

QString Igual(const QString& campo, const QString& valor) { return "{" + campo + "} = " + report::quoted(valor); }

QString DescripcionReporte() {
    return QString::fromUtf8("SISTEMA DE VACUNACIÓN CONTRA LA INFLUENZA KELTO 2010");
}

bool CorreReporte(QWidget* pantalla, const QString& archivo, const QString& formula, const QStringList& parametros) {
    report::Parameters p;     // every run starts from an empty set
    for (int i = 0; i < parametros.size(); ++i) p.set(i, parametros[i]);
    try {
        EjecutaReporte(pantalla, archivo, formula, p);
        return true;
    } catch (const report::ReportError& err) {
        seams::sistema(pantalla, err.message(), QMessageBox::Critical);
        return false;
    } catch (const std::exception&) {
        // shown as every other failure of a screen's action
        return ui::runAction(pantalla, [] { throw; });
    }
}

FiltraNivel::Eleccion ParaTally(const Eleccion& e) {
    using N = FiltraNivel::Nivel;
    FiltraNivel::Eleccion t;
    switch (Resuelve(e).alcance) {
    case Alcance::Disa: t.nivel = N::Directorate; break;
    case Alcance::Red: t.nivel = N::Red; break;
    case Alcance::MicroRed: t.nivel = N::MicroRed; break;
    case Alcance::Establecimiento: t.nivel = N::Establecimiento; break;
    case Alcance::Hospitales: t.nivel = N::Hospitales; break;
    case Alcance::Hospital: t.nivel = N::Hospital; break;
    case Alcance::Instituciones:
    case Alcance::Institucion: t.nivel = N::Otros; break;
    }
    if (t.nivel != N::Directorate) t.red = e.red;
    if (t.nivel == N::MicroRed) t.microred = e.microred;
    if (t.nivel == N::Establecimiento || t.nivel == N::Hospital || t.nivel == N::Otros)
        t.establecimiento = e.establecimiento;
    return t;
}

bool TodosLosEstablecimientos(const QString& codigo) {
    bool numero = false;
    const qlonglong v = codigo.trimmed().toLongLong(&numero);
    return numero && v == 0;
}

Resultado Resuelve(const Eleccion& e) {
    const auto todos = [](const QString& c) { return c.isEmpty() || c == QLatin1String("00"); };
    switch (e.opcion) {
    case Opcion::Red:
        if (todos(e.red)) return {Alcance::Disa, {}};
        if (todos(e.microred)) return {Alcance::Red, {}};
        if (e.establecimiento.isEmpty() || TodosLosEstablecimientos(e.establecimiento))
            return {Alcance::MicroRed, {}};
        return {Alcance::Establecimiento, {}};
    case Opcion::Hospital:
        if (e.establecimiento.isEmpty()) return {Alcance::Hospital, QString::fromUtf8(kEligeEstablecimiento)};
        return {TodosLosEstablecimientos(e.establecimiento) ? Alcance::Hospitales : Alcance::Hospital, {}};
    case Opcion::Otros:
        if (e.establecimiento.isEmpty()) return {Alcance::Institucion, QString::fromUtf8(kEligeEstablecimiento)};
        return {e.establecimiento == QLatin1String("00") ? Alcance::Instituciones : Alcance::Institucion, {}};
    }
    return {};
}

Listas::Listas(const Controles& c, QWidget* pantalla) : QObject(pantalla), m_c(c), m_pantalla(pantalla) {
    connect(c.red, &QRadioButton::clicked, this, &Listas::EligeRed);
    connect(c.hospital, &QRadioButton::clicked, this, &Listas::EligeHospital);
    connect(c.otros, &QRadioButton::clicked, this, &Listas::EligeOtros);
    connect(c.redes, &QComboBox::currentIndexChanged, this, &Listas::CambiaRed);
    connect(c.microredes, &QComboBox::currentIndexChanged, this, &Listas::CambiaMicroRed);
}

void Listas::ajustaEstablecimientos() { m_c.establecimientos->setEnabled(m_c.establecimientos->count() > 0); }

void Listas::EligeRed() {
    m_c.red->setChecked(true);
    m_c.redes->setVisible(true);
    m_c.microredes->setVisible(true);
    if (m_c.etiquetaMicrored) m_c.etiquetaMicrored->setVisible(true);
    VaciaLista(m_c.establecimientos);
    m_c.establecimientos->setEnabled(true);
}

void Listas::EligeHospital() {
    m_c.hospital->setChecked(true);
    m_c.redes->setVisible(false);
    m_c.microredes->setVisible(false);
    if (m_c.etiquetaMicrored) m_c.etiquetaMicrored->setVisible(false);
    ui::runAction(m_pantalla, [this] {
        VaciaLista(m_c.establecimientos);
        LlenaCombo(m_c.establecimientos,
                   gConexion.query("SELECT CCod_Est, CNom_EST FROM T_Establec WHERE CCod_Est = 0 OR "
                                   "(CCOD_DISA = ? AND (CCodTEst = '01' OR CCodTEst = '04')) ORDER BY CNom_EST",
                                   {gCodDisa}));
    });
    ajustaEstablecimientos();
}

void Listas::EligeOtros() {
    m_c.otros->setChecked(true);
    m_c.redes->setVisible(false);
    m_c.microredes->setVisible(false);
    if (m_c.etiquetaMicrored) m_c.etiquetaMicrored->setVisible(false);
    ui::runAction(m_pantalla, [this] {
        VaciaLista(m_c.establecimientos);
        LlenaCombo(m_c.establecimientos,
                   gConexion.query("SELECT CUnionIns, CDesIns FROM Institucion ORDER BY CDesIns"));
    });
    ajustaEstablecimientos();
}

void Listas::LlenaRedes() {
    ui::runAction(m_pantalla, [this] {
        LlenaCombo(m_c.redes, gConexion.query("SELECT CCod_RED, " + ArmaEtiquetaCombo(NivelLista::Red) +
                                                  " FROM T_Red WHERE CCod_DISA = ? ORDER BY CCod_RED",
                                              {gCodDisa}));
    });
}

void Listas::CambiaRed() {
    // a network without micro-networks leaves the list empty, never another
    // network's micro-networks
    ui::runAction(m_pantalla, [this] {
        LlenaCombo(m_c.microredes,
                   gConexion.query("SELECT CCod_MREC, " + ArmaEtiquetaCombo(NivelLista::MicroRed) +
                                       " FROM T_MicroRed WHERE CCod_DISA = ? AND CCod_RED = ? ORDER BY CCod_MREC",
                                   {gCodDisa, CodigoTexto(m_c.redes)}));
    });
}

void Listas::CambiaMicroRed() {
    if (!m_c.red->isChecked()) return;
    ui::runAction(m_pantalla, [this] {
        LlenaCombo(m_c.establecimientos,
                   gConexion.query("SELECT CCod_Est, " + ArmaEtiquetaCombo(NivelLista::Establecimiento) +
                                       " FROM T_Establec WHERE CCod_Est = 0 OR (CCOD_DISA = ? AND CCOD_RED = ? "
                                       "AND CCOD_MRED = ?) ORDER BY CNom_EST",
                                   {gCodDisa, CodigoTexto(m_c.redes), CodigoTexto(m_c.microredes)}));
    });
    ajustaEstablecimientos();
}

Eleccion Listas::eleccion() const {
    Eleccion e;
    e.opcion = m_c.hospital->isChecked() ? Opcion::Hospital : m_c.otros->isChecked() ? Opcion::Otros : Opcion::Red;
    e.red = CodigoTexto(m_c.redes);
    e.microred = CodigoTexto(m_c.microredes);
    e.establecimiento = CodigoTexto(m_c.establecimientos);
    e.textoRed = m_c.redes->currentText();
    e.textoMicroRed = m_c.microredes->currentText();
    e.textoEstablecimiento = m_c.establecimientos->currentText();
    return e;
}

}  // namespace nivel
