/*
 * Reads the catalog values a registration screen needs when it opens: code bounds, the first
 * active period's start, institutions, an establishment's ubigeo and whether supervisors and
 * vaccinators exist. Each function runs one statement on the given connection.
 */
#include "registration/datos_registro.h"

namespace registro {

Topes LeeTopes(Database& db) {
    Topes t;
    // A Null max from an empty table turns into 0 through toInt.
    t.maxCoMorbilidad = db.scalar("select max(CCod_CoMor) from T_CoMorbilidad").toInt();
    t.maxGrupoRiesgo = db.scalar("select max(CCod_GRi) from T_GrpoRi").toInt();
    return t;
}

QVariant InicioJornadaActiva(Database& db) {
    return db.scalar("SELECT DFInicio FROM T_Jornada WHERE BActivo = 1 ORDER BY CCod_Jor");
}

ResultSet Instituciones(Database& db) { return db.query("SELECT * FROM T_Institucion order by CCod_INS"); }

std::optional<QString> UbigeoEstablecimiento(Database& db, const QVariant& codEst) {
    const auto e = db.queryOne("SELECT CCod_Dpto, CCOD_PROV, CCOD_DIST FROM T_Establec WHERE CCod_Est = ?", {codEst});
    if (!e) return std::nullopt;
    return e->text("CCod_Dpto") + e->text("CCOD_PROV") + e->text("CCOD_DIST");
}

bool HaySupervisores(Database& db) { return db.scalar("SELECT count(*) FROM Integrante").toLongLong() != 0; }
bool HayVacunadores(Database& db) { return db.scalar("SELECT count(*) FROM T_Vacunador").toLongLong() != 0; }

}  // namespace registro
