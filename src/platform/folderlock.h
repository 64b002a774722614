// folderlock.h — one running program per data folder.
//
//     FolderLock lock;
//     if (!lock.tryLock(appfolder::path())) ...   // held elsewhere, or cannot be taken
//
// The lock is an advisory lock (flock) on the data folder itself, opened as
// a directory and held while the object lives. The folder keeps its inode for
// the whole run, so nothing done to the files inside it (a lock file deleted,
// replaced by a link, a folder or a pipe, or made read-only) can undo the
// lock or let a second holder in; a folder reached through a symbolic link or
// a bind mount is the same folder. The system releases the lock when the
// process ends in any way, a crash or a kill included, so a lock left by a
// dead process never keeps anyone out. Nothing is created in the folder.
//
// A network filesystem (NFS, and SMB since Linux 5.5) emulates flock with
// byte-range locks, and refuses an exclusive one on a folder, which cannot be
// opened for writing. There the lock is a write lock on the file kLockFile
// inside the folder instead (created when missing), owned by the open file as
// the folder lock is: opened for writing without following a link, and taken
// only when it is a regular file of this user, the very file of that name.
// A link, a folder, a pipe or a file that cannot be opened for writing in its
// place is refused, with the reason, and nothing is created. On such a
// filesystem a lock file deleted while the first copy runs lets the next
// start make a new one: that much the folder lock alone covers.
#pragma once
#include <QString>

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the folder's lock without waiting. False when another holder has
    // it (another process, or another FolderLock of this one) or when the
    // folder cannot be opened or locked; heldElsewhere(), errorCode() and
    // reason() then say which.
    bool tryLock(const QString& folder);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    // True after a failed tryLock when the lock is held by someone else.
    bool heldElsewhere() const { return m_heldElsewhere; }
    // The system's error (errno) of a failed tryLock; 0 after a success.
    int errorCode() const { return m_errno; }
    // Why a failed tryLock failed, in the user's words (Spanish, lower case,
    // to follow a colon); "" after a success.
    QString reason() const { return m_reason; }
    // True while the lock is held through the lock file (a network folder).
    bool throughLockFile() const { return m_fileFd >= 0; }

    // The words for a system error met while locking: never the system's
    // English.
    static QString errorText(int error);

    // Tests: the folder's flock fails with this error (0: as the system says),
    // as a network filesystem makes it fail with EBADF.
    static void failFolderLockForTests(int error);

private:
    bool fail(int error, const QString& reason = QString());
    bool lockThroughFile();

    int m_fd = -1;         // the folder
    int m_fileFd = -1;     // the lock file, on a network folder
    bool m_heldElsewhere = false;
    int m_errno = 0;
    QString m_reason;
};

// The lock file inside the data folder: locked on a network folder; on a
// local disk it means nothing (earlier versions locked it), and may stay.
inline constexpr const char* kLockFile = "instancia.lock";
