/*
 * Each function drives one stage of taking in an archive described by an ArchivoIntercambio: name
 * check, extraction, presence check, import, then removal of files and tables. Each stage walks
 * the matching list of that struct.
 */
#include "exchange/archivozip.h"

#include "platform/database.h"
#include "platform/zip.h"

#include <QDir>
#include <QFile>

namespace archivozip {

// "datos.zip" gives raiz "datos" and true; "a.b.zip" fails because the text after the first dot is
// "b.zip"; ".zip" fails with an empty raiz.
bool NombreValido(const QString& nombre, QString* raiz) {
    const qsizetype punto = nombre.indexOf('.');
    if (raiz) *raiz = punto > 0 ? nombre.left(punto) : QString();
    return punto > 0 && nombre.mid(punto + 1).toUpper() == QLatin1String("ZIP");
}

QStringList Desempaqueta(const QString& zip, const QString& trabajo, const ArchivoIntercambio& a,
                         const QByteArray& clave) {
    ZipArchive::ExtractOptions opciones;
    opciones.requireEncryption = true;
    opciones.maxEntrySize = kTamanoMaximo;
    return ZipArchive::extract(zip, trabajo, a.verificacion, clave, opciones).missing;
}

bool VerificaArchivos(const QString& trabajo, const ArchivoIntercambio& a) {
    for (const QString& f : a.verificacion)
        if (intercambio::BuscaArchivo(trabajo, f).isEmpty()) return false;
    return true;
}

void ImportaTablas(Database& db, const QString& trabajo, const ArchivoIntercambio& a,
                   const std::function<void(const QString&)>& avance) {
    for (const TablaDbf& t : a.importacion) {
        intercambio::ImportaTabla(db, t, trabajo);
        if (avance) avance(t.tabla);
    }
}

void BorraArchivosTemporales(const QString& trabajo, const ArchivoIntercambio& a) {
    for (const QString& f : a.borrado)
        for (QString ruta; !(ruta = intercambio::BuscaArchivo(trabajo, f)).isEmpty();)
            if (!QFile::remove(ruta)) break;
}

void EliminaTablasTemporales(Database& db, const ArchivoIntercambio& a) {
    for (const QString& t : a.eliminacion) db.exec("DROP TABLE IF EXISTS \"" + t + '"');
}

}  // namespace archivozip
