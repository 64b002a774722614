#include "platform/runtimedir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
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

// runtime-<user> in the temporary folder, made or taken when it is this
// user's own; "" otherwise.
QString sharedTempFolder() {
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("runtime-") + userName());
    const QByteArray native = QFile::encodeName(path);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return QString();
    struct stat st;
    if (!folderOfMine(native, &st)) return QString();
    if ((st.st_mode & 077) != 0 && chmod(native.constData(), 0700) != 0) return QString();
    return path;
}

QString newTempFolder() {
    QByteArray pattern = QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("runtime-XXXXXX")));
    if (!mkdtemp(pattern.data())) return QString();
    return QFile::decodeName(pattern);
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

}  // namespace runtimedir
