// Gold patterns built from their coin places, and the general object pool.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "gold/coin_pattern_builder.h"
#include "demo/pool_manager.h"

using eng::GameObject;
using eng::vec3;

// The world owns all objects made here, so tests keep plain pointers and delete nothing.
class GoldTest : public ::testing::Test {
 protected:
  eng::World world;
  GameObject* coin = nullptr;
  void SetUp() override {
    coin = world.CreateTemplate("Coin");
    coin->SetTag("Gold");
  }
  // Only sets the builder up; no coins exist until the test calls Build().
  CoinPatternBuilder* Pattern(std::vector<CoinPlace> places, float spacing) {
    GameObject* root = world.CreateObject("Pattern");
    root->SetTag("GoldPattern");
    auto* b = root->AddComponent<CoinPatternBuilder>();
    b->CoinPlaces = std::move(places);
    b->DistanceBetweenCoins = spacing;
    b->CoinPrefab = coin;
    return b;
  }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) world.Frame(1.0 / 60);
  }
};

TEST_F(GoldTest, CoinsStandInTheirLanesOneSpacingApart) {
  struct Case {
    int place;
    float x;
  };
  // Lanes are 4 apart with place 2 in the middle, x = (place - 2) * 4, so place 0 gives -8 and
  // place 4 gives 8. Places outside 0 to 4, here 5 and -1, fall back to the middle.
  const Case lanes[] = {{0, -8}, {1, -4}, {2, 0}, {3, 4}, {4, 8}, {5, 0}, {-1, 0}};
  std::vector<CoinPlace> places;
  // Every place gets its own height, from 0 for place -1 to 3 for place 5, so a coin given
  // another's height would show.
  for (const Case& c : lanes) places.push_back({c.place, 0.5f * float(c.place + 1)});
  CoinPatternBuilder* b = Pattern(places, 2);
  b->Build();
  ASSERT_EQ(b->transform().ChildCount(), int(std::size(lanes)));
  for (int i = 0; i < int(std::size(lanes)); ++i) {
    SCOPED_TRACE(lanes[i].place);
    eng::Transform* c = b->transform().GetChild(i);
    EXPECT_TRUE(c->gameObject()->CompareTag("Gold"));
    // Children keep the order of the places, and each stands one spacing further towards negative
    // z: with a spacing of 2, coin 3 is at z -6.
    EXPECT_EQ(c->LocalPosition(), vec3(lanes[i].x, places[size_t(i)].up_distance, -2.0f * float(i)));
    EXPECT_NEAR(eng::Angle(c->Rotation(), eng::AngleAxis(180, eng::kUp)), 0, 1e-3f);
  }
}

TEST_F(GoldTest, BuildAddsToWhatIsThereAndRemoveClearsIt) {
  CoinPatternBuilder* empty = Pattern({}, 2);
  empty->Build();
  EXPECT_EQ(empty->transform().ChildCount(), 0);

  CoinPatternBuilder* b = Pattern({{1, 0}, {2, 0}, {3, 0}}, 2);
  b->Build();
  b->Build();
  // Three places built twice make six coins, since Build() does not clear first.
  EXPECT_EQ(b->transform().ChildCount(), 6);
  b->Remove();
  // Checked with no frame in between: the children must be gone as soon as Remove() returns.
  EXPECT_EQ(b->transform().ChildCount(), 0);
}

class PoolTest : public GoldTest {
 protected:
  PoolManager* pool = nullptr;
  GameObject* tile = nullptr;
  GameObject* cam = nullptr;
  void SetUp() override {
    // The override hides the base version, so it must be called by hand or `coin` would stay null.
    GoldTest::SetUp();
    cam = world.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<eng::Camera>();
    pool = world.CreateObject("Pool")->AddComponent<PoolManager>();
    tile = world.CreateTemplate("Tile");
    Frame();
  }
  // Pools are looked up by the instance id of their template.
  int Key() const { return int(tile->InstanceId()); }
};

TEST_F(PoolTest, ASecondPoolForOneTemplateAddsNothing) {
  ASSERT_EQ(PoolManager::Instance(), pool);
  pool->CreatePool(tile, 2);
  pool->CreatePool(tile, 5);
  ASSERT_EQ(pool->pool.size(), 1u);
  // Still the 2 copies of the first call; the 5 asked for later are ignored.
  EXPECT_EQ(pool->pool[Key()].size(), 2u);
  for (auto& r : pool->pool[Key()]) EXPECT_FALSE(r->ActiveSelf());
}

TEST_F(PoolTest, CopiesComeRoundInTurnPlacedAndSwitchedOn) {
  pool->CreatePool(tile, 2);
  GameObject* first = pool->Reuse(Key(), vec3(0, 0, 10), eng::kIdentityQuat);
  GameObject* second = pool->Reuse(Key(), vec3(0, 0, 20), eng::AngleAxis(90, eng::kUp));
  ASSERT_NE(first, second);
  EXPECT_TRUE(second->ActiveSelf());
  EXPECT_EQ(second->transform().Position(), vec3(0, 0, 20));
  GameObject* third = pool->Reuse(Key(), vec3(1, 0, 30), eng::kIdentityQuat);
  // With two copies the third request wraps round to the first.
  EXPECT_EQ(third, first);  // still in use or not, its turn has come
  EXPECT_EQ(first->transform().Position(), vec3(1, 0, 30));
  // Switching the first copy off does not move it up the queue: the second is next, although it is
  // still on.
  first->SetActive(false);
  EXPECT_EQ(pool->Reuse(Key()), second);  // where it stands
  EXPECT_EQ(second->transform().Position(), vec3(0, 0, 20));
  EXPECT_EQ(pool->Reuse(12345), nullptr);  // no such pool
}

TEST_F(PoolTest, CopiesMoreThan25BehindTheCameraGoOff) {
  pool->CreatePool(tile, 2);
  // The line lies at z 100 - 25 = 75. A copy exactly on it stays and one at 74.99 goes. Only z
  // counts: with the camera 5 higher, the straight distance to the first copy is about 25.5, yet
  // it stays on.
  cam->transform().SetPosition(vec3(0, 5, 100));
  GameObject* atLine = pool->Reuse(Key(), vec3(0, 0, 75), eng::kIdentityQuat);
  GameObject* past = pool->Reuse(Key(), vec3(0, 0, 74.99f), eng::kIdentityQuat);
  // Reuse() switched both copies on; the check against the camera happens during the frame.
  Frame();
  EXPECT_TRUE(atLine->ActiveSelf());
  EXPECT_FALSE(past->ActiveSelf());
}
