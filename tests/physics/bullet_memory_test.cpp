// Bullet's blocks come from the engine's allocator: a freed block is handed out again
// instead of going back to the heap, and every request is counted.
#include <gtest/gtest.h>
#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/bullet_memory.h"
#include "engine/physics/physics_world.h"

namespace {

TEST(BulletMemory, FreedBlocksComeBackAndLargeOnesGoToTheHeap) {
  eng::World world;
  world.GetSystem<eng::PhysicsWorld>();  // installs it, if nothing did yet
  struct Case {
    size_t size;
    bool listed;
  };
  for (const Case& c : {Case{24, true}, Case{700, true}, Case{60000, true}, Case{3u << 20, false}}) {
    SCOPED_TRACE(c.size);
    void* a = btAlignedAlloc(c.size, 16);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    static_cast<char*>(a)[c.size - 1] = 1;  // the whole block is there
    btAlignedFree(a);
    const eng::BulletMemoryStats before = eng::BulletMemory();
    void* b = btAlignedAlloc(c.size, 16);
    const eng::BulletMemoryStats after = eng::BulletMemory();
    EXPECT_EQ(after.requests, before.requests + 1);
    if (c.listed) {
      EXPECT_EQ(b, a) << "a freed block of the same size is handed out again";
      EXPECT_EQ(after.fromHeap, before.fromHeap);
    } else {
      EXPECT_EQ(after.fromHeap, before.fromHeap + 1);
    }
    btAlignedFree(b);
  }
}

TEST(BulletMemory, ManyLiveBlocksStayDistinct) {
  eng::World world;
  world.GetSystem<eng::PhysicsWorld>();
  std::vector<int*> blocks;
  for (int i = 0; i < 3000; ++i) {
    blocks.push_back(static_cast<int*>(btAlignedAlloc(sizeof(int) * 20, 16)));
    for (int j = 0; j < 20; ++j) blocks.back()[j] = i;
  }
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(blocks[size_t(i)][19], i);
  for (int* b : blocks) btAlignedFree(b);
}

}  // namespace
