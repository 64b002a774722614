/*
 * Implements the maintenance screens' file helpers on top of the platform's ini reader and writer
 * and Qt's file classes, plus the remembered backup location. LeeIni and EscribeIni hand straight
 * through to inifile, with the read value cut to kLargoMaximo characters. CopiaArchivo streams
 * through a QSaveFile, so Target changes only at commit. UbicacionRecordada gets its defaults and
 * stored values from lee, takes a new location from recuerda after a backup, and stores the
 * non-empty parts with escribe.
 */
#include "maintenance/archivos.h"

#include "platform/appfolder.h"
#include "platform/inifile.h"
#include "platform/seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace Archivos {

// The profile functions read into a buffer of 150 characters.
constexpr int kLargoMaximo = 149;

// A stored value of 200 characters comes back as its first 149. A shorter one comes back whole,
// since left() returns the entire string when it is shorter than the count.
QString LeeIni(const QString& FilePath, const QString& Section, const QString& Key) {
    return inifile::read(FilePath, Section, Key).left(kLargoMaximo);
}

bool EscribeIni(const QString& Section, const QString& Key, const QString& Value, const QString& FilePath) {
    return inifile::write(FilePath, Section, Key, Value);
}

// The empty path is answered before the file system is asked.
bool ExisteArchivo(const QString& Path) {
    if (Path.isEmpty()) return false;
    return QFileInfo::exists(Path);
}

// For "/home/u/datos" this returns "/home/u/datos/". A path that already ends in the separator is
// not given a second one.
QString DameRutaAplicacion() {
    QString p = QDir::toNativeSeparators(appfolder::path());
    if (!p.endsWith(QDir::separator())) p += QDir::separator();
    return p;
}

// Copies in 1 MiB blocks (1 << 20 bytes). The error text is written only when the caller passed a
// place for it.
bool CopiaArchivo(const QString& Source, const QString& Target, QString* error) {
    auto falla = [error](const QString& texto) {
        if (error) *error = texto;
        return false;
    };
    QFile origen(Source);
    if (!origen.open(QIODevice::ReadOnly))
        return falla("No se pudo leer el archivo " + Source + ": " + origen.errorString());
    QSaveFile destino(Target);
    if (!destino.open(QIODevice::WriteOnly))
        return falla("No se pudo escribir el archivo " + Target + ": " + destino.errorString());
    QByteArray bloque;
    for (;;) {
        bloque = origen.read(1 << 20);
        // read() returns empty both at end of file and on a failure. The two are told apart after
        // the loop by origen.error().
        if (bloque.isEmpty()) break;
        if (destino.write(bloque) != bloque.size()) {
            // Cancelling makes the later commit impossible, so the partial temporary file never
            // replaces Target.
            destino.cancelWriting();
            return falla("No se pudo escribir el archivo " + Target + ": " + destino.errorString());
        }
    }
    if (origen.error() != QFileDevice::NoError) {
        destino.cancelWriting();
        return falla("No se pudo leer el archivo " + Source + ": " + origen.errorString());
    }
    if (!destino.commit()) return falla("No se pudo escribir el archivo " + Target + ": " + destino.errorString());
    // Runs after the rename, so the narrowing applies to the final name.
    appfolder::restrictToOwner(Target);
    return true;
}

}  // namespace Archivos

// propuesto is today's date as two-digit day, two-digit month and four-digit year, joined by
// underscores. Without the ini file, carpeta stays the settings folder and nombre stays empty.
void UbicacionRecordada::lee(const QString& settingsFolder) {
    propuesto = seams::now().toString("dd_MM_yyyy");
    carpeta = settingsFolder;
    nombre.clear();
    const QString ini = QDir(settingsFolder).filePath(kArchivoIni);
    if (!Archivos::ExisteArchivo(ini)) return;
    carpeta = Archivos::LeeIni(ini, kSeccionIni, kClaveDirCopia);
    nombre = Archivos::LeeIni(ini, kSeccionIni, kClaveNombreCopia);
    // A value made only of spaces counts as absent. The folder falls back to the settings folder,
    // and the name becomes empty so that escribe skips it.
    if (carpeta.trimmed().isEmpty()) carpeta = settingsFolder;
    if (nombre.trimmed().isEmpty()) nombre.clear();
}

void UbicacionRecordada::escribe(const QString& settingsFolder) const {
    // Without its folder there is nowhere to keep the memory; nothing is said.
    if (!QFileInfo(settingsFolder).isDir()) return;
    const QString ini = QDir(settingsFolder).filePath(kArchivoIni);
    // Empty values are skipped, so an unknown name never erases one already stored.
    if (!carpeta.isEmpty()) Archivos::EscribeIni(kSeccionIni, kClaveDirCopia, carpeta, ini);
    if (!nombre.isEmpty()) Archivos::EscribeIni(kSeccionIni, kClaveNombreCopia, nombre, ini);
}

// For "/x/y/copia.db", nombre becomes "copia.db" and carpeta becomes "/x/y" in native separators.
void UbicacionRecordada::recuerda(const QString& path) {
    const QFileInfo fi(path);
    nombre = fi.fileName();
    carpeta = QDir::toNativeSeparators(fi.absolutePath());
}
