#include "platform/folderlock.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FolderLock::~FolderLock() { unlock(); }

bool FolderLock::tryLock(const QString& folder) {
    unlock();
    m_heldElsewhere = false;
    m_error.clear();
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kLockFile)));
    // O_CLOEXEC: a program started from this one does not inherit the lock.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        m_heldElsewhere = e == EWOULDBLOCK;
        m_error = QString::fromLocal8Bit(std::strerror(e));
        return false;
    }
    m_fd = fd;
    return true;
}

void FolderLock::unlock() {
    if (m_fd < 0) return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
