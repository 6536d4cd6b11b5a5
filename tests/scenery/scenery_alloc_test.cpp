// The scenery in steady frames allocates nothing: clouds drifting, coins spinning and
// bouncing, shadows following things that move and jump, a river flowing, sparks
// bursting, all drawn (headless) by a camera.
#include <gtest/gtest.h>

#include "content/road_content.h"
#include "content/scenery_content.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/effects.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween.h"
#include "scenery/cloud.h"
#include "tests/support/alloc_counter.h"

using namespace eng;

TEST(SceneryAllocation, SteadyFramesAllocateNothing) {
  World world;
  world.GetSystem<TweenSystem>();
  GameObject* cam = world.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPositionAndRotation(vec3(0, 9.5f, -13), Euler(21, 0, 0));
  cam->AddComponent<Camera>();

  BuildSeason(world, "summer");
  RoadContent road = BuildRoadContent(world);
  // Segments at places that carry the river, so its water plays.
  for (int i = 0; i < 12; ++i) world.Instantiate(road.pathPrefab, vec3(0, 0, 20.0f * float(i)), kIdentityQuat);

  CloudContent clouds = BuildClouds(world, cam);
  clouds.animator->SetActive(false);  // its rhythm makes clouds, as it should; here they only drift
  GameObject* drifting = world.CreateObject("Drifting", clouds.layer);
  for (int i = 0; i < 6; ++i)
    world.Instantiate(clouds.cloudPrefab, drifting)->GetComponent<Cloud>()->SetParams(i % 2 == 0, 0.5f, -2);

  GameObject* coin = world.CreateTemplate("Coin");
  DressCoin(world, coin);
  for (int i = 0; i < 8; ++i) world.Instantiate(coin, vec3(float(i % 5) * 4 - 8, 1.5f, 10.0f + 3.0f * float(i)), kIdentityQuat);

  GameObject* jumper = world.CreateObject("Jumper");
  AddRoundShadow(world, jumper, 1.2f, 0.0f);
  auto* sparks = world.CreateObject("Sparks")->AddComponent<ParticleEmitter>();
  sparks->rate = 0;
  sparks->maxParticles = 80;

  auto frames = [&](int n) {
    for (int f = 0; f < n; ++f) {
      const float t = float(f) / 60.0f;
      jumper->transform().SetPosition(vec3(4 * std::sin(t), 3 * std::abs(std::sin(2 * t)), 12 + t));
      if (f % 30 == 0) sparks->Emit(18);
      world.Frame(1.0 / 60);
    }
  };
  frames(120);  // everything started, every list grown
  EXPECT_GT(world.GetSystem<RenderSystem>().Stats().visibleRenderers, 20);
  const long before = tAllocs;
  frames(600);
  EXPECT_EQ(tAllocs - before, 0);
}
