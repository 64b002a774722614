// zip.h — password-protected zip archives over libzip.
//
// We write AES-256 at deflate level 9, entries under bare file names (no
// folder), with the CRC of each entry. We read AES and traditional (ZipCrypto)
// encryption. An AES entry is judged before it is read by its password
// verifier (a wrong password) and its authentication code, an HMAC-SHA1 over
// the encrypted data (damaged data); an entry whose CRC is stored as 0 (the
// "AE-2" form that other zip tools write) is then taken on that code alone.
//
//     ZipArchive::create(zip, {dir + "/INTEGRAN.DBF", dir + "/REGIS.DBF"}, clave);
//     for (const auto& e : ZipArchive::verify(zip, clave)) ...     // every entry read whole
//     auto r = ZipArchive::extract(zip, carpeta, {"INTEGRAN.DBF", "REGIS.DBF"}, clave);
//     if (!r.missing.isEmpty()) ...
//
// Extraction takes only the names the caller expects and writes them under
// the caller's spelling; nothing that an archive holds ever picks a path.
// The password never appears in an error's text.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class ZipError : public std::runtime_error {
public:
    enum class Kind {
        Failed,          // the file cannot be read or written, or is not a zip archive
        WrongPassword,   // the password does not open an entry (for traditional
                         // encryption, also an entry damaged: it cannot tell them apart)
        Refused,         // the archive breaks the extraction's rules (see extract)
        Damaged          // an AES entry whose data fails its authentication code
                         // (or does not unpack) although the password is right, or
                         // whose AES extra field is cut short, declares a length it
                         // does not have, names a strength, vendor or version that
                         // does not exist, or names a strength whose salt does not
                         // fit the entry (the password opens it under another)
    };
    ZipError(Kind kind, const QString& message);
    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromUtf8(what()); }
private:
    Kind m_kind;
};

struct ZipEntryInfo {
    QString name;              // as stored, folders included
    qint64 size = 0;           // uncompressed, as declared
    qint64 compressedSize = 0;
    bool encrypted = false;
};

class ZipArchive {
public:
    // Packs the files, in the order given, under their bare names into a new
    // archive at zipPath (an existing file of that name is replaced only when
    // the new one is complete). Each entry: deflate level 9, AES-256 with the
    // password. progress, when given, receives 0.0 to 1.0 while the archive is
    // written.
    static void create(const QString& zipPath, const QStringList& files, const QByteArray& password,
                       const std::function<void(double)>& progress = {});

    // The entries as the archive's directory declares them.
    static QList<ZipEntryInfo> entries(const QString& zipPath);

    // Opens every entry with the password and reads it whole, so that the
    // checksums (and AES's authentication) are checked. Returns each entry
    // with its size and its first headBytes bytes.
    struct Checked {
        QString name;
        qint64 size = 0;
        QByteArray head;
    };
    static QList<Checked> verify(const QString& zipPath, const QByteArray& password, int headBytes = 32);

    struct ExtractOptions {
        bool requireEncryption = true;             // an entry stored without a password is refused
        qint64 maxEntrySize = qint64(2) << 30;     // a larger declared size is refused
    };
    struct Extracted {
        QStringList extracted;   // the expected names written into the folder
        QStringList missing;     // the expected names the archive does not hold
    };
    // Extracts the expected bare names into the folder. An entry matches an
    // expected name by its last path component, ignoring letter case; other
    // entries are left alone. First the folder is cleared of the expected
    // names (in any letter case). Refused (ZipError::Refused, nothing left in
    // the folder): a name that is rooted or holds "..", two entries for one
    // expected name, an unencrypted entry when encryption is required, a
    // declared size above the limit, or an entry longer than it declares.
    static Extracted extract(const QString& zipPath, const QString& folder, const QStringList& expected,
                             const QByteArray& password, const ExtractOptions& options);
    static Extracted extract(const QString& zipPath, const QString& folder, const QStringList& expected,
                             const QByteArray& password) {
        return extract(zipPath, folder, expected, password, ExtractOptions());
    }
};
