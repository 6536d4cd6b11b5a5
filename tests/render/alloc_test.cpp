// A steady frame of the renderer must not touch the heap: this program counts every
// operator new. Headless, so it holds for CI and for the game's --headless runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/app/application.h"
#include "engine/render/render_system.h"
#include "engine/render/sample_scene.h"

namespace {
std::atomic<long> gNews{0};
}

// The address sanitizer brings its own allocator (and checks that every form of new
// meets its delete); counting is left to the plain build.
#if !defined(__SANITIZE_ADDRESS__)
#define COUNT_HEAP 1
void* operator new(std::size_t n) {
  gNews.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

using namespace eng;

TEST(RenderAllocations, SteadyHeadlessFramesAllocateNothing) {
#if !defined(COUNT_HEAP)
  GTEST_SKIP() << "heap counting is off under the address sanitizer";
#endif
  Application::SetScreenSize(540, 960);
  World world;
  Camera* cam = BuildSampleScene(world);
  // Particles and a second camera with a culling override in the mix.
  GameObject* sparks = world.CreateObject("Sparks");
  sparks->transform().SetPosition(vec3(0, 1, 10));
  sparks->AddComponent<ParticleEmitter>()->maxParticles = 200;
  const EventToken t = Camera::PreCull.Subscribe([](Camera& c) { c.SetCullingMatrixOverride(c.CullingMatrix()); });
  world.CreateObject("Second")->AddComponent<Camera>()->depth = 2;
  VirtualClock clock(60);
  world.RunFrames(240, clock);  // buffers grow to their size, particles reach their cap
  const long before = gNews.load();
  world.RunFrames(60, clock);
  EXPECT_EQ(gNews.load() - before, 0);
  EXPECT_GT(world.GetSystem<RenderSystem>().Stats().visibleRenderers, 500);
  (void)cam;
  Camera::PreCull.Unsubscribe(t);
}
