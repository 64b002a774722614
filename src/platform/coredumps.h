// coredumps.h — the process holds the database key and typed passwords in
// its memory: no core file and no other process of the user may read it.
#pragma once

namespace coredumps {
// Sets the core-file size limit to 0 and marks the process not dumpable
// (which also keeps debuggers of the same user from attaching). Returns
// true when both took effect. Called first thing in main().
bool disable();
}  // namespace coredumps
