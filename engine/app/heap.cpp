#include "engine/app/heap.h"

#include <malloc.h>

namespace eng {

void SetUpHeap() {
#ifdef M_MMAP_THRESHOLD
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
#ifdef M_TRIM_THRESHOLD
  // The driver's work for a frame (its bins of triangles, a few MB in small blocks) is
  // freed at the frame's end; with the default 128 KiB the heap's top went back to the
  // system then and was faulted in again the next frame, page by page.
  mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
#endif
}

void ReturnFreeMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace eng
