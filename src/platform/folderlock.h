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
    // folder cannot be opened or locked; heldElsewhere() and errorCode() then
    // say which.
    bool tryLock(const QString& folder);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    // True after a failed tryLock when the lock is held by someone else.
    bool heldElsewhere() const { return m_heldElsewhere; }
    // The system's error (errno) of a failed tryLock; 0 after a success.
    int errorCode() const { return m_errno; }

private:
    int m_fd = -1;
    bool m_heldElsewhere = false;
    int m_errno = 0;
};

// The lock file that earlier versions locked; it may stay in a data folder
// and means nothing now.
inline constexpr const char* kLockFile = "instancia.lock";
