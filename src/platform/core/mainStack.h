#pragma once
// Room on the main thread's stack for deep derivation trees.

#include <cstddef>

namespace platform {

// Raises the process's stack limit to `bytes` (default 100 MB) unless it is higher already;
// true when raised. The kernel checks the limit whenever the main thread's stack grows, so this
// works at any time for that thread; threads made later keep their own fixed stacks. Child
// processes inherit the limit.
bool reserveMainStack(std::size_t bytes = std::size_t(100) << 20);

} // namespace platform
