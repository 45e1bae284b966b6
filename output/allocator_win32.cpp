// The Windows C runtime's allocator for the animation writers: its heap has no such settings.
#include "output/allocator.h"

void KeepLargeAllocations() {}
