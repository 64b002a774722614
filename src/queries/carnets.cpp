/*
 * Builds the SQL of the card screens. Each consult or duplicates statement is the UNION of one
 * selection over ministry establishments (T_Establec) and the same selection over outside
 * institutions (Institucion), so the positional values are passed twice. A duplicates selection
 * also joins the view that vistaDe picks. ArmaSentencia returns a message instead of SQL when a
 * choice or value is missing. ColumnasGrilla and OrdenaColumnas set the grid's column order, and
 * GrabaCorreccion checks dose clashes before updating the rows in one transaction.
 */
#include "queries/carnets.h"

#include "core/jerarquia.h"
#include "platform/textnumber.h"

namespace carnets {

// Text longer than seven characters keeps only its last seven: "123456789" gives "3456789"; "  12
// " gives "0000012".
QString RellenaCarnet(const QString& texto) { return (QString(kLargoDigitos, '0') + texto.trimmed()).right(kLargoDigitos); }

bool HayCarnet(const QString& digitos) {
    const QString t = digitos.trimmed();
    // A blank box, or one whose textnumber::Val is not above zero (such as "000"), searches no
    // card.
    return !t.isEmpty() && textnumber::Val(t) > 0;
}

QString CarnetNuevo(const QString& acronimo, const QString& digitos) { return acronimo + RellenaCarnet(digitos); }

namespace {

// Where a registration's establishment is found: a ministry establishment
// (T_Establec) or an institution outside the ministry (Institucion).
enum class Origen { Ministerio, Fuera };

// A duplicate-check view: its name and the Registro columns it groups by,
// besides the jornada (and the dose, in the views ending in 2).
struct Vista {
    QString nombre;
    QStringList claves;
    bool conDosis = false;
};

Vista vistaDe(Por por, Jornada jornada) {
    Vista v;
    switch (por) {
    case Por::Carnet: v = {"DupliCarnet", {"NroCarnet"}}; break;
    case Por::Nombres: v = {"DupliApe", {"Apellidos", "Nombre"}}; break;
    case Por::CarnetNombres: v = {"DupliCaApe", {"NroCarnet", "Apellidos", "Nombre"}}; break;
    }
    // the first jornada counts duplicates whatever their doses
    if (jornada != Jornada::Primera) {
        v.nombre += "2";
        v.conDosis = true;
    }
    return v;
}

// One of the two selections of a statement.
QString seleccion(Columnas columnas, Origen origen, const Vista* vista, const QString& condicion) {
    // a column of the row, or of the view when the view groups by it
    auto col = [&](const QString& nombre) {
        // Only the Consulta columns take the grouped columns from the view. Example: Por::Carnet
        // gives "v.NroCarnet AS NroCarnet" but "r.Nombre AS Nombre"; the Correccion columns always
        // read the row.
        const bool deVista = columnas == Columnas::Consulta && vista &&
                             (vista->claves.contains(nombre) || (nombre == "NroDosis" && vista->conDosis));
        return (deVista ? "v." : "r.") + nombre + " AS " + nombre;
    };
    QString establecimiento;
    if (origen == Origen::Fuera) establecimiento = "i.CDesIns";
    // a duplicates row: the name prefixed by its type, without a status
    else if (vista) establecimiento = jerarquia::EtiquetaEstablecimiento(jerarquia::Etiqueta::Nombre, "e");
    else establecimiento = "e.CNom_EST";

    QStringList campos;
    if (columnas == Columnas::Correccion) campos << "r.CCod_Est AS CCod_Est" << "r.CFormato AS cformato";
    // NJornada is left out only for Consulta columns in duplicates mode.
    if (columnas == Columnas::Correccion || !vista) campos << "r.NJornada AS NJornada";
    campos << col("NroFormula") << col("NroDosis") << col("NroCarnet") << col("Nombre") << col("Apellidos")
           << col("CDireccion") << col("Sexo") << "u.CNomUbi AS CNomUbi" << establecimiento + " AS CNom_Est"
           << col("Fecha") << "g.CDes_GpoE AS CDes_GpoE" << "k.CDes_GRi AS CDes_GRi";

    // Every join is INNER, so a row without a matching ubigeo, age group or risk group is not
    // returned.
    QString sql = "SELECT " + campos.join(", ") +
                  " FROM Registro r"
                  " INNER JOIN T_Ubigeo u ON r.CCod_Ubi = u.CCodUbi"
                  " INNER JOIN T_GrpoEdad g ON r.CCod_GpoE = g.CCod_GpoE"
                  " INNER JOIN T_GrpoRi k ON r.CCod_GRi = k.CCod_GRi";
    sql += origen == Origen::Ministerio ? " INNER JOIN T_Establec e ON r.CCod_Est = e.CCod_Est"
                                        : " INNER JOIN Institucion i ON r.CCod_Est = i.CUnionIns";
    if (vista) {
        QStringList on;
        for (const QString& c : vista->claves) on << "v." + c + " = r." + c;
        if (vista->conDosis) on << "v.NroDosis = r.NroDosis";
        sql += " INNER JOIN " + vista->nombre + " v ON " + on.join(" AND ");
    }
    if (!condicion.isEmpty()) sql += " WHERE " + condicion;
    return sql;
}

// The two selections joined without repeated rows, with one ordering.
Sentencia uneSelecciones(Columnas columnas, const Vista* vista, const QString& condicion, const QVariantList& valores,
                 const QString& orden) {
    Sentencia s;
    // The ORDER BY applies to the whole union and names the output columns, which is why every
    // selected column carries an AS alias.
    s.sql = seleccion(columnas, Origen::Ministerio, vista, condicion) + " UNION " +
            seleccion(columnas, Origen::Fuera, vista, condicion) + " ORDER BY " + orden;
    // Both selections carry the same placeholders, so a duplicates pair [2, 2] becomes [2, 2, 2,
    // 2].
    s.valores = valores + valores;
    return s;
}

// The trimmed text goes between % wildcards; the conditions give LIKE an ESCAPE of '\\'.
QString patronContiene(const QString& texto) { return "%" + likeLiteral(texto.trimmed()) + "%"; }

}  // namespace

Sentencia SentenciaConsulta(Columnas columnas, const Busqueda& b) {
    QStringList condiciones;
    QVariantList valores;
    if (HayCarnet(b.digitos)) {
        condiciones << "r.NroCarnet = ?";
        // Example: the acronym "X" with the digits "45" searches "X0000045".
        valores << b.acronimo + RellenaCarnet(b.digitos);
    }
    if (!b.nombres.trimmed().isEmpty()) {
        condiciones << "r.Nombre LIKE ? ESCAPE '\\'";
        valores << patronContiene(b.nombres);
    }
    if (!b.apellidos.trimmed().isEmpty()) {
        condiciones << "r.Apellidos LIKE ? ESCAPE '\\'";
        valores << patronContiene(b.apellidos);
    }
    // Without a condition no SQL is built, and the returned Sentencia is not valida().
    if (condiciones.isEmpty()) return {{}, {}, QString::fromUtf8("Escriba valores para la Búsqueda...!!!")};
    return uneSelecciones(columnas, nullptr, condiciones.join(" AND "), valores, "NroCarnet DESC, NroDosis DESC");
}

Sentencia SentenciaDuplicados(Columnas columnas, Por por, Jornada jornada) {
    if (jornada == Jornada::Ninguna) return {{}, {}, QString::fromUtf8(" Falta Elegir el Nº de Jornada...!!!")};
    const Vista vista = vistaDe(por, jornada);
    QString condicion;
    QVariantList valores;
    // Primera, Segunda and Tercera filter both the view and the row by 1, 2 or 3. Todas leaves the
    // condition empty, so no WHERE and no values are added.
    if (jornada != Jornada::Todas) {
        condicion = "v.NJornada = ? AND r.NJornada = ?";
        const int n = jornada == Jornada::Primera ? 1 : jornada == Jornada::Segunda ? 2 : 3;
        valores << n << n;
    }
    const QString orden = por == Por::Nombres ? "Apellidos, Nombre, NroDosis DESC"
                                              : "NroCarnet, Apellidos, Nombre, NroDosis DESC";
    return uneSelecciones(columnas, &vista, condicion, valores, orden);
}

Sentencia ArmaSentencia(Columnas columnas, Modo modo, const Busqueda& b, Por por, Jornada jornada) {
    switch (modo) {
    case Modo::Consultar: return SentenciaConsulta(columnas, b);
    case Modo::Duplicados: return SentenciaDuplicados(columnas, por, jornada);
    case Modo::Ninguno: break;
    }
    return {{}, {}, " Falta Elegir Tipo de Consulta...!!!"};
}

QList<ColumnaGrilla> ColumnasGrilla(Columnas columnas) {
    const auto t = [](const char* s) { return QString::fromUtf8(s); };
    QList<ColumnaGrilla> c = {
        {t("Nº Jornada"), "NJornada"},      {t("Nº Carnet"), "NroCarnet"},  {t("Nº Dosis"), "NroDosis"},
        {"Nombres", "Nombre"},              {"Apellidos", "Apellidos"},     {t("Dirección"), "CDireccion"},
        {"Sexo", "Sexo"},                   {"Ubigeo", "CNomUbi"},          {t("Nº Form."), "NroFormula"},
        {"Establecimiento", "CNom_Est"},    {"Fecha", "Fecha"},             {"G. Edad", "CDes_GpoE"},
        {"G. Riesgo", "CDes_GRi"}};
    if (columnas == Columnas::Correccion) {
        // Index 8 is the NroFormula column, captioned without the dot here.
        c[8].titulo = t("Nº Form");
        // These three columns follow the thirteen shared ones; "formato" binds NroFormula a second
        // time.
        c << ColumnaGrilla{"Tipo Formato", "cformato"} << ColumnaGrilla{"CCod_Est", "CCod_Est"}
          << ColumnaGrilla{"formato", "NroFormula"};
    }
    return c;
}

ResultSet OrdenaColumnas(const ResultSet& filas, const QList<ColumnaGrilla>& columnas) {
    ResultSet out;
    for (const ColumnaGrilla& c : columnas) out.columns << c.campo;
    // Every output row shares this one list of column names.
    const auto nombres = std::make_shared<const QStringList>(out.columns);
    for (const Row& fila : filas) {
        QVariantList valores;
        valores.reserve(columnas.size());
        for (const ColumnaGrilla& c : columnas) valores << fila.value(c.campo);
        out.rows << Row(nombres, valores);
    }
    return out;
}

namespace {

// IS compares so that a Null key value matches a Null column. The placeholders follow the order of
// valoresDe.
const char* kClave = "{a}.CFormato IS ? AND {a}.CCod_Est IS ? AND {a}.NroFormula IS ? AND {a}.NJornada IS ? "
                     "AND {a}.NroCarnet IS ?";

QString claveDe(const QString& alias) { return QString::fromLatin1(kClave).replace("{a}", alias); }

QVariantList valoresDe(const ClaveCarnet& c) { return {c.formato, c.codEst, c.nroFormula, c.jornada, c.carnet}; }

}  // namespace

ResultadoCorreccion GrabaCorreccion(Database& db, const Correccion& c, const std::function<bool()>& aceptaDosis) {
    const QVariantList clave = valoresDe(c.clave);
    Transaction t(db);
    // The values are the key for a, the new card, then the key for b. A clash is a dose of a keyed
    // row that the new card already holds in a row outside the key.
    if (c.carnetNuevo != c.clave.carnet) {
        // every dose of the rows to change, not only the chosen row's: one
        // clash would leave the new card with that dose twice
        const ResultSet choques = db.query(
            "SELECT DISTINCT a.NroDosis AS NroDosis FROM Registro a WHERE " + claveDe("a") +
                " AND EXISTS (SELECT 1 FROM Registro b WHERE b.NroCarnet = ? AND b.NroDosis = a.NroDosis"
                " AND NOT (" + claveDe("b") + ")) ORDER BY a.NroDosis",
            clave + QVariantList{c.carnetNuevo} + clave);
        if (!choques.isEmpty()) {
            // The first clashing dose is reported, unless the chosen row's dose is among the
            // clashes. Example: clashes 1 and 2 with dosisElegida "2" report "2".
            ResultadoCorreccion r{ResultadoCorreccion::DosisRepetida, choques[0].text("NroDosis"), 0};
            for (const Row& f : choques)
                if (f.text("NroDosis") == c.dosisElegida) r.dosis = c.dosisElegida;
            return r;
        }
        // The dose check runs only when the card changes; without a callback the change is
        // accepted.
        if (aceptaDosis && !aceptaDosis()) return {ResultadoCorreccion::DosisRechazada, {}, 0};
    }
    // Every row matching the key is updated, and filas reports how many.
    const int filas = db.exec("UPDATE Registro SET NroCarnet = ?, Nombre = ?, Apellidos = ? WHERE " + claveDe("Registro"),
                              QVariantList{c.carnetNuevo, c.nombres, c.apellidos} + clave);
    t.commit();
    return {ResultadoCorreccion::Hecha, {}, filas};
}

ResultSet Acronimos(Database& db) {
    // Only directorates whose DISCEST is '1' are listed.
    return db.query("SELECT CCod_DISA, CAcro_DISA FROM T_DISAS WHERE DISCEST = '1' ORDER BY CAcro_DISA");
}

}  // namespace carnets
