#include "exchange/tabladbf.h"

#include "platform/dbf.h"

#include <QDir>
#include <QFile>

namespace intercambio {

namespace {

QString comillas(const QString& nombre) { return '"' + nombre + '"'; }

constexpr int kPagina = 2000;       // rows read at a time

// A date that an older writer left in a text field: "yyyy-MM-dd",
// "dd/MM/yyyy" or "yyyyMMdd" become "yyyy-MM-dd"; any other text is kept as
// it is, for the caller's checks to refuse.
QVariant FechaDeTexto(const QString& texto) {
    const QString t = texto.trimmed();
    for (const char* formato : {"yyyy-MM-dd", "dd/MM/yyyy", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QLatin1String(formato));
        if (d.isValid()) return d.toString("yyyy-MM-dd");
    }
    return texto;
}
// A field that value() found blank stays Null; one it could not read gives
// its text, a day of eight characters written as "dd/MM/yyyy".
QVariant comoSeLee(const DbfTable& dbf, int campo) {
    const QString t = dbf.text(campo);
    if (t.isEmpty()) return {};
    const char tipo = dbf.fields()[campo].type;
    // Some writers leave an empty day as zeros.
    if (tipo == 'D' && t == QLatin1String("00000000")) return {};
    if (tipo == 'D' && t.size() == 8)
        return t.mid(6, 2) + '/' + t.mid(4, 2) + '/' + t.left(4);
    return t;
}
constexpr int kAnchoMaximo = 254;
constexpr int kVariables = 999;       // the most values one statement of the engine takes
constexpr int kFilasPorGrupo = 64;

}  // namespace

QString BuscaArchivo(const QString& carpeta, const QString& archivo) {
    const QDir dir(carpeta);
    for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden))
        if (f.compare(archivo, Qt::CaseInsensitive) == 0) return dir.filePath(f);
    return {};
}

bool ExisteTabla(Database& db, const QString& tabla) {
    return db.scalar("SELECT count(*) FROM (SELECT name FROM sqlite_master WHERE type = 'table' UNION ALL "
                     "SELECT name FROM sqlite_temp_master WHERE type = 'table') WHERE name = ? COLLATE NOCASE",
                     {tabla})
               .toLongLong() > 0;
}

int ExportaTabla(Database& db, const TablaDbf& tabla, const QString& carpeta) {
    QStringList columnas, largos;
    for (const auto& c : tabla.campos) {
        columnas << comillas(c.columna);
        largos << QStringLiteral("max(length(%1))").arg(comillas(c.columna));
    }
    // Text fields as wide as their longest value, so nothing is ever cut.
    const Row maximos = *db.queryOne("SELECT " + largos.join(", ") + " FROM " + comillas(tabla.origen));
    QList<DbfField> campos;
    for (int i = 0; i < tabla.campos.size(); ++i) {
        const CampoDbf& c = tabla.campos[i];
        int ancho = c.ancho;
        if (c.tipo == 'C') ancho = qBound(1, qMax<int>(ancho, int(maximos[i].toLongLong())), kAnchoMaximo);
        campos << DbfField{c.campo, c.tipo, ancho, c.decimales};
    }

    for (QString viejo; !(viejo = BuscaArchivo(carpeta, tabla.archivo)).isEmpty();)
        if (!QFile::remove(viejo)) throw DbfError(QStringLiteral("No se puede reemplazar el archivo %1.").arg(tabla.archivo));
    DbfTableWriter w(QDir(carpeta).filePath(tabla.archivo), campos);
    // The rowid follows the fields; the writer takes the values it has fields for.
    Statement pagina(db, "SELECT " + columnas.join(", ") + ", rowid FROM " + comillas(tabla.origen) +
                             " WHERE rowid > ? ORDER BY rowid LIMIT " + QString::number(kPagina));
    qint64 ultimo = std::numeric_limits<qint64>::min();
    for (;;) {
        const qint64 leidas = pagina.forEachRawRow({ultimo}, [&](const QList<RawValue>& fila) {
            w.appendRaw(fila);
            ultimo = fila.last().integer;
        });
        if (leidas < kPagina) break;
    }
    w.close();
    return w.count();
}

int ImportaTabla(Database& db, const TablaDbf& tabla, const QString& carpeta) {
    const QString ruta = BuscaArchivo(carpeta, tabla.archivo);
    if (ruta.isEmpty()) throw DbfError(QStringLiteral("No existe el archivo %1.").arg(tabla.archivo));
    DbfTable dbf(ruta);
    QList<int> indices;
    QStringList definiciones, columnas, marcas;
    for (const auto& c : tabla.campos) {
        const int i = dbf.fieldIndex(c.campo);
        if (i < 0) throw DbfError(QStringLiteral("El archivo %1 no tiene el campo %2.").arg(tabla.archivo, c.campo));
        indices << i;
        const QString tipo = c.tipo == 'N' ? (c.decimales > 0 ? "REAL" : "INTEGER") : "TEXT COLLATE NOCASE";
        definiciones << comillas(c.campo) + ' ' + tipo;
        columnas << comillas(c.campo);
        marcas << "?";
    }

    Transaction t(db);
    db.exec("DROP TABLE IF EXISTS " + comillas(tabla.tabla));
    db.exec(QLatin1String(tabla.temporal ? "CREATE TEMP TABLE " : "CREATE TABLE ") + comillas(tabla.tabla) + " (" +
            definiciones.join(", ") + ")");
    // Rows go in groups, many to a statement: one run per group, not per row.
    const QString fila = "(" + marcas.join(", ") + ")";
    const auto insercion = [&](int filas) {
        QStringList grupo;
        for (int i = 0; i < filas; ++i) grupo << fila;
        return Statement(db, "INSERT INTO " + comillas(tabla.tabla) + " (" + columnas.join(", ") + ") VALUES " +
                                 grupo.join(", "));
    };
    const int porGrupo = qBound(1, kVariables / int(indices.size()), kFilasPorGrupo);
    Statement inserta = insercion(porGrupo);
    int n = 0;
    QVariantList valores;
    valores.reserve(porGrupo * indices.size());
    while (dbf.next()) {
        for (int k = 0; k < indices.size(); ++k) {
            QVariant v = dbf.value(indices[k]);
            const char tipo = tabla.campos[k].tipo;
            // A number or a day the file holds but that cannot be read as one
            // is kept as its text, for the caller's checks to refuse as read.
            if (v.isNull()) v = comoSeLee(dbf, indices[k]);
            if (v.typeId() == QMetaType::QDate) v = v.toDate().toString("yyyy-MM-dd");
            else if (tipo == 'D' && v.typeId() == QMetaType::QString) v = FechaDeTexto(v.toString());
            else if (tipo == 'C' && v.isValid() && v.typeId() != QMetaType::QString) v = v.toString();
            valores << v;
        }
        if (++n % porGrupo == 0) {
            inserta.run(valores);
            valores.clear();
        }
    }
    if (!valores.isEmpty()) insercion(int(valores.size() / indices.size())).run(valores);
    t.commit();
    return n;
}

}  // namespace intercambio
