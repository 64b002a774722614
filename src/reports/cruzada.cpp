/*
 * Builds the compliance crosstab in two passes. First, one grouped query over Cumplimiento,
 * ordered by the four names and then the date, is folded into consecutive groups while the dates
 * seen are gathered. Then each group becomes one row holding its names, its total and one cell per
 * gathered date. Resaltada stands apart: it decides from a row's fourth field whether a grid
 * highlights that row.
 */
#include "reports/cruzada.h"

#include "platform/formats.h"
#include "platform/textnumber.h"

#include <QMap>
#include <memory>

namespace cruzada {

namespace {

// Indexes 0 to 3 of each query row form the group key; ArmaCruzada reads index 4 as the date and
// index 5 as the sum, by position.
constexpr int kNombres = 4;     // Red, MicroRed, Establecimiento, Otro

// Names group as the catalog columns compare them: letter case ignored, Null
// only with Null.
bool mismoNombre(const QVariant& a, const QVariant& b) {
    // When either side is Null, the two match only if both are Null, so a Null name never joins a
    // group that carries text.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

// One output row being built: its four names as read from its first query row, the running total
// over the range, and the sum per date.
struct Grupo {
    QVariantList nombres;
    qint64 total = 0;
    QMap<QString, qint64> porFecha;     // 'yyyy-MM-dd' -> vaccinated
};

}  // namespace

QStringList ColumnasFijas() { return {"Red", "MicroRed", "Establecimiento", "Otro", "Total Vacunado"}; }

ResultSet ArmaCruzada(Database& db, const Eleccion& e) {
    QString sql =
        "SELECT CDes_Red, CDes_MRed, CNom_EST, CDesIns, Fecha, SUM(Vacunado) FROM Cumplimiento WHERE ";
    QVariantList valores;
    if (e.alcance != cumplimiento::Alcance::Todos) {
        sql += "CCod_Red = ? AND ";
        valores << e.red;
    }
    if (e.alcance == cumplimiento::Alcance::MicroRed) {
        sql += "CCod_MREC = ? AND ";
        valores << e.microred;
    }
    sql += "Fecha >= ? AND Fecha <= ? "
           "GROUP BY CDes_Red, CDes_MRed, CNom_EST, CDesIns, Fecha "
           "ORDER BY CDes_Red, CDes_MRed, CNom_EST, CDesIns, Fecha";
    valores << formats::dbDate(e.desde) << formats::dbDate(e.hasta);

    QList<Grupo> grupos;
    QMap<QString, bool> fechas;         // ordered: 'yyyy-MM-dd' sorts as the date does
    db.forEachRow(sql, valores, [&](const Row& r) {
        QVariantList nombres;
        for (int i = 0; i < kNombres; ++i) nombres << r[i];
        // A row is compared only with the last group, so it opens a new group unless all four
        // names match that group's names. This relies on the ORDER BY listing the same columns.
        bool mismo = !grupos.isEmpty();
        for (int i = 0; mismo && i < kNombres; ++i) mismo = mismoNombre(grupos.last().nombres[i], nombres[i]);
        if (!mismo) grupos.append(Grupo{nombres, 0, {}});
        const QString fecha = r[4].toString();
        const qint64 n = r[5].toLongLong();
        // The += adds rather than assigns because two adjacent query rows whose names differ only
        // in letter case fold into one group and can share a date.
        grupos.last().total += n;
        grupos.last().porFecha[fecha] += n;
        fechas.insert(fecha, true);
    });

    ResultSet rs;
    rs.columns = ColumnasFijas();
    // The date columns and each row's cells walk the same ordered keys, so every cell lands under
    // its heading.
    for (auto it = fechas.keyBegin(); it != fechas.keyEnd(); ++it)
        rs.columns << formats::shortDateFromDb(*it);
    // The same column list is shared by every row built below.
    const auto columnas = std::make_shared<const QStringList>(rs.columns);
    for (const Grupo& g : grupos) {
        QVariantList valoresFila = g.nombres;
        valoresFila << g.total;
        for (auto it = fechas.keyBegin(); it != fechas.keyEnd(); ++it)
            valoresFila << (g.porFecha.contains(*it) ? QVariant(g.porFecha.value(*it)) : QVariant());
        rs.rows << Row(columnas, valoresFila);
    }
    return rs;
}

bool Resaltada(const Row& fila) {
    if (fila.size() < 4) return false;
    const QVariant v = fila[3];
    if (v.isNull() || !v.isValid()) return false;
    // Stored numbers of these types compare as doubles; any other type falls through to the text
    // test below.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v.toDouble() < 3;
    default: break;
    }
    const QString texto = v.toString();
    // Text counts only when IsNumeric accepts it: "2" is highlighted, while "3" and "abc" are not.
    return textnumber::IsNumeric(texto) && textnumber::Val(texto) < 3;
}

}  // namespace cruzada
