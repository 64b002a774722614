// foto.h — everything in a folder as the disk has it, to show that an action
// that was refused left the folder as it was.
#pragma once
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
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
