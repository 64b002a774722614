// formulario3.cpp — the age-group tally into formulario3.
#include "reports/formulario3.h"

#include "core/globales.h"
#include "platform/formats.h"

namespace {

using Nivel = FiltraNivel::Nivel;

// The sums of the ten tally columns, under the tally's names.
QString sumas() {
    // Builds ten sums, the man then the woman for each group. Group 1 gives "SUM(Registro.NGrp1h)
    // AS Hombre1, SUM(Registro.NGrp1m) AS Mujer1", and so on up to group 5. This order matches the
    // ten Sumade columns filled by LlenaFormulario3.
    QStringList s;
    for (int g = 1; g <= 5; ++g)
        s << QString("SUM(Registro.NGrp%1h) AS Hombre%1").arg(g) << QString("SUM(Registro.NGrp%1m) AS Mujer%1").arg(g);
    return s.join(", ");
}

// The statement of the tally for a level, with its scope's values.
QString sentencia(const FiltraNivel::Eleccion& e, QVariantList& valores) {
    // Otros joins Institucion in place of T_Establec and binds the code as text. Its value goes
    // first so that it precedes the two dates the caller appends.
    if (e.nivel == Nivel::Otros) {
        valores << e.establecimiento;
        return "SELECT Institucion.CDesIns AS CNom_EST, T_Ubigeo.CNomUbi AS CNomUbi, " + sumas() +
               " FROM (Registro INNER JOIN Institucion ON Registro.CCod_Est = Institucion.CUnionIns)"
               " INNER JOIN T_Ubigeo ON Registro.CCod_Ubi = T_Ubigeo.CCodUbi"
               " WHERE Registro.CCod_INS <> '01' AND Institucion.CUnionIns = ?"
               " AND Registro.Fecha >= ? AND Registro.Fecha <= ?"
               " GROUP BY Institucion.CUnionIns, T_Ubigeo.CCod_Dpto, T_Ubigeo.CCod_Prov, T_Ubigeo.CCod_Dist,"
               " Registro.Fecha"
               " ORDER BY Institucion.CDesIns, T_Ubigeo.CNomUbi, Registro.Fecha";
    }
    QString alcance;
    switch (e.nivel) {
    case Nivel::Establecimiento:
        alcance = "T_Establec.CCod_Est = ?";
        // The other levels bind the establishment code as a number.
        valores << e.establecimiento.toLongLong();
        break;
    case Nivel::Hospital:
        alcance = "T_Establec.CCOD_DISA = ? AND T_Establec.CCodTEst IN ('01', '04') AND T_Establec.CCod_Est = ?";
        valores << gCodDisa << e.establecimiento.toLongLong();
        break;
    case Nivel::Hospitales:
        alcance = "T_Establec.CCOD_DISA = ? AND T_Establec.CCodTEst IN ('01', '04')";
        valores << gCodDisa;
        break;
    case Nivel::MicroRed:
        alcance = "T_Establec.CCOD_DISA = ? AND T_Establec.CCOD_RED = ? AND T_Establec.CCOD_MRED = ?";
        valores << gCodDisa << e.red << e.microred;
        break;
    case Nivel::Red:
        alcance = "T_Establec.CCOD_DISA = ? AND T_Establec.CCOD_RED = ?";
        valores << gCodDisa << e.red;
        break;
    // The whole directorate: only the directorate code limits the rows.
    case Nivel::Directorate:
    case Nivel::Otros:
        alcance = "T_Establec.CCOD_DISA = ?";
        valores << gCodDisa;
        break;
    }
    // The scope's placeholders come first and the two dates last, matching valores after the
    // caller appends desde and hasta. Registro.Fecha is grouped but not selected, so one
    // establishment and district yields one row per vaccination day, with no day column.
    return "SELECT T_Establec.CNom_EST AS CNom_EST, T_Ubigeo.CNomUbi AS CNomUbi, " + sumas() +
           " FROM (Registro INNER JOIN T_Establec ON Registro.CCod_Est = T_Establec.CCod_Est)"
           " INNER JOIN T_Ubigeo ON Registro.CCod_Ubi = T_Ubigeo.CCodUbi"
           " WHERE " + alcance + " AND Registro.Fecha >= ? AND Registro.Fecha <= ?"
           " GROUP BY T_Establec.CCod_Est, T_Ubigeo.CCod_Dpto, T_Ubigeo.CCod_Prov, T_Ubigeo.CCod_Dist,"
           " Registro.Fecha"
           " ORDER BY T_Establec.CNom_EST, T_Ubigeo.CNomUbi, Registro.Fecha";
}

}  // namespace

ResultSet LlenaFormulario3(Database& db, const FiltraNivel::Eleccion& nivel, const QDate& desde,
                           const QDate& hasta) {
    QVariantList valores;
    const QString sql = sentencia(nivel, valores);
    // The dates are appended only now, after sentencia has pushed the scope's values.
    valores << formats::dbDate(desde) << formats::dbDate(hasta);

    // The read, the delete and the inserts share this transaction; commit is reached only after
    // every insert has run.
    Transaction t(db);
    const ResultSet tally = db.query(sql, valores);
    db.exec("DELETE FROM formulario3");
    // The twelve target columns take the tally's twelve values by position: the two names, then
    // Hombre1, Mujer1 and so on to Mujer5.
    Statement inserta = db.prepareInsert(
        "formulario3", {"CNom_EST", "CNomUbi", "SumadeNGrp1h", "SumadeNGrp1m", "SumadeNGrp2h", "SumadeNGrp2m",
                        "SumadeNGrp3h", "SumadeNGrp3m", "SumadeNGrp4h", "SumadeNGrp4m", "SumadeNGrp5h",
                        "SumadeNGrp5m"});
    for (const Row& f : tally) inserta.run(f.values());
    t.commit();
    // The rows returned are the ones just inserted.
    return tally;
}
