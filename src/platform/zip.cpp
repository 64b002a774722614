#include "platform/zip.h"
#include "platform/scopeguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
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

// An entry as the archive's directory declares it, with what reading it needs.
struct Stored {
    ZipEntryInfo info;
    zip_uint64_t index = 0;
    int aesKeyBytes = 0;       // 16, 24 or 32 for WinZip AES; 0 for none or traditional
    bool crcStoredAsZero = false;
};

[[noreturn]] void wrongPassword(const QString& archive, const QString& entry) {
    throw ZipError(ZipError::Kind::WrongPassword,
                   QStringLiteral("La contraseña no abre %1 del archivo %2, o el archivo está dañado.")
                       .arg(entry, fileNameOf(archive)));
}

[[noreturn]] void damaged(const QString& archive, const QString& entry) {
    throw ZipError(ZipError::Kind::Damaged,
                   QStringLiteral("El archivo %1 está dañado (%2). Pida una nueva copia del archivo.")
                       .arg(fileNameOf(archive), entry));
}

[[noreturn]] void failEntry(const QString& archive, const Stored& e, zip_error_t* error) {
    const int code = zip_error_code_zip(error);
    // An AES entry reaches the reader only after its password verifier and
    // authentication code passed: what fails then is the data itself.
    if (e.aesKeyBytes > 0 && code != ZIP_ER_READ && code != ZIP_ER_MEMORY) damaged(archive, e.info.name);
    if (e.info.encrypted && isPasswordError(code)) wrongPassword(archive, e.info.name);
    throw ZipError(ZipError::Kind::Failed, QStringLiteral("No se puede leer %1 del archivo %2: %3")
                                               .arg(e.info.name, fileNameOf(archive), QString::fromUtf8(zip_error_strerror(error))));
}

// ---- The WinZip AES extra field, read from the file itself ------------------
//
// libzip refuses an archive whose AES extra field (0x9901) is cut short,
// declares a length it does not have, or names a strength, vendor or
// version that does not exist, with a text about the whole archive; and it
// never looks at the local headers' copy of the field. These readers find
// the entry that carries such a field, in the central directory or in its
// local header, so that it can be called damaged by name.

quint16 u16(const QByteArray& b, qsizetype at) { return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8); }
quint32 u32(const QByteArray& b, qsizetype at) { return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16; }

constexpr quint16 kAesMethod = 99;
constexpr quint16 kAesField = 0x9901;

// True when the extra area of an entry stored with method 99 holds one
// sound AES field: the fields before it tile the area, it is 7 bytes long
// and fits, its version is 1 or 2, its vendor "AE", its strength 1 to 3.
bool aesFieldSound(const QByteArray& extra) {
    for (qsizetype at = 0; at + 4 <= extra.size();) {
        const quint16 id = u16(extra, at), size = u16(extra, at + 2);
        if (at + 4 + size > extra.size()) return false;
        if (id == kAesField) {
            if (size != 7) return false;
            const quint16 version = u16(extra, at + 4);
            const quint8 strength = quint8(extra[at + 8]);
            return (version == 1 || version == 2) && extra.mid(at + 6, 2) == "AE" && strength >= 1 && strength <= 3;
        }
        at += 4 + size;
    }
    return false;
}

// The name of the first entry whose AES field, in the central directory or
// in its local header, is not sound; "" when none is (or when the archive's
// directory cannot be found, which libzip reports on its own).
QString entryWithDamagedAesField(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const qint64 size = f.size();
    const qint64 tail = qMin<qint64>(size, 22 + 0xFFFF);
    if (!f.seek(size - tail)) return {};
    const QByteArray end = f.read(tail);
    const qsizetype eocd = end.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0 || eocd + 22 > end.size()) return {};
    const quint16 count = u16(end, eocd + 10);
    const quint32 cdSize = u32(end, eocd + 12), cdOffset = u32(end, eocd + 16);
    if (count == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) return {};    // zip64: not ours to judge
    if (qint64(cdOffset) + cdSize > size || cdSize > (64 << 20) || !f.seek(cdOffset)) return {};
    const QByteArray cd = f.read(cdSize);
    for (qsizetype at = 0, n = 0; n < count && at + 46 <= cd.size(); ++n) {
        if (u32(cd, at) != 0x02014b50) return {};
        const quint16 method = u16(cd, at + 10);
        const quint16 nameLength = u16(cd, at + 28), extraLength = u16(cd, at + 30), commentLength = u16(cd, at + 32);
        const quint32 local = u32(cd, at + 42);
        if (at + 46 + nameLength > cd.size()) return {};
        const QString name = QString::fromUtf8(cd.mid(at + 46, nameLength));
        const QByteArray extra = cd.mid(at + 46 + nameLength, extraLength);
        at += 46 + nameLength + extraLength + commentLength;
        if (method != kAesMethod) continue;
        if (extra.size() < extraLength || !aesFieldSound(extra)) return name;
        // The local header's copy: libzip reads the data after it.
        if (!f.seek(local)) return name;
        const QByteArray header = f.read(30);
        if (header.size() < 30 || u32(header, 0) != 0x04034b50) return {};
        if (u16(header, 8) != kAesMethod) return name;
        const QByteArray localExtra = (f.seek(qint64(local) + 30 + u16(header, 26)) ? f.read(u16(header, 28)) : QByteArray());
        if (localExtra.size() < u16(header, 28) || !aesFieldSound(localExtra)) return name;
    }
    return {};
}

// Refuses as damaged an archive with an entry whose AES field is not sound.
void checkAesFields(const QString& archive) {
    const QString entry = entryWithDamagedAesField(archive);
    if (!entry.isEmpty()) damaged(archive, entry);
}

// PBKDF2 with HMAC-SHA1, as WinZip AES derives its keys.
QByteArray pbkdf2Sha1(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha1, password);
    QByteArray out;
    for (quint32 block = 1; out.size() < length; ++block) {
        const char number[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        mac.reset();
        mac.addData(salt);
        mac.addData(number, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int j = 0; j < t.size(); ++j) t[j] = char(t[j] ^ u[j]);
        }
        out += t;
    }
    return out.left(length);
}

// Judges a WinZip AES entry over its raw data (salt, password verifier,
// encrypted data, 10-byte authentication code) before anything is decrypted:
// a verifier that the password does not give is a wrong password; an
// authentication code that the encrypted data does not give is damage.
void checkAes(zip_t* z, const QString& archive, const Stored& e, const QByteArray& password) {
    const int saltBytes = e.aesKeyBytes / 2;
    const qint64 total = e.info.compressedSize;
    if (total < saltBytes + 2 + 10) damaged(archive, e.info.name);
    zip_file_t* raw = zip_fopen_index(z, e.index, ZIP_FL_ENCRYPTED | ZIP_FL_COMPRESSED);
    const auto unreadable = [&](zip_error_t* error) {
        throw ZipError(ZipError::Kind::Failed, QStringLiteral("No se puede leer %1 del archivo %2: %3")
                                                   .arg(e.info.name, fileNameOf(archive),
                                                        QString::fromUtf8(zip_error_strerror(error))));
    };
    if (!raw) unreadable(zip_get_error(z));
    const auto closer = onExit([raw] { zip_fclose(raw); });
    // Never read past the declared length: libzip checks a stored entry's CRC
    // at the end even of its raw data.
    qint64 left = total;
    const auto readExactly = [&](char* into, qint64 n) {
        for (qint64 got = 0; got < n;) {
            const zip_int64_t r = zip_fread(raw, into + got, zip_uint64_t(n - got));
            if (r < 0) unreadable(zip_file_get_error(raw));
            if (r == 0) damaged(archive, e.info.name);
            got += r;
        }
        left -= n;
    };
    QByteArray head(saltBytes + 2, Qt::Uninitialized);
    readExactly(head.data(), head.size());
    const QByteArray keys = pbkdf2Sha1(password, head.left(saltBytes), 1000, 2 * e.aesKeyBytes + 2);
    if (keys.right(2) != head.right(2)) {
        // A strength that lies puts the verifier elsewhere: when the password
        // opens the entry under another strength, the entry is damaged.
        const qint64 more = qMin<qint64>(total - 10, 16 + 2) - head.size();
        if (more > 0) {
            QByteArray rest(more, Qt::Uninitialized);
            readExactly(rest.data(), more);
            head += rest;
        }
        for (int keyBytes : {16, 24, 32}) {
            const int salt = keyBytes / 2;
            if (keyBytes == e.aesKeyBytes || salt + 2 > head.size()) continue;
            if (pbkdf2Sha1(password, head.left(salt), 1000, 2 * keyBytes + 2).right(2) == head.mid(salt, 2))
                damaged(archive, e.info.name);
        }
        wrongPassword(archive, e.info.name);
    }

    QMessageAuthenticationCode mac(QCryptographicHash::Sha1, keys.mid(e.aesKeyBytes, e.aesKeyBytes));
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (qint64 data = left - 10; data > 0;) {
        const qint64 n = qMin<qint64>(data, buffer.size());
        readExactly(buffer.data(), n);
        mac.addData(buffer.constData(), n);
        data -= n;
    }
    QByteArray code(10, Qt::Uninitialized);
    readExactly(code.data(), 10);
    if (mac.result().left(10) != code) damaged(archive, e.info.name);
}

// An entry opened for reading with the password (ignored when the entry has
// none); an AES entry is judged by checkAes first.
class Entry {
public:
    Entry(zip_t* z, const QString& archive, const Stored& e, const QByteArray& password) : m_archive(archive), m_e(e) {
        if (e.aesKeyBytes > 0) checkAes(z, archive, e, password);
        m_file = zip_fopen_index_encrypted(z, e.index, 0, e.info.encrypted ? password.constData() : nullptr);
        if (!m_file) failEntry(archive, e, zip_get_error(z));
    }
    ~Entry() {
        if (m_file) zip_fclose(m_file);
    }
    // Bytes read into buffer; 0 at the end. Checksums fail here, at the end.
    qint64 read(char* buffer, qint64 size) {
        const zip_int64_t n = zip_fread(m_file, buffer, zip_uint64_t(size));
        if (n < 0) {
            // The AE-2 form stores no CRC (0) and relies on the authentication
            // code, already checked; libzip still compares the CRC at the end.
            if (m_e.aesKeyBytes > 0 && m_e.crcStoredAsZero && zip_error_code_zip(zip_file_get_error(m_file)) == ZIP_ER_CRC)
                return 0;
            failEntry(m_archive, m_e, zip_file_get_error(m_file));
        }
        return n;
    }

private:
    QString m_archive;
    Stored m_e;
    zip_file_t* m_file = nullptr;
};

QList<Stored> listStored(zip_t* z) {
    QList<Stored> out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0) continue;
        Stored s;
        s.index = zip_uint64_t(i);
        ZipEntryInfo& e = s.info;
        e.name = QString::fromUtf8(st.name);
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        if (e.encrypted) {
            switch (st.encryption_method) {
            case ZIP_EM_AES_128: s.aesKeyBytes = 16; break;
            case ZIP_EM_AES_192: s.aesKeyBytes = 24; break;
            case ZIP_EM_AES_256: s.aesKeyBytes = 32; break;
            default: break;
            }
        }
        s.crcStoredAsZero = (st.valid & ZIP_STAT_CRC) && st.crc == 0;
        out << s;
    }
    return out;
}

QList<ZipEntryInfo> listEntries(zip_t* z) {
    QList<ZipEntryInfo> out;
    for (const Stored& s : listStored(z)) out << s.info;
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
    checkAesFields(zipPath);
    Handle z(zipPath, ZIP_RDONLY | ZIP_CHECKCONS);
    const QList<Stored> list = listStored(z.get());
    QList<Checked> out;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (int i = 0; i < list.size(); ++i) {
        Entry e(z.get(), zipPath, list[i], password);
        Checked c;
        c.name = list[i].info.name;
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

    checkAesFields(zipPath);
    Handle z(zipPath, ZIP_RDONLY);
    const QList<Stored> stored = listStored(z.get());
    QList<ZipEntryInfo> list;
    for (const Stored& s : stored) list << s.info;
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
    {
        // a failure takes back every file written so far
        auto borra = onFailure([&] {
            for (const QString& t : result.extracted) QFile::remove(dir.filePath(t));
        });
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        for (const auto& [index, target] : plan) {
            const ZipEntryInfo& e = list[index];
            const QString out = dir.filePath(target);
            result.extracted << target;
            QFile file(out);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw ZipError(ZipError::Kind::Failed,
                               QStringLiteral("No se puede escribir %1 en la carpeta %2: %3").arg(target, folder, file.errorString()));
            Entry entry(z.get(), zipPath, stored[index], password);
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
    }
    for (const QString& x : expected)
        if (!taken.contains(x.toLower())) result.missing << x;
    return result;
}
