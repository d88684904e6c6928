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

}  // namespace eng
