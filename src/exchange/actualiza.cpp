#include "exchange/actualiza.h"

#include "exchange/catalogo.h"
#include "exchange/tabladbf.h"
#include "platform/zip.h"

#include <QDir>
#include <QFile>

namespace actualiza {

namespace {

// A text field as the catalogs take it: Null is the empty text.
QString t(const QString& campo) { return QStringLiteral("coalesce(%1, '')").arg(campo); }
QString entero(const QString& campo) { return QStringLiteral("CAST(trim(%1) AS INTEGER)").arg(campo); }

// One stage: its source rows, read in the stage's order (the rowid last, so
// that a key repeated in a table leaves its last row), each updating the
// catalog row of its key or, when there is none, inserting one. The
// source's columns come in the order of `columnas`, keys first.
struct Etapa {
    const char* titulo;
    int progreso;
    QString tabla;
    int claves;                 // the first `claves` columns are the key
    QStringList columnas;       // what an insert writes
    QStringList actualiza;      // what an update sets
    QString origen;             // SELECT of the values, one per column
};

QString lista(const QStringList& l) { return l.join(", "); }

QList<Etapa> Etapas() {
    const QStringList red = {"REDTDSCA", "REDTDIREC", "REDCDPTO", "REDCPROV", "REDCDIST", "REDTRESPON", "REDNTELF",
                             "REDTMAIL", "REDCEST"};
    QStringList redTextos;
    for (const QString& c : red) redTextos << t(c);
    return {
        {"Procesando Actualización de Redes", 10, "T_Red", 2,
         QStringList{"CCod_DISA", "CCod_RED", "CDes_RED"} + red, QStringList{"CDes_RED"} + red,
         "SELECT " + entero("redcdisa") + ", redccodred, " + t("redtdscl") + ", " + lista(redTextos) +
             " FROM vrelRedes ORDER BY 1, 2, rowid"},
        {"Procesando Actualización de MicroRedes", 20, "T_MicroRed", 3,
         {"CCod_DISA", "CCod_RED", "CCod_MREC", "CDes_MRed", "MRETDSCA", "MRETDIREC", "CCod_Dpto", "CCod_Prov",
          "CCod_Dist", "MRECEST", "MRETRESPON", "MRENTELEF", "MRETMAIL"},
         {"CDes_MRed", "MRETDSCA", "MRETDIREC", "CCod_Dpto", "CCod_Prov", "CCod_Dist", "MRECEST"},
         "SELECT " + entero("mrecdisa") + ", mrecred, mrecmicro, " + t("mretdscl") + ", " + t("MRETDSCA") + ", " +
             t("MRETDIREC") + ", " + t("mrecdpto") + ", " + t("mrecprov") + ", " + t("mrecdist") + ", " +
             t("MRECEST") + ", " + t("MRETRESPON") + ", " + t("MRENTELEF") + ", " + t("MRETMAIL") +
             " FROM vrelmicred ORDER BY 1, 2, 3, rowid"},
        {"Procesando Actualización de Establecimientos", 50, "T_Establec", 1,
         {"CCod_Est", "CNom_EST", "CCodTEst", "CCOD_DPTO", "CCOD_PROV", "CCOD_DIST", "CCOD_DISA", "CCOD_RED",
          "CCOD_MRED", "CDir_est", "ESTCEST"},
         {"CNom_EST", "CCodTEst", "CCOD_DPTO", "CCOD_PROV", "CCOD_DIST", "CCOD_DISA", "CCOD_RED", "CCOD_MRED",
          "CDir_est", "ESTCEST"},
         "SELECT " + entero("estcests") + ", " + t("esttdscl") + ", " + t("estctests") + ", " + t("estcdpto") + ", " +
             t("estcprov") + ", " + t("estcdist") + ", " + entero("estcdisa") + ", " + t("estcred") + ", " +
             t("estcmicred") + ", " + t("esttdirec") + ", " + t("ESTCEST") + " FROM vrelestab ORDER BY 1, rowid"},
        {"Procesando Actualización de Departamentos", 65, "T_Departamento", 1,
         {"CCod_Dpto", "CDes_Dpto", "DPTTDSCA"}, {"CDes_Dpto", "DPTTDSCA"},
         "SELECT dptcdpto, " + t("dpttdscl") + ", " + t("DPTTDSCA") +
             " FROM vreldpto WHERE dptcdpto <> '00' ORDER BY 1, rowid"},
        {"Procesando Actualización de Provincias", 75, "T_Provincia", 2,
         {"CCod_Dpto", "CCod_Prov", "CDes_Prov", "PRVTDSCA", "PRVQPOB02", "PRVTCOORD", "PRVCUMOD", "PRVFULTM",
          "PRVCUCREA"},
         {"CDes_Prov", "PRVTDSCA", "PRVQPOB02", "PRVTCOORD", "PRVCUMOD", "PRVFULTM", "PRVCUCREA"},
         "SELECT prvcdpto, prvcprov, " + t("prvtdscl") + ", " + t("PRVTDSCA") +
             ", CASE WHEN trim(coalesce(PRVQPOB02, '')) = '' THEN 0 ELSE CAST(trim(PRVQPOB02) AS NUMERIC) END, " +
             t("PRVTCOORD") + ", " + t("PRVCUMOD") +
             ", CASE WHEN coalesce(PRVFULTM, '') = '' THEN ? ELSE PRVFULTM END, " + t("PRVCUCREA") +
             " FROM vrelprov ORDER BY 1, rowid"},
        {"Procesando Actualización de Distritos", 100, "T_Ubigeo", 3,
         {"CCod_Dpto", "CCod_Prov", "CCod_Dist", "CCodUbi", "CDesUbi", "CNomUbi", "CNomUbi1"},
         {"CDesUbi", "CNomUbi", "CNomUbi1"},
         // The names as the catalogs hold them when the row is read: after
         // the departments and provinces stages.
         "SELECT d.dstcdpto, d.dstcprov, d.dstcdist, d.dstcdpto || d.dstcprov || d.dstcdist, " + t("d.dsttdscl") +
             ", " + t("(SELECT CDes_Dpto FROM T_Departamento WHERE CCod_Dpto = d.dstcdpto)") + " || ' - ' || " +
             t("(SELECT CDes_Prov FROM T_Provincia WHERE CCod_Dpto = d.dstcdpto AND CCod_Prov = d.dstcprov)") +
             " || ' - ' || " + t("d.dsttdscl") + ", " + t("d.dsttdscl") + " || ' - ' || " +
             t("(SELECT CDes_Prov FROM T_Provincia WHERE CCod_Dpto = d.dstcdpto AND CCod_Prov = d.dstcprov)") +
             " || ' - ' || " + t("(SELECT CDes_Dpto FROM T_Departamento WHERE CCod_Dpto = d.dstcdpto)") +
             " FROM vreldist d ORDER BY d.rowid"},
    };
}

QString comillas(const QString& nombre) { return '"' + nombre + '"'; }

}  // namespace

void VerificaTablas(Database& db) {
    for (const catalogo::Archivo& a : catalogo::Archivos()) {
        QStringList lista{"rowid"};
        for (const catalogo::Campo& c : a.campos) lista << comillas(c.campo);
        Statement s(db, "SELECT " + lista.join(", ") + " FROM " + comillas(a.tabla) + " ORDER BY rowid");
        s.forEachRow({}, [&](const Row& r) {
            const qint64 fila = r[0].toLongLong();
            for (int i = 0; i < a.campos.size(); ++i) catalogo::VerificaValor(a, fila, a.campos[i], r[i + 1]);
        });
    }
}

void Adicionar(Database& db, const QDate& hoy, const Avance& avance) {
    VerificaTablas(db);
    Transaction tr(db);
    const QString fecha = hoy.toString("dd/MM/yyyy");
    for (const Etapa& e : Etapas()) {
        if (avance.etapa) avance.etapa(QString::fromUtf8(e.titulo));
        QStringList asignaciones, condiciones;
        QList<int> orden;     // the source's columns as the update takes them: set values, then the key
        for (const QString& c : e.actualiza) {
            asignaciones << c + " = ?";
            orden << int(e.columnas.indexOf(c));
        }
        for (int k = 0; k < e.claves; ++k) {
            condiciones << e.columnas[k] + " = ?";
            orden << k;
        }
        Statement actualizaFila(db, "UPDATE " + e.tabla + " SET " + asignaciones.join(", ") + " WHERE " +
                                        condiciones.join(" AND "));
        Statement inserta = db.prepareInsert(e.tabla, e.columnas);
        Statement origen(db, e.origen);
        QVariantList valores;
        origen.forEachRow(e.origen.contains('?') ? QVariantList{fecha} : QVariantList{}, [&](const Row& r) {
            valores.clear();
            for (int i : orden) valores << r[i];
            if (actualizaFila.run(valores) == 0) inserta.run(r.values());
        });
        if (avance.progreso) avance.progreso(e.progreso);
    }
    tr.commit();
}

void BorraArchivosTemporales(const QString& trabajo) {
    for (const QString& archivo : catalogo::NombresArchivos())
        for (QString ruta; !(ruta = intercambio::BuscaArchivo(trabajo, archivo)).isEmpty();)
            if (!QFile::remove(ruta)) break;
}

void EliminaTablasTemporales(Database& db) {
    for (const catalogo::Archivo& a : catalogo::Archivos()) db.exec("DROP TABLE IF EXISTS " + comillas(a.tabla));
}

void AplicaArchivo(Database& db, const QString& zip, const QString& trabajo, const QByteArray& clave,
                   const QDate& hoy, const Avance& avance) {
    const auto r = ZipArchive::extract(zip, trabajo, catalogo::NombresArchivos(), clave);
    if (!r.missing.isEmpty())
        throw ArchivoRechazado("El archivo zipeado no contiene los archivos esperados");
    for (const catalogo::Archivo& a : catalogo::Archivos()) intercambio::ImportaTabla(db, a.dbf(), trabajo);
    Adicionar(db, hoy, avance);
    BorraArchivosTemporales(trabajo);
    EliminaTablasTemporales(db);
}

}  // namespace actualiza
