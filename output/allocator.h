// The C library's allocator as the animation writers want it, one implementation a platform:
// allocator_posix.cpp (glibc), allocator_win32.cpp.
#pragma once

// Large working memory, allocated anew for every frame, kept by the process between frames
// rather than given back to the system and faulted in again.
void KeepLargeAllocations();
