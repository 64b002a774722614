#include "platform/runtimedir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace runtimedir {
namespace {

// A real folder (not a link to one) owned by this user.
bool folderOfMine(const QByteArray& path, struct stat* st) {
    return lstat(path.constData(), st) == 0 && S_ISDIR(st->st_mode) && st->st_uid == geteuid();
}

// A folder of this user that nobody else may enter.
bool isPrivate(const QByteArray& path) {
    struct stat st;
    return folderOfMine(path, &st) && (st.st_mode & 077) == 0;
}

QString userName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QFile::decodeName(pw->pw_name);
    return QString::number(geteuid());
}

// runtime-<user> in the temporary folder, made, or taken when it is this
// user's own and already private; "" otherwise. One that is open to others
// may hold what another account put there: it is left alone.
QString sharedTempFolder() {
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("runtime-") + userName());
    const QByteArray native = QFile::encodeName(path);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return QString();
    return isPrivate(native) ? path : QString();
}

// Made for this run only: removed when the program ends.
QString gMade;

void removeAtExit() { removeMadeFolder(); }

QString newTempFolder() {
    QByteArray pattern = QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("runtime-XXXXXX")));
    if (!mkdtemp(pattern.data())) return QString();
    static const bool registered = std::atexit(removeAtExit) == 0;
    (void)registered;
    gMade = QFile::decodeName(pattern);
    return gMade;
}

}  // namespace

QString ensure(const QString& system) {
    const QByteArray set = qgetenv("XDG_RUNTIME_DIR");
    if (!set.isEmpty()) return QFile::decodeName(set);
    QString folder = QDir(system).filePath(QString::number(geteuid()));
    if (!isPrivate(QFile::encodeName(folder))) folder = sharedTempFolder();
    if (folder.isEmpty()) folder = newTempFolder();
    if (folder.isEmpty()) return QString();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    return folder;
}

void removeMadeFolder() {
    if (gMade.isEmpty()) return;
    QDir(gMade).removeRecursively();
    gMade.clear();
}

}  // namespace runtimedir
