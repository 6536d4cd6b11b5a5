/*
 * Wraps two allocator calls, each compiled only where its macro exists.
 */
#include "engine/app/heap.h"

#include <malloc.h>

namespace eng {

void SetUpHeap() {
#ifdef M_MMAP_THRESHOLD
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void ReturnFreeMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace eng
