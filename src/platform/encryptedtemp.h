// encryptedtemp.h — the engine's temporary files, encrypted.
//
// SQLite writes its sorts, temporary tables and statement journals to
// temporary files, and the cipher of the database does not reach them. The
// program's connections open through a file layer of their own ("kelto"):
// the database and its journal pass to the system's layer untouched (the
// cipher already covers them), and every temporary file is sealed in blocks
// of 1 KiB with AES-256-GCM (XChaCha20-Poly1305 on a processor without AES
// instructions) under a key drawn at random when the process starts and
// kept only in its locked memory. Each write of a block
// seals it under a nonce never used before, so two versions of the same
// bytes on disk tell nothing of each other, and the block's tag, kept in the
// process's memory with its nonce, must verify when it is read back: a
// block altered on disk is an I/O error for the engine, never wrong data.
// The system's layer removes a temporary file from its folder as soon as
// it is opened, so none is left behind, and the layer never maps one into
// memory: what a sort holds is what it reads back, a page at a time.
#pragma once

#include <string>

namespace encryptedtemp {

// What went wrong in a temporary file, so that the connection can say it
// in the program's words: the engine tells only "disk I/O error" or
// "database or disk is full", which does not say which file or folder.
enum class Failure {
    None,
    Altered,     // a block read back is not the one sealed: altered on disk
    Full,        // the folder of the temporary files has no room left
    Disk,        // the system failed to read, write or sync the file
};
struct TemporaryFailure {
    Failure kind = Failure::None;
    std::string folder;      // Full: the folder where the temporary files go
};
// The last failure of a temporary file on the calling thread since the
// previous call; the call forgets it.
TemporaryFailure takeFailure();

// The name of the file layer, registered on the first call. Connections
// opened with it may set "PRAGMA temp_store = FILE": nothing reaches the
// disk in the clear.
const char* vfsName();

}  // namespace encryptedtemp
