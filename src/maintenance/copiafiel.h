// copiafiel.h — a copy of a database file that is proven before it takes a
// name: written under a temporary name with owner-only permissions, synced,
// read back and compared byte for byte with its source, then renamed. And
// the destinations where a copy must never be written.
#pragma once
#include <QString>
#include <unistd.h>

namespace mantenimiento {

// Closes a file descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor() { if (fd >= 0) ::close(fd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// Refuses (Falla) a destination that is not a regular file, that is the
// database being copied, or that would replace a file of the program or of
// the engine inside the data folder: the databases and their journals, the
// settings, the screens' config.ini and the maintenance routines' working
// copies. Inside the data folder only a new name or an earlier ".bak" may be
// written.
void CompruebaDestino(const QString& destino, const QString& origen);

// Copies the first `bytes` bytes of the open file descriptor fdOrigen into a
// new file `temporal` (created here, owner-only), syncs it, and reads both
// back to compare them. Throws Falla, with `temporal` removed.
void CopiaComprobada(int fdOrigen, qint64 bytes, const QString& temporal);

// Renames nuevo over destino and syncs the folder, so that the new name
// survives a power cut. Throws Falla; destino is then as it was.
void Renombra(const QString& nuevo, const QString& destino);

// A Spanish text for an error of the system (errno).
QString TextoDeError(int error);

}  // namespace mantenimiento
