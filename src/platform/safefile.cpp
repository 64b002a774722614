#include "platform/safefile.h"

#include "platform/appfolder.h"
#include "platform/scopeguard.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

// The file in the data folder that lists the folders where files were
// written for the user, so that the next start knows where to look.
constexpr const char* kWrittenFolders = ".escrituras";
// The mark of a temporary name: ".kelto-<pid>-<six letters>". Nothing of the
// target's name goes into it, so that every name the folder allows can be
// written (a name of 255 bytes leaves no room for more).
constexpr const char* kTempMark = ".kelto-";

struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd() { if (fd >= 0) ::close(fd); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

QByteArray enc(const QString& p) { return QFile::encodeName(p); }
QString native(const QString& p) { return QDir::toNativeSeparators(p); }

QString randomLetters(int n) {
    static const char abc[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString s;
    for (int i = 0; i < n; ++i) s += QChar(abc[QRandomGenerator::global()->bounded(int(sizeof abc - 1))]);
    return s;
}

// The data folder as the disk knows it; "" when it is not set or absent.
QString dataFolder() {
    const QString p = appfolder::path();
    return p.isEmpty() ? QString() : QFileInfo(p).canonicalFilePath();
}

bool inside(const QString& folder, const QString& path) {
    return !folder.isEmpty() && !path.isEmpty() && (path == folder || path.startsWith(folder + '/'));
}

bool hasOwnName(const QString& name) {
    for (const QString& p : SafeFile::ownFileNames())
        if (name.compare(p, Qt::CaseInsensitive) == 0) return true;
    for (const QString& t : SafeFile::ownFileEndings())
        if (name.endsWith(t, Qt::CaseInsensitive)) return true;
    return false;
}

// The canonical folder of a path and the path through it; "" folder when it
// does not exist.
QString realPath(const QString& path, QString* folder = nullptr) {
    const QFileInfo fi(path);
    const QString f = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (folder) *folder = f;
    return f.isEmpty() ? QString() : QDir(f).filePath(fi.fileName());
}

// The process that wrote a leftover still runs: its files are its own.
bool running(qint64 pid) {
    if (pid <= 0 || pid > 0x7fffffff) return false;
    if (pid == qint64(::getpid())) return true;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Appends zeros to the temporary file to learn whether the disk refuses
// more: the libraries that produce the content stop short without saying
// why. 0 when it takes them.
int diskFault(const QString& temp) {
    // A producer that failed may have removed its file: the name is taken
    // again for the probe, and goes with the write.
    Fd fd(::open(enc(temp).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.fd < 0) return 0;
    static const char zeros[65536] = {};
    for (int i = 0; i < 16; ++i) {
        const ssize_t r = ::write(fd.fd, zeros, sizeof zeros);
        if (r < 0 && errno == EINTR) { --i; continue; }
        if (r < 0) return errno == ENOSPC || errno == EDQUOT || errno == EFBIG || errno == EIO ? errno : 0;
    }
    if (::fsync(fd.fd) != 0 && (errno == ENOSPC || errno == EDQUOT || errno == EIO)) return errno;
    return 0;
}

bool endsWithEof(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const qint64 n = f.size();
    if (n < 5) return false;
    f.seek(qMax<qint64>(0, n - 32));
    return f.readAll().trimmed().endsWith("%%EOF");
}

// The header's count of records and their length make the file's size (the
// end-of-file mark after the last record is optional).
bool dbfIsWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray h = f.read(32);
    if (h.size() < 32) return false;
    auto le = [&h](int at, int bytes) {
        quint64 v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | quint8(h[at + i]);
        return v;
    };
    const quint64 expected = le(8, 2) + le(4, 4) * le(10, 2);
    const quint64 size = quint64(f.size());
    return size == expected || size == expected + 1;
}

// The bytes of source into the temporary file temp, which keeps the
// owner-only permissions it was created with.
void copyBytes(const QString& source, const QString& temp, const QString& target) {
    QFile in(source), out(temp);
    if (!in.open(QIODevice::ReadOnly)) throw FileError(source, in.errorString());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw FileError(target, out.errorString());
    QByteArray block;
    while (!(block = in.read(1 << 20)).isEmpty())
        if (out.write(block) != block.size()) {
            const int e = diskFault(temp);
            throw FileError(target, e ? SafeFile::errorText(e) : out.errorString());
        }
    if (!out.flush()) {
        const int e = diskFault(temp);
        throw FileError(target, e ? SafeFile::errorText(e) : out.errorString());
    }
}

bool opensAsWorkbook(const QString& path) {
    int error = 0;
    zip_t* z = zip_open(enc(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) return false;
    const bool ok = zip_name_locate(z, "xl/workbook.xml", 0) >= 0;
    zip_discard(z);
    return ok;
}

void recordFolder(const QString& folder) {
    const QString data = dataFolder();
    // The data folder is always looked at, and the grid export's own folder
    // goes whole.
    if (data.isEmpty() || inside(data, folder) || QFileInfo(folder).fileName().startsWith("kelto-grilla-")) return;
    const QString list = QDir(data).filePath(kWrittenFolders);
    QFile f(list);
    if (f.open(QIODevice::ReadOnly)) {
        while (!f.atEnd())
            if (QString::fromUtf8(f.readLine()).chopped(1) == folder) return;
        f.close();
    }
    if (f.open(QIODevice::Append)) {
        f.write(folder.toUtf8() + '\n');
        f.close();
        appfolder::restrictToOwner(list);
    }
}

// Never destroyed: the removal runs from the exit handlers, after the
// destructors of statics made later than its registration.
QStringList& exitFolders() {
    static QStringList* folders = new QStringList;
    return *folders;
}

void removeExitFolders() {
    // A folder whose file a desktop program may still show stays: the sweep
    // of a later start removes it once that program has ended.
    for (const QString& f : exitFolders())
        if (!SafeFile::folderHeld(f)) QDir(f).removeRecursively();
    exitFolders().clear();
}

// The mark of a process that may show a file of the folder.
constexpr const char* kHoldPrefix = ".abridor-";
QString holdMark(const QString& folder, qint64 pid) {
    return QDir(folder).filePath(QString::fromLatin1(kHoldPrefix) + QString::number(pid));
}

// A leftover of the program in folder: its temporary files and working
// folders, written by a process that no longer runs. Only what the user owns.
int removeLeftoversIn(const QString& folder, bool systemTemp) {
    // Earlier versions put the target's name after the six letters; a
    // producer's own temporary file beside ours adds its ending.
    static const QRegularExpression temp(QStringLiteral(R"(^\.?\.kelto-(?<pid>\d+)-[A-Za-z0-9]{6}(?:[-.].+)?$)"));
    static const QRegularExpression scratch(QStringLiteral(R"(^\.(?:%1)-(?:(?<pid>\d+)-)?[A-Za-z0-9]{6}$)")
                                                .arg(SafeFile::scratchPrefixes().join('|')));
    static const QRegularExpression grid(QStringLiteral(R"(^kelto-grilla-(?:(?<pid>\d+)-)?[A-Za-z0-9]{6}$)"));
    int removed = 0;
    const QDir dir(folder);
    const auto names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        QRegularExpressionMatch m;
        bool isDir = true;
        if (systemTemp) {
            m = grid.match(name);
        } else if ((m = temp.match(name)).hasMatch()) {
            isDir = false;
        } else {
            m = scratch.match(name);
        }
        if (!m.hasMatch()) continue;
        const QString pid = m.captured(QStringLiteral("pid"));
        if (!pid.isEmpty() && running(pid.toLongLong())) continue;
        const QString path = dir.filePath(name);
        if (systemTemp && SafeFile::folderHeld(path)) continue;
        struct stat st {};
        if (::lstat(enc(path).constData(), &st) != 0 || st.st_uid != ::getuid()) continue;
        if (isDir ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) continue;
        if (isDir ? QDir(path).removeRecursively() : ::unlink(enc(path).constData()) == 0) ++removed;
    }
    return removed;
}

}  // namespace

// ---- FileError ----

FileError::FileError(const QString& path, const QString& reason)
    : std::runtime_error(QStringLiteral("No se puede guardar el archivo %1: %2").arg(native(path), reason).toStdString()),
      m_path(path),
      m_reason(reason) {}

QString FileError::message() const { return QString::fromUtf8(what()); }

// ---- the program's own files ----

const QStringList& SafeFile::ownFileNames() {
    static const QStringList names = {
        QStringLiteral("RUZOZUV.db"),          // the database
        QString::fromLatin1(kSettingsFile),    // the installation settings
        QStringLiteral("config.ini"),          // the backup's and the restore's memory
        QStringLiteral("quenvar.db"),          // the sibling system's database
        QStringLiteral("quenvarCo.db"),
        QStringLiteral("quenvar.antes_de_reparar.db"),
        QStringLiteral("RUZOZUV.db.anterior"),
        QStringLiteral("~bdatos.db"),
        QStringLiteral("~dBase1.db"),
        QStringLiteral("~dBase2.db"),
        QString::fromLatin1(kWrittenFolders),
    };
    return names;
}

const QStringList& SafeFile::ownFileEndings() {
    static const QStringList endings = {"-journal", "-wal", "-shm", ".restaurando", ".reparada", ".parcial"};
    return endings;
}

bool SafeFile::isOwnFile(const QString& path) {
    const QString data = dataFolder();
    if (data.isEmpty()) return false;
    const QString real = realPath(path);
    if (inside(data, real) && hasOwnName(QFileInfo(real).fileName())) return true;
    const QString led = QFileInfo(real.isEmpty() ? path : real).canonicalFilePath();    // through links
    return inside(data, led) && hasOwnName(QFileInfo(led).fileName());
}

// ---- the target ----

QString SafeFile::errorText(int error) {
    switch (error) {
    case ENOSPC: return QString::fromUtf8("no hay espacio en el disco");
    case EDQUOT: return QString::fromUtf8("se acabó el espacio asignado en el disco");
    case EFBIG: return QString::fromUtf8("el archivo es demasiado grande para el disco");
    case EACCES:
    case EPERM: return QString::fromUtf8("no tiene permiso");
    case EROFS: return QString::fromUtf8("el disco es de solo lectura");
    case ENOENT: return QString::fromUtf8("no existe la carpeta");
    case EISDIR: return QString::fromUtf8("es una carpeta");
    case ENOTDIR: return QString::fromUtf8("no es una carpeta");
    case ENAMETOOLONG: return QString::fromUtf8("el nombre es demasiado largo");
    case ENOLCK: return QString::fromUtf8("el disco no admite bloqueos");
    case EIO: return QString::fromUtf8("error de lectura o escritura en el disco");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

void SafeFile::checkTarget(const QString& target) {
    const QFileInfo fi(target);
    if (target.isEmpty() || fi.fileName().isEmpty()) throw FileError(target, QString::fromUtf8("falta el nombre del archivo"));
    QString folder;
    const QString real = realPath(target, &folder);
    if (folder.isEmpty()) throw FileError(target, errorText(ENOENT));
    if (isOwnFile(target))
        throw FileError(target, QString::fromUtf8("es un archivo del sistema en su carpeta de datos. Elija otro nombre "
                                                  "u otra carpeta"));
    // lstat, never open: opening a named pipe for writing waits for a reader.
    struct stat st {};
    if (::lstat(enc(real).constData(), &st) != 0) {
        if (errno == ENOENT) return;
        throw FileError(target, errorText(errno));
    }
    if (S_ISLNK(st.st_mode)) {
        // A link is replaced by the new file; what it leads to must be a file
        // too, or nothing (a dangling link).
        if (::stat(enc(real).constData(), &st) != 0) return;
    }
    if (S_ISDIR(st.st_mode)) throw FileError(target, errorText(EISDIR));
    if (!S_ISREG(st.st_mode)) throw FileError(target, QString::fromUtf8("no es un archivo"));
    // A file marked read-only is kept, whoever runs the program.
    if ((st.st_mode & 0222) == 0 || ::access(enc(real).constData(), W_OK) != 0)
        throw FileError(target, QString::fromUtf8("es de solo lectura"));
}

// ---- the write ----

SafeFile::SafeFile(const QString& target, Check check) : m_target(target), m_check(check) {
    checkTarget(target);
    QString folder;
    realPath(target, &folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temp = QDir(folder).filePath(
            QStringLiteral("%1%2-%3").arg(kTempMark).arg(qint64(::getpid())).arg(randomLetters(6)));
        const int fd = ::open(enc(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            m_temp = temp;
            recordFolder(folder);
            return;
        }
        if (errno != EEXIST) throw FileError(target, errorText(errno));
    }
    throw FileError(target, errorText(EEXIST));
}

SafeFile::~SafeFile() {
    if (!m_done && !m_temp.isEmpty()) ::unlink(enc(m_temp).constData());
}

void SafeFile::commit(bool ownerOnly) {
    auto fail = [this](const QString& reason) {
        ::unlink(enc(m_temp).constData());
        m_done = true;
        throw FileError(m_target, reason);
    };
    {
        // The producer may have replaced the file by a rename of its own; a
        // link or anything else in its place is not what it wrote.
        Fd fd(::open(enc(m_temp).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        struct stat st {};
        if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0) fail(errorText(errno));
        if (!S_ISREG(st.st_mode)) fail(QString::fromUtf8("no es un archivo"));
        // Created owner-only; a producer's own file is made so. A disk that
        // keeps no permissions (a memory stick) refuses the change: no fault.
        ::fchmod(fd.fd, ownerOnly ? 0600 : (st.st_mode & 0666));
        if (::fsync(fd.fd) != 0) fail(errorText(errno));
    }
    bool sound = true;
    if (m_check == Check::Pdf) sound = endsWithEof(m_temp);
    if (m_check == Check::Xlsx) sound = opensAsWorkbook(m_temp);
    if (m_check == Check::Dbf) sound = dbfIsWhole(m_temp);
    if (!sound) {
        const int e = diskFault(m_temp);
        fail(e ? errorText(e) : QString::fromUtf8("el archivo quedó incompleto"));
    }
    // Checked again right before the rename: the folder may have changed.
    {
        auto descarta = onFailure([this] {
            ::unlink(enc(m_temp).constData());
            m_done = true;
        });
        checkTarget(m_target);
    }
    const QString real = realPath(m_target);
    if (std::rename(enc(m_temp).constData(), enc(real).constData()) != 0) fail(errorText(errno));
    m_done = true;
    Fd dir(::open(enc(QFileInfo(real).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) ::fsync(dir.fd);
}

void SafeFile::abandon(const QString& reason) {
    const int e = diskFault(m_temp);
    ::unlink(enc(m_temp).constData());
    m_done = true;
    throw FileError(m_target, e ? errorText(e) : reason);
}

void SafeFile::write(const QString& target, const std::function<void(const QString&)>& produce, Check check,
                     bool ownerOnly) {
    SafeFile f(target, check);
    try {
        produce(f.temporaryPath());
    } catch (const FileError&) {
        throw;
    } catch (const std::exception& e) {
        if (const int fault = diskFault(f.temporaryPath())) throw FileError(target, errorText(fault));
        // A library's own text that names the temporary file is told of the target.
        const QString text = QString::fromUtf8(e.what());
        const QString tempName = QFileInfo(f.temporaryPath()).fileName();
        if (text.contains(tempName))
            throw FileError(target, QString(text).replace(f.temporaryPath(), native(target))
                                        .replace(tempName, QFileInfo(target).fileName()));
        throw;
    } catch (...) {
        if (const int fault = diskFault(f.temporaryPath())) throw FileError(target, errorText(fault));
        throw;
    }
    f.commit(ownerOnly);
}

void SafeFile::copy(const QString& source, const QString& target, Check check) {
    write(target, [&](const QString& temp) { copyBytes(source, temp, target); }, check);
}

void SafeFile::fillFrom(const QString& source) { copyBytes(source, m_temp, m_target); }

// ---- working folders and leftovers ----

QString SafeFile::scratchTemplate(const QString& folder, const QString& prefix) {
    return QDir(folder).filePath(QStringLiteral(".%1-%2-XXXXXX").arg(prefix).arg(qint64(::getpid())));
}

const QStringList& SafeFile::scratchPrefixes() {
    static const QStringList prefixes = {"listado", "exportando", "libro"};
    return prefixes;
}

void SafeFile::removeAtExit(const QString& folder) {
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        qAddPostRoutine(removeExitFolders);
        std::atexit(removeExitFolders);
    }
    exitFolders() << folder;
}

bool SafeFile::removedAtExit(const QString& folder) {
    const QString limpia = QDir::cleanPath(folder);
    for (const QString& f : exitFolders())
        if (QDir::cleanPath(f) == limpia) return true;
    return false;
}

void SafeFile::holdFolder(const QString& folder, qint64 pid) {
    const QString mark = holdMark(folder, pid);
    Fd fd(::open(enc(mark).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
}

void SafeFile::releaseFolder(const QString& folder, qint64 pid) { ::unlink(enc(holdMark(folder, pid)).constData()); }

bool SafeFile::folderHeld(const QString& folder) {
    const QStringList marks = QDir(folder).entryList({QString::fromLatin1(kHoldPrefix) + '*'},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& m : marks) {
        bool ok = false;
        const qint64 pid = m.mid(int(strlen(kHoldPrefix))).toLongLong(&ok);
        if (ok && pid != qint64(::getpid()) && running(pid)) return true;
    }
    return false;
}

int SafeFile::removeLeftovers() {
    int removed = removeLeftoversIn(QDir::tempPath(), true);
    const QString data = dataFolder();
    if (data.isEmpty()) return removed;
    QStringList folders{data};
    QDirIterator it(data, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString sub = it.next();
        if (!it.fileInfo().isSymLink()) folders << sub;
    }
    QFile list(QDir(data).filePath(kWrittenFolders));
    QStringList written;
    if (list.open(QIODevice::ReadOnly)) {
        while (!list.atEnd()) {
            const QString f = QString::fromUtf8(list.readLine()).trimmed();
            if (!f.isEmpty() && !written.contains(f)) written << f;
        }
        list.close();
    }
    for (const QString& f : std::as_const(folders)) removed += removeLeftoversIn(f, false);
    for (const QString& f : std::as_const(written)) removed += removeLeftoversIn(f, false);
    list.remove();     // the folders were looked at; later writes list theirs again
    return removed;
}
