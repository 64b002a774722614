/*
 * Writes whole database tables as dBase files. Fuentes names the eight sources. NombresCampos
 * turns column names into unique field names of ten characters at most. EscribeTabla measures
 * every column in one query, picks a numeric or text field for each, streams the rows into a
 * DbfTableWriter under a temporary name through SafeFile, and then removes any file of the same
 * name in another letter case.
 */
#include "exchange/exportar.h"

#include "exchange/tabladbf.h"
#include "platform/dbf.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QFileInfo>
#include <stdexcept>

namespace exportar {

namespace {

// Quotes an SQL identifier and doubles any quote inside it, so a"b becomes "a""b", and a table or
// column name can never end the identifier early.
QString comillas(const QString& nombre) {
    QString n = nombre;
    return '"' + n.replace('"', "\"\"") + '"';
}

// Text fields never exceed 254 characters, because qBound caps the measured width at that value.
constexpr int kAnchoTexto = 254;
// A whole-number column whose longest value is longer than 20 characters becomes a text field
// instead.
constexpr int kAnchoNumero = 20;

}  // namespace

const QList<Fuente>& Fuentes() {
    static const QList<Fuente> fuentes = {
        {"REGISTRO", "Registro"},    {"CREGIS", "CRegistro"},   {"INTEGRAN", "Integrante"},
        {"INSTITU", "T_Institucion"}, {"VACUNA", "T_Vacunador"}, {"GPOEDAD", "T_GrpoEdad"},
        {"GRIESGO", "T_GrpoRi"},      {"TIPOEST", "T_TipoEst"},
    };
    return fuentes;
}

// Duplicates are compared case-insensitively. For example, "NombreCompleto" and "NombreComputo"
// both cut to "NombreComp". The second collides and becomes "NombreCom1". If that name is taken
// too, k=2 gives "NombreCom2".
QStringList NombresCampos(const QStringList& columnas) {
    QStringList nombres;
    QSet<QString> usados;
    for (const QString& c : columnas) {
        QString n;
        // Only ASCII letters, digits and underscores are kept, so "Año" becomes "A_o".
        for (const QChar ch : c) n += (ch.isLetterOrNumber() && ch.unicode() < 128) || ch == '_' ? ch : QChar('_');
        if (n.isEmpty()) n = "CAMPO";
        n = n.left(10);
        for (int k = 1; usados.contains(n.toUpper()); ++k) {
            const QString sufijo = QString::number(k);
            n = n.left(10 - sufijo.size()) + sufijo;
        }
        // The name is stored in upper case so that a later "nombre" collides with "NOMBRE".
        usados.insert(n.toUpper());
        nombres << n;
    }
    return nombres;
}

int EscribeTabla(Database& db, const Fuente& fuente, const QString& carpeta) {
    const QStringList columnas = db.columnsOf(fuente.origen);
    if (columnas.isEmpty())
        throw std::runtime_error(QStringLiteral("No existe la tabla %1.").arg(fuente.origen).toStdString());

    // One pass for the widths and for whether a column holds whole numbers only.
    QStringList medidas, lista;
    for (const QString& c : columnas) {
        medidas << QStringLiteral("max(length(%1))").arg(comillas(c))
                << QStringLiteral("sum(typeof(%1) NOT IN ('integer', 'null'))").arg(comillas(c))
                << QStringLiteral("count(%1)").arg(comillas(c));
        lista << comillas(c);
    }
    // An aggregate query with no GROUP BY yields exactly one row. On an empty table, max gives
    // NULL and count gives 0.
    const Row m = *db.queryOne("SELECT " + medidas.join(", ") + " FROM " + comillas(fuente.origen));
    const QStringList nombres = NombresCampos(columnas);
    QList<DbfField> campos;
    for (int i = 0; i < columnas.size(); ++i) {
        const int largo = int(m[3 * i].toLongLong());
        // The column is an integer column only when it has no non-integer values and at least one
        // non-null value. For values 7, 42 and -123, largo is 4 (length of "-123"), giving 'N'
        // with width 4. A single 3.5 makes the column text. An empty or all-null column becomes
        // text of width 1.
        const bool entero = m[3 * i + 1].toLongLong() == 0 && m[3 * i + 2].toLongLong() > 0;
        if (entero && largo <= kAnchoNumero)
            campos << DbfField{nombres[i], 'N', qMax(1, largo), 0};
        else
            campos << DbfField{nombres[i], 'C', qBound(1, largo, kAnchoTexto), 0};
    }

    // Written under a temporary name beside the file and put in its place
    // only when complete; an older file of that name stays until then.
    const QString destino = QDir(carpeta).filePath(fuente.archivo());
    int filas = 0;
    SafeFile::write(destino, [&](const QString& temporal) {
        DbfTableWriter w(temporal, campos);
        // The SELECT lists the columns in the same order as campos, so each row's values line up
        // with its fields.
        db.forEachRow("SELECT " + lista.join(", ") + " FROM " + comillas(fuente.origen), {},
                      [&](const Row& r) { w.append(r.values()); });
        w.close();
        filas = w.count();
    }, SafeFile::Check::Dbf);
    // The same name in another letter case would be taken for it.
    const QDir dir(carpeta);
    // Hidden and system files are included. This step runs after the new file is already in place,
    // so a removal that fails throws while the new file stays.
    for (const QString& viejo : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (viejo != fuente.archivo() && viejo.compare(fuente.archivo(), Qt::CaseInsensitive) == 0 &&
            !QFile::remove(dir.filePath(viejo)))
            throw std::runtime_error(
                QStringLiteral("No se puede reemplazar el archivo %1.").arg(viejo).toStdString());
    return filas;
}

}  // namespace exportar
