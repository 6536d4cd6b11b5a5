// The tile runner with the object pool: where tiles go, that two in a row differ,
// and how speed, view and hum follow the button.
#include <gtest/gtest.h>

#include <set>

#include "demo/tile_runner_scene.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "demo/pool_manager.h"
#include "demo/runner.h"

using namespace eng;

namespace {

struct RunnerFixture : ::testing::Test {
  World world;
  Runner* runner = nullptr;
  void SetUp() override {
    AudioSystem::SetPreferredBackend(AudioBackend::Silent);
    Input::Reset();
    Random::Seed(21);
    world.GetSystem<InputSystem>();
    RegisterTileRunnerScene(world);
    world.LoadSceneNow(kTileRunnerScene);
    runner = world.FindObjectOfType<Runner>();
    ASSERT_NE(runner, nullptr);
  }
  void TearDown() override { Input::Reset(); }
  void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  }
  // Active pooled tiles by their z.
  std::map<float, int64_t> Laid() {
    std::map<float, int64_t> out;
    for (auto& [key, queue] : PoolManager::Instance()->pool)
      for (const auto& r : queue)
        if (r && r->ActiveSelf()) out[r->transform().Position().z] = key;
    return out;
  }
};

TEST_F(RunnerFixture, FirstTileAtZeroAndEachNextFiftyOnWhenWithinAHundred) {
  Frames(1);
  auto laid = Laid();
  ASSERT_EQ(laid.size(), 2u);
  EXPECT_EQ(laid.begin()->first, 0.0f);
  EXPECT_EQ(std::next(laid.begin())->first, 50.0f);
  EXPECT_EQ(runner->ZPos(), 100.0f);
  // Exactly 100 behind the next place: nothing yet; any closer, the next tile.
  runner->speed = 0;
  runner->transform().SetPosition(vec3(0.0f));
  Frames(2);
  EXPECT_EQ(runner->ZPos(), 100.0f);
  runner->transform().SetPosition(vec3(0, 0, 0.01f));
  Frames(1);
  EXPECT_EQ(runner->ZPos(), 150.0f);
  EXPECT_EQ(Laid().count(100.0f), 1u);
}

TEST_F(RunnerFixture, TwoTilesInARowAreNeverOfOneTemplate) {
  Frames(1);
  Input::Feed(InputEvent::MouseDown(vec2(10, 10)));
  std::vector<int> sequence;
  float lastZ = runner->ZPos();
  sequence.push_back(runner->LastTile());
  for (int f = 0; f < 60 * 60 && sequence.size() < 60; ++f) {
    Frames(1);
    if (runner->ZPos() != lastZ) {
      EXPECT_EQ(runner->ZPos(), lastZ + 50.0f);
      lastZ = runner->ZPos();
      sequence.push_back(runner->LastTile());
    }
  }
  ASSERT_GE(sequence.size(), 30u);
  for (size_t i = 1; i < sequence.size(); ++i) EXPECT_NE(sequence[i], sequence[i - 1]) << "tile " << i;
  EXPECT_EQ(std::set<int>(sequence.begin(), sequence.end()).size(), 3u) << "every kind comes up";
}

TEST_F(RunnerFixture, SpeedViewAndHumFollowTheButton) {
  Camera* cam = world.FindWithTag("MainCamera")->GetComponent<Camera>();
  auto* hum = runner->gameObject()->GetComponent<AudioSource>();
  Frames(1);
  // Held: up to full speed, the view widening toward 80.
  Input::Feed(InputEvent::MouseDown(vec2(10, 10)));
  Frames(600);
  EXPECT_FLOAT_EQ(runner->speed, 1.0f);
  EXPECT_GT(cam->fieldOfView, 60.0f);
  EXPECT_LE(cam->fieldOfView, 80.0f);
  EXPECT_FLOAT_EQ(hum->Pitch(), 3.0f) << "the highest hum";
  EXPECT_FLOAT_EQ(hum->Volume(), 0.5f);
  // A frame moves it by its speed, however long the frame.
  const float z = runner->transform().Position().z;
  Frames(1, 0.25);
  EXPECT_NEAR(runner->transform().Position().z - z, 1.0f, 1e-4);
  // Let go: it coasts down to a stop, never below, the view narrowing as it slows.
  const float wide = cam->fieldOfView;
  Input::Feed(InputEvent::MouseUp(vec2(10, 10)));
  Frames(60 * 30);
  EXPECT_FLOAT_EQ(runner->speed, 0.0f);
  EXPECT_LT(cam->fieldOfView, wide - 5);
  EXPECT_GE(cam->fieldOfView, 60.0f);
  EXPECT_FLOAT_EQ(hum->Pitch(), 1.25f) << "the lowest hum";
}

TEST(RunnerTiles, OneTemplateLaysOneTileAndNeverHangs) {
  World world;
  world.CreateObject("PoolManager")->AddComponent<PoolManager>();
  GameObject* only = world.CreateTemplate("Only");
  GameObject* go = world.CreateObject("Runner");
  auto* r = go->AddComponent<Runner>();
  r->Tiles = {only};
  world.Frame(1.0 / 60);
  world.Frame(1.0 / 60);
  EXPECT_EQ(r->ZPos(), 50.0f) << "the first tile, then no second of the same kind";
}

}  // namespace
