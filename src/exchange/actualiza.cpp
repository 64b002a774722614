#include "exchange/actualiza.h"

#include "exchange/anchos.h"
#include "exchange/archivozip.h"
#include "exchange/catalogo.h"
#include "exchange/tabladbf.h"
#include "platform/scopeguard.h"

namespace actualiza {

namespace {

// The values of a source row as SQL over the row's alias, written "@". A
// text is never Null: Null is the empty text.
QString vacio(const QString& valor) { return "coalesce(" + valor + ", '')"; }
QString t(const QString& campo) { return vacio("@." + campo); }
QString entero(const QString& campo) { return QStringLiteral("CAST(trim(@.%1) AS INTEGER)").arg(campo); }
QString en(const QString& valor, const QString& alias) { return QString(valor).replace("@.", alias + '.'); }

struct Columna {
    QString columna;            // of the catalog
    QString valor;              // its value, over the source row "@"
};

struct Clave : Columna {
    bool numero = false;        // an INTEGER column; else text compared without letter case
};

// One stage. A key repeated in the source behaves as its rows applied one
// by one: a key the catalog holds takes the update columns of its last row;
// a new key is inserted with its key and insert-only columns from its first
// row and its update columns from its last. Rows are never deleted.
struct Etapa {
    const char* titulo;
    int progreso;
    QString tabla;              // the catalog
    QString fuente;             // the imported table
    QString filtro;             // the source rows taken ("" all)
    QString orden;              // the order new rows are inserted in, over the keys k0, k1... and g.primero
    QList<Clave> claves;
    QList<Columna> actualiza;   // set by an update and by an insert
    QList<Columna> soloNuevas;  // written by an insert only
};

QList<Columna> textos(const QStringList& columnas) {
    QList<Columna> l;
    for (const QString& c : columnas) l.append({c, t(c)});
    return l;
}

// A district's department and province names, as the catalogs hold them
// after the earlier stages; a code without a row gives an empty part.
const QString kDepartamento = vacio("(SELECT CDes_Dpto FROM T_Departamento WHERE CCod_Dpto = @.dstcdpto)");
const QString kProvincia =
    vacio("(SELECT CDes_Prov FROM T_Provincia WHERE CCod_Dpto = @.dstcdpto AND CCod_Prov = @.dstcprov)");

QList<Etapa> Etapas() {
    const QStringList red = {"REDTDSCA", "REDTDIREC", "REDCDPTO", "REDCPROV", "REDCDIST", "REDTRESPON", "REDNTELF",
                             "REDTMAIL", "REDCEST"};
    return {
        {"Procesando Actualización de Redes", 10, "T_Red", "vrelRedes", {}, "k0, k1",
         {{{"CCod_DISA", entero("redcdisa")}, true}, {{"CCod_RED", "@.redccodred"}}},
         QList<Columna>{{"CDes_RED", t("redtdscl")}} + textos(red), {}},
        {"Procesando Actualización de MicroRedes", 20, "T_MicroRed", "vrelmicred", {}, "k0, k1, k2",
         {{{"CCod_DISA", entero("mrecdisa")}, true}, {{"CCod_RED", "@.mrecred"}}, {{"CCod_MREC", "@.mrecmicro"}}},
         {{"CDes_MRed", t("mretdscl")}, {"MRETDSCA", t("MRETDSCA")}, {"MRETDIREC", t("MRETDIREC")},
          {"CCod_Dpto", t("mrecdpto")}, {"CCod_Prov", t("mrecprov")}, {"CCod_Dist", t("mrecdist")},
          {"MRECEST", t("MRECEST")}},
         textos({"MRETRESPON", "MRENTELEF", "MRETMAIL"})},
        {"Procesando Actualización de Establecimientos", 50, "T_Establec", "vrelestab", {}, "k0",
         {{{"CCod_Est", entero("estcests")}, true}},
         {{"CNom_EST", t("esttdscl")}, {"CCodTEst", t("estctests")}, {"CCOD_DPTO", t("estcdpto")},
          {"CCOD_PROV", t("estcprov")}, {"CCOD_DIST", t("estcdist")}, {"CCOD_DISA", entero("estcdisa")},
          {"CCOD_RED", t("estcred")}, {"CCOD_MRED", t("estcmicred")}, {"CDir_est", t("esttdirec")},
          {"ESTCEST", t("ESTCEST")}},
         {}},
        {"Procesando Actualización de Departamentos", 65, "T_Departamento", "vreldpto", "@.dptcdpto <> '00'", "k0",
         {{{"CCod_Dpto", "@.dptcdpto"}}},
         {{"CDes_Dpto", t("dpttdscl")}, {"DPTTDSCA", t("DPTTDSCA")}},
         {}},
        {"Procesando Actualización de Provincias", 75, "T_Provincia", "vrelprov", {}, "k0, g.primero",
         {{{"CCod_Dpto", "@.prvcdpto"}}, {{"CCod_Prov", "@.prvcprov"}}},
         {{"CDes_Prov", t("prvtdscl")}, {"PRVTDSCA", t("PRVTDSCA")},
          {"PRVQPOB02", "CASE WHEN trim(coalesce(@.PRVQPOB02, '')) = '' THEN 0 ELSE CAST(trim(@.PRVQPOB02) AS NUMERIC) END"},
          {"PRVTCOORD", t("PRVTCOORD")}, {"PRVCUMOD", t("PRVCUMOD")},
          // ?1: the day of the update, "dd/MM/yyyy"
          {"PRVFULTM", "CASE WHEN coalesce(@.PRVFULTM, '') = '' THEN ?1 ELSE @.PRVFULTM END"},
          {"PRVCUCREA", t("PRVCUCREA")}},
         {}},
        {"Procesando Actualización de Distritos", 100, "T_Ubigeo", "vreldist", {}, "g.primero",
         {{{"CCod_Dpto", "@.dstcdpto"}}, {{"CCod_Prov", "@.dstcprov"}}, {{"CCod_Dist", "@.dstcdist"}}},
         {{"CDesUbi", t("dsttdscl")},
          {"CNomUbi", kDepartamento + " || ' - ' || " + kProvincia + " || ' - ' || " + t("dsttdscl")},
          {"CNomUbi1", t("dsttdscl") + " || ' - ' || " + kProvincia + " || ' - ' || " + kDepartamento}},
         {{"CCodUbi", "@.dstcdpto || @.dstcprov || @.dstcdist"}}},
    };
}

QString comillas(const QString& nombre) { return '"' + nombre + '"'; }

const QString kGrupos = QStringLiteral("temp.actualiza_grupos");

// Applies one stage with three statements over the source: its keys, each
// with its first and last row (in a scratch table of the connection); the
// update of the catalog rows whose key is there; the insert of the others.
void Aplica(Database& db, const Etapa& e, const QVariantList& parametros) {
    QStringList definiciones, claves, deGrupo, deCatalogo, valoresClave;
    for (int k = 0; k < e.claves.size(); ++k) {
        const Clave& c = e.claves[k];
        const QString g = QStringLiteral("k%1").arg(k);
        definiciones << g + (c.numero ? " INTEGER" : " TEXT COLLATE NOCASE");
        claves << g;
        valoresClave << en(c.valor, "s");
        deGrupo << QStringLiteral("g.%1 = %2.%3").arg(g, comillas(e.tabla), c.columna);
        deCatalogo << QStringLiteral("c.%1 = g.%2").arg(c.columna, g);
    }
    db.exec("DROP TABLE IF EXISTS " + kGrupos);
    db.exec("CREATE TABLE " + kGrupos + " (" + definiciones.join(", ") + ", primero INTEGER, ultimo INTEGER, PRIMARY KEY (" +
            claves.join(", ") + "))");
    db.exec("INSERT INTO " + kGrupos + " SELECT " + valoresClave.join(", ") + ", min(s.rowid), max(s.rowid) FROM " +
                comillas(e.fuente) + " s" + (e.filtro.isEmpty() ? QString() : " WHERE " + en(e.filtro, "s")) +
                " GROUP BY " + valoresClave.join(", "));

    QStringList asignadas, ultimos;
    for (const Columna& c : e.actualiza) {
        asignadas << c.columna;
        ultimos << en(c.valor, "s");
    }
    const QString actualizacion = "UPDATE " + comillas(e.tabla) + " SET (" + asignadas.join(", ") + ") = (SELECT " +
                                  ultimos.join(", ") + " FROM " + kGrupos + " g JOIN " + comillas(e.fuente) +
                                  " s ON s.rowid = g.ultimo WHERE " + deGrupo.join(" AND ") +
                                  ") WHERE EXISTS (SELECT 1 FROM " + kGrupos + " g WHERE " + deGrupo.join(" AND ") + ")";
    db.exec(actualizacion, actualizacion.contains("?1") ? parametros : QVariantList{});

    QStringList columnas, valores;
    for (const Clave& c : e.claves) {
        columnas << c.columna;
        valores << en(c.valor, "p");
    }
    for (const Columna& c : e.actualiza) {
        columnas << c.columna;
        valores << en(c.valor, "u");
    }
    for (const Columna& c : e.soloNuevas) {
        columnas << c.columna;
        valores << en(c.valor, "p");
    }
    const QString sql = "INSERT INTO " + comillas(e.tabla) + " (" + columnas.join(", ") + ") SELECT " +
                        valores.join(", ") + " FROM " + kGrupos + " g JOIN " + comillas(e.fuente) +
                        " p ON p.rowid = g.primero JOIN " + comillas(e.fuente) +
                        " u ON u.rowid = g.ultimo WHERE NOT EXISTS (SELECT 1 FROM " + comillas(e.tabla) + " c WHERE " +
                        deCatalogo.join(" AND ") + ") ORDER BY " + e.orden;
    db.exec(sql, sql.contains("?1") ? parametros : QVariantList{});
    db.exec("DROP TABLE " + kGrupos);
}

// SQL that is true when a value surely passes catalogo::VerificaValor: plain
// digits and two-letter codes, the archive's usual values. A value it does
// not vouch for is checked one by one.
QString seguro(const catalogo::Campo& c) {
    const QString v = comillas(c.campo);
    const QString digitos = QStringLiteral("(%1 <> '' AND %1 NOT GLOB '*[^0-9]*' AND length(%1) <= %2 "
                                           "AND CAST(%1 AS INTEGER) <= %3)");
    const QString codigo = QStringLiteral("%1 GLOB '[0-9A-Za-z][0-9A-Za-z]'").arg(v);
    switch (c.toma) {
    case catalogo::Toma::Codigo: return codigo;
    case catalogo::Toma::CodigoOpcional: return QStringLiteral("(%1 IS NULL OR %1 = '' OR %2)").arg(v, codigo);
    case catalogo::Toma::Entero16: return digitos.arg(v).arg(5).arg(32767);
    case catalogo::Toma::Entero32: return digitos.arg(v).arg(10).arg(2147483647);
    case catalogo::Toma::Numero:
        return QStringLiteral("(%1 IS NULL OR %1 = '' OR %2)")
            .arg(v, digitos.arg(v).arg(15).arg(Q_INT64_C(999999999999999)));
    case catalogo::Toma::Texto:
    case catalogo::Toma::FechaTexto:
    case catalogo::Toma::Leido:
        return {};
    }
    return {};
}

}  // namespace

void VerificaTablas(Database& db) {
    for (const catalogo::Archivo& a : catalogo::Archivos()) {
        QStringList lista{"rowid"}, seguros;
        for (const catalogo::Campo& c : a.campos) {
            lista << comillas(c.campo);
            QString s = seguro(c);
            // A value its catalog column cannot hold is checked one by one too.
            const anchos::Ancho* ancho =
                c.destino.isEmpty() ? nullptr : anchos::De(c.destino.section('.', 0, 0), c.destino.section('.', 1));
            const QString cabe = ancho ? anchos::CabeSql(*ancho, comillas(c.campo)) : QString();
            if (!cabe.isEmpty()) s = s.isEmpty() ? cabe : "(" + s + " AND " + cabe + ")";
            if (!s.isEmpty()) seguros << "coalesce(" + s + ", 0)";
        }
        // Only the rows with a value the SQL does not vouch for are read and
        // checked, in the file's order, so the first bad row is the one told.
        Statement s(db, "SELECT " + lista.join(", ") + " FROM " + comillas(a.tabla) + " WHERE NOT (" +
                            (seguros.isEmpty() ? QString("1") : seguros.join(" AND ")) + ") ORDER BY rowid");
        s.forEachRow({}, [&](const Row& r) {
            const qint64 fila = r[0].toLongLong();
            for (int i = 0; i < a.campos.size(); ++i) catalogo::VerificaValor(a, fila, a.campos[i], r[i + 1]);
        });
    }
}

void Adicionar(Database& db, const QDate& hoy, const Avance& avance) {
    VerificaTablas(db);
    Transaction tr(db);
    const QVariantList parametros{hoy.toString("dd/MM/yyyy")};
    for (const Etapa& e : Etapas()) {
        if (avance.etapa) avance.etapa(QString::fromUtf8(e.titulo));
        Aplica(db, e, parametros);
        if (avance.progreso) avance.progreso(e.progreso);
    }
    tr.commit();
}

void BorraArchivosTemporales(const QString& trabajo) {
    archivozip::BorraArchivosTemporales(trabajo, catalogo::Paquete());
}

void EliminaTablasTemporales(Database& db) { archivozip::EliminaTablasTemporales(db, catalogo::Paquete()); }

void AplicaArchivo(Database& db, const QString& zip, const QString& trabajo, const QByteArray& clave,
                   const QDate& hoy, const Avance& avance) {
    if (!archivozip::Desempaqueta(zip, trabajo, catalogo::Paquete(), clave).isEmpty())
        throw ArchivoRechazado("El archivo zipeado no contiene los archivos esperados");
    // Tables an earlier archive left go first, so none is taken for this one's.
    EliminaTablasTemporales(db);
    archivozip::ImportaTablas(db, trabajo, catalogo::Paquete());
    Adicionar(db, hoy, avance);
    BorraArchivosTemporales(trabajo);
    EliminaTablasTemporales(db);
}

archivozip::Toma Actualiza(Database& db, archivozip::Pedido p, const QDate& hoy, archivozip::Avisos& avisos) {
    p.eliminaAntes = true;
    archivozip::Toma t;
    // The tables go whatever the outcome; the extracted files went with the
    // run's own folder once they were imported.
    auto limpia = onExit([&] {
        if (t.extraido) EliminaTablasTemporales(db);
    });
    t = archivozip::TomaArchivo(db, p, catalogo::Paquete(), avisos);
    if (t.fin != archivozip::Fin::Hecho) return t;
    avisos.fusion();
    try {
        Adicionar(db, hoy, Avance{[&](const QString& e) { avisos.etapa(e); }, [&](int v) { avisos.progreso(v); }});
    } catch (const std::exception& e) {
        t.fin = archivozip::Fin::FusionFallida;
        t.texto = QString::fromUtf8(e.what());
    }
    return t;
}

}  // namespace actualiza
