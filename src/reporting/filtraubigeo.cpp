// filtraubigeo.cpp — the geography filter of the report screens.
#include "reporting/filtraubigeo.h"

#include "core/globales.h"
#include "platform/action.h"
#include "reporting/habitosreporte.h"

#include <QComboBox>

namespace {

// This is the code of the "all" row in the department, province and district lists, which the
// queries below add as '00'.
const QString kTodos = QStringLiteral("00");

// A code that restricts: chosen and not the all-code.
bool restringe(const QString& codigo) { return !codigo.isEmpty() && codigo != kTodos; }

}  // namespace

FiltraUbigeo::FiltraUbigeo(const Controles& c, QObject* parent) : QObject(parent), m_c(c) {
    // The district list has no handler because nothing depends on it. Since the signal also fires
    // when a fill changes the index, LlenaDepartamentos can cascade into the province and district
    // lists.
    connect(c.departamentos, &QComboBox::currentIndexChanged, this, &FiltraUbigeo::CambiaDepartamento);
    connect(c.provincias, &QComboBox::currentIndexChanged, this, &FiltraUbigeo::CambiaProvincia);
}

void FiltraUbigeo::LlenaDepartamentos(bool eligePrimera) {
    ui::runAction(m_c.departamentos->window(), [&] {
        const ResultSet filas =
            gConexion.query("SELECT CCod_Dpto, CDes_Dpto FROM T_Departamento ORDER BY CDes_Dpto, CCod_Dpto");
        // Only the department list takes the caller's eligePrimera; the lower lists are always
        // refilled with true.
        LlenaCombo(m_c.departamentos, filas, eligePrimera);
    });
}

void FiltraUbigeo::CambiaDepartamento() {
    const QString dpto = CodigoTexto(m_c.departamentos);
    // Department "00" empties both lower lists without a query. An empty code (no department
    // chosen) is not "00", so it still runs the province query, with "" bound.
    if (dpto == kTodos) {
        VaciaLista(m_c.provincias);
        VaciaLista(m_c.distritos);
        return;
    }
    // the query runs before any list changes: a failure leaves them as they were
    ui::runAction(m_c.departamentos->window(), [&] {
        // The ('00','00') row is added to every department's provinces, so the refilled list
        // always offers "all".
        const ResultSet filas = gConexion.query(
            "SELECT CCod_Prov, CDes_Prov FROM T_Provincia WHERE CCod_Dpto = ? "
            "OR (CCod_Dpto = '00' AND CCod_Prov = '00') ORDER BY CDes_Prov, CCod_Prov",
            {dpto});
        LlenaCombo(m_c.provincias, filas, true);
    });
}

void FiltraUbigeo::CambiaProvincia() {
    const QString prov = CodigoTexto(m_c.provincias);
    // Unlike the department case, an empty province code also empties the districts.
    if (!restringe(prov)) {
        VaciaLista(m_c.distritos);
        return;
    }
    ui::runAction(m_c.provincias->window(), [&] {
        const ResultSet filas = gConexion.query(
            "SELECT CCod_Dist, CDesUbi FROM T_Ubigeo WHERE (CCod_Dpto = '00' AND CCod_Prov = '00' AND "
            "CCod_Dist = '00') OR (CCod_Dpto = ? AND CCod_Prov = ?) ORDER BY CDesUbi, CCod_Dist",
            {CodigoTexto(m_c.departamentos), prov});
        LlenaCombo(m_c.distritos, filas, true);
    });
}

FiltraUbigeo::Nivel FiltraUbigeo::nivel() const {
    // Traced: department "15" with province "00" gives Departamento; "15" and "01" with no
    // district gives Provincia.
    if (!restringe(CodigoTexto(m_c.departamentos))) return Nivel::Todos;
    if (!restringe(CodigoTexto(m_c.provincias))) return Nivel::Departamento;
    if (!restringe(CodigoTexto(m_c.distritos))) return Nivel::Provincia;
    return Nivel::Distrito;
}

QString FiltraUbigeo::departamento() const {
    // A code is returned only when its level counts. With department "15" and province "00",
    // provincia() returns "" even though the list shows "00".
    return nivel() >= Nivel::Departamento ? CodigoTexto(m_c.departamentos) : QString();
}

QString FiltraUbigeo::provincia() const {
    return nivel() >= Nivel::Provincia ? CodigoTexto(m_c.provincias) : QString();
}

QString FiltraUbigeo::distrito() const {
    return nivel() >= Nivel::Distrito ? CodigoTexto(m_c.distritos) : QString();
}

FiltraUbigeo::Nivel FiltraUbigeo::Eleccion::nivel() const {
    // This judges by emptiness alone, not by "00", so it expects codes as the accessors above give
    // them: "" below the level that counts.
    if (departamento.isEmpty()) return Nivel::Todos;
    if (provincia.isEmpty()) return Nivel::Departamento;
    if (distrito.isEmpty()) return Nivel::Provincia;
    return Nivel::Distrito;
}

QString FiltraUbigeo::piezaFormula(const Eleccion& e) {
    const Nivel n = e.nivel();
    QString pieza;
    // Each deeper level appends to the pieces of the levels above it.
    if (n >= Nivel::Departamento) pieza += " and {T_Ubigeo.CCod_Dpto} = " + TextoFormula(e.departamento);
    if (n >= Nivel::Provincia) pieza += " and {T_Ubigeo.CCod_Prov} = " + TextoFormula(e.provincia);
    if (n >= Nivel::Distrito) pieza += " and {T_Ubigeo.CCod_Dist} = " + TextoFormula(e.distrito);
    return pieza;
}

QString FiltraUbigeo::condicionListado(const Eleccion& e, LugarUbigeo lugar, QVariantList& valores) {
    switch (e.nivel()) {
    case Nivel::Todos:
        return {};
    case Nivel::Departamento:
        valores << e.departamento;
        // For the place of residence, a prefix of the six-character CRegistro.CCod_Ubi is
        // compared. For example, department "15" with province "01" binds "1501" against its first
        // four characters. For establishments, each code is bound separately.
        return lugar == LugarUbigeo::Residencia ? " AND substr(CRegistro.CCod_Ubi, 1, 2) = ?"
                                                : " AND T_Establec.CCOD_DPTO = ?";
    case Nivel::Provincia:
        if (lugar == LugarUbigeo::Residencia) {
            valores << e.departamento + e.provincia;
            return " AND substr(CRegistro.CCod_Ubi, 1, 4) = ?";
        }
        valores << e.departamento << e.provincia;
        return " AND T_Establec.CCOD_DPTO = ? AND T_Establec.CCOD_PROV = ?";
    case Nivel::Distrito:
        if (lugar == LugarUbigeo::Residencia) {
            valores << e.departamento + e.provincia + e.distrito;
            return " AND CRegistro.CCod_Ubi = ?";
        }
        valores << e.departamento << e.provincia << e.distrito;
        return " AND T_Establec.CCOD_DPTO = ? AND T_Establec.CCOD_PROV = ? AND T_Establec.CCOD_DIST = ?";
    }
    return {};
}

QStringList FiltraUbigeo::nombres(const QString& todos) const {
    const Nivel n = nivel();
    return {n >= Nivel::Departamento ? m_c.departamentos->currentText() : todos,
            n >= Nivel::Provincia ? m_c.provincias->currentText() : todos,
            n >= Nivel::Distrito ? m_c.distritos->currentText() : todos};
}
