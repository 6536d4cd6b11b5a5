// A steady frame of the renderer must not touch the heap: this program counts every
// operator new. Headless, so it holds for CI and for the game's --headless runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/app/application.h"
#include "engine/render/render_system.h"
#include "bench/support/sample_scene.h"

#include "tests/support/alloc_counter.h"

using namespace eng;

TEST(RenderAllocations, SteadyHeadlessFramesAllocateNothing) {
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
  const long before = gAllocs.load();
  world.RunFrames(60, clock);
  EXPECT_EQ(gAllocs.load() - before, 0);
  EXPECT_GT(world.GetSystem<RenderSystem>().Stats().visibleRenderers, 500);
  (void)cam;
  Camera::PreCull.Unsubscribe(t);
}
