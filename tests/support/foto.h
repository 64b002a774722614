// foto.h — everything in a folder as the disk has it, to show that an action
// that was refused left the folder as it was.
#pragma once
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

// One line per name, in order: name, size, permissions, modification time,
// the content's hash for a file, where a link leads.
inline QStringList foto(const QString& carpeta) {
    QStringList out;
    QDirIterator it(carpeta, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        const QFileInfo fi(ruta);
        QString linea = QDir(carpeta).relativeFilePath(ruta) + " " + QString::number(fi.size()) + " " +
                        QString::number(int(fi.permissions()), 16) + " " +
                        fi.lastModified().toString(Qt::ISODateWithMs);
        if (fi.isSymLink()) linea += " -> " + fi.symLinkTarget();
        QFile f(ruta);
        if (fi.isFile() && f.open(QIODevice::ReadOnly))
            linea += " " + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        out << linea;
    }
    out.sort();
    return out;
}

// Every entry under a folder, by its relative path, with its content's hash
// (or what it is, for a folder or a link): what it holds, whatever its times
// and permissions.
inline QMap<QString, QByteArray> contenido(const QString& carpeta) {
    QMap<QString, QByteArray> out;
    QDirIterator it(carpeta, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        const QFileInfo fi(ruta);
        QByteArray huella = fi.isSymLink() ? "enlace " + fi.symLinkTarget().toUtf8() : QByteArray("carpeta");
        QFile f(ruta);
        if (!fi.isSymLink() && fi.isFile() && f.open(QIODevice::ReadOnly))
            huella = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        out.insert(QDir(carpeta).relativeFilePath(ruta), huella);
    }
    return out;
}
