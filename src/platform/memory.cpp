/*
 * Tunes glibc's malloc; with other C libraries both functions do nothing.
 */
#include "memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace eng {

void give_back_free_memory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void map_large_blocks_apart(size_t bytes) {
#ifdef __GLIBC__
    // mallopt takes int, so bytes must fit.
    mallopt(M_MMAP_THRESHOLD, int(bytes));
#else
    (void)bytes;
#endif
}

}  // namespace eng
