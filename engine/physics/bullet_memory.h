#pragma once
// Bullet's memory: every btAlignedAlloc goes through the engine's own allocator, which
// counts the requests and keeps freed blocks in lists by size for the next one. Bullet
// frees and makes again the same few kinds of block all the time (broadphase tree
// nodes as bodies move between its sets, the pair caches of compound shapes): once a
// run has met its largest scene, they come from the lists and not from the heap.
#include <cstdint>

namespace eng {

struct BulletMemoryStats {
  uint64_t requests = 0;  // btAlignedAlloc calls
  uint64_t fromHeap = 0;  // of which had no freed block to reuse
  uint64_t bytesHeld = 0; // taken from the heap and not given back (in use or listed)
};

// Installed before main() and never taken away: a block must be freed by the allocator
// that made it.
void InstallBulletMemory();
BulletMemoryStats BulletMemory();

}  // namespace eng
