/*
 * Sets the core-file limit to zero and marks the process not dumpable, making both calls even when
 * the first fails.
 */
#include "platform/coredumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace coredumps {

bool disable() {
    const rlimit none{0, 0};
    const bool sinCore = setrlimit(RLIMIT_CORE, &none) == 0;
    const bool sinVolcado = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return sinCore && sinVolcado;
}

}  // namespace coredumps
