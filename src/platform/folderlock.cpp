#include "platform/folderlock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int gFailFolderLock = 0;

// A call interrupted by a signal is tried again, a few times.
constexpr int kTries = 5;

int flockFolder(int fd) {
    if (gFailFolderLock != 0) {
        errno = gFailFolderLock;
        return -1;
    }
    int r = -1;
    for (int i = 0; i < kTries; ++i)
        if ((r = ::flock(fd, LOCK_EX | LOCK_NB)) == 0 || errno != EINTR) break;
    return r;
}

// A write lock on the whole file, owned by the open file (as a flock is):
// another open of the same file, in this process or another, is refused it,
// and it goes when the file is closed or the process ends. A kernel without
// such locks gets the process's own record lock instead.
int lockWholeFile(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    int r = -1;
    for (int i = 0; i < kTries; ++i)
        if ((r = ::fcntl(fd, F_OFD_SETLK, &fl)) == 0 || errno != EINTR) break;
    if (r != 0 && errno == EINVAL) r = ::fcntl(fd, F_SETLK, &fl);
    return r;
}

// The folder lock is refused the way a network filesystem refuses it.
bool refusedAsOnNetwork(int error) {
    return error == EBADF || error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP;
}

QString lockFileSays(const char* what) {
    return QString::fromUtf8("el archivo de bloqueo %1 %2").arg(QString::fromLatin1(kLockFile), QString::fromUtf8(what));
}

}  // namespace

FolderLock::~FolderLock() { unlock(); }

void FolderLock::failFolderLockForTests(int error) { gFailFolderLock = error; }

QString FolderLock::errorText(int error) {
    const char* text = nullptr;
    switch (error) {
    case EINTR: text = "la operación fue interrumpida; vuelva a intentarlo"; break;
    case EWOULDBLOCK: text = "otra copia del programa la está usando"; break;
    case ENOLCK:
    case EOPNOTSUPP:
    case EBADF:
    case EINVAL: text = "el disco no admite bloqueos"; break;
    case EACCES:
    case EPERM: text = "no tiene permiso"; break;
    case ENOENT: text = "no existe la carpeta"; break;
    case ENOTDIR: text = "no es una carpeta"; break;
    case ELOOP: text = "la ruta tiene demasiados enlaces"; break;
    case ENAMETOOLONG: text = "el nombre es demasiado largo"; break;
    case EMFILE:
    case ENFILE: text = "hay demasiados archivos abiertos"; break;
    case ENOMEM: text = "no hay memoria suficiente"; break;
    case EIO: text = "error de lectura o escritura en el disco"; break;
    case EROFS: text = "el disco es de solo lectura"; break;
    case ENOSPC: text = "no hay espacio en el disco"; break;
    case EDQUOT: text = "se acabó el espacio asignado en el disco"; break;
    case ETIMEDOUT: text = "el disco de red no responde"; break;
    case ESTALE: text = "la carpeta de red ya no está disponible"; break;
    case ENODEV:
    case ENXIO: text = "el disco no está disponible"; break;
    default: return QString::fromUtf8("error del sistema número %1").arg(error);
    }
    return QString::fromUtf8(text);
}

bool FolderLock::fail(int error, const QString& reason) {
    unlock();
    m_errno = error;
    m_heldElsewhere = error == EWOULDBLOCK;
    m_reason = reason.isEmpty() ? errorText(error) : reason;
    return false;
}

bool FolderLock::tryLock(const QString& folder) {
    unlock();
    m_heldElsewhere = false;
    m_errno = 0;
    m_reason.clear();
    if (folder.isEmpty()) return fail(ENOENT);
    // The folder itself, through any link that leads to it: its inode is what
    // every copy of the program that works on it finds. O_CLOEXEC: a program
    // started from this one does not inherit the lock.
    const QByteArray path = QFile::encodeName(folder);
    for (int i = 0; i < kTries; ++i)
        if ((m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) >= 0 || errno != EINTR) break;
    if (m_fd < 0) return fail(errno);
    if (flockFolder(m_fd) == 0) return true;
    const int error = errno;
    if (refusedAsOnNetwork(error)) return lockThroughFile();
    return fail(error);
}

bool FolderLock::lockThroughFile() {
    // For writing, as such a lock needs; never through a link; without
    // waiting for a reader if a pipe stands in its place.
    const int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::openat(m_fd, kLockFile, flags | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) fd = ::openat(m_fd, kLockFile, flags);
    if (fd < 0) {
        const int error = errno;
        switch (error) {
        case ELOOP: return fail(error, lockFileSays("es un enlace"));
        case EISDIR: return fail(error, lockFileSays("es una carpeta"));
        case ENXIO: return fail(error, lockFileSays("no es un archivo común"));
        case EACCES:
        case EPERM:
        case EROFS: return fail(error, lockFileSays("no se puede abrir para escribir"));
        default: return fail(error);
        }
    }
    m_fileFd = fd;
    struct stat opened, named;
    if (::fstat(fd, &opened) != 0) return fail(errno);
    if (S_ISDIR(opened.st_mode)) return fail(EISDIR, lockFileSays("es una carpeta"));
    if (!S_ISREG(opened.st_mode)) return fail(EINVAL, lockFileSays("no es un archivo común"));
    if (opened.st_uid != ::geteuid()) return fail(EPERM, lockFileSays("es de otro usuario"));
    if (::fstatat(m_fd, kLockFile, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino)
        return fail(ESTALE, lockFileSays("cambió mientras se abría"));
    if (lockWholeFile(fd) == 0) return true;
    const int error = errno;
    return fail(error == EAGAIN || error == EACCES ? EWOULDBLOCK : error);
}

void FolderLock::unlock() {
    if (m_fileFd >= 0) ::close(m_fileFd);     // its lock goes with it
    m_fileFd = -1;
    if (m_fd < 0) return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
