#include "platform/appfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace appfolder {
namespace {
QString gPath;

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
        }
    }
    return true;
}
}  // namespace

void set(const QString& p) { gPath = QDir::cleanPath(p); }
QString path() { return gPath; }
QString file(const QString& name) { return QDir(gPath).filePath(name); }

QString ensureSubfolder(const QString& name) {
    QDir dir(gPath);
    if (!dir.exists(name) && !dir.mkpath(name)) throw std::runtime_error("No se pudo crear la carpeta " + name.toStdString());
    return dir.filePath(name);
}

void restrictToOwner(const QString& filePath) {
    QFile::setPermissions(filePath, QFile::ReadOwner | QFile::WriteOwner);
}

bool installIfMissing(const QString& assetsDir) {
    QDir target(gPath);
    if (target.exists()) return false;
    // Copy into a sibling first, so that a failed copy never leaves a
    // half-installed folder that later starts would take as installed.
    const QString staging = gPath + ".instalando";
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) throw std::runtime_error("No se pudo crear la carpeta de datos");
    QFile::setPermissions(staging, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!copyTree(QDir(assetsDir), QDir(staging)) || !QDir().rename(staging, gPath)) {
        QDir(staging).removeRecursively();
        throw std::runtime_error("No se pudo instalar la carpeta de datos");
    }
    return true;
}

}  // namespace appfolder
