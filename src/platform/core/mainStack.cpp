#include "mainStack.h"

#include <algorithm>
#include <sys/resource.h>

namespace platform {

bool reserveMainStack(std::size_t bytes) {
    const auto wanted = rlim_t(bytes);
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur >= wanted)
        return false;
    // Only the soft limit moves, capped at the hard one: soft 8 MB, hard 64 MB and wanted 100 MB
    // give 64 MB, and the call still returns true.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    return setrlimit(RLIMIT_STACK, &limit) == 0;
}

} // namespace platform
