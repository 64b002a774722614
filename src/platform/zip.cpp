#include "platform/zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <zip.h>

ZipError::ZipError(Kind kind, const QString& message) : std::runtime_error(message.toStdString()), m_kind(kind) {}

namespace {

QString fileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

// An archive opened for one call, closed (and its changes dropped) on the way out.
class Handle {
public:
    Handle(const QString& path, int flags) : m_path(path) {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), flags, &code);
        if (!m_zip) {
            zip_error_t e;
            zip_error_init_with_code(&e, code);
            const QString why = QString::fromUtf8(zip_error_strerror(&e));
            zip_error_fini(&e);
            throw ZipError(ZipError::Kind::Failed,
                           QStringLiteral("No se puede abrir el archivo %1: %2").arg(fileNameOf(path), why));
        }
    }
    ~Handle() {
        if (m_zip) zip_discard(m_zip);
    }
    zip_t* get() const { return m_zip; }
    zip_t* release() {
        zip_t* z = m_zip;
        m_zip = nullptr;
        return z;
    }
    [[noreturn]] void fail(const QString& what) const {
        throw ZipError(ZipError::Kind::Failed,
                       QStringLiteral("%1 %2: %3").arg(what, fileNameOf(m_path), QString::fromUtf8(zip_strerror(m_zip))));
    }

private:
    QString m_path;
    zip_t* m_zip = nullptr;
};

bool isPasswordError(int code) {
    return code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD || code == ZIP_ER_CRC;
}

[[noreturn]] void failEntry(const QString& archive, const QString& entry, zip_error_t* error, bool encrypted) {
    const int code = zip_error_code_zip(error);
    if (encrypted && isPasswordError(code))
        throw ZipError(ZipError::Kind::WrongPassword,
                       QStringLiteral("La contraseña no abre %1 del archivo %2, o el archivo está dañado.")
                           .arg(entry, fileNameOf(archive)));
    throw ZipError(ZipError::Kind::Failed, QStringLiteral("No se puede leer %1 del archivo %2: %3")
                                               .arg(entry, fileNameOf(archive), QString::fromUtf8(zip_error_strerror(error))));
}

// An entry opened for reading with the password (ignored when the entry has none).
class Entry {
public:
    Entry(zip_t* z, zip_uint64_t index, const QString& archive, const QString& name, bool encrypted,
          const QByteArray& password)
        : m_archive(archive), m_name(name), m_encrypted(encrypted) {
        m_file = zip_fopen_index_encrypted(z, index, 0, encrypted ? password.constData() : nullptr);
        if (!m_file) failEntry(archive, name, zip_get_error(z), encrypted);
    }
    ~Entry() {
        if (m_file) zip_fclose(m_file);
    }
    // Bytes read into buffer; 0 at the end. Checksums fail here, at the end.
    qint64 read(char* buffer, qint64 size) {
        const zip_int64_t n = zip_fread(m_file, buffer, zip_uint64_t(size));
        if (n < 0) failEntry(m_archive, m_name, zip_file_get_error(m_file), m_encrypted);
        return n;
    }

private:
    QString m_archive, m_name;
    bool m_encrypted;
    zip_file_t* m_file = nullptr;
};

QList<ZipEntryInfo> listEntries(zip_t* z) {
    QList<ZipEntryInfo> out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0) continue;
        ZipEntryInfo e;
        e.name = QString::fromUtf8(st.name);
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        out << e;
    }
    return out;
}

// A stored name with "\" read as "/", as archives made on Windows may hold.
QString normalized(const QString& name) { return QString(name).replace('\\', '/'); }

bool isUnsafe(const QString& stored) {
    const QString n = normalized(stored);
    if (n.startsWith('/')) return true;
    if (n.size() >= 2 && n.at(1) == ':' && n.at(0).isLetter()) return true;
    for (const QString& part : n.split('/'))
        if (part == "..") return true;
    return false;
}

QString lastComponent(const QString& stored) { return normalized(stored).section('/', -1); }

}  // namespace

void ZipArchive::create(const QString& zipPath, const QStringList& files, const QByteArray& password,
                        const std::function<void(double)>& progress) {
    Handle z(zipPath, ZIP_CREATE | ZIP_TRUNCATE);
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile())
            throw ZipError(ZipError::Kind::Failed,
                           QStringLiteral("No existe el archivo %1 que debe ir en %2.").arg(fileNameOf(file), fileNameOf(zipPath)));
        zip_source_t* src = zip_source_file(z.get(), QFile::encodeName(file).constData(), 0, 0);
        if (!src) z.fail(QStringLiteral("No se puede leer %1 para").arg(fileNameOf(file)));
        const zip_int64_t index = zip_file_add(z.get(), fileNameOf(file).toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            z.fail(QStringLiteral("No se puede agregar %1 a").arg(fileNameOf(file)));
        }
        if (zip_set_file_compression(z.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_encryption(z.get(), zip_uint64_t(index), ZIP_EM_AES_256, password.constData()) != 0)
            z.fail(QStringLiteral("No se puede proteger %1 en").arg(fileNameOf(file)));
    }
    if (progress) {
        auto* state = new std::function<void(double)>(progress);
        zip_register_progress_callback_with_state(
            z.get(), 0.01,
            [](zip_t*, double p, void* ud) { (*static_cast<std::function<void(double)>*>(ud))(p); },
            [](void* ud) { delete static_cast<std::function<void(double)>*>(ud); }, state);
    }
    zip_t* raw = z.get();
    if (zip_close(raw) != 0) z.fail(QStringLiteral("No se puede escribir el archivo"));
    z.release();
}

QList<ZipEntryInfo> ZipArchive::entries(const QString& zipPath) {
    Handle z(zipPath, ZIP_RDONLY);
    return listEntries(z.get());
}

QList<ZipArchive::Checked> ZipArchive::verify(const QString& zipPath, const QByteArray& password, int headBytes) {
    Handle z(zipPath, ZIP_RDONLY | ZIP_CHECKCONS);
    const QList<ZipEntryInfo> list = listEntries(z.get());
    QList<Checked> out;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (int i = 0; i < list.size(); ++i) {
        Entry e(z.get(), zip_uint64_t(i), zipPath, list[i].name, list[i].encrypted, password);
        Checked c;
        c.name = list[i].name;
        for (qint64 n; (n = e.read(buffer.data(), buffer.size())) > 0;) {
            if (c.head.size() < headBytes) c.head += buffer.left(int(qMin<qint64>(n, headBytes - c.head.size())));
            c.size += n;
        }
        out << c;
    }
    return out;
}

ZipArchive::Extracted ZipArchive::extract(const QString& zipPath, const QString& folder, const QStringList& expected,
                                          const QByteArray& password, const ExtractOptions& options) {
    const QDir dir(folder);
    // The folder loses the expected names first, whatever their letter case.
    QSet<QString> wanted;
    for (const QString& e : expected) wanted.insert(e.toLower());
    for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden))
        if (wanted.contains(f.toLower()) && !QFile::remove(dir.filePath(f)))
            throw ZipError(ZipError::Kind::Failed, QStringLiteral("No se puede borrar %1 de la carpeta %2.").arg(f, folder));

    Handle z(zipPath, ZIP_RDONLY);
    const QList<ZipEntryInfo> list = listEntries(z.get());
    const QString archive = fileNameOf(zipPath);
    const auto refuse = [&](const QString& why) { throw ZipError(ZipError::Kind::Refused, why); };

    // Which entry serves which expected name; every rule is checked before anything is written.
    QList<QPair<int, QString>> plan;
    QSet<QString> taken;
    for (int i = 0; i < list.size(); ++i) {
        const ZipEntryInfo& e = list[i];
        if (isUnsafe(e.name)) refuse(QStringLiteral("El archivo %1 contiene un nombre no permitido: %2").arg(archive, e.name));
        if (normalized(e.name).endsWith('/')) continue;     // a folder
        const QString bare = lastComponent(e.name);
        QString target;
        for (const QString& x : expected)
            if (x.compare(bare, Qt::CaseInsensitive) == 0) target = x;
        if (target.isEmpty()) continue;
        if (taken.contains(target.toLower()))
            refuse(QStringLiteral("El archivo %1 contiene %2 más de una vez.").arg(archive, target));
        if (options.requireEncryption && !e.encrypted)
            refuse(QStringLiteral("El archivo %1 contiene %2 sin contraseña.").arg(archive, target));
        if (e.size > options.maxEntrySize || e.size < 0)
            refuse(QStringLiteral("El archivo %1 declara un tamaño no admitido para %2.").arg(archive, target));
        taken.insert(target.toLower());
        plan << qMakePair(i, target);
    }

    Extracted result;
    try {
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        for (const auto& [index, target] : plan) {
            const ZipEntryInfo& e = list[index];
            const QString out = dir.filePath(target);
            result.extracted << target;
            QFile file(out);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw ZipError(ZipError::Kind::Failed,
                               QStringLiteral("No se puede escribir %1 en la carpeta %2: %3").arg(target, folder, file.errorString()));
            Entry entry(z.get(), zip_uint64_t(index), zipPath, e.name, e.encrypted, password);
            qint64 written = 0;
            for (qint64 n; (n = entry.read(buffer.data(), buffer.size())) > 0;) {
                written += n;
                if (written > e.size)
                    refuse(QStringLiteral("El archivo %1 contiene %2 más largo de lo que declara.").arg(archive, target));
                if (file.write(buffer.constData(), n) != n)
                    throw ZipError(ZipError::Kind::Failed,
                                   QStringLiteral("No se puede escribir %1 en la carpeta %2: %3").arg(target, folder, file.errorString()));
            }
            if (!file.flush())
                throw ZipError(ZipError::Kind::Failed,
                               QStringLiteral("No se puede escribir %1 en la carpeta %2: %3").arg(target, folder, file.errorString()));
        }
    } catch (...) {
        for (const QString& t : result.extracted) QFile::remove(dir.filePath(t));
        throw;
    }
    for (const QString& x : expected)
        if (!taken.contains(x.toLower())) result.missing << x;
    return result;
}
