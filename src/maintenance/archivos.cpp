#include "maintenance/archivos.h"

#include "platform/appfolder.h"
#include "platform/inifile.h"
#include "platform/seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Archivos {

// The profile functions read into a buffer of 150 characters.
constexpr int kLargoMaximo = 149;

QString LeeIni(const QString& FilePath, const QString& Section, const QString& Key) {
    return inifile::read(FilePath, Section, Key).left(kLargoMaximo);
}

bool EscribeIni(const QString& Section, const QString& Key, const QString& Value, const QString& FilePath) {
    // The file is the owner's alone from its first byte, whatever the umask:
    // the write keeps the permissions of the file it replaces.
    const int fd = ::open(QFile::encodeName(FilePath).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    return inifile::write(FilePath, Section, Key, Value);
}

bool ExisteArchivo(const QString& Path) {
    if (Path.isEmpty()) return false;
    return QFileInfo::exists(Path);
}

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
    ::fchmod(destino.handle(), 0600);
    QByteArray bloque;
    for (;;) {
        bloque = origen.read(1 << 20);
        if (bloque.isEmpty()) break;
        if (destino.write(bloque) != bloque.size()) {
            destino.cancelWriting();
            return falla("No se pudo escribir el archivo " + Target + ": " + destino.errorString());
        }
    }
    if (origen.error() != QFileDevice::NoError) {
        destino.cancelWriting();
        return falla("No se pudo leer el archivo " + Source + ": " + origen.errorString());
    }
    if (!destino.commit()) return falla("No se pudo escribir el archivo " + Target + ": " + destino.errorString());
    appfolder::restrictToOwner(Target);
    return true;
}

bool CreaCarpetaPrivada(const QString& Path) {
    const QByteArray ruta = QFile::encodeName(Path);
    if (::mkdir(ruta.constData(), 0700) == 0) return true;
    if (errno != EEXIST) return false;
    // One made before, or by hand: only its owner keeps anything in it.
    struct stat st {};
    if (::lstat(ruta.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid()) ::chmod(ruta.constData(), st.st_mode & 0700);
    return true;
}

}  // namespace Archivos

void UbicacionRecordada::lee(const QString& settingsFolder) {
    propuesto = seams::now().toString("dd_MM_yyyy");
    carpeta = settingsFolder;
    nombre.clear();
    const QString ini = QDir(settingsFolder).filePath(kArchivoIni);
    if (!Archivos::ExisteArchivo(ini)) return;
    carpeta = Archivos::LeeIni(ini, kSeccionIni, kClaveDirCopia);
    nombre = Archivos::LeeIni(ini, kSeccionIni, kClaveNombreCopia);
    if (carpeta.trimmed().isEmpty()) carpeta = settingsFolder;
    if (nombre.trimmed().isEmpty()) nombre.clear();
}

void UbicacionRecordada::escribe(const QString& settingsFolder) const {
    // Without its folder there is nowhere to keep the memory; nothing is said.
    if (!QFileInfo(settingsFolder).isDir()) return;
    const QString ini = QDir(settingsFolder).filePath(kArchivoIni);
    if (!carpeta.isEmpty()) Archivos::EscribeIni(kSeccionIni, kClaveDirCopia, carpeta, ini);
    if (!nombre.isEmpty()) Archivos::EscribeIni(kSeccionIni, kClaveNombreCopia, nombre, ini);
}

void UbicacionRecordada::recuerda(const QString& path) {
    const QFileInfo fi(path);
    nombre = fi.fileName();
    carpeta = QDir::toNativeSeparators(fi.absolutePath());
}
