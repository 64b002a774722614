/*
 * Wraps an encrypted SQLite connection. Database opens and keys a file, proves the key by reading
 * the schema, and registers the program's NOCASE collation and val() function. Statement prepares,
 * binds and steps, and the Database shortcuts, ResultSet and Cursor all read through it. Every
 * engine failure passes through engineWords, which gives disk, space and damage codes in the
 * program's words and draws on the encrypted temporary layer's last noted failure. Transaction
 * nests through the connection's m_depth counter. Scratch files get random keys in locked memory
 * and are removed when their connection closes.
 */
#include "platform/database.h"
#include "platform/appfolder.h"
#include "platform/encryptedtemp.h"
#include "platform/scopeguard.h"
#include "platform/textnumber.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>
#include <sodium.h>
#include <sqlite3.h>

DbError::DbError(const QString& message, int code, const QString& engineText)
    : std::runtime_error(message.toStdString()), m_code(code), m_engineText(engineText) {}

Row::Row(std::shared_ptr<const QStringList> columns, QVariantList values)
    : m_columns(std::move(columns)), m_values(std::move(values)) {}

// Linear search that ignores case; with duplicate column names the first one wins. A
// default-constructed Row has no column list and finds nothing.
int Row::indexOf(const QString& column) const {
    if (!m_columns) return -1;
    for (int i = 0; i < m_columns->size(); ++i)
        if (m_columns->at(i).compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool Row::has(const QString& column) const { return indexOf(column) >= 0; }

QVariant Row::value(const QString& column) const {
    const int i = indexOf(column);
    // QList::value gives an invalid QVariant for an index past the values, as for Null.
    return i < 0 ? QVariant() : m_values.value(i);
}

QString Row::text(const QString& column) const {
    const QVariant v = value(column);
    // Null and missing columns read as a non-null empty string.
    return v.isValid() ? v.toString() : QString("");
}

qint64 Row::number(const QString& column) const {
    const QVariant v = value(column);
    if (!v.isValid()) return 0;
    // Text goes through textnumber::Val, and the cast truncates its double toward zero.
    if (v.typeId() == QMetaType::QString) return qint64(textnumber::Val(v.toString()));
    return v.toLongLong();
}

namespace {

// SQL val(x). Null stays Null and numbers pass through unchanged. Text, and blobs read as text,
// are parsed by textnumber::Val.
void sqlVal(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 1) return sqlite3_result_null(ctx);
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER: sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0])); return;
    case SQLITE_FLOAT: sqlite3_result_double(ctx, sqlite3_value_double(argv[0])); return;
    default: break;
    }
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const double d = textnumber::Val(QString::fromUtf8(t ? t : ""));
    // A whole result under 9e15 in magnitude is returned as an integer, which is within the range
    // where a double holds every integer exactly. For example, text "12" gives the integer 12,
    // while "2.5" stays real.
    if (d == double(qint64(d)) && qAbs(d) < 9e15) sqlite3_result_int64(ctx, qint64(d));
    else sqlite3_result_double(ctx, d);
}

// Text comparison that ignores letter case for every letter, as the forms'
// database did ("Ñ" equals "ñ"); the engine's own NOCASE folds only ASCII.
// Pure ASCII texts take the engine's own order, so both agree there.
int compareNoCase(void*, int n1, const void* p1, int n2, const void* p2) {
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    // A single byte at 0x80 or above in either text sends both to the Unicode comparison.
    bool ascii = true;
    for (int i = 0; i < n1 && ascii; ++i) ascii = a[i] < 0x80;
    for (int i = 0; i < n2 && ascii; ++i) ascii = b[i] < 0x80;
    if (ascii) {
        const int n = qMin(n1, n2);
        for (int i = 0; i < n; ++i) {
            // Only A–Z are folded to lowercase, as the engine's NOCASE does. For example, "Abc"
            // against "abd" compares 'c' with 'd' and gives -1.
            const int ca = (a[i] >= 'A' && a[i] <= 'Z') ? a[i] + 32 : a[i];
            const int cb = (b[i] >= 'A' && b[i] <= 'Z') ? b[i] + 32 : b[i];
            if (ca != cb) return ca - cb;
        }
        // When one text is a prefix of the other, the shorter one sorts first.
        return n1 - n2;
    }
    // The engine passes lengths rather than NUL-terminated text, so both are decoded from UTF-8
    // with their byte counts.
    const QString sa = QString::fromUtf8(reinterpret_cast<const char*>(a), n1);
    const QString sb = QString::fromUtf8(reinterpret_cast<const char*>(b), n2);
    return QString::compare(sa, sb, Qt::CaseInsensitive);
}

// Every connection the process opens, through this class or not, compares
// text with the program's NOCASE and knows val(): an index built under one
// comparison and checked under another would look damaged.
int installProgramFunctions(sqlite3* db, const char**, const struct sqlite3_api_routines*) {
    // The system's file layer would write temporary files in the clear:
    // on a connection opened over it, sorts and temporary tables stay in
    // memory. Database's own connections open over the encrypting layer
    // and let them go to files (openWithFlags).
    sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, compareNoCase);
    sqlite3_create_function(db, "val", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlVal, nullptr, nullptr);
    // Reports success whatever the calls above returned, so opening a connection never fails here.
    return SQLITE_OK;
}
// Runs during static initialization, so the function is installed before main for every later
// sqlite3_open in the process. The constant exists only to make the call.
[[maybe_unused]] const int kOnEveryConnection = sqlite3_auto_extension(reinterpret_cast<void (*)()>(installProgramFunctions));

}  // namespace

QString engineWords(int code, const QString& words, const encryptedtemp::TemporaryFailure& temporary,
                    const QString& databaseFile) {
    using encryptedtemp::Failure;
    // The layer's folder may be unknown, and the message then names none.
    const auto temporaryFull = [&] {
        const QString folder = QDir::toNativeSeparators(QString::fromStdString(temporary.folder));
        return folder.isEmpty() ? QStringLiteral("no queda espacio en la carpeta temporal")
                                : QStringLiteral("no queda espacio en la carpeta temporal (%1)").arg(folder);
    };
    // Extended codes such as an I/O write error reduce to their primary code and land in these
    // cases.
    switch (code & 0xff) {
    case SQLITE_IOERR:
        // a temporary file that found no room, whatever the engine made of it
        if (temporary.kind == Failure::Full) return temporaryFull();
        if (temporary.kind == Failure::Altered)
            return QStringLiteral("un archivo temporal de la base de datos fue alterado en el disco y no se puede leer");
        if (temporary.kind == Failure::Disk)
            return QStringLiteral("error del disco al leer o escribir un archivo temporal de la base de datos");
        return QStringLiteral("error del disco al leer o escribir la base de datos");
    case SQLITE_FULL: {
        if (temporary.kind == Failure::Full) return temporaryFull();
        // An unnamed or in-memory database has no folder to name.
        if (databaseFile.isEmpty() || databaseFile == QLatin1String(":memory:"))
            return QStringLiteral("no queda espacio para la base de datos");
        const QString folder = QFileInfo(databaseFile).absolutePath();
        const QString data = appfolder::path();
        // Canonical paths are compared, so a differently spelled path to the data folder still
        // counts as the data folder.
        const bool isData = !data.isEmpty() && QFileInfo(folder).canonicalFilePath() == QFileInfo(data).canonicalFilePath();
        return (isData ? QStringLiteral("no queda espacio en la carpeta de datos (%1)")
                       : QStringLiteral("no queda espacio en la carpeta %1"))
            .arg(QDir::toNativeSeparators(folder));
    }
    case SQLITE_CORRUPT:
        return QStringLiteral("el archivo de la base de datos está dañado");
    case SQLITE_NOTADB:
        return QStringLiteral("el archivo está dañado, no es una base de datos o su clave no es la correcta");
    default:
        return words;
    }
}

// ---- Database ----

Database::~Database() { close(); }

// Reads the handle's current error, so it must be called right after the failing call. It also
// takes the temporary layer's pending failure, which is then spent.
void Database::fail(const QString& context) const {
    if (!m_db) throw DbError(QStringLiteral("sin conexión"), DbError::Misuse);
    const int code = sqlite3_errcode(m_db) & 0xff;
    const QString msg = engineWords(code, QString::fromUtf8(sqlite3_errmsg(m_db)), encryptedtemp::takeFailure(), m_path);
    // what() carries the context in parentheses after the message, while engineText carries the
    // message alone.
    throw DbError(context.isEmpty() ? msg : msg + " (" + context + ")", code, msg);
}

void Database::openWithFlags(const QString& path, const QByteArray& key, int flags) {
    // Reopening drops any earlier connection and its scratch file.
    close();
    sqlite3* db = nullptr;
    // Every connection of this class opens over the encrypting file layer.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, encryptedtemp::vfsName());
    if (rc != SQLITE_OK) {
        // The handle is null only when the engine could not allocate one. Otherwise it must still
        // be closed.
        const QString msg = db ? engineWords(rc, QString::fromUtf8(sqlite3_errmsg(db)), encryptedtemp::takeFailure(), path)
                               : QStringLiteral("no se pudo abrir");
        sqlite3_close(db);
        throw DbError(msg + ": " + path, rc & 0xff, msg);
    }
    // Another connection's lock is waited for from the very first read on.
    sqlite3_busy_timeout(db, 5000);
    // An empty key leaves the file unencrypted.
    if (!key.isEmpty() && sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK) {
        sqlite3_close(db);
        throw DbError(QStringLiteral("No se pudo aplicar la clave de la base de datos"));
    }
    // The key is only checked when the first page is read.
    char* err = nullptr;
    // Forces the first page to be read, so a wrong key or a file that is not a database surfaces
    // now as an error.
    const int leido = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err);
    if (leido != SQLITE_OK) {
        const QString msg = engineWords(leido, QString::fromUtf8(err ? err : "error"), encryptedtemp::takeFailure(), path);
        sqlite3_free(err);
        sqlite3_close(db);
        throw DbError(msg + ": " + path, leido & 0xff, msg);
    }
    sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, compareNoCase);
    sqlite3_create_function(db, "val", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlVal, nullptr, nullptr);
    // Its temporary files are encrypted (encryptedtemp.h): a sort larger
    // than the page cache goes to one of them instead of growing the
    // process, and so does a temporary table beyond the temporary schema's
    // own cache, which keeps the working tables of a send or a receive in
    // memory as long as they fit in 64 MiB.
    sqlite3_exec(db, "PRAGMA temp_store = FILE; PRAGMA temp.cache_size = -65536", nullptr, nullptr, nullptr);
    // The object's state is set only after every check passed. Because close() ran first, a failed
    // open leaves the object closed.
    m_db = db;
    m_path = path;
    m_depth = 0;
}

void Database::open(const QString& path, const QByteArray& key) {
    openWithFlags(path, key, SQLITE_OPEN_READWRITE);
}

void Database::openReadOnly(const QString& path, const QByteArray& key) {
    openWithFlags(path, key, SQLITE_OPEN_READONLY);
}

void Database::create(const QString& path, const QByteArray& key) {
    openWithFlags(path, key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void Database::close() {
    // The progress handler is dropped with the connection, and a later open does not restore it.
    m_progress = nullptr;
    if (m_db) {
        // close_v2 defers the real close until any statements still alive are finalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    // Resets the nesting count, so the next Transaction starts with BEGIN.
    m_depth = 0;
    if (!m_scratchFile.isEmpty()) {
        // Removes the scratch file and any rollback journal beside it.
        for (const char* suffix : {"", "-journal"}) QFile::remove(m_scratchFile + QLatin1String(suffix));
        m_scratchFile.clear();
    }
}

namespace {
// A new scratch file beside the database at `path` (in the temporary folder
// for a database in memory), owner-only from its creation. Named as the
// program's other temporary files, so that the sweep at start-up knows it
// for the program's own once its process is gone.
QString newScratchFile(const QString& path, const QString& label) {
    // An empty or ":memory:" path has no folder of its own, so the system temporary folder is
    // used.
    const QString folder = path.isEmpty() || path == QLatin1String(":memory:") ? QDir::tempPath()
                                                                              : QFileInfo(path).absolutePath();
    // 57 characters, each drawn with an unbiased uniform index. A result looks like
    // ".kelto-1234-aB3xYz-trabajo.db".
    static const char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString tag;
    for (int i = 0; i < 6; ++i) tag += QLatin1Char(kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)]);
    const QString file = QDir(folder).filePath(
        QStringLiteral(".kelto-%1-%2-%3.db").arg(QCoreApplication::applicationPid()).arg(tag, label));
    // owner-only from its creation: no other account may open it even
    // before the engine writes its first page
    QFile f(file);
    // NewOnly fails when the name already exists, so a collision throws instead of reusing someone
    // else's file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw DbError(QStringLiteral("No se pudo crear el archivo de trabajo %1: %2").arg(file, f.errorString()),
                      DbError::CantOpen);
    return file;
}

// The scratch file's raw key, "x'<64 hex digits>'", in locked memory that is
// wiped when it goes: the engine takes its own copy when the file is
// attached, and no other copy is made.
class ScratchKey {
public:
    static constexpr std::size_t kRawBytes = 32;
    // 67 bytes: the two characters "x'", 64 hex digits, and the closing quote. The buffer has one
    // more byte for the NUL.
    static constexpr int kSize = int(2 + 2 * kRawBytes + 1);
    ScratchKey()
        : m_raw(static_cast<unsigned char*>(sodium_malloc(kRawBytes))),
          m_text(static_cast<char*>(sodium_malloc(std::size_t(kSize) + 1))) {
        // A failed locked allocation throws DbError before any key is generated.
        if (!m_raw || !m_text) throw DbError(QStringLiteral("No hay memoria para la clave del archivo de trabajo"));
        randombytes_buf(m_raw, kRawBytes);
        m_text[0] = 'x';
        m_text[1] = '\'';
        // Writes 64 hex digits at positions 2 to 65 and a NUL at 66. The next line overwrites that
        // NUL with the closing quote.
        sodium_bin2hex(m_text + 2, 2 * kRawBytes + 1, m_raw, kRawBytes);
        m_text[kSize - 1] = '\'';
        m_text[kSize] = '\0';
    }
    ~ScratchKey() {
        sodium_free(m_raw);      // wipes before it frees; null is allowed
        sodium_free(m_text);
    }
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;
    const char* text() const { return m_text; }

private:
    unsigned char* m_raw;
    char* m_text;
};

// Attaches `file` as `schema` under a fresh random key; the engine's code.
// The key is bound where it lies (SQLITE_STATIC), so the statement holds no
// copy of it.
int attachScratch(sqlite3* db, const QString& file, const QString& schema) {
    const ScratchKey key;
    sqlite3_stmt* st = nullptr;
    // The schema name is part of the SQL text, while the file name and key are bound values.
    const QByteArray sql = ("ATTACH DATABASE ? AS " + schema + " KEY ?").toUtf8();
    int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    const QByteArray name = file.toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    // SQLITE_STATIC works here because the statement is finalized before `key` leaves scope at the
    // end of this function.
    sqlite3_bind_blob(st, 2, key.text(), ScratchKey::kSize, SQLITE_STATIC);
    rc = sqlite3_step(st);
    const int finished = sqlite3_finalize(st);
    // On a failed step, sqlite3_finalize returns the step's error code.
    return rc == SQLITE_DONE ? SQLITE_OK : finished;
}
}  // namespace

QString Database::scratchSchema() {
    static const QString kSchema = QStringLiteral("trabajo");
    // Later calls reuse the schema already attached.
    if (!m_scratchFile.isEmpty()) return kSchema;
    if (!m_db) throw DbError(QStringLiteral("La conexión está cerrada"), DbError::Misuse);
    // Working tables that may grow large go to a keyed file of their own
    // beside the database, not to the system's temporary folder, which may
    // be small or held in memory.
    const QString file = newScratchFile(m_path, kSchema);
    {
        // Removes the new file if the attach throws, because m_scratchFile does not yet name it
        // for close().
        auto borra = onFailure([&] { QFile::remove(file); });
        if (attachScratch(m_db, file, kSchema) != SQLITE_OK) fail(QString());
    }
    // Recorded only after a successful attach, so close() removes it with the connection.
    m_scratchFile = file;
    // Nothing in it outlives the connection: no journal, no syncs.
    execScript("PRAGMA trabajo.journal_mode = OFF; PRAGMA trabajo.synchronous = OFF");
    return kSchema;
}

// Prepares and runs one statement and returns sqlite3_changes for it.
int Database::exec(const QString& sql, const QVariantList& params) {
    Statement st(*this, sql);
    return st.run(params);
}

void Database::execScript(const QString& sql) {
    if (!m_db) throw DbError(QStringLiteral("La conexión está cerrada"), DbError::Misuse);
    char* err = nullptr;
    // Discards a stale temporary-file failure, so any failure reported belongs to this script.
    encryptedtemp::takeFailure();
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = engineWords(rc, QString::fromUtf8(err ? err : "error"), encryptedtemp::takeFailure(), m_path);
        sqlite3_free(err);
        throw DbError(msg, rc & 0xff, msg);
    }
}

ResultSet Database::query(const QString& sql, const QVariantList& params) {
    Statement st(*this, sql);
    return st.query(params);
}

// Reads every row of the result and then keeps the first.
std::optional<Row> Database::queryOne(const QString& sql, const QVariantList& params) {
    ResultSet rs = query(sql, params);
    if (rs.isEmpty()) return std::nullopt;
    return rs.rows.first();
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    auto row = queryOne(sql, params);
    // A result whose first row has no columns also gives an invalid QVariant.
    if (!row || row->size() == 0) return QVariant();
    return (*row)[0];
}

qint64 Database::forEachRow(const QString& sql, const QVariantList& params, const RowCallback& onRow) {
    Statement st(*this, sql);
    return st.forEachRow(params, onRow);
}

Statement Database::prepareInsert(const QString& table, const QStringList& columns) {
    return Statement(*this, insertSql(table, columns));
}

// The handler is stored even on a closed connection, but it is installed only on an open one.
void Database::setProgressHandler(int instructions, std::function<bool()> handler) {
    m_progress = std::move(handler);
    if (!m_db) return;
    if (!m_progress) {
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        return;
    }
    sqlite3_progress_handler(
        m_db, instructions,
        [](void* self) -> int {
            try {
                // A nonzero return makes the engine interrupt the running statement.
                return static_cast<Database*>(self)->m_progress() ? 1 : 0;
            } catch (...) {
                return 1;     // nothing may cross the engine: the statement stops instead
            }
        },
        this);
}

// sqlite3_db_readonly returns 1 only for a read-only main schema. It returns -1 when there is no
// such schema, which this check reads as writable.
bool Database::isReadOnly() const { return m_db && sqlite3_db_readonly(m_db, "main") == 1; }

bool Database::readingPending() const {
    if (!m_db) return false;
    // A statement is busy when it has been stepped and is neither finished nor reset.
    for (sqlite3_stmt* s = sqlite3_next_stmt(m_db, nullptr); s; s = sqlite3_next_stmt(m_db, s))
        if (sqlite3_stmt_busy(s)) return true;
    return false;
}

bool Database::tableExists(const QString& name) {
    // COLLATE NOCASE uses the program's collation here, so table names match ignoring case.
    return scalar("SELECT count(*) FROM sqlite_master WHERE type='table' AND name = ? COLLATE NOCASE",
                  {name}).toLongLong() > 0;
}

bool Database::viewExists(const QString& name) {
    return scalar("SELECT count(*) FROM sqlite_master WHERE type='view' AND name = ? COLLATE NOCASE",
                  {name}).toLongLong() > 0;
}

QStringList Database::columnsOf(const QString& table) {
    // Table names come only from the program's code; quote them all the same.
    QString quoted = table;
    // Doubles each double quote. For example, a"b becomes "a""b" inside the quotes.
    quoted.replace('"', "\"\"");
    ResultSet rs = query("PRAGMA table_info(\"" + quoted + "\")");
    QStringList names;
    for (const Row& r : rs) names << r.text("name");
    return names;
}

// ---- Statement ----

Statement::Statement(Database& db, const QString& sql) : m_db(&db), m_sql(sql) {
    // Any failure still waiting from the temporary layer is dropped before preparing.
    if (!db.handle()) throw DbError(QStringLiteral("La conexión está cerrada"), DbError::Misuse);
    // a failure of a temporary file noted earlier and never reported is
    // not this statement's
    encryptedtemp::takeFailure();
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    // Prepares only the first statement. Empty or comment-only text yields a null m_stmt without
    // an error.
    if (sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &m_stmt, &tail) != SQLITE_OK)
        db.fail(QString());
    // The tail starts after the first statement's semicolon. "SELECT 1;  " leaves only spaces and
    // gives false, while "SELECT 1; SELECT 2" gives true.
    m_more = tail && !QByteArray(tail).trimmed().isEmpty();
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_sql(std::move(other.m_sql)), m_more(other.m_more) {
    // Nulled so that only the new owner finalizes the statement.
    other.m_stmt = nullptr;
}

Statement::~Statement() {
    if (m_stmt) sqlite3_finalize(m_stmt);
}

void Statement::bind(const QVariantList& params) {
    // Reset and cleared so the statement can be bound again after an earlier run or read.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    // The count must match exactly. For example, two placeholders with three values throws Misuse.
    if (expected != params.size())
        throw DbError(QStringLiteral("Se esperaban %1 valores y llegaron %2").arg(expected).arg(params.size()),
                      DbError::Misuse);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        const int n = i + 1;
        int rc = SQLITE_OK;
        // An invalid or null QVariant binds SQL Null.
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, n);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::Char:
            case QMetaType::ULongLong:
                // Integral types, bool included, go in as 64-bit integers, so true becomes 1.
                rc = sqlite3_bind_int64(m_stmt, n, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, n, v.toDouble());
                break;
            case QMetaType::QDate:
                // Dates, times and date-times are stored as text in fixed formats.
                // SQLITE_TRANSIENT makes the engine copy the temporary buffer before it is
                // destroyed.
                rc = sqlite3_bind_text(m_stmt, n, v.toDate().toString("yyyy-MM-dd").toUtf8().constData(), -1,
                                       SQLITE_TRANSIENT);
                break;
            case QMetaType::QTime:
                rc = sqlite3_bind_text(m_stmt, n, v.toTime().toString("HH:mm:ss").toUtf8().constData(), -1,
                                       SQLITE_TRANSIENT);
                break;
            case QMetaType::QDateTime:
                rc = sqlite3_bind_text(m_stmt, n,
                                       v.toDateTime().toString("yyyy-MM-dd HH:mm:ss").toUtf8().constData(), -1,
                                       SQLITE_TRANSIENT);
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(m_stmt, n, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            // Any other type is stored as its QVariant::toString text in UTF-8.
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(m_stmt, n, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            }
        }
        // Passes the statement text as the error's context.
        if (rc != SQLITE_OK) m_db->fail(m_sql);
    }
}

int Statement::run(const QVariantList& params) {
    bind(params);
    int rc;
    // Steps past any rows the statement returns; they are discarded.
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) {
        // Reset before throwing, so the statement is not left busy.
        sqlite3_reset(m_stmt);
        m_db->fail(QString());
    }
    sqlite3_reset(m_stmt);
    // The number of rows the connection last changed with INSERT, UPDATE or DELETE.
    return sqlite3_changes(m_db->handle());
}

QStringList Statement::columns() const {
    QStringList names;
    const int n = sqlite3_column_count(m_stmt);
    for (int i = 0; i < n; ++i) names << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
    return names;
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // A failed step is reset before fail throws, so the statement can be run again.
    sqlite3_reset(m_stmt);
    m_db->fail(QString());
}

RawValue Statement::raw(int i) const {
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return {RawValue::Integer, sqlite3_column_int64(m_stmt, i), 0, {}};
    case SQLITE_FLOAT: return {RawValue::Real, 0, sqlite3_column_double(m_stmt, i), {}};
    case SQLITE_BLOB: {
        // The blob pointer is read before its byte count, in the order the engine requires. The
        // views point into engine memory until the next step or reset.
        const char* b = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
        return {RawValue::Blob, 0, 0, QByteArrayView(b, sqlite3_column_bytes(m_stmt, i))};
    }
    // Covers TEXT, returned as the engine's UTF-8 bytes.
    default: {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        return {RawValue::Text, 0, 0, QByteArrayView(t, sqlite3_column_bytes(m_stmt, i))};
    }
    }
}

QVariant Statement::value(int i) const { return raw(i).toVariant(); }

QVariantList Statement::values() const {
    // Builds the current row column by column, with an invalid QVariant for each Null.
    const int n = sqlite3_column_count(m_stmt);
    QVariantList r;
    r.reserve(n);
    for (int i = 0; i < n; ++i) r << value(i);
    return r;
}

qint64 Statement::forEachRow(const QVariantList& params, const RowCallback& onRow) {
    bind(params);
    // a reader that stops by throwing leaves the statement reusable
    auto reinicia = onExit([this] { sqlite3_reset(m_stmt); });
    // One list of column names is shared by every Row of the read.
    auto cols = std::make_shared<const QStringList>(columns());
    qint64 leidas = 0;
    while (step()) {
        ++leidas;
        onRow(Row(cols, values()));
    }
    return leidas;
}

qint64 Statement::forEachRawRow(const QVariantList& params,
                                 const std::function<void(const QList<RawValue>&)>& onRow) {
    bind(params);
    auto reinicia = onExit([this] { sqlite3_reset(m_stmt); });
    // Sized once and overwritten for each row, so a caller that keeps values must copy them.
    QList<RawValue> fila(sqlite3_column_count(m_stmt));
    qint64 leidas = 0;
    while (step()) {
        ++leidas;
        for (int i = 0; i < fila.size(); ++i) fila[i] = raw(i);
        onRow(fila);
    }
    return leidas;
}

ResultSet Statement::query(const QVariantList& params) {
    ResultSet rs;
    forEachRow(params, [&rs](const Row& row) { rs.rows << row; });
    // Column names come from the prepared statement, so they are known even with zero rows.
    rs.columns = columns();
    return rs;
}

// ---- Transaction ----

Transaction::Transaction(Database& db) : m_db(db), m_level(db.m_depth) {
    // At the outer level, BEGIN IMMEDIATE takes the write lock at once. Nested levels become
    // savepoints named by level; for example, a depth of 2 gives "sp2".
    if (m_level == 0) db.execScript("BEGIN IMMEDIATE");
    else db.execScript(QStringLiteral("SAVEPOINT sp%1").arg(m_level));
    // Raised only after the begin succeeded, because a failure throws before this line.
    ++db.m_depth;
}

Transaction::~Transaction() {
    if (m_open) {
        try {
            // Failures are swallowed because a destructor must not throw.
            rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit() {
    if (!m_open) return;
    // If this throws, m_open stays true and the destructor rolls back.
    if (m_level == 0) m_db.execScript("COMMIT");
    else m_db.execScript(QStringLiteral("RELEASE sp%1").arg(m_level));
    m_open = false;
    // Restores the depth, so the next Transaction at this level reuses the same savepoint number.
    m_db.m_depth = m_level;
}

void Transaction::rollback() {
    if (!m_open) return;
    // Marked closed before the engine call, so a failing rollback is not tried again by the
    // destructor.
    m_open = false;
    m_db.m_depth = m_level;
    if (!m_db.isOpen()) return;
    if (m_level == 0) m_db.execScript("ROLLBACK");
    else m_db.execScript(QStringLiteral("ROLLBACK TO sp%1; RELEASE sp%1").arg(m_level));
}

// ---- AttachGuard ----

namespace {

bool esNombre(const QString& name) {
    // A name, optionally qualified by a schema. For example, "main.t1" passes, while "t-1" and
    // "a.b.c" fail.
    static const QRegularExpression plano(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return plano.match(name).hasMatch();
}

void exigeNombre(const QString& name) {
    if (!esNombre(name)) throw DbError(QStringLiteral("Nombre no válido: ") + name, DbError::Misuse);
}

}  // namespace

AttachGuard::AttachGuard(Database& db, const QString& file, const QString& schema, const QByteArray& key)
    : m_db(db), m_schema(schema) {
    // The schema must be a single name, because it goes into the SQL unquoted.
    if (!esNombre(schema) || schema.contains('.'))
        throw DbError(QStringLiteral("Nombre no válido: ") + schema, DbError::Misuse);
    // The key travels as a bound value, never in the statement.
    db.exec("ATTACH DATABASE ? AS " + schema + " KEY ?", {file, key});
    // Set only after the attach succeeded, so a failed attach is never detached.
    m_attached = true;
}

AttachGuard::~AttachGuard() {
    try {
        detach();
    } catch (const DbError&) {
    }
}

void AttachGuard::detach() {
    // Nothing to detach once the connection is closed.
    if (!m_attached || !m_db.isOpen()) return;
    m_db.exec("DETACH DATABASE " + m_schema);
    m_attached = false;
}

// ---- ScratchDatabase ----

ScratchDatabase::ScratchDatabase(const Database& beside) {
    // Made like the connection's scratch file, under the label "copia", beside the database of
    // `beside`.
    m_file = newScratchFile(beside.path(), QStringLiteral("copia"));
    // The destructor does not run if the constructor throws, so this removes the file then.
    auto borra = onFailure([&] { QFile::remove(m_file); });
    {
        // the key is handed to the engine where it lies, without a copy
        const ScratchKey key;
        // fromRawData wraps the key without copying it. The key is wiped when its scope closes,
        // right after create.
        m_db.create(m_file, QByteArray::fromRawData(key.text(), ScratchKey::kSize));
    }
    // Nothing in it outlives the work: no journal, no syncs.
    m_db.execScript("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
}

ScratchDatabase::~ScratchDatabase() {
    // The connection is closed before the file is removed.
    m_db.close();
    QFile::remove(m_file);
}

QString insertSql(const QString& table, const QStringList& columns) {
    // For example, table "t" with columns a and b gives "INSERT INTO t (a, b) VALUES (?, ?)".
    exigeNombre(table);
    if (columns.isEmpty()) throw DbError(QStringLiteral("Inserción sin columnas en ") + table, DbError::Misuse);
    for (const QString& c : columns) exigeNombre(c);
    QStringList marcas;
    for (qsizetype i = 0; i < columns.size(); ++i) marcas << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
}

QString likeLiteral(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // For example, 50%_a becomes 50\%\_a, and a backslash becomes two backslashes.
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}
