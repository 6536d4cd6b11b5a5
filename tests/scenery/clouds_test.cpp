// The cloud layer: the layer riding with the camera, the producer's rhythm, the
// drift and the removal past -108, and the producer's operations kept for the scene.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "scenery/cloud.h"
#include "scenery/cloud_animator.h"
#include "scenery/cloud_manager.h"

using namespace eng;

namespace {

// Runs the cloud producer and its clouds in a world stepped at 60 frames a second. SetUp makes a
// cloud template, a layer and a producer object under it; clouds are children of that object, so
// Clouds() finds them by walking its children. A test either lets the producer's rhythm run or
// adds it disabled and calls one operation by hand. Seeding the generator first makes the random
// sizes, speeds and gaps repeat from run to run.
struct CloudFixture : ::testing::Test {
  World world;
  GameObject* prefab = nullptr;
  GameObject* layer = nullptr;
  GameObject* animatorObject = nullptr;
  CloudAnimator* animator = nullptr;

  void SetUp() override {
    Random::Seed(3);
    world.GetSystem<TweenSystem>();
    prefab = world.CreateTemplate("Cloud");
    prefab->transform().SetLocalPosition(vec3(64, 0, 0));
    prefab->transform().SetLocalScale(vec3(170));
    prefab->AddComponent<Cloud>();
    layer = world.CreateObject("Clouds");
    animatorObject = world.CreateObject("CloudAnimator", layer);
    animatorObject->transform().SetLocalPosition(vec3(0, 14, 290));
  }
  // The producer, started or not (a disabled component never starts its rhythm).
  void AddAnimator(bool running) {
    animator = animatorObject->AddComponent<CloudAnimator>();
    animator->CloudPrefab = prefab;
    animator->SetEnabled(running);
  }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) world.Frame(1.0 / 60);
  }
  // Looks only at direct children and skips those without a Cloud. The pointers are raw and hold
  // only until a frame or a clearing removes clouds, so call it again after either.
  std::vector<Cloud*> Clouds() {
    std::vector<Cloud*> out;
    for (Transform* c : animatorObject->transform().Children())
      if (auto* cl = c->gameObject()->GetComponent<Cloud>()) out.push_back(cl);
    return out;
  }
};

TEST_F(CloudFixture, LayerKeepsItsPlaceFromTheCameraEveryPhysicsStep) {
  GameObject* cam = world.CreateObject("Main Camera");
  auto* m = layer->AddComponent<CloudManager>();
  m->Camera = cam;
  for (vec3 at : {vec3(4, 9.5f, -13), vec3(-8, 12, 400)}) {
    cam->transform().SetPosition(at);
    // Two frames, 1/30 s, leave time for a physics step after the camera has moved. The layer
    // takes the camera's y, keeps x at 0 and lies 125 behind in z: -13 gives -138 and 400 gives
    // 275.
    Frame(2);
    const vec3 p = layer->transform().Position();
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, at.y);
    EXPECT_FLOAT_EQ(p.z, at.z - 125);
  }
}

TEST_F(CloudFixture, SetParamsSizesDropsAndSetsTheDrift) {
  struct Case {
    bool big;
    float speed, adder, scale;
  } cases[] = {{true, 5, 0, 170}, {false, 20, -8, 100}, {false, 12.5f, -3, 100}};
  for (const Case& c : cases) {
    GameObject* go = world.Instantiate(prefab, animatorObject);
    // Read before SetParams, because the third argument is added to the current height: -8 puts
    // the cloud 8 units below where it began.
    const float y0 = go->transform().Position().y;
    EXPECT_EQ(go->GetComponent<Cloud>()->SetParams(c.big, c.speed, c.adder), go);
    EXPECT_FLOAT_EQ(go->transform().LocalScale().x, c.scale);
    EXPECT_FLOAT_EQ(go->transform().Position().y, y0 + c.adder);
    EXPECT_FLOAT_EQ(go->GetComponent<Cloud>()->Speed(), c.speed);
  }
}

TEST_F(CloudFixture, DriftsAlongItsOwnMinusXAndGoesOnlyOncePastMinus108) {
  GameObject* go = world.Instantiate(prefab, animatorObject);
  Cloud* c = go->GetComponent<Cloud>();
  c->SetParams(false, 12, 0);
  const vec3 start = go->transform().LocalPosition();
  // Sixty frames are one second. The tolerance of 0.05 is less than a single frame's drift of 0.2,
  // so a frame skipped or counted twice would fail.
  Frame(60);
  EXPECT_NEAR(go->transform().LocalPosition().x, start.x - 12, 0.05f) << "12 units in a second";
  EXPECT_FLOAT_EQ(go->transform().LocalPosition().z, start.z);

  // Exactly at -108 it stays; the first frame below, it goes.
  Ref<GameObject> handle(go);
  // Speed 0 keeps the drift from carrying the cloud over the limit, so only the positions set by
  // hand decide. The handle is checked instead of go, which dangles once the cloud is destroyed.
  c->SetParams(true, 0, 0);
  go->transform().SetLocalPosition(vec3(Cloud::kRemoveBelowX, 0, 0));
  Frame(3);
  ASSERT_TRUE(handle);
  go->transform().SetLocalPosition(vec3(Cloud::kRemoveBelowX - 0.001f, 0, 0));
  Frame();
  EXPECT_FALSE(handle);
}

// Records each cloud's time and speed on the frame it first appears, then turns the waits into
// distances.
TEST_F(CloudFixture, RhythmLeavesFifteenOrThirtyUnitsBetweenClouds) {
  AddAnimator(true);
  struct Birth {
    double t;
    float speed;
  };
  std::vector<Birth> births;
  std::vector<Ref<GameObject>> seen;
  int big = 0, small = 0;
  // Forty seconds of frames, enough for more than ten births, both sizes and both gaps.
  for (int f = 0; f < 60 * 40; ++f) {
    Frame();
    for (Cloud* c : Clouds()) {
      Ref<GameObject> r(c->gameObject());
      if (std::find(seen.begin(), seen.end(), r) != seen.end()) continue;
      seen.push_back(r);
      births.push_back({Time::GameTime(), c->Speed()});
      EXPECT_GE(c->Speed(), 5.0f);
      EXPECT_LE(c->Speed(), 20.0f);
      (c->transform().LocalScale().x == 100.0f ? small : big)++;
    }
  }
  ASSERT_GT(births.size(), 10u);
  EXPECT_GT(big, 0);
  EXPECT_GT(small, 0);
  int fifteen = 0, thirty = 0;
  for (size_t i = 0; i + 1 < births.size(); ++i) {
    // The wait is measured by how far the earlier cloud drifts in it: at speed 10, a wait of 1.5 s
    // is 15 units and 3 s is 30. Births are seen only at frame ends, so the gap may be off by one
    // frame's drift, here about 0.17.
    const double gap = (births[i + 1].t - births[i].t) * births[i].speed;
    const double slack = births[i].speed / 60.0 + 1e-3;  // a frame of drift
    if (std::abs(gap - 15) <= slack) ++fifteen;
    else if (std::abs(gap - 30) <= slack) ++thirty;
    else ADD_FAILURE() << "cloud " << i << " then the next after " << gap << " units";
  }
  EXPECT_GT(fifteen, 0);
  EXPECT_GT(thirty, 0);
  // Clouds past -108 went on their own: the live ones all lie in the row.
  for (Cloud* c : Clouds()) EXPECT_GE(c->transform().LocalPosition().x, Cloud::kRemoveBelowX);
}

TEST_F(CloudFixture, RowFillsFromTheLeftEndAfterClearingTheOldOne) {
  AddAnimator(false);
  world.Instantiate(prefab, animatorObject);
  for (int round = 0; round < 5; ++round) {
    // No frame runs before the children are read, so the call itself must take the old clouds out,
    // the stray one above included. Otherwise the count would grow with each round.
    animator->random_produce_clouds();
    const auto clouds = Clouds();
    ASSERT_GE(clouds.size(), 5u);
    ASSERT_LE(clouds.size(), 10u);
    float x = -85;
    for (size_t i = 0; i < clouds.size(); ++i) {
      const vec3 p = clouds[i]->transform().LocalPosition();
      if (i == 0) EXPECT_FLOAT_EQ(p.x, -85);
      else {
        EXPECT_GE(p.x - x, 10);
        EXPECT_LE(p.x - x, 19);
      }
      // The right end is a limit of its own: ten clouds at the widest gap of 19 would end at -85 +
      // 9 * 19 = 86, just outside.
      EXPECT_LT(p.x, 85);
      EXPECT_TRUE(p.y == -7 || p.y == -1) << p.y;
      EXPECT_FLOAT_EQ(p.z, 0);
      x = p.x;
    }
  }
}

TEST_F(CloudFixture, UncalledRoutinesMoveAsWritten) {
  AddAnimator(false);
  Component* host = animator;
  // The producer is disabled, so its own rhythm adds nothing and exactly one cloud is expected.
  host->StartRoutine(animator->SpawnAndDestroy());
  Frame();
  auto clouds = Clouds();
  ASSERT_EQ(clouds.size(), 1u);
  Ref<GameObject> one(clouds[0]->gameObject());
  Frame(5 * 60);
  EXPECT_LT(one->transform().Position().x, 110);
  EXPECT_GT(one->transform().Position().x, -110);
  // Brings the total to 606 frames, 10.1 s, so the removal after 10 s has a few frames to spare.
  Frame(5 * 60 + 5);
  EXPECT_FALSE(one) << "gone after 10 s";

  host->StartRoutine(animator->Ready2());
  Frame(3);
  EXPECT_NEAR(animatorObject->transform().Position().x, 90, 1e-3);
  // Moves the object away to show that the routine is still running: a single placement would
  // leave it at 0.
  animatorObject->transform().SetPosition(vec3(0, 0, 0));
  Frame(2);
  EXPECT_NEAR(animatorObject->transform().Position().x, 90, 1e-3) << "every frame, again";
}

}  // namespace
