// A frame in which no segment is recycled makes no heap allocation: the road routine,
// the vehicle retirement pass, the play timer and the score ticks all run on what
// the start-up made.
#include <atomic>
#include <cstdlib>
#include <new>

#include "world_fixture.h"

// The sanitizer brings its own allocator and checks that every block is freed the
// way it was made; counting through a replaced operator new would upset it there.
#if defined(__SANITIZE_ADDRESS__)
#define COUNTING_ALLOCATOR 0
#else
#define COUNTING_ALLOCATOR 1
#endif

namespace {
std::atomic<long> gAllocations{0};
std::atomic<bool> gCounting{false};

[[maybe_unused]] void* Allocate(std::size_t n) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

#if COUNTING_ALLOCATOR
void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

class FrameAllocationTest : public WorldFixture {};

TEST_F(FrameAllocationTest, SteadyRoadFramesAllocateNothing) {
  if (!COUNTING_ALLOCATOR) GTEST_SKIP() << "allocations are counted in builds without the address sanitizer";
  settings.initialPathNumber = 10;
  settings.cars = 60;
  Start();
  // Sixty vehicles on the road ahead of the recycle line.
  eng::GameObject* active = world.Find("ActiveCarManager");
  eng::GameObject* inactive = world.Find("UnactiveCarManager");
  for (int i = 0; i < 60; ++i) {
    eng::Transform* car = inactive->transform().GetChild(0);
    car->gameObject()->SetActive(true);
    car->SetParent(&active->transform(), true);
    car->SetPosition(eng::vec3(float(i % 5) * 4 - 8, 1, 40.0f + float(i)));
  }
  gm().StartGame();
  Frame(150);  // past the gate's removal, with every list and pool settled
  ASSERT_EQ(gm().ZooGate(), nullptr);

  gAllocations = 0;
  gCounting = true;
  Frame(120);  // two seconds: timer, score ticks, the road routine every frame
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_EQ(gm().ListPathIndex(), 0) << "no segment may have been recycled";
  EXPECT_EQ(active->transform().ChildCount(), 60);

  // A recycling frame is allowed to allocate; afterwards steady frames are clean again.
  MoveCamera(40);
  Frame(3);
  MoveCamera(-10);
  Frame(5);
  gAllocations = 0;
  gCounting = true;
  Frame(60);
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
}
