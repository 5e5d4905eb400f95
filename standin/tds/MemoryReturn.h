#pragma once
// Giving memory back to the system once a large request is over. Left alone, the C library
// keeps what it once took for a large message (it raises its threshold for mapping buffers
// apart as they come and go, and each thread's heap keeps its free space), so a server that
// served a few 16 MiB requests would hold on to that memory for good.

#include <cstddef>

namespace standin::tds {

// Requests at least this long are followed by returnFreeMemory().
constexpr std::size_t largeRequestBytes = 1u << 20;

// Called once at start by the server program: buffers of 128 KiB or more are always mapped
// apart from the heap, so that freeing them gives them back at once.
void mapLargeBuffersApart();

// Gives the free memory of every thread's heap back to the system.
void returnFreeMemory();

} // namespace standin::tds
