#include "platform/folderlock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FolderLock::~FolderLock() { unlock(); }

bool FolderLock::tryLock(const QString& folder) {
    unlock();
    m_heldElsewhere = false;
    m_errno = 0;
    if (folder.isEmpty()) {
        m_errno = ENOENT;
        return false;
    }
    // The folder itself, through any link that leads to it: its inode is what
    // every copy of the program that works on it finds. O_CLOEXEC: a program
    // started from this one does not inherit the lock.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        m_errno = errno;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_errno = errno;
        ::close(fd);
        m_heldElsewhere = m_errno == EWOULDBLOCK;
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
