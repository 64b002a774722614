// folderlock.h — one running program per data folder.
//
//     FolderLock lock;
//     if (!lock.tryLock(appfolder::path())) ...   // another copy holds the folder
//
// The lock is an advisory lock (flock) on a small file in the folder, held
// while the object lives. The system releases it when the process ends in any
// way, a crash or a kill included, so a lock left by a dead process never
// keeps anyone out; the file itself may stay and means nothing by itself.
#pragma once
#include <QString>

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the folder's lock without waiting. False when another holder has
    // it (another process, or another FolderLock of this one) or when the lock
    // file cannot be opened; error() then says which.
    bool tryLock(const QString& folder);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    // True after a failed tryLock when the lock is held by someone else.
    bool heldElsewhere() const { return m_heldElsewhere; }
    QString error() const { return m_error; }

private:
    int m_fd = -1;
    bool m_heldElsewhere = false;
    QString m_error;
};

inline constexpr const char* kLockFile = "instancia.lock";
