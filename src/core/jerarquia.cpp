// jerarquia.cpp — the levels of the health services, read from their tables.
#include "core/jerarquia.h"

namespace jerarquia {

ResultSet Disas(Database& db) {
    return db.query("SELECT CCod_DISA, CNom_DISA FROM T_DISAS WHERE DISCEST = '1' ORDER BY CNom_DISA");
}

ResultSet Redes(Database& db, const QVariant& disa) {
    return db.query("SELECT CCod_RED, CDes_RED FROM T_Red WHERE CCod_DISA = ? AND REDCEST = '1' ORDER BY CCod_RED",
                    {disa});
}

ResultSet MicroRedes(Database& db, const QVariant& disa, const QVariant& red) {
    return db.query("SELECT CCod_MREC, CDes_MRED FROM T_MicroRed WHERE CCod_DISA = ? AND CCod_RED = ? "
                    "AND MRECEST = '1' ORDER BY CCod_MREC",
                    {disa, red});
}

ResultSet Establecimientos(Database& db, const QVariant& disa, const QVariant& red, const QVariant& microRed) {
    return db.query("SELECT CCod_Est, CNom_EST FROM T_Establec WHERE CCOD_DISA = ? AND CCOD_RED = ? "
                    "AND CCOD_MRED = ? AND ESTCEST = '1' ORDER BY CNom_EST",
                    {disa, red, microRed});
}

// value(i) gives an invalid QVariant when elegidos is shorter than the level needs, and that value
// is bound as given. A level outside the four returns an empty set.
ResultSet Entradas(Database& db, Nivel nivel, const QVariantList& elegidos) {
    switch (nivel) {
    case Disa: return Disas(db);
    case Red: return Redes(db, elegidos.value(0));
    case MicroRed: return MicroRedes(db, elegidos.value(0), elegidos.value(1));
    case Establecimiento: return Establecimientos(db, elegidos.value(0), elegidos.value(1), elegidos.value(2));
    }
    return {};
}

// With tabla "E", every column becomes "E.CCodTEst", "E.CNom_EST" and so on; an empty tabla leaves
// the columns bare. Without the ELSE, an unknown type makes the CASE give Null, and Null || name
// is Null in SQL. NombreSiempre's ELSE '' keeps the name instead.
QString EtiquetaEstablecimiento(Etiqueta forma, const QString& tabla) {
    const QString t = tabla.isEmpty() ? QString() : tabla + ".";
    QString e = "CASE " + t + "CCodTEst WHEN '00' THEN '' WHEN '01' THEN 'HOSP. ' WHEN '02' THEN 'C.S. ' "
                "WHEN '03' THEN 'P.S. ' WHEN '04' THEN 'INST. ' " +
                (forma == Etiqueta::NombreSiempre ? "ELSE '' " : "") + "END || " + t + "CNom_EST";
    // Type '00' is tested before ESTCEST, so it never gets a status, whatever its ESTCEST.
    if (forma == Etiqueta::ConEstado)
        e += " || CASE WHEN " + t + "CCodTEst = '00' THEN '' WHEN " + t + "ESTCEST = '1' THEN ' - [Activo]' "
             "ELSE ' - [Inactivo]' END";
    return e;
}

}  // namespace jerarquia
