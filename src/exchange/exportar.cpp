#include "exchange/exportar.h"

#include "exchange/tabladbf.h"
#include "platform/appfolder.h"
#include "platform/dbf.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <stdexcept>

namespace exportar {

namespace {

QString comillas(const QString& nombre) {
    QString n = nombre;
    return '"' + n.replace('"', "\"\"") + '"';
}

constexpr int kAnchoTexto = 254;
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

QStringList NombresCampos(const QStringList& columnas) {
    QStringList nombres;
    QSet<QString> usados;
    for (const QString& c : columnas) {
        QString n;
        for (const QChar ch : c) n += (ch.isLetterOrNumber() && ch.unicode() < 128) || ch == '_' ? ch : QChar('_');
        if (n.isEmpty()) n = "CAMPO";
        n = n.left(10);
        for (int k = 1; usados.contains(n.toUpper()); ++k) {
            const QString sufijo = QString::number(k);
            n = n.left(10 - sufijo.size()) + sufijo;
        }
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
    const Row m = *db.queryOne("SELECT " + medidas.join(", ") + " FROM " + comillas(fuente.origen));
    const QStringList nombres = NombresCampos(columnas);
    QList<DbfField> campos;
    for (int i = 0; i < columnas.size(); ++i) {
        const int largo = int(m[3 * i].toLongLong());
        const bool entero = m[3 * i + 1].toLongLong() == 0 && m[3 * i + 2].toLongLong() > 0;
        if (entero && largo <= kAnchoNumero)
            campos << DbfField{nombres[i], 'N', qMax(1, largo), 0};
        else
            campos << DbfField{nombres[i], 'C', qBound(1, largo, kAnchoTexto), 0};
    }

    QTemporaryDir privada(QDir(carpeta).filePath(".exportando-XXXXXX"));   // made owner-only
    if (!privada.isValid())
        throw std::runtime_error(QStringLiteral("No se puede escribir en la carpeta %1.")
                                     .arg(QDir::toNativeSeparators(carpeta))
                                     .toStdString());
    const QString nuevo = privada.filePath(fuente.archivo());
    int filas = 0;
    {
        DbfTableWriter w(nuevo, campos);
        db.forEachRow("SELECT " + lista.join(", ") + " FROM " + comillas(fuente.origen), {},
                      [&](const Row& r) { w.append(r.values()); });
        w.close();
        filas = w.count();
    }
    appfolder::restrictToOwner(nuevo);
    for (QString viejo; !(viejo = intercambio::BuscaArchivo(carpeta, fuente.archivo())).isEmpty();)
        if (!QFile::remove(viejo))
            throw std::runtime_error(
                QStringLiteral("No se puede reemplazar el archivo %1.").arg(fuente.archivo()).toStdString());
    const QString destino = QDir(carpeta).filePath(fuente.archivo());
    if (!QFile::rename(nuevo, destino))
        throw std::runtime_error(QStringLiteral("No se puede escribir el archivo %1.").arg(fuente.archivo()).toStdString());
    return filas;
}

}  // namespace exportar
