#include "MemoryReturn.h"

#include <malloc.h>

namespace standin::tds {

void mapLargeBuffersApart() {
    // a fixed threshold also stops the C library from raising it after each large free
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

void returnFreeMemory() {
    malloc_trim(0);
}

} // namespace standin::tds
