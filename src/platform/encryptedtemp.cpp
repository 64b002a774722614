// encryptedtemp.cpp — a file layer over the system's own that encrypts the
// engine's temporary files (see encryptedtemp.h).
#include "platform/encryptedtemp.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <sodium.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace encryptedtemp {
namespace {

constexpr const char* kName = "kelto";
constexpr int kTemporary =
    SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL;
// One sealed block: the engine's smallest page, so that what it writes
// whole (a sort's buffers of one page of the database, the temporary
// schema's pages, a journal's chunks) is sealed whole, never read back
// first to be sealed again.
constexpr sqlite3_int64 kBlock = 1024;
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kCountBytes = sizeof(std::uint64_t);
constexpr std::size_t kNonceMax = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
static_assert(crypto_aead_aes256gcm_KEYBYTES == kKeyBytes && crypto_aead_xchacha20poly1305_ietf_KEYBYTES == kKeyBytes);
static_assert(crypto_aead_aes256gcm_ABYTES == kTagBytes && crypto_aead_xchacha20poly1305_ietf_ABYTES == kTagBytes);

sqlite3_vfs* g_system = nullptr;         // the layer underneath
sqlite3_vfs g_vfs;

// The process's key, in locked memory (sodium_malloc locks what it gives
// where the system allows it), and the first bytes of every nonce, both
// drawn when the layer is registered. The rest of a nonce is a count of the
// blocks sealed so far in the process: no two seals share a nonce. The
// cipher is AES-256-GCM where the processor has it (as fast as the stream
// alone), XChaCha20-Poly1305 elsewhere.
struct Secrets {
    crypto_aead_aes256gcm_state aes;     // the key expanded, when AES is used
    unsigned char key[kKeyBytes];        // the key itself, when it is not
    unsigned char prefix[kNonceMax - kCountBytes];
    std::size_t nonceBytes;
    bool useAes;
};
std::atomic<Secrets*> g_secrets{nullptr};
std::atomic<std::uint64_t> g_sealed{0};

// The library's AES code is in the old SSE encoding. When other code has
// left the upper halves of the vector registers in use, that code, and the
// engine's own SSE code after it, pay a penalty on every instruction until
// something clears them: measured, the reports that sort most ran a fifth
// slower. The stream cipher's AVX2 code clears them when it returns; before
// each AES call this does the same.
bool g_clearUpper = false;
void clearUpperHalves() {
#if defined(__x86_64__) || defined(__i386__)
    if (g_clearUpper) asm volatile("vzeroupper");
#endif
}

// The key is wiped when the process ends; a temporary file still written or
// read after that (a connection closed during the exit) gets an I/O error.
struct WipeAtExit {
    ~WipeAtExit() {
        if (Secrets* s = g_secrets.exchange(nullptr)) sodium_free(s);
    }
};

// What the process remembers of a block it sealed: the count that made its
// nonce, how many of its bytes are sealed (0: never written, reads as
// zeros) and the tag. The file is the process's alone and was removed from
// its folder when opened, so this never needs to be on disk, where it
// could be altered with the block.
struct Seal {
    std::uint64_t count = 0;
    std::uint32_t length = 0;
    unsigned char tag[kTagBytes] = {};
};

struct State {
    std::vector<Seal> seals;             // one per block of the file
    sqlite3_int64 size = 0;              // bytes the engine has written
};

// A temporary file: the system's file right after this header, in the
// space SQLite gives (szOsFile covers both).
struct TempFile {
    sqlite3_file base;
    State* state;
    sqlite3_file* system() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
TempFile* temp(sqlite3_file* f) { return reinterpret_cast<TempFile*>(f); }

void nonceOf(const Secrets* s, std::uint64_t count, unsigned char* nonce) {
    const std::size_t fixed = s->nonceBytes - kCountBytes;
    std::memcpy(nonce, s->prefix, fixed);
    for (std::size_t i = 0; i < kCountBytes; ++i) nonce[fixed + i] = static_cast<unsigned char>(count >> (8 * i));
}

// Seals the first `length` bytes of block `data` in place, under a nonce
// never used before.
void seal(const Secrets* s, unsigned char* data, std::uint32_t length, Seal& out) {
    out.count = g_sealed.fetch_add(1, std::memory_order_relaxed);
    out.length = length;
    unsigned char nonce[kNonceMax];
    nonceOf(s, out.count, nonce);
    if (s->useAes) clearUpperHalves();
    if (s->useAes)
        crypto_aead_aes256gcm_encrypt_detached_afternm(data, out.tag, nullptr, data, length, nullptr, 0, nullptr, nonce,
                                                       &s->aes);
    else
        crypto_aead_xchacha20poly1305_ietf_encrypt_detached(data, out.tag, nullptr, data, length, nullptr, 0, nullptr,
                                                            nonce, s->key);
}

// Opens block `data` (kBlock bytes as read from the file) in place: its
// sealed bytes checked and decrypted, the rest zeros. False when the bytes
// on disk are not the ones sealed.
bool unseal(const Secrets* s, unsigned char* data, const Seal& sealed) {
    if (sealed.length > 0) {
        unsigned char nonce[kNonceMax];
        nonceOf(s, sealed.count, nonce);
        if (s->useAes) clearUpperHalves();
        const int rc = s->useAes ? crypto_aead_aes256gcm_decrypt_detached_afternm(
                                       data, nullptr, data, sealed.length, sealed.tag, nullptr, 0, nonce, &s->aes)
                                 : crypto_aead_xchacha20poly1305_ietf_decrypt_detached(
                                       data, nullptr, data, sealed.length, sealed.tag, nullptr, 0, nonce, s->key);
        if (rc != 0) return false;
    }
    std::memset(data + sealed.length, 0, std::size_t(kBlock - sealed.length));
    return true;
}

// The last failure of a temporary file on this thread (takeFailure).
thread_local TemporaryFailure t_failure;

// Notes what a call of the system's layer on `sys` returned, when it failed,
// and hands the code back. A full disk is noted with the folder where the
// system puts its temporary files, named as the system names them.
int noted(sqlite3_file* sys, int rc) {
    if (rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ) return rc;
    t_failure = TemporaryFailure{rc == SQLITE_FULL ? Failure::Full : Failure::Disk, {}};
    char* name = nullptr;
    if (rc == SQLITE_FULL && sys->pMethods &&
        sys->pMethods->xFileControl(sys, SQLITE_FCNTL_TEMPFILENAME, &name) == SQLITE_OK && name) {
        const std::string path(name);
        sqlite3_free(name);
        const std::size_t slash = path.rfind('/');
        t_failure.folder = slash == std::string::npos ? std::string(".") : path.substr(0, std::max<std::size_t>(slash, 1));
    }
    return rc;
}
int altered() {
    t_failure = TemporaryFailure{Failure::Altered, {}};
    return SQLITE_IOERR_READ;
}
int keyGone(int rc) {
    t_failure = TemporaryFailure{Failure::Disk, {}};
    return rc;
}

const Seal& sealOf(const State* st, sqlite3_int64 block) {
    static const Seal kNever;
    return block < sqlite3_int64(st->seals.size()) ? st->seals[std::size_t(block)] : kNever;
}

// Reads blocks [first, first + count) of the file into `data` and opens
// them. A short read leaves zeros, which a block sealed longer than what
// the file holds does not accept.
int readBlocks(TempFile* t, const Secrets* s, unsigned char* data, sqlite3_int64 first, sqlite3_int64 count) {
    sqlite3_file* sys = t->system();
    const int rc = noted(sys, sys->pMethods->xRead(sys, data, int(count * kBlock), first * kBlock));
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
    for (sqlite3_int64 b = 0; b < count; ++b)
        if (!unseal(s, data + b * kBlock, sealOf(t->state, first + b))) return altered();
    return SQLITE_OK;
}

thread_local std::vector<unsigned char> t_blocks;      // the blocks a call works on

int tempClose(sqlite3_file* f) {
    TempFile* t = temp(f);
    sqlite3_file* s = t->system();
    const int rc = s->pMethods ? s->pMethods->xClose(s) : SQLITE_OK;
    delete t->state;
    t->state = nullptr;
    f->pMethods = nullptr;
    return rc;
}

int tempRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    TempFile* t = temp(f);
    const Secrets* s = g_secrets.load(std::memory_order_acquire);
    if (!s) return keyGone(SQLITE_IOERR_READ);
    const sqlite3_int64 first = offset / kBlock;
    const sqlite3_int64 count = (offset + amount + kBlock - 1) / kBlock - first;
    auto* out = static_cast<unsigned char*>(buffer);
    // a whole number of blocks (the engine's pages) is read in place
    const bool inPlace = offset % kBlock == 0 && amount % kBlock == 0;
    if (!inPlace) t_blocks.resize(std::size_t(count * kBlock));
    unsigned char* blocks = inPlace ? out : t_blocks.data();
    const int rc = readBlocks(t, s, blocks, first, count);
    if (rc != SQLITE_OK) return rc;
    if (!inPlace) std::memcpy(out, blocks + (offset - first * kBlock), std::size_t(amount));
    // past what the engine wrote are zeros, and the engine is told so
    return offset + amount > t->state->size ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

// Whether block `b`, written over [from, to) of its bytes, must be read and
// opened first: it holds sealed bytes outside the write (a journal's
// record, a sort's first buffer). Bytes never written read as zeros.
bool keepsOld(const State* st, sqlite3_int64 b, sqlite3_int64 from, sqlite3_int64 to) {
    const Seal& old = sealOf(st, b);
    return old.length > 0 && (from > 0 || to < old.length);
}

thread_local std::vector<Seal> t_seals;

int tempWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    TempFile* t = temp(f);
    const Secrets* s = g_secrets.load(std::memory_order_acquire);
    if (!s) return keyGone(SQLITE_IOERR_WRITE);
    const sqlite3_int64 end = offset + amount;
    const sqlite3_int64 first = offset / kBlock;
    const sqlite3_int64 last = (end - 1) / kBlock;
    const sqlite3_int64 count = last - first + 1;
    const sqlite3_int64 head = offset - first * kBlock;     // bytes of the first block before the write
    const sqlite3_int64 tail = end - last * kBlock;         // bytes of the last block up to its end
    t_blocks.resize(std::size_t(count * kBlock));
    unsigned char* blocks = t_blocks.data();
    // A block the write covers only in part is sealed anew whole, with what
    // it held around the write.
    const auto reuse = [&](sqlite3_int64 b, sqlite3_int64 from, sqlite3_int64 to) {
        unsigned char* data = blocks + (b - first) * kBlock;
        if (!keepsOld(t->state, b, from, to)) {
            std::memset(data, 0, std::size_t(from));
            return SQLITE_OK;
        }
        const int rc = readBlocks(t, s, data, b, 1);
        return rc == SQLITE_IOERR_READ ? SQLITE_IOERR_WRITE : rc;
    };
    int rc = reuse(first, head, first == last ? tail : kBlock);
    if (rc == SQLITE_OK && last != first) rc = reuse(last, 0, tail);
    if (rc != SQLITE_OK) return rc;
    std::memcpy(blocks + head, buffer, std::size_t(amount));

    // every block written gets a nonce of its own: the same bytes of the
    // file written twice never share a stream
    const auto lastLength = std::uint32_t(std::max<sqlite3_int64>(tail, sealOf(t->state, last).length));
    t_seals.resize(std::size_t(count));
    for (sqlite3_int64 b = 0; b < count; ++b)
        seal(s, blocks + b * kBlock, b + 1 < count ? std::uint32_t(kBlock) : lastLength, t_seals[std::size_t(b)]);
    sqlite3_file* sys = t->system();
    rc = noted(sys, sys->pMethods->xWrite(sys, blocks, int((count - 1) * kBlock + lastLength), first * kBlock));
    if (rc != SQLITE_OK) return rc;
    std::vector<Seal>& seals = t->state->seals;
    if (sqlite3_int64(seals.size()) <= last) seals.resize(std::size_t(last + 1));
    std::copy(t_seals.begin(), t_seals.end(), seals.begin() + std::ptrdiff_t(first));
    t->state->size = std::max(t->state->size, end);
    return SQLITE_OK;
}

int tempTruncate(sqlite3_file* f, sqlite3_int64 size) {
    TempFile* t = temp(f);
    const Secrets* s = g_secrets.load(std::memory_order_acquire);
    if (!s) return keyGone(SQLITE_IOERR_TRUNCATE);
    State* st = t->state;
    sqlite3_file* sys = t->system();
    // A block cut in the middle is sealed anew over what it keeps.
    const sqlite3_int64 block = size / kBlock;
    const sqlite3_int64 keep = size - block * kBlock;
    if (keep > 0 && sealOf(st, block).length > keep) {
        t_blocks.resize(std::size_t(kBlock));
        int rc = readBlocks(t, s, t_blocks.data(), block, 1);
        if (rc != SQLITE_OK) return rc == SQLITE_IOERR_READ ? SQLITE_IOERR_TRUNCATE : rc;
        Seal fresh;
        seal(s, t_blocks.data(), std::uint32_t(keep), fresh);
        rc = noted(sys, sys->pMethods->xWrite(sys, t_blocks.data(), int(keep), block * kBlock));
        if (rc != SQLITE_OK) return rc;
        st->seals[std::size_t(block)] = fresh;
    }
    const int rc = noted(sys, sys->pMethods->xTruncate(sys, size));
    if (rc != SQLITE_OK) return rc;
    const auto blocks = std::size_t((size + kBlock - 1) / kBlock);
    if (st->seals.size() > blocks) st->seals.resize(blocks);
    st->size = size;
    return SQLITE_OK;
}
int tempSync(sqlite3_file* f, int flags) {
    sqlite3_file* s = temp(f)->system();
    return noted(s, s->pMethods->xSync(s, flags));
}
int tempFileSize(sqlite3_file* f, sqlite3_int64* size) {
    *size = temp(f)->state->size;
    return SQLITE_OK;
}
int tempLock(sqlite3_file* f, int level) {
    sqlite3_file* s = temp(f)->system();
    return s->pMethods->xLock(s, level);
}
int tempUnlock(sqlite3_file* f, int level) {
    sqlite3_file* s = temp(f)->system();
    return s->pMethods->xUnlock(s, level);
}
int tempCheckReservedLock(sqlite3_file* f, int* out) {
    sqlite3_file* s = temp(f)->system();
    return s->pMethods->xCheckReservedLock(s, out);
}
int tempFileControl(sqlite3_file* f, int op, void* arg) {
    // A mapping would hand the engine the file's bytes as they are on disk.
    if (op == SQLITE_FCNTL_MMAP_SIZE) {
        *static_cast<sqlite3_int64*>(arg) = 0;
        return SQLITE_OK;
    }
    sqlite3_file* s = temp(f)->system();
    return s->pMethods->xFileControl(s, op, arg);
}
int tempSectorSize(sqlite3_file* f) {
    sqlite3_file* s = temp(f)->system();
    return s->pMethods->xSectorSize(s);
}
int tempDeviceCharacteristics(sqlite3_file* f) {
    sqlite3_file* s = temp(f)->system();
    return s->pMethods->xDeviceCharacteristics(s);
}

// Version 1: no shared memory and no mapped pages, which a temporary file
// never needs and a mapping would bypass the cipher.
const sqlite3_io_methods kTempMethods = {
    1,          tempClose, tempRead,         tempWrite,     tempTruncate,          tempSync,
    tempFileSize, tempLock, tempUnlock, tempCheckReservedLock, tempFileControl, tempSectorSize,
    tempDeviceCharacteristics,
};

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    if ((flags & kTemporary) == 0) {
        // the database, its journal, an attached file: the system's own, in
        // the same space
        return g_system->xOpen(g_system, name, file, flags, outFlags);
    }
    TempFile* t = temp(file);
    t->base.pMethods = nullptr;
    t->state = nullptr;
    sqlite3_file* s = t->system();
    std::memset(s, 0, std::size_t(g_system->szOsFile));
    const int rc = g_system->xOpen(g_system, name, s, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (s->pMethods) s->pMethods->xClose(s);
        return rc;
    }
    t->state = new (std::nothrow) State;
    if (!t->state) {
        s->pMethods->xClose(s);
        return SQLITE_NOMEM;
    }
    t->base.pMethods = &kTempMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_system->xDelete(g_system, name, syncDir); }
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_system->xAccess(g_system, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_system->xFullPathname(g_system, name, size, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name) { return g_system->xDlOpen(g_system, name); }
void vfsDlError(sqlite3_vfs*, int size, char* out) { g_system->xDlError(g_system, size, out); }
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_system->xDlSym(g_system, handle, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* handle) { g_system->xDlClose(g_system, handle); }
int vfsRandomness(sqlite3_vfs*, int size, char* out) { return g_system->xRandomness(g_system, size, out); }
int vfsSleep(sqlite3_vfs*, int micro) { return g_system->xSleep(g_system, micro); }
int vfsCurrentTime(sqlite3_vfs*, double* out) { return g_system->xCurrentTime(g_system, out); }
int vfsGetLastError(sqlite3_vfs*, int size, char* out) { return g_system->xGetLastError(g_system, size, out); }
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_system->xCurrentTimeInt64(g_system, out); }

void registerLayer() {
    if (sodium_init() < 0) throw std::runtime_error("the cipher library cannot start");
    g_system = sqlite3_vfs_find(nullptr);
    if (!g_system || g_system->iVersion < 2) throw std::runtime_error("the engine has no usable file layer");
    auto* secrets = static_cast<Secrets*>(sodium_malloc(sizeof(Secrets)));
    if (!secrets) throw std::runtime_error("the cipher's key has no memory");
    if (reinterpret_cast<std::uintptr_t>(secrets) % alignof(Secrets) != 0) {
        sodium_free(secrets);
        throw std::runtime_error("the cipher's key is not aligned");
    }
    randombytes_buf(secrets->key, sizeof secrets->key);
    randombytes_buf(secrets->prefix, sizeof secrets->prefix);
    secrets->useAes = crypto_aead_aes256gcm_is_available() == 1;
#if defined(__x86_64__) || defined(__i386__)
    g_clearUpper = __builtin_cpu_supports("avx");
#endif
    if (secrets->useAes) {
        crypto_aead_aes256gcm_beforenm(&secrets->aes, secrets->key);
        sodium_memzero(secrets->key, sizeof secrets->key);
        secrets->nonceBytes = crypto_aead_aes256gcm_NPUBBYTES;
    } else {
        sodium_memzero(&secrets->aes, sizeof secrets->aes);
        secrets->nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    }
    sodium_mprotect_readonly(secrets);
    g_secrets.store(secrets, std::memory_order_release);
    static WipeAtExit wipe;
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = int(sizeof(TempFile)) + g_system->szOsFile;
    g_vfs.mxPathname = g_system->mxPathname;
    g_vfs.zName = kName;
    g_vfs.xOpen = vfsOpen;
    g_vfs.xDelete = vfsDelete;
    g_vfs.xAccess = vfsAccess;
    g_vfs.xFullPathname = vfsFullPathname;
    g_vfs.xDlOpen = vfsDlOpen;
    g_vfs.xDlError = vfsDlError;
    g_vfs.xDlSym = vfsDlSym;
    g_vfs.xDlClose = vfsDlClose;
    g_vfs.xRandomness = vfsRandomness;
    g_vfs.xSleep = vfsSleep;
    g_vfs.xCurrentTime = vfsCurrentTime;
    g_vfs.xGetLastError = vfsGetLastError;
    g_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    if (sqlite3_vfs_register(&g_vfs, 0) != SQLITE_OK) throw std::runtime_error("the file layer cannot be registered");
}

}  // namespace

TemporaryFailure takeFailure() { return std::exchange(t_failure, TemporaryFailure{}); }

const char* vfsName() {
    static std::once_flag once;
    std::call_once(once, registerLayer);
    return kName;
}

}  // namespace encryptedtemp
