// usuariocomun.h — running part of a test as an ordinary user. Tests run
// as root in the build machines, and root may read and write anywhere, so
// what a permission refuses is shown by a child process that runs as
// "nobody" over a folder handed to it.
#pragma once
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtTest>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `f` as an ordinary user: root may write anywhere, so a read-only
// file means nothing to it. The answer comes back through a pipe.
inline QString comoUsuarioComun(const std::function<QString()>& f) {
    if (geteuid() != 0) return f();
    int tubo[2];
    if (pipe(tubo) != 0) return "pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(tubo[0]);
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        const QByteArray b = f().toUtf8();
        if (write(tubo[1], b.constData(), size_t(b.size())) < 0) _exit(3);
        _exit(0);
    }
    close(tubo[1]);
    QByteArray out;
    char buf[4096];
    ssize_t n;
    while ((n = read(tubo[0], buf, sizeof buf)) > 0) out.append(buf, qsizetype(n));
    close(tubo[0]);
    int estado = 0;
    waitpid(pid, &estado, 0);
    return QString::fromUtf8(out);
}

// The folder and its files become the ordinary user's (when run as root),
// and the folder's parent is passable.
inline void daCarpetaAlUsuarioComun(const QString& carpeta) {
    if (geteuid() != 0) return;
    chmod(QFile::encodeName(QFileInfo(carpeta).absolutePath()).constData(), 0711);
    QDirIterator it(carpeta, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList rutas{carpeta};
    while (it.hasNext()) rutas << it.next();
    for (const QString& r : rutas)
        QVERIFY(chown(QFile::encodeName(r).constData(), 65534, 65534) == 0);
}

