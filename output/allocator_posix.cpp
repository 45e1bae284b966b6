// glibc's allocator for the animation writers.
#include <malloc.h>

#include "output/allocator.h"

// libwebp allocates its working memory anew for every image, megabytes for a large frame, which
// glibc would give back to the system each time and fault in again for the next (a tenth of the
// time, and a fifth of the writer's before): allocations of up to 32 MB come from the heap, and
// each thread's heap keeps up to 64 MB free.
void KeepLargeAllocations() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}
