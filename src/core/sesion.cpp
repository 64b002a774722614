// sesion.cpp — the login's and the main window's reads.
#include "core/sesion.h"

#include "core/modulo.h"

namespace sesion {

namespace {
// Both an invalid and a Null value give an empty QString, so a province or district row with a
// Null name still counts as found but reads empty.
QString texto(const QVariant& v) { return (v.isValid() && !v.isNull()) ? v.toString() : QString(); }
}  // namespace

std::optional<Row> Cuenta(Database& db, const QString& login) {
    return db.queryOne("SELECT * FROM T_Usuario WHERE CUsuario = ? COLLATE NOCASE", {login});
}

// The two columns are joined by one blank, so an empty surname leaves a trailing blank.
QString NombreUsuario(const Row& cuenta) { return cuenta.text("CNombre") + " " + cuenta.text("CApP_Usu"); }

void GuardaClave(Database& db, const QVariant& login, const QString& hash) {
    db.exec("UPDATE T_Usuario SET CCla_Usu = ? WHERE CUsuario = ?", {hash, login});
}

std::optional<Row> Configuracion(Database& db) {
    // The row with the lowest rowid is taken, and an empty table gives no row.
    return db.queryOne("SELECT * FROM T_Sistema ORDER BY rowid LIMIT 1");
}

QVariant NombrePunto(Database& db, int tipo, const QVariant& disa, const QVariant& red, const QVariant& microRed,
                     qint64 establecimiento) {
    switch (tipo) {
    // Tipo 2 compares the leading number of disa's text, so the directorate's code must begin with
    // digits.
    case 1: return DevuelveValor(db, "CCod_DISA", "CNom_DISA", "T_DISAS", disa.toString(), 2);
    case 2: {
        const ResultSet r = db.query("SELECT CDes_Red FROM T_Red WHERE CCod_DISA = ? AND CCod_RED = ?", {disa, red});
        // A network matched by zero rows or by two or more rows gives "" instead of picking one.
        return r.size() == 1 ? QVariant("Red " + r[0].text("CDes_Red")) : QVariant(QString(""));
    }
    case 3: {
        const ResultSet r =
            db.query("SELECT CDes_MRed FROM T_MicroRed WHERE CCod_DISA = ? AND CCod_RED = ? AND CCod_MREC = ?",
                     {disa, red, microRed});
        return r.size() == 1 ? QVariant("MicroRed " + r[0].text("CDes_MRed")) : QVariant(QString(""));
    }
    // The establishment's number is turned into text only because DevuelveValor takes text, and it
    // reads the leading number back.
    case 4: return DevuelveValor(db, "CCod_Est", "CNom_EST", "T_Establec", QString::number(establecimiento), 2);
    default: return QString("");
    }
}

SedeDisa Sede(Database& db, const QVariant& disa) {
    SedeDisa s;
    if (auto fila = db.queryOne("SELECT * FROM T_DISAS WHERE CCod_DISA = ?", {disa})) {
        s.codDpto = fila->text("CCod_Dpto");
        s.codProv = fila->text("CCOD_PROV");
        s.codDist = fila->text("CCOD_DIST");
        s.nomDisa = fila->text("CNom_DISA");
    }
    // With no directorate row the codes keep their defaults, and the three lookups below still run
    // on them.
    s.desDpto = DevuelveValor(db, "CCod_Dpto", "CDes_Dpto", "T_Departamento", s.codDpto.toString(), 1);
    // desProv is set only when the query returns a row, so a missing province leaves it absent
    // rather than empty.
    if (auto p = db.queryOne("SELECT CDes_Prov FROM T_Provincia WHERE CCod_Dpto = ? AND CCod_Prov = ?",
                             {s.codDpto, s.codProv}))
        s.desProv = texto((*p)[0]);
    if (auto d = db.queryOne("SELECT CDesUbi FROM T_Ubigeo WHERE CCod_Dpto = ? AND CCod_Prov = ? AND CCod_Dist = ?",
                             {s.codDpto, s.codProv, s.codDist}))
        s.desDist = texto((*d)[0]);
    return s;
}

}  // namespace sesion
