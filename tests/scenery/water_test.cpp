// Water: the pace of its animation, and the river that crosses some segments.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/core/world.h"
#include "scenery/river_crossing.h"
#include "scenery/water_anim_speed.h"

using namespace eng;

namespace {

struct WaterFixture : ::testing::Test {
  World world;
  // Steps are a fixed 1/60 s, so 60 frames make one second of animation whatever the machine's
  // speed.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0 / 60);
  }
  // Water whose ripple slides 10 units in its 10 s looping clip "flow", played by a
  // state of another name.
  GameObject* Water(float multiplier, WaterAnimSpeed** out = nullptr) {
    GameObject* water = world.CreateObject("Water");
    // The child's name must match the one the clip moves and the one RippleX looks up.
    world.CreateObject("Ripple", water);
    auto clip = std::make_shared<AnimationClip>("flow", true);
    clip->Position("Ripple", {{0, vec3(0)}, {10, vec3(10, 0, 0)}});
    auto ac = std::make_shared<AnimatorController>();
    ac->AddState("River", clip);
    water->AddComponent<Animator>(ac);
    auto* w = water->AddComponent<WaterAnimSpeed>();
    w->speedMultiplier = multiplier;
    if (out) *out = w;
    return water;
  }
  static float RippleX(GameObject* water) { return water->transform().Find("Ripple")->LocalPosition().x; }
};

TEST_F(WaterFixture, TheDefaultClipPlaysAtTheMultiplier) {
  WaterAnimSpeed* slowSpeed = nullptr;
  GameObject* normal = Water(1.0f);
  GameObject* slow = Water(0.5f, &slowSpeed);
  GameObject* still = Water(0.0f);
  // 121 frames are about 2.02 s. At one unit per second the full pace gives about 2 units and half
  // pace about 1; the tolerance of 0.05 covers a frame or two.
  Frames(121);
  // The name reported is the clip's, not that of the state "River" playing it.
  EXPECT_EQ(slowSpeed->AnimState(), "flow");
  EXPECT_NEAR(RippleX(normal), 2.0f, 0.05f);
  EXPECT_NEAR(RippleX(slow), 1.0f, 0.05f);
  EXPECT_NEAR(RippleX(still), 0.0f, 1e-5f);
  // A new pace takes hold from the next frame.
  slowSpeed->speedMultiplier = 2.0f;
  const float before = RippleX(slow);
  // One second at double pace adds 2 units to where the ripple stood, so the change of speed must
  // not restart the clip.
  Frames(60);
  EXPECT_NEAR(RippleX(slow) - before, 2.0f, 0.05f);
}

TEST_F(WaterFixture, SomeSegmentsCarryTheRiverAndAMovedSegmentChoosesAgain) {
  GameObject* seg = world.CreateObject("Path");
  GameObject* river = world.CreateObject("River", seg);
  // The water is a child of the object with the component, so hiding it leaves the component's own
  // object active to show it again.
  GameObject* water = world.CreateObject("Water", river);
  auto* rc = river->AddComponent<RiverCrossing>();
  rc->water = water;
  int wet = 0, runs = 0, longest = 0;
  for (int i = 0; i < 1000; ++i) {
    const bool has = rc->CarriesRiver(20.0f * float(i));
    EXPECT_EQ(has, rc->CarriesRiver(20.0f * float(i) + 0.3f)) << "a tilted segment sits a hair off its place";
    if (i < 3) {
      EXPECT_FALSE(has) << "dry land at the start";
    }
    wet += has;
    runs = has ? runs + 1 : 0;
    longest = std::max(longest, runs);
  }
  // Between 12 and 28 percent of the 1000 segments may be wet, and no more than two in a row.
  EXPECT_GT(wet, 120);
  EXPECT_LT(wet, 280);
  EXPECT_LE(longest, 2) << "rivers stay a surprise";

  // Zero stands for not found yet. The search starts at segment 3, so a position found is at least
  // 60 and can't be mistaken for it.
  float wetZ = 0, dryZ = 0;
  for (int i = 3; i < 100 && (wetZ == 0 || dryZ == 0); ++i) (rc->CarriesRiver(20.0f * i) ? wetZ : dryZ) = 20.0f * i;
  // Wet, dry, then wet again: the same object must hide its water and also bring it back, each
  // time within one frame of the move.
  for (float z : {wetZ, dryZ, wetZ}) {
    seg->transform().SetPosition(vec3(0, 0, z));
    Frames(1);
    EXPECT_EQ(water->ActiveSelf(), z == wetZ) << z;
  }
}

}  // namespace
