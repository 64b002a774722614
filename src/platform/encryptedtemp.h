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

namespace encryptedtemp {

// The name of the file layer, registered on the first call. Connections
// opened with it may set "PRAGMA temp_store = FILE": nothing reaches the
// disk in the clear.
const char* vfsName();

}  // namespace encryptedtemp
