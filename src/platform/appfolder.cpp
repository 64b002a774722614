#include "platform/appfolder.h"
#include "platform/scopeguard.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace appfolder {
namespace {
QString gPath;
void (*gAfterEachCopy)() = nullptr;

bool copyTree(const QDir& from, const QDir& to) {
    const auto entries = from.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& fi : entries) {
        const QString target = to.filePath(fi.fileName());
        if (fi.isDir()) {
            if (!to.mkpath(fi.fileName())) return false;
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            if (!copyTree(QDir(fi.filePath()), QDir(target))) return false;
        } else {
            if (!QFile::copy(fi.filePath(), target)) return false;
            restrictToOwner(target);
            if (gAfterEachCopy) gAfterEachCopy();
        }
    }
    return true;
}

// A write lock on the whole file, owned by the open file itself (so held
// until this descriptor closes, and by nobody else in this process either).
// Network filesystems honour it as well as local ones.
bool lockFile(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// A start's copy that nobody fills any more: its lock file can be locked
// (its start ended without removing it), or it has none and is old enough
// that no start can still be about to make one.
bool deadCopy(const QByteArray& copy) {
    const int dir = ::open(copy.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return false;
    auto closeDir = onExit([dir] { ::close(dir); });
    const int fd = ::openat(dir, kCopyLock, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int error = errno;
    auto closeLock = onExit([fd] {
        if (fd >= 0) ::close(fd);
    });
    struct stat st;
    // Locked by us, the file stays locked while the copy goes: another start
    // that looks meanwhile leaves it alone too.
    const bool dead = fd >= 0 ? ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && lockFile(fd)
                              : error == ENOENT && ::fstat(dir, &st) == 0 &&
                                    std::time(nullptr) - st.st_mtime > kCopyWithoutLockAge;
    if (dead) QDir(QFile::decodeName(copy)).removeRecursively();
    return dead;
}

// Removes the copies of starts that were killed while filling them: real
// folders of this user named as a copy of this data folder, whose start is
// gone. A link, another user's folder or a copy being filled stays.
void removeDeadCopies() {
    const QFileInfo data(gPath);
    const QDir parent(data.absolutePath());
    const QString prefix = data.fileName() + QString::fromLatin1(kCopyInfix);
    const auto names = parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!name.startsWith(prefix)) continue;
        const QByteArray copy = QFile::encodeName(parent.filePath(name));
        struct stat st;
        if (::lstat(copy.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        deadCopy(copy);
    }
}

// A start killed between putting its copy in place and removing the copy's
// lock file leaves that file in the data folder; it means nothing there.
void removeStrayCopyLock() {
    const QByteArray lock = QFile::encodeName(QDir(gPath).filePath(QString::fromLatin1(kCopyLock)));
    struct stat st;
    if (::lstat(lock.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(lock.constData());
}

// Puts the copy in place as the data folder only when there is none. Where
// the filesystem cannot rename without replacing, a plain rename of a folder
// still replaces nothing but an empty folder: one with content makes it fail.
// Returns 0, or the error; EEXIST when a data folder is already there.
int putInPlace(const QByteArray& copy, const QByteArray& data) {
    if (::renameat2(AT_FDCWD, copy.constData(), AT_FDCWD, data.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno == EINVAL || errno == ENOSYS) {
        if (::rename(copy.constData(), data.constData()) == 0) return 0;
    }
    return errno == ENOTEMPTY ? EEXIST : errno;
}

}  // namespace

void set(const QString& p) { gPath = QDir::cleanPath(p); }
QString path() { return gPath; }
QString file(const QString& name) { return QDir(gPath).filePath(name); }
void setAfterEachCopy(void (*hook)()) { gAfterEachCopy = hook; }

QString ensureSubfolder(const QString& name) {
    QDir dir(gPath);
    if (!dir.exists(name) && !dir.mkpath(name)) throw std::runtime_error("No se pudo crear la carpeta " + name.toStdString());
    return dir.filePath(name);
}

void restrictToOwner(const QString& filePath) {
    QFile::setPermissions(filePath, QFile::ReadOwner | QFile::WriteOwner);
}

bool installIfMissing(const QString& assetsDir) {
    removeDeadCopies();
    if (QDir(gPath).exists()) {
        removeStrayCopyLock();
        return false;
    }
    // The copy is filled under a name of this start's own, so that a failed
    // or killed copy never stands as the data folder, and two starts never
    // fill (or remove) the same folder.
    const QString parent = QFileInfo(gPath).absolutePath();
    if (!QDir().mkpath(parent)) throw std::runtime_error("No se pudo crear la carpeta de datos");
    QByteArray copy = QFile::encodeName(gPath + QString::fromLatin1(kCopyInfix) + QString::number(::getpid()) + "-XXXXXX");
    if (!::mkdtemp(copy.data())) throw std::runtime_error("No se pudo crear la carpeta de datos");
    int dir = -1, lock = -1;
    bool installed = false;
    // However this start ends here, its copy goes unless it became the data
    // folder, removed while its lock is still held.
    auto cleanUp = onExit([&] {
        if (!installed) QDir(QFile::decodeName(copy)).removeRecursively();
        if (lock >= 0) ::close(lock);
        if (dir >= 0) ::close(dir);
    });
    dir = ::open(copy.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) throw std::runtime_error("No se pudo crear la carpeta de datos");
    // Held until this start is done with its copy, or ends in any way. A
    // filesystem without locks leaves the copy unlocked: later starts then
    // cannot take it as dead either, and leave it.
    // The lock file is made and locked under another name, and only then
    // takes its own: another start that looks at this copy meanwhile finds a
    // young copy without a lock file, or a locked one, and never an unlocked
    // lock file that would make the copy look dead.
    lock = ::openat(dir, kCopyLockNew, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0) throw std::runtime_error("No se pudo crear la carpeta de datos");
    lockFile(lock);
    if (::renameat(dir, kCopyLockNew, dir, kCopyLock) != 0) throw std::runtime_error("No se pudo crear la carpeta de datos");

    const QByteArray data = QFile::encodeName(gPath);
    if (!copyTree(QDir(assetsDir), QDir(QFile::decodeName(copy)))) {
        if (QDir(gPath).exists()) return false;     // another start installed meanwhile
        throw std::runtime_error("No se pudo instalar la carpeta de datos");
    }
    const int error = putInPlace(copy, data);
    if (error == EEXIST) return false;     // another start was first: its folder stands
    if (error != 0) throw std::runtime_error("No se pudo instalar la carpeta de datos");
    installed = true;
    ::unlinkat(dir, kCopyLock, 0);     // the folder moved with its descriptor
    return true;
}

}  // namespace appfolder
