// encryptedtemp.cpp — a file layer over the system's own that encrypts the
// engine's temporary files (see encryptedtemp.h).
#include "platform/encryptedtemp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <sodium.h>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace encryptedtemp {
namespace {

constexpr const char* kName = "kelto";
constexpr int kTemporary =
    SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL;
constexpr sqlite3_int64 kBlock = 64;     // bytes of one block of the cipher's stream

sqlite3_vfs* g_system = nullptr;         // the layer underneath
unsigned char g_key[crypto_stream_xchacha20_KEYBYTES];
sqlite3_vfs g_vfs;

// A temporary file: the system's file right after this header, in the
// space SQLite gives (szOsFile covers both).
struct TempFile {
    sqlite3_file base;
    unsigned char nonce[crypto_stream_xchacha20_NONCEBYTES];
    sqlite3_file* system() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
TempFile* temp(sqlite3_file* f) { return reinterpret_cast<TempFile*>(f); }

// XORs the stream from byte `offset` of the file into `data`: the same call
// encrypts and decrypts, and any byte range can be reached on its own.
void applyStream(const TempFile* f, unsigned char* data, sqlite3_int64 size, sqlite3_int64 offset) {
    auto block = std::uint64_t(offset / kBlock);
    const auto skip = std::size_t(offset % kBlock);
    if (skip != 0 && size > 0) {
        unsigned char part[kBlock] = {};
        const auto take = std::size_t(std::min<sqlite3_int64>(kBlock - sqlite3_int64(skip), size));
        std::memcpy(part + skip, data, take);
        crypto_stream_xchacha20_xor_ic(part, part, kBlock, f->nonce, block, g_key);
        std::memcpy(data, part + skip, take);
        data += take;
        size -= sqlite3_int64(take);
        ++block;
    }
    if (size > 0) crypto_stream_xchacha20_xor_ic(data, data, std::uint64_t(size), f->nonce, block, g_key);
}

int tempClose(sqlite3_file* f) {
    sqlite3_file* s = temp(f)->system();
    const int rc = s->pMethods ? s->pMethods->xClose(s) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}

int tempRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* s = temp(f)->system();
    const int rc = s->pMethods->xRead(s, buffer, amount, offset);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
    sqlite3_int64 read = amount;
    if (rc == SQLITE_IOERR_SHORT_READ) {
        // only what the file holds was read; the rest stays the zeros the
        // engine expects past its end
        sqlite3_int64 size = 0;
        if (s->pMethods->xFileSize(s, &size) != SQLITE_OK) return SQLITE_IOERR_READ;
        read = std::clamp<sqlite3_int64>(size - offset, 0, amount);
    }
    applyStream(temp(f), static_cast<unsigned char*>(buffer), read, offset);
    return rc;
}

int tempWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    thread_local std::vector<unsigned char> sealed;
    sealed.assign(static_cast<const unsigned char*>(buffer), static_cast<const unsigned char*>(buffer) + amount);
    applyStream(temp(f), sealed.data(), amount, offset);
    sqlite3_file* s = temp(f)->system();
    return s->pMethods->xWrite(s, sealed.data(), amount, offset);
}

int tempTruncate(sqlite3_file* f, sqlite3_int64 size) {
    sqlite3_file* s = temp(f)->system();
    return s->pMethods->xTruncate(s, size);
}
int tempSync(sqlite3_file* f, int flags) {
    sqlite3_file* s = temp(f)->system();
    return s->pMethods->xSync(s, flags);
}
int tempFileSize(sqlite3_file* f, sqlite3_int64* size) {
    sqlite3_file* s = temp(f)->system();
    return s->pMethods->xFileSize(s, size);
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
    sqlite3_file* s = t->system();
    std::memset(s, 0, std::size_t(g_system->szOsFile));
    const int rc = g_system->xOpen(g_system, name, s, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (s->pMethods) s->pMethods->xClose(s);
        return rc;
    }
    randombytes_buf(t->nonce, sizeof t->nonce);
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
    randombytes_buf(g_key, sizeof g_key);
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

const char* vfsName() {
    static std::once_flag once;
    std::call_once(once, registerLayer);
    return kName;
}

}  // namespace encryptedtemp
