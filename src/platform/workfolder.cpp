/*
 * Works inside folders through their open descriptors, so each step is taken relative to the
 * folder that was opened. WorkFolder opens or creates a folder, optionally matching its name
 * without regard to case, and refuses a link, a file, or a folder of another user. RunFolder makes
 * a new owner-only folder with a random name inside an open WorkFolder and hands it out as
 * /proc/self/fd/<n>. Its destructor removes that folder with everything in it. sweep removes each
 * folder of the user whose name has a RunFolder's shape for the given prefixes.
 */
#include "platform/workfolder.h"

#include "platform/safefile.h"
#include "platform/scopeguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray enc(const QString& p) { return QFile::encodeName(p); }
QString native(const QString& p) { return QDir::toNativeSeparators(p); }

// The names in an opened folder, "." and ".." aside, sorted; empty when it
// cannot be read.
QStringList namesIn(int dirFd) {
    QStringList names;
    // fdopendir takes over the descriptor and closedir closes it, so a duplicate is used and the
    // caller's descriptor stays open.
    const int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return names;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    ::rewinddir(dir);     // the copy shares the original's position
    while (const dirent* e = ::readdir(dir)) {
        const QString n = QFile::decodeName(e->d_name);
        if (n != QLatin1String(".") && n != QLatin1String("..")) names << n;
    }
    ::closedir(dir);
    names.sort();
    return names;
}

// Everything inside the opened folder goes, relative to it: a folder's
// content first, a link as a link. False when something stays.
bool removeContents(int dirFd) {
    bool all = true;
    for (const QString& name : namesIn(dirFd)) {
        const QByteArray n = enc(name);
        struct stat st {};
        // A link is examined as a link and then unlinked, never followed.
        if (::fstatat(dirFd, n.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            all = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW makes the open fail if the entry became a link after fstatat, so the
            // descent never leaves the tree.
            const int sub = ::openat(dirFd, n.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                all = false;
                continue;
            }
            // The call comes before "&& all" so that it runs even after an earlier failure.
            all = removeContents(sub) && all;
            ::close(sub);
            // The folder's removal is tried even when something stayed inside, and it then fails.
            all = ::unlinkat(dirFd, n.constData(), AT_REMOVEDIR) == 0 && all;
        } else {
            all = ::unlinkat(dirFd, n.constData(), 0) == 0 && all;
        }
    }
    return all;
}

// Removes the folder `name` of the opened folder `parentFd` with everything
// in it, when it is still the folder described by `expected`.
bool removeTree(int parentFd, const QString& name, const struct stat& expected) {
    const QByteArray n = enc(name);
    const int fd = ::openat(parentFd, n.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A folder that is already gone counts as removed.
    if (fd < 0) return errno == ENOENT;
    struct stat st {};
    // Comparing device and inode leaves alone a different folder that now has the same name.
    const bool same = ::fstat(fd, &st) == 0 && st.st_dev == expected.st_dev && st.st_ino == expected.st_ino;
    const bool emptied = same && removeContents(fd);
    ::close(fd);
    return emptied && ::unlinkat(parentFd, n.constData(), AT_REMOVEDIR) == 0;
}

QString randomLetters(int n) {
    static const char abc[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString s;
    // sizeof abc - 1 leaves out the terminating NUL, so only letters are picked.
    for (int i = 0; i < n; ++i) s += QChar(abc[QRandomGenerator::system()->bounded(int(sizeof abc - 1))]);
    return s;
}

// sweep's pattern requires names with exactly this many letters.
constexpr int kRunLetters = 8;

// Where a link in the folder `parent` leads, as a path the user can read.
QString linkTarget(int parentFd, const QString& parent, const QString& name) {
    char buffer[4096];
    // readlinkat adds no terminator, so the text is built from the length n, and a longer target
    // is cut at the buffer's size.
    const ssize_t n = ::readlinkat(parentFd, enc(name).constData(), buffer, sizeof buffer - 1);
    if (n < 0) return QStringLiteral("otra carpeta");
    const QString target = QFile::decodeName(QByteArray(buffer, int(n)));
    // A relative target is taken against the parent: "../x" in "/a/b" shows as "/a/x".
    return native(QDir::cleanPath(QDir::isAbsolutePath(target) ? target : parent + '/' + target));
}

}  // namespace

WorkFolderError::WorkFolderError(Kind kind, const QString& path, const QString& message)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_path(path) {}

WorkFolder::WorkFolder(const QString& path, Lookup lookup) : WorkFolder(path, lookup, true) {}

std::optional<WorkFolder> WorkFolder::openExisting(const QString& path, Lookup lookup) {
    WorkFolder f(path, lookup, false);
    if (f.m_fd < 0) return std::nullopt;
    return std::optional<WorkFolder>(std::move(f));
}

WorkFolder::WorkFolder(const QString& path, Lookup lookup, bool create) {
    const QFileInfo info(path);
    const QString parentPath = info.absolutePath();
    QString name = info.fileName();
    m_path = QDir(parentPath).filePath(name);
    // Every message names the folder first, then why.
    const auto fail = [this](WorkFolderError::Kind kind, const char* text, const QString& why = {}) {
        const QString t = QString::fromUtf8(text);
        // %1 is always the folder; %2 is the reason when one is given.
        throw WorkFolderError(kind, m_path, why.isEmpty() ? t.arg(native(m_path)) : t.arg(native(m_path), why));
    };
    const auto failed = [&](const char* text, int error) {
        fail(WorkFolderError::Kind::Failed, text, SafeFile::errorText(error));
    };
    const int parent = ::open(enc(parentPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) failed(create ? "No se puede crear la carpeta %1: %2." : "No se puede abrir la carpeta %1: %2.", errno);
    // Closes the parent on every exit, throws included.
    const auto closeParent = onExit([parent] { ::close(parent); });

    struct stat st {};
    bool exists = ::fstatat(parent, enc(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    // Any failure other than absence, such as a refused permission, is reported instead of
    // creating.
    if (!exists && errno != ENOENT) failed("No se puede abrir la carpeta %1: %2.", errno);
    // With AnyCase, the first name in the sorted listing that matches when case is ignored is
    // used: asking for "Datos" when "DATOS" exists opens "DATOS", and m_path names it.
    if (!exists && lookup == AnyCase) {
        const QStringList names = namesIn(parent);
        const auto same = std::find_if(names.begin(), names.end(),
                                       [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
        if (same != names.end()) {
            name = *same;
            m_path = QDir(parentPath).filePath(name);
            exists = true;
        }
    }
    if (!exists) {
        // m_fd stays -1, which openExisting turns into nullopt.
        if (!create) return;
        // EEXIST is allowed when another process creates the folder in the meantime; the open
        // below checks what is there.
        if (::mkdirat(parent, enc(name).constData(), 0700) != 0 && errno != EEXIST)
            failed("No se puede crear la carpeta %1: %2.", errno);
    }

    // With O_NOFOLLOW, a link makes this open fail, and the branch below finds out why so it can
    // give a specific message.
    const int fd = ::openat(parent, enc(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved before fstatat can overwrite it.
        const int error = errno;
        if (::fstatat(parent, enc(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode))
                fail(WorkFolderError::Kind::Link,
                     "La carpeta %1 es un enlace a %2. El sistema no trabaja a través de enlaces: quite el enlace y "
                     "vuelva a intentarlo (el sistema creará la carpeta).",
                     linkTarget(parent, parentPath, name));
            if (!S_ISDIR(st.st_mode))
                fail(WorkFolderError::Kind::NotFolder,
                     "En lugar de la carpeta %1 hay un archivo. Cámbielo de nombre o muévalo y vuelva a intentarlo "
                     "(el sistema creará la carpeta).");
        }
        failed("No se puede abrir la carpeta %1: %2.", error);
    }
    // Closes the descriptor only if a check below throws; otherwise m_fd keeps it.
    auto closeFd = onFailure([fd] { ::close(fd); });
    if (::fstat(fd, &st) != 0) failed("No se puede abrir la carpeta %1: %2.", errno);
    if (st.st_uid != ::geteuid())
        fail(WorkFolderError::Kind::OtherUser,
             "La carpeta %1 pertenece a otro usuario del equipo. El sistema solo trabaja en carpetas del usuario "
             "que lo usa: quítela o cámbiele el dueño y vuelva a intentarlo.");
    m_fd = fd;
}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) {
    // The moved-from object keeps -1, so its destructor closes nothing.
    other.m_fd = -1;
}

WorkFolder::~WorkFolder() {
    if (m_fd >= 0) ::close(m_fd);
}

// ---- a run's own folder ----

RunFolder::RunFolder(const WorkFolder& parent, const QString& prefix) {
    const QString where = native(parent.path());
    const auto failed = [&](int error) {
        throw WorkFolderError(WorkFolderError::Kind::Failed, parent.path(),
                              QString::fromUtf8("No se puede crear una carpeta de trabajo dentro de %1: %2.")
                                  .arg(where, SafeFile::errorText(error)));
    };
    // RunFolder keeps its own copy of the parent's descriptor, so it does not depend on the
    // WorkFolder staying open.
    m_parent = ::fcntl(parent.fd(), F_DUPFD_CLOEXEC, 0);
    if (m_parent < 0) failed(errno);
    auto closeParent = onFailure([this] { ::close(m_parent); });
    // Only a name clash is retried, up to 100 names; any other error is thrown at once.
    for (int attempt = 0;; ++attempt) {
        m_name = QStringLiteral(".%1-%2").arg(prefix, randomLetters(kRunLetters));
        if (::mkdirat(m_parent, enc(m_name).constData(), 0700) == 0) break;
        if (errno != EEXIST || attempt == 99) failed(errno);
    }
    // Declared after closeParent, so on failure the empty folder is removed before the parent
    // descriptor is closed.
    auto removeName = onFailure([this] { ::unlinkat(m_parent, enc(m_name).constData(), AT_REMOVEDIR); });
    m_fd = ::openat(m_parent, enc(m_name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0) failed(errno);
    struct stat st {};
    int error = ::fstat(m_fd, &st) != 0 ? errno : 0;
    if (!error && !S_ISDIR(st.st_mode)) error = ENOTDIR;
    // The folder is refused if the user does not own it, even right after creating it.
    if (!error && st.st_uid != ::geteuid()) error = EPERM;
    if (error) {
        ::close(m_fd);
        failed(error);
    }
    // Paths built on this name reach this folder through its descriptor.
    m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
    // The name shown to the user in place of the descriptor path.
    m_shown = QDir(parent.path()).filePath(m_name);
}

RunFolder::~RunFolder() { remove(); }

QString RunFolder::shown(const QString& text) const {
    if (m_path.isEmpty()) return text;
    // "/proc/self/fd/12" inside "/proc/self/fd/123" is another folder.
    const QRegularExpression self(QRegularExpression::escape(m_path) + QStringLiteral("(?!\\d)"));
    // Replaces every occurrence, so texts that other code built on the descriptor path read with
    // the folder's real place.
    return QString(text).replace(self, native(m_shown));
}

bool RunFolder::remove() {
    // After a first remove, a further call returns true, and shown() returns texts unchanged.
    if (m_fd < 0) return true;
    struct stat st {};
    // The stat is taken before closing, so removeTree can confirm that the name still leads to
    // this folder.
    const bool known = ::fstat(m_fd, &st) == 0;
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    // The parent is closed whether or not removal succeeded; false means something stayed.
    const bool gone = known && removeTree(m_parent, m_name, st);
    ::close(m_parent);
    m_parent = -1;
    return gone;
}

int RunFolder::sweep(const WorkFolder& folder, const QStringList& prefixes) {
    QStringList escaped;
    for (const QString& p : prefixes) escaped << QRegularExpression::escape(p);
    const QRegularExpression run(
        QStringLiteral("^\\.(?:%1)-[A-Za-z0-9]{%2}$").arg(escaped.join('|')).arg(kRunLetters));
    int removed = 0;
    for (const QString& name : namesIn(folder.fd())) {
        if (!run.match(name).hasMatch()) continue;
        struct stat st {};
        if (::fstatat(folder.fd(), enc(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Only real folders owned by this user qualify; a link with a matching name is skipped.
        if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (removeTree(folder.fd(), name, st)) ++removed;
    }
    return removed;
}
