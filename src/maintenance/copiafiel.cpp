/*
 * Makes a copy of a database file only after proving it. CompruebaDestino refuses bad destinations
 * before anything is written. CopiaComprobada writes a temporary file, syncs it, drops it from the
 * page cache, rereads it and compares it with the source. Renombra then puts the copy under its
 * name and syncs the folder. Every failure is thrown as Falla, carrying Spanish text from
 * TextoDeError. leeTodo and escribeTodo loop over partial POSIX reads and writes and retry on
 * EINTR.
 */
#include "maintenance/copiafiel.h"

#include "core/globales.h"
#include "maintenance/archivos.h"
#include "maintenance/copias.h"
#include "maintenance/reparacion.h"
#include "platform/appfolder.h"
#include "platform/safefile.h"
#include "platform/scopeguard.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mantenimiento {
namespace {

// Both compare buffers are this size, so the proof holds 2 MiB in memory.
constexpr qint64 kBloque = 1 << 20;

// Names of the files that the program and the engine keep in the data
// folder; a copy written under one of them would destroy it, or be taken
// for it at the next start.
bool esArchivoDelSistema(const QString& nombre) {
    // Matching ignores case, so "~DBASE1.DB" counts as "~dBase1.db". By the endings,
    // "copia.db-wal" and "x.parcial" count too.
    static const QStringList propios = {
        kArchivoBaseDatos, kSettingsFile, kArchivoIni, kArchivoHermana, kArchivoHermanaCompactada,
        kArchivoAnterior, kArchivoHermanaAntesDeReparar, "~bdatos.db", "~dBase1.db", "~dBase2.db"};
    static const QStringList terminaciones = {"-journal", "-wal", "-shm", ".restaurando", ".reparada", ".parcial"};
    for (const QString& p : propios)
        if (nombre.compare(p, Qt::CaseInsensitive) == 0) return true;
    for (const QString& t : terminaciones)
        if (nombre.endsWith(t, Qt::CaseInsensitive)) return true;
    return false;
}

// pread reads at an explicit offset and leaves the descriptor's position alone, so the same source
// descriptor can be read from 0 twice. A read returning 0 before n bytes means the file is now
// shorter than the size taken at the start.
void leeTodo(int fd, char* buffer, qint64 n, qint64 desde, const QString& nombre) {
    qint64 hecho = 0;
    while (hecho < n) {
        const ssize_t r = ::pread(fd, buffer + hecho, size_t(n - hecho), off_t(desde + hecho));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw Falla(0, "No se pudo leer el archivo " + nombre + ": " + TextoDeError(errno));
        if (r == 0) throw Falla(0, "El archivo " + nombre + " cambió de tamaño mientras se copiaba");
        hecho += r;
    }
}

void escribeTodo(int fd, const char* buffer, qint64 n, const QString& nombre) {
    qint64 hecho = 0;
    while (hecho < n) {
        // A short write is not an error; the loop resumes from the first byte not yet written.
        const ssize_t r = ::write(fd, buffer + hecho, size_t(n - hecho));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw Falla(0, "No se pudo escribir el archivo " + nombre + ": " + TextoDeError(errno));
        hecho += r;
    }
}

}  // namespace

// ENOENT gets its own text; every other code goes to SafeFile::errorText.
QString TextoDeError(int error) {
    // A file that the user named, rather than the folder of one being written.
    if (error == ENOENT) return QString::fromUtf8("no existe");
    return SafeFile::errorText(error);
}

void CompruebaDestino(const QString& destino, const QString& origen) {
    const QFileInfo fi(destino);
    const QString nombre = fi.fileName();
    // A path ending in a separator, such as "/x/", has an empty file name.
    if (nombre.isEmpty()) throw Falla(0, QString::fromUtf8("Falta el nombre del archivo de la copia"));
    // canonicalFilePath is empty when the folder does not exist, which gives the CantOpen failure.
    const QString carpeta = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (carpeta.isEmpty())
        throw Falla(DbError::CantOpen, "No existe la carpeta " + QDir::toNativeSeparators(fi.absolutePath()));
    const QString real = QDir(carpeta).filePath(nombre);
    struct stat st {};
    // lstat examines the name itself, not where a link leads. A folder or a device is refused,
    // while a link is let through to be followed below.
    const bool existe = ::lstat(QFile::encodeName(real).constData(), &st) == 0;
    if (existe && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        throw Falla(0, "No se puede guardar la copia en " + nombre + ": no es un archivo");
    // Where the name leads, through a link too.
    const QString apuntado = existe ? QFileInfo(real).canonicalFilePath() : QString();
    if (!apuntado.isEmpty() && apuntado == QFileInfo(origen).canonicalFilePath())
        throw Falla(0, QString::fromUtf8("No se puede copiar la base de datos sobre sí misma"));
    const QString datos = QFileInfo(appfolder::path()).canonicalFilePath();
    auto dentro = [&datos](const QString& p) { return !datos.isEmpty() && (p == datos || p.startsWith(datos + '/')); };
    // Inside the data folder, a new "copia.db" passes, an existing "viejo.bak" passes, and an
    // existing "notas.txt" is refused. A link anywhere that leads to a system file in the data
    // folder is refused as well.
    const bool propio = (dentro(real) && (esArchivoDelSistema(nombre) ||
                                          (existe && !nombre.endsWith(".bak", Qt::CaseInsensitive)))) ||
                        (dentro(apuntado) && esArchivoDelSistema(QFileInfo(apuntado).fileName()));
    if (propio)
        throw Falla(0, "No se puede guardar la copia en " + nombre +
                           QString::fromUtf8(": es un archivo del sistema en su carpeta de datos. Elija otro nombre "
                                             "u otra carpeta"));
}

void CopiaComprobada(int fdOrigen, qint64 bytes, const QString& temporal) {
    const QByteArray ruta = QFile::encodeName(temporal);
    const QString nombre = QFileInfo(temporal).fileName();
    ::unlink(ruta.constData());    // a leftover of an interrupted copy
    Descriptor copia(::open(ruta.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (copia.fd < 0) throw Falla(0, "No se pudo crear el archivo " + temporal + ": " + TextoDeError(errno));
    // Removes the temporary file when a throw leaves this function.
    auto borraCopia = onFailure([&ruta] { ::unlink(ruta.constData()); });
    std::vector<char> a(static_cast<size_t>(kBloque)), b(static_cast<size_t>(kBloque));
    ::posix_fadvise(fdOrigen, 0, 0, POSIX_FADV_SEQUENTIAL);
    // For 2.5 MiB the blocks are 1, 1 and 0.5 MiB. For 0 bytes the loop does not run, and the
    // proof checks an empty file.
    for (qint64 desde = 0; desde < bytes; desde += kBloque) {
        const qint64 n = std::min(kBloque, bytes - desde);
        leeTodo(fdOrigen, a.data(), n, desde, "de origen");
        escribeTodo(copia.fd, a.data(), n, nombre);
    }
    // The sync comes first because POSIX_FADV_DONTNEED drops only pages already written to disk.
    if (::fsync(copia.fd) != 0)
        throw Falla(0, "No se pudo escribir el archivo " + nombre + ": " + TextoDeError(errno));
    // The written pages, now on the disk, are let go from the page cache, so
    // that the proof below reads what the disk holds rather than what was
    // handed to it.
    ::posix_fadvise(copia.fd, 0, 0, POSIX_FADV_DONTNEED);

    // The proof: what the disk now holds under the temporary name is,
    // byte for byte, what the source holds.
    Descriptor leida(::open(ruta.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (leida.fd < 0 || ::fstat(leida.fd, &st) != 0)
        throw Falla(0, "No se pudo leer la copia " + nombre + ": " + TextoDeError(errno));
    // Checking the size first means the block loop below never reads past the end of the copy.
    if (qint64(st.st_size) != bytes) throw Falla(0, "La copia " + nombre + " no tiene el tamaño del original");
    for (qint64 desde = 0; desde < bytes; desde += kBloque) {
        const qint64 n = std::min(kBloque, bytes - desde);
        leeTodo(fdOrigen, a.data(), n, desde, "de origen");
        leeTodo(leida.fd, b.data(), n, desde, nombre);
        if (std::memcmp(a.data(), b.data(), size_t(n)) != 0)
            throw Falla(0, "La copia " + nombre + " no coincide con el original");
    }
}

void Renombra(const QString& nuevo, const QString& destino) {
    // On one file system the rename replaces destino in a single step.
    if (std::rename(QFile::encodeName(nuevo).constData(), QFile::encodeName(destino).constData()) != 0)
        throw Falla(0, "No se pudo reemplazar el archivo " + QFileInfo(destino).fileName() + ": " +
                           TextoDeError(errno));
    // When the folder cannot be opened, no sync is done and no failure is thrown; the rename
    // stands.
    Descriptor carpeta(::open(QFile::encodeName(QFileInfo(destino).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (carpeta.fd >= 0) ::fsync(carpeta.fd);
}

}  // namespace mantenimiento
