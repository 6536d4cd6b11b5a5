// What a recycled segment carries on the road: vehicles in other lanes than the last
// one, parked cars only in the outer lanes, gold patterns spaced apart and joined up
// lane by lane, and pick-ups at their heights, never on top of one another.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>

#include "content/gold_patterns.h"
#include "content/traffic_content.h"
#include "gold/coin_pattern_builder.h"
#include "traffic/car_controller.h"
#include "world_fixture.h"

using eng::GameObject;
using eng::Transform;
using eng::vec3;

class PlacementTest : public WorldFixture {
 protected:
  struct Chances {
    float car = 0, bus = 0, tanker = 0, gold = 0, nitro = 0, exploder = 0, air = 0, parking = 0;
  } chances;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LoadGoldPatterns("content/gold_patterns.json", error)) << error;
    WorldFixture::SetUp();
  }

  void Build(eng::World& w) override {
    WorldFixture::Build(w);
    TrafficContent t = BuildTrafficContent(w);
    GameManager* g = GameManager::Instance();
    g->carArray = t.cars;
    g->busArray = t.buses;
    g->tankerArray = t.tankers;
    g->goldPatternPrefabs = t.goldPatterns;
    g->nitroPrefab = t.nitro;
    g->ExploderPrefab = t.exploder;
    g->carFrequency = chances.car;
    g->BusFrequency = chances.bus;
    g->TankerFrequency = chances.tanker;
    g->goldFrequency = chances.gold;
    g->nitroFrequency = chances.nitro;
    g->ExploderFrequency = chances.exploder;
    g->airElementFrequency = chances.air;
    g->StoppingCarFrequency = chances.parking;
    g->SetCarSpeed(20);
  }

  GameObject* Rear() { return gm().ListPath()[size_t(gm().ListPathIndex())].Get(); }
  // Moves the camera past the rearmost segment: one recycle on the next frame.
  void Recycle() {
    MoveCamera(Rear()->transform().Position().z + 16.0f);
    Frame();
  }

  // A bare segment at z with lane anchors at the given local positions.
  GameObject* BareSegment(float z, std::initializer_list<vec3> anchors) {
    GameObject* s = world.CreateObject("Bare");
    s->transform().SetPosition(vec3(0, 0, z));
    for (const vec3& a : anchors) {
      GameObject* anchor = world.CreateObject("Lane", s);
      anchor->SetTag("Path");
      anchor->transform().SetLocalPosition(a);
    }
    return s;
  }
  std::vector<GameObject*> Tagged(const GameObject* parent, const char* tag) {
    std::vector<GameObject*> out;
    for (Transform* c : parent->transform().Children())
      if (c->gameObject()->CompareTag(tag)) out.push_back(c->gameObject());
    return out;
  }
};

TEST_F(PlacementTest, VehiclesPlacedOneAfterAnotherNeverShareALane) {
  struct Case {
    float car, bus, tanker;
  };
  for (const Case c : {Case{1, 1, 1}, Case{1, 0, 0}, Case{0, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << "car " << c.car << " bus " << c.bus << " tanker " << c.tanker);
    chances.car = c.car, chances.bus = c.bus, chances.tanker = c.tanker;
    Start();
    std::set<const GameObject*> known;
    std::vector<vec3> placed;  // where each new vehicle stood, in the order placed
    for (int i = 0; i < 30; ++i) {
      Recycle();
      std::set<const GameObject*> now;
      for (Transform* v : holder("ActiveCarManager")->transform().Children()) {
        now.insert(v->gameObject());
        if (!known.count(v->gameObject())) placed.push_back(v->Position());
      }
      known = now;
    }
    const size_t perSegment = size_t(c.car + c.bus + c.tanker);
    ASSERT_EQ(placed.size(), 30 * perSegment);
    for (size_t i = 1; i < placed.size(); ++i) EXPECT_NE(placed[i].x, placed[i - 1].x) << "vehicle " << i;
    for (const vec3& p : placed) EXPECT_NEAR(p.y, 1.0f, 0.05f);  // a unit above its anchor, dropping
  }
}

TEST_F(PlacementTest, OnlyCarsInTheOuterLanesAreParked) {
  chances.car = chances.bus = chances.tanker = 1;
  chances.parking = 1;
  Start();
  int parked = 0, driving = 0;
  std::set<const GameObject*> known;
  for (int i = 0; i < 30; ++i) {
    Recycle();
    std::set<const GameObject*> now;
    int step = 0;  // 0: the car, 1: the bus, 2: the tanker
    for (Transform* v : holder("ActiveCarManager")->transform().Children()) {
      now.insert(v->gameObject());
      if (known.count(v->gameObject())) continue;  // placed earlier; a crash may have turned it since
      auto* car = v->gameObject()->GetComponent<CarController>();
      const float x = v->Position().x;
      SCOPED_TRACE(step);
      // The car turns like a car; the bus and tanker slower.
      EXPECT_FLOAT_EQ(car->turnTime, gm().turnTime * (step == 0 ? 3.0f : 5.0f));
      if (step++ > 0) {
        EXPECT_FALSE(car->IsParked());
      }
      if (car->IsParked()) {
        ++parked;
        EXPECT_EQ(std::fabs(x), 8.0f);
        EXPECT_EQ(car->speed, 0);
        EXPECT_EQ(v->LocalScale(), CarController::kCarScale);
        // Across the lane, nose toward the middle of the road.
        EXPECT_NEAR((v->Rotation() * eng::kForward).x, x > 0 ? -1.0f : 1.0f, 1e-3f);
      } else {
        ++driving;
        EXPECT_EQ(car->speed, gm().GetCarSpeed());
        // A car in an outer lane always parks at this chance.
        if (step == 1) {
          EXPECT_LT(std::fabs(x), 8.0f);
        }
      }
    }
    known = now;
  }
  EXPECT_GT(parked, 0);
  EXPECT_GT(driving, 0);
}

// A car slot gives a car, the bus slot a bus, the tanker slot a tanker, however many
// of each have been retired into the holder; so the mix stays what the chances say and
// the vehicles in the game stop growing once each kind has enough.
TEST_F(PlacementTest, EachSlotTakesBackOnlyItsOwnKindAndTheVehiclesStayBounded) {
  chances.car = chances.bus = chances.tanker = 1;
  Start();
  std::set<const GameObject*> known;
  auto vehicles = [&] {
    return holder("ActiveCarManager")->transform().ChildCount() + holder("UnactiveCarManager")->transform().ChildCount();
  };
  int warm = 0;
  for (int i = 0; i < 240; ++i) {
    Recycle();
    std::set<const GameObject*> now;
    const char* kinds[] = {"Car", "Bus", "Tanker"};
    int slot = 0;
    for (Transform* v : holder("ActiveCarManager")->transform().Children()) {
      now.insert(v->gameObject());
      if (known.count(v->gameObject())) continue;
      ASSERT_LT(slot, 3);
      EXPECT_EQ(v->gameObject()->Tag(), kinds[slot]) << "segment " << i << " slot " << slot;
      EXPECT_EQ(v->LocalScale(), slot == 0 ? CarController::kCarScale : CarController::kBigScale);
      ++slot;
    }
    known = now;
    if (i == 40) warm = vehicles();
  }
  EXPECT_LE(vehicles(), warm) << "the vehicles grow with the length of the game";
}

TEST_F(PlacementTest, PickUpsStandAtTheirHeightsWhateverTheAnchor) {
  struct Case {
    float air;
    float exploderY;
  };
  for (const Case c : {Case{0, 1.3f}, Case{1, 7.61f}}) {
    SCOPED_TRACE(c.air);
    chances.nitro = chances.exploder = 1;
    chances.air = c.air;
    Start();
    for (int i = 0; i < 4; ++i) Recycle();  // four of the five segments
    int nitros = 0, exploders = 0;
    for (GameObject* n : world.FindGameObjectsWithTag("Nitro")) {
      ++nitros;
      EXPECT_FLOAT_EQ(n->transform().Position().y, 0.7f);
    }
    for (GameObject* e : world.FindGameObjectsWithTag("Exploder")) {
      ++exploders;
      EXPECT_NEAR(e->transform().Position().y, c.exploderY, 1e-4f);
    }
    EXPECT_EQ(nitros, 4);
    EXPECT_EQ(exploders, 4);
  }
}

TEST_F(PlacementTest, APickUpTakesACoinsPlaceAndNeverLandsOnAnotherPickUp) {
  chances.nitro = 1;
  Start();
  // A row in place 0 (world x = +8 once laid) with a coin every 5: coin 1 lies over the anchor.
  GameObject* seg = BareSegment(50, {vec3(8, 0, 5)});
  GameObject* pattern = GameManagerProbe::GetRandomGoldPattern(gm(), 0);
  ASSERT_NE(pattern, nullptr);
  auto* b = pattern->GetComponent<CoinPatternBuilder>();
  b->Remove();
  b->CoinPlaces = {{0, 0}, {0, 0}, {0, 0}};
  b->DistanceBetweenCoins = 5;
  b->Build();
  pattern->transform().SetRotation(eng::AngleAxis(180, eng::kUp));
  pattern->transform().SetParent(&seg->transform(), true);
  pattern->transform().SetLocalPosition(vec3(0, 1.5f, 0));
  GameObject* covered = pattern->transform().GetChild(1)->gameObject();
  ASSERT_NEAR(eng::Distance(covered->transform().Position(), vec3(8, 1.5f, 55)), 0, 1e-4f);

  GameManagerProbe::DressTraffic(gm(), seg);
  ASSERT_EQ(Tagged(seg, "Nitro").size(), 1u);
  EXPECT_NEAR(eng::Distance(Tagged(seg, "Nitro")[0]->transform().Position(), vec3(8, 0.7f, 55)), 0, 1e-4f);
  EXPECT_FALSE(covered->ActiveSelf());
  EXPECT_TRUE(pattern->transform().GetChild(0)->gameObject()->ActiveSelf());
  EXPECT_TRUE(pattern->transform().GetChild(2)->gameObject()->ActiveSelf());

  // Every probe now finds the nitro: after the re-picks nothing more is placed.
  GameManagerProbe::DressTraffic(gm(), seg);
  EXPECT_EQ(Tagged(seg, "Nitro").size(), 1u);
}

TEST_F(PlacementTest, GoldPatternsKeepTheirDistance) {
  struct Case {
    float gold;
    float nearest;  // no two successive patterns closer than this
  };
  for (const Case c : {Case{0, 100}, Case{1, 80}}) {
    SCOPED_TRACE(c.gold);
    chances.gold = c.gold;
    settings.goldPatterns = 40;
    Start();
    std::vector<vec3> spots{gm().LastGoldPos()};
    int placed = 0;
    for (int i = 0; i < 60; ++i) {
      GameObject* seg = Rear();
      Recycle();
      if (gm().LastGoldPos() != spots.back()) spots.push_back(gm().LastGoldPos());
      const std::vector<GameObject*> laid = Tagged(seg, "GoldPattern");
      if (laid.empty()) continue;
      ++placed;
      // The next pattern joins up with the lane this one ends in.
      EXPECT_EQ(gm().LastLane(), laid[0]->GetComponent<CoinPatternBuilder>()->CoinPlaces.back().place);
    }
    ASSERT_GE(spots.size(), 5u);
    EXPECT_GT(placed, 0);
    for (size_t i = 1; i < spots.size(); ++i) EXPECT_GT(eng::Distance(spots[i], spots[i - 1]), c.nearest);
    // Every placed pattern sits on its segment's own origin, raised by 1.5, turned to run ahead.
    for (GameObject* p : world.FindGameObjectsWithTag("GoldPattern")) {
      if (!p->transform().Parent()) continue;  // left behind, waiting to go back to the pool
      EXPECT_NEAR(eng::Distance(p->transform().LocalPosition(), vec3(0, 1.5f, 0)), 0, 1e-4f);
      EXPECT_NEAR(eng::Angle(p->transform().Rotation(), eng::AngleAxis(180, eng::kUp)), 0, 0.2f);
    }
  }
}

TEST_F(PlacementTest, ConsecutivePatternsJoinUpByPoolOrder) {
  Start();
  GameObject* pool = holder("GoldPatternPool");
  while (pool->transform().ChildCount() > 0) world.DestroyImmediate(pool->transform().GetChild(0)->gameObject());
  EXPECT_EQ(GameManagerProbe::GetRandomGoldPattern(gm(), 2), nullptr);  // empty pool: none

  const int starts[] = {4, 0, 2};
  for (int s : starts) {
    GameObject* p = world.CreateObject("P", pool);
    p->SetTag("GoldPattern");
    p->AddComponent<CoinPatternBuilder>()->CoinPlaces = {{s, 0}, {3, 0}};
    p->SetActive(false);
  }
  struct Case {
    int last;
    int expectedStart;
  };
  // The first in pool order within one lane of the last one; else the pool's first.
  for (const Case c : {Case{1, 0}, Case{3, 4}, Case{2, 2}, Case{-5, 4}}) {
    SCOPED_TRACE(c.last);
    GameObject* p = GameManagerProbe::GetRandomGoldPattern(gm(), c.last);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetComponent<CoinPatternBuilder>()->CoinPlaces.front().place, c.expectedStart);
    EXPECT_TRUE(p->ActiveSelf());
    p->SetActive(false);
  }
}

TEST_F(PlacementTest, ASegmentWithAnchorsInOneLaneGetsNoVehicle) {
  chances.car = chances.bus = chances.tanker = 1;
  Start();
  for (auto anchors : {std::vector<vec3>{}, std::vector<vec3>{vec3(4, 0, -5), vec3(4, 0, 5)}}) {
    GameObject* seg = world.CreateObject("OneLane");
    seg->transform().SetPosition(vec3(0, 0, 30));
    for (const vec3& a : anchors) {
      GameObject* anchor = world.CreateObject("Lane", seg);
      anchor->SetTag("Path");
      anchor->transform().SetLocalPosition(a);
    }
    const int before = holder("ActiveCarManager")->transform().ChildCount();
    GameManagerProbe::DressTraffic(gm(), seg);  // returns: no endless re-pick
    EXPECT_EQ(holder("ActiveCarManager")->transform().ChildCount(), before);
  }
}

TEST_F(PlacementTest, ARetiredVehicleIsResetToDriveAgain) {
  Start();
  MoveCamera(100);  // line at 85
  GameObject* car = world.Instantiate(gm().carArray[0].Get(), holder("ActiveCarManager"));
  car->SetActive(true);
  car->transform().SetPosition(vec3(0, 1, 60));
  car->transform().SetRotation(eng::AngleAxis(70, eng::kUp));  // turned by a crash
  auto* c = car->GetComponent<CarController>();
  c->stopMoving = true;
  c->IsDead = true;
  Frame();
  EXPECT_EQ(car->transform().Parent(), &holder("UnactiveCarManager")->transform());
  EXPECT_FALSE(car->ActiveSelf());
  EXPECT_FALSE(c->stopMoving);
  EXPECT_FALSE(c->IsDead);
  EXPECT_NEAR(eng::Angle(car->transform().Rotation(), eng::kIdentityQuat), 0, 1e-3f);
}
