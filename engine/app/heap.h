#pragma once
// How the program's heap gives memory back. A long session makes and drops big
// blocks (the driver's copies of pictures, render targets, a whole scene at each
// restart); left to itself the allocator keeps the high-water mark resident.
namespace eng {

// Blocks of 256 KiB and more get pages of their own, returned the moment they are
// freed (the allocator would otherwise raise that limit as big blocks come and go,
// and keep later ones in the heap); up to 8 MB free at the heap's top stay for the
// next frame's small blocks. Once, at start-up.
void SetUpHeap();
// Gives the pages of freed memory back to the system: after a scene load or a new
// screen, not every frame (it walks the free lists, a fraction of a millisecond).
void ReturnFreeMemory();

}  // namespace eng
