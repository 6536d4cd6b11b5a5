// The road ring: its layout, the strict recycle line, one recycle a frame, the pools'
// invariants, the gold patterns' return and the vehicles' retirement.
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/app/log.h"
#include "engine/render/mesh_renderer.h"
#include "world_fixture.h"

using eng::GameObject;
using eng::Transform;
using eng::vec3;

namespace {

int CountTagged(const GameObject* parent, const char* tag) {
  int n = 0;
  for (Transform* c : parent->transform().Children()) n += c->gameObject()->CompareTag(tag) ? 1 : 0;
  return n;
}

bool AllInactive(const GameObject* holder) {
  for (Transform* c : holder->transform().Children())
    if (c->gameObject()->ActiveSelf()) return false;
  return true;
}

}  // namespace

class RoadTest : public WorldFixture {
 protected:
  float Z(const GameObject* go) { return go->transform().Position().z; }
  GameObject* Segment(int i) { return gm().ListPath()[size_t(i)].Get(); }
  int SegmentCount() { return int(gm().ListPath().size()); }

  // Segments in the ring's order, rearmost first, must lie one length apart.
  void ExpectContiguousRing() {
    const int n = SegmentCount();
    const float size = gm().ZPathSize();
    for (int k = 1; k < n; ++k) {
      GameObject* prev = Segment((gm().ListPathIndex() + k - 1) % n);
      GameObject* next = Segment((gm().ListPathIndex() + k) % n);
      EXPECT_NEAR(Z(next) - Z(prev), size, 1e-3f) << "ring broken at step " << k;
    }
  }

  // Every pooled land element is inactive, and none is lost or duplicated.
  void ExpectLandElementsConserved() {
    GameObject* pool = holder("TreeAndRockManager");
    EXPECT_TRUE(AllInactive(pool));
    int onRoad = 0;
    for (int i = 0; i < SegmentCount(); ++i) {
      const int here = CountTagged(Segment(i), "LandElement");
      EXPECT_LE(here, 6);
      onRoad += here;
    }
    EXPECT_EQ(onRoad + pool->transform().ChildCount(), settings.initialPathNumber * 6 + 6);
  }
};

TEST_F(RoadTest, RingHasItsSizeAndReach) {
  for (int n : {1, 4, 10}) {
    settings.initialPathNumber = n;
    Start();
    SCOPED_TRACE(n);
    ASSERT_EQ(SegmentCount(), n + 1);
    EXPECT_FLOAT_EQ(gm().ZPathSize(), kRoadSegmentLength);
    EXPECT_EQ(Segment(0)->Name(), "FirstPath");
    ExpectContiguousRing();
    // From the first segment's start to the last one's end.
    const float start = Z(Segment(0)) - kRoadSegmentLength / 2;
    const float end = Z(Segment(n)) + kRoadSegmentLength / 2;
    EXPECT_NEAR(end - start, float(n + 1) * gm().ZPathSize(), 1e-3f);
    // Every segment hangs under the controller; the template instances carry the tilt.
    for (int i = 0; i < SegmentCount(); ++i) EXPECT_EQ(Segment(i)->transform().Parent(), &gm().transform());
    EXPECT_NEAR(Segment(n)->transform().EulerAngles().x, 0.1f, 1e-3f);
    EXPECT_NEAR(Segment(0)->transform().EulerAngles().x, 0.0f, 1e-3f);
  }
}

TEST_F(RoadTest, EverySegmentCarriesTheNamedAndTaggedPieces) {
  Start();
  for (int i = 0; i < SegmentCount(); ++i) {
    GameObject* s = Segment(i);
    SCOPED_TRACE(s->Name());
    for (const char* name : {"Center", "LastLeft", "LastRight", "MidLeft", "LeftBarrier", "LeftLand", "RightLand"})
      EXPECT_NE(s->transform().Find(name), nullptr) << name;
    EXPECT_NE(s->transform().GetChild(0)->gameObject()->GetComponent<eng::MeshRenderer>(), nullptr);
    std::vector<float> laneXs;
    for (Transform* c : s->transform().Children())
      if (c->gameObject()->CompareTag("Path")) laneXs.push_back(c->Position().x);
    for (float x : {-8.0f, -4.0f, 0.0f, 4.0f, 8.0f})
      EXPECT_TRUE(std::any_of(laneXs.begin(), laneXs.end(), [x](float v) { return std::abs(v - x) < 1e-3f; }))
          << "no lane anchor at x = " << x;
    EXPECT_EQ(CountTagged(s, "LeftBarrier"), 1);
    EXPECT_EQ(CountTagged(s, "RightBarrier"), 1);
  }
}

TEST_F(RoadTest, RecycleLineIsStrictAndOneSegmentMovesPerFrame) {
  Start();
  const int n = SegmentCount();
  GameObject* rear = Segment(0);
  const float rearZ = Z(rear);
  const float farZ = Z(Segment(n - 1));

  MoveCamera(rearZ + 15.0f);  // the line sits exactly on the rear segment
  Frame(3);
  EXPECT_FLOAT_EQ(Z(rear), rearZ);
  EXPECT_EQ(gm().ListPathIndex(), 0);

  MoveCamera(rearZ + 15.01f);
  Frame();
  EXPECT_FLOAT_EQ(Z(rear), farZ + gm().ZPathSize());
  EXPECT_EQ(gm().ListPathIndex(), 1);
  ExpectContiguousRing();

  // A jump far ahead: the road catches up one segment per frame, wrapping the index.
  MoveCamera(farZ + 1000.0f);
  for (int f = 0; f < 2 * n; ++f) {
    const int before = gm().ListPathIndex();
    Frame();
    EXPECT_EQ(gm().ListPathIndex(), (before + 1) % n);
    ExpectContiguousRing();
  }
  // The recycled first segment keeps its scene rotation.
  EXPECT_NEAR(rear->transform().EulerAngles().x, 0.0f, 1e-3f);
}

TEST_F(RoadTest, PoolsNeverRunDryAndKeepTheirInvariants) {
  settings.treeAndRockFrequency = 1.0f;
  Start();
  // With a certain chance every site of every segment is filled at start.
  for (int i = 0; i < SegmentCount(); ++i) EXPECT_EQ(CountTagged(Segment(i), "LandElement"), 6);
  ExpectLandElementsConserved();

  float z = Z(Segment(0));
  for (int f = 0; f < 60; ++f) {
    z += 7.0f;  // a segment every few frames, sometimes two
    MoveCamera(z);
    Frame();
    ExpectLandElementsConserved();
  }
  // Recycled segments are dressed again in full.
  for (int i = 0; i < SegmentCount(); ++i) EXPECT_EQ(CountTagged(Segment(i), "LandElement"), 6);
}

TEST_F(RoadTest, TreeSitesStepOutwardFromTheLandStrips) {
  settings.treeAndRockFrequency = 1.0f;
  Start();
  GameObject* s = Segment(1);
  const float leftX = s->transform().Find("LeftLand")->Position().x;
  const float rightX = s->transform().Find("RightLand")->Position().x;
  std::vector<float> xs;
  for (Transform* c : s->transform().Children())
    if (c->gameObject()->CompareTag("LandElement")) xs.push_back(c->Position().x);
  std::sort(xs.begin(), xs.end());
  const std::vector<float> expected = {leftX - 20, leftX - 10, leftX, rightX, rightX + 10, rightX + 20};
  ASSERT_EQ(xs.size(), expected.size());
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 1e-3f);
}

TEST_F(RoadTest, NoTreesWhenTheChanceIsZero) {
  settings.treeAndRockFrequency = 0.0f;
  Start();
  for (int i = 0; i < SegmentCount(); ++i) EXPECT_EQ(CountTagged(Segment(i), "LandElement"), 0);
  EXPECT_EQ(holder("TreeAndRockManager")->transform().ChildCount(), settings.initialPathNumber * 6 + 6);
}

TEST_F(RoadTest, LampsComeOnEveryThirdTemplateSegmentAndStay) {
  settings.initialPathNumber = 9;
  Start();
  auto lampSide = [&](int i) -> int {  // -1 left, +1 right, 0 none
    for (Transform* c : Segment(i)->transform().Children()) {
      const std::string& name = c->gameObject()->Name();
      if (name == "LeftLamp") return -1;
      if (name == "RightLamp") return 1;
    }
    return 0;
  };
  const int expected[10] = {0, 0, 0, -1, 0, 0, 1, 0, 0, -1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(lampSide(i), expected[i]) << "segment " << i;
  // Lamps stand at 0.5 over their barrier.
  for (Transform* c : Segment(3)->transform().Children())
    if (c->gameObject()->Name() == "LeftLamp") {
      EXPECT_NEAR(c->Position().y, 0.5f, 0.01f);
      EXPECT_NEAR(c->Position().x, Segment(3)->transform().Find("LeftBarrier")->Position().x, 1e-3f);
    }

  // A recycled segment keeps its lamp and its tilt; no lamp is added by recycling.
  for (int f = 0; f < 4; ++f) {
    MoveCamera(Z(Segment(gm().ListPathIndex())) + 16.0f);
    Frame();
  }
  for (int i = 0; i < 10; ++i) EXPECT_EQ(lampSide(i), expected[i]) << "segment " << i;
  EXPECT_NEAR(Segment(3)->transform().EulerAngles().x, 0.1f, 1e-3f);
  EXPECT_EQ(GameManagerProbe::LampCounter(gm()), 9);
}

TEST_F(RoadTest, RecyclingEmptiesPickUpsAndReturnsGoldPatternsAfterFiveSeconds) {
  Start();
  GameObject* pool = holder("GoldPatternPool");
  ASSERT_EQ(pool->transform().ChildCount(), settings.goldPatterns);
  EXPECT_TRUE(AllInactive(pool));

  // Dress the rear segment by hand: a pattern with one coin taken, a nitro, an exploder.
  GameObject* rear = Segment(0);
  GameObject* pattern = pool->transform().GetChild(0)->gameObject();
  pattern->SetActive(true);
  pattern->transform().SetParent(&rear->transform(), false);
  pattern->transform().SetLocalPosition(vec3(0, 1.5f, 0));
  pattern->transform().GetChild(1)->gameObject()->SetActive(false);
  const vec3 patternAt = pattern->transform().Position();
  for (const char* tag : {"Nitro", "Exploder"}) {
    GameObject* pick = world.CreateObject(tag, rear);
    pick->SetTag(tag);
  }
  const eng::Ref<GameObject> pattternRef(pattern);

  MoveCamera(Z(rear) + 16.0f);
  Frame();
  EXPECT_EQ(CountTagged(rear, "Nitro"), 0);
  EXPECT_EQ(CountTagged(rear, "Exploder"), 0);
  EXPECT_EQ(world.FindWithTag("Nitro"), nullptr);
  // The pattern stays where it was, on its own, still showing.
  EXPECT_EQ(pattern->transform().Parent(), nullptr);
  EXPECT_TRUE(pattern->ActiveSelf());
  EXPECT_NEAR(eng::Distance(pattern->transform().Position(), patternAt), 0.0f, 1e-3f);

  Frame(int(4.9 * 60));
  EXPECT_EQ(pattern->transform().Parent(), nullptr);
  Frame(12);
  ASSERT_TRUE(pattternRef);
  EXPECT_EQ(pattern->transform().Parent(), &pool->transform());
  EXPECT_EQ(pool->transform().GetChild(pool->transform().ChildCount() - 1), &pattern->transform());
  EXPECT_FALSE(pattern->ActiveSelf());
  for (Transform* coin : pattern->transform().Children()) EXPECT_TRUE(coin->gameObject()->ActiveSelf());
  EXPECT_TRUE(AllInactive(pool));
}

TEST_F(RoadTest, VehiclesBehindTheLineRetireOverThisFrameAndTheNext) {
  Start();
  GameObject* active = holder("ActiveCarManager");
  GameObject* inactive = holder("UnactiveCarManager");
  const int pooled = inactive->transform().ChildCount();
  ASSERT_EQ(pooled, settings.cars);
  EXPECT_TRUE(AllInactive(inactive));

  MoveCamera(100);  // line at 85
  struct Case {
    const char* name;
    float z;
  };
  // Three behind in a row, one exactly on the line, one ahead.
  const Case cars[] = {{"a", 10}, {"b", 20}, {"c", 30}, {"onLine", 85}, {"ahead", 120}};
  for (const Case& c : cars) {
    GameObject* car = world.CreateObject(c.name, active);
    car->SetTag("Car");
    car->transform().SetPosition(vec3(0, 1, c.z));
  }
  // Hold the road still so that only the vehicles move between holders.
  for (int i = 0; i < SegmentCount(); ++i) Segment(i)->transform().SetPosition(vec3(0, 0, 1000.0f + 20.0f * float(i)));

  Frame();
  // By index: "a" goes, "b" slides into its index and waits a frame, "c" goes.
  std::vector<std::string> left;
  for (Transform* t : active->transform().Children()) left.push_back(t->gameObject()->Name());
  EXPECT_EQ(left, (std::vector<std::string>{"b", "onLine", "ahead"}));
  Frame();
  left.clear();
  for (Transform* t : active->transform().Children()) left.push_back(t->gameObject()->Name());
  EXPECT_EQ(left, (std::vector<std::string>{"onLine", "ahead"}));
  EXPECT_EQ(inactive->transform().ChildCount(), pooled + 3);
  EXPECT_TRUE(AllInactive(inactive));
}

TEST_F(RoadTest, RightAfterStartTheRoadCarriesNoTrafficOrPickUps) {
  Start();
  EXPECT_EQ(holder("ActiveCarManager")->transform().ChildCount(), 0);
  for (int i = 0; i < SegmentCount(); ++i)
    for (const char* tag : {"GoldPattern", "Nitro", "Exploder", "Car", "Bus", "Tanker"})
      EXPECT_EQ(CountTagged(Segment(i), tag), 0) << tag;
}

TEST_F(RoadTest, SeasonLookTintsTheTemplateAndTheFirstSegmentsOwnMaterials) {
  for (const char* name : {"summer", "snowy"}) {
    SCOPED_TRACE(name);
    settings.season = name;
    Start();
    const SeasonAsset* look = gm().DefaultAsset;
    ASSERT_NE(look, nullptr);
    ASSERT_FALSE(look->LandElements.empty());
    auto material = [&](GameObject* seg, const char* child) {
      return seg->transform().Find(child)->gameObject()->GetComponent<eng::MeshRenderer>()->GetMaterial(0);
    };
    for (GameObject* seg : {Segment(0), Segment(1)}) {
      EXPECT_EQ(material(seg, "Center")->color, look->RoadColor1);
      EXPECT_EQ(material(seg, "LastLeft")->color, look->RoadColor1);
      EXPECT_EQ(material(seg, "LastRight")->color, look->RoadColor1);
      EXPECT_EQ(material(seg, "MidLeft")->color, look->RoadColor2);
      EXPECT_EQ(material(seg, "LeftBarrier")->color, look->BarrierColor);
      EXPECT_EQ(material(seg, "LeftLand")->texture, look->LandTexture);
      EXPECT_EQ(material(seg, "RightLand")->texture, look->LandTexture);
      EXPECT_EQ(material(seg, "RightBarrier")->color, eng::vec4(1.0f));
    }
    // The first segment was given copies; the template instances share one material.
    EXPECT_NE(material(Segment(0), "Center"), material(Segment(1), "Center"));
    EXPECT_EQ(material(Segment(1), "Center"), material(Segment(2), "Center"));
    // Land elements come from the season and carry their tag.
    for (const auto& t : look->LandElements) EXPECT_TRUE(t->CompareTag("LandElement"));
  }
}

TEST_F(RoadTest, ALongLivedGoldPoolIsToppedUpNotRefilledOnReload) {
  // The pool is the coin service's object, which survives scene loads.
  eng::GameObject* pool = nullptr;
  world.RegisterScene("Game", [&](eng::World& w) {
    Build(w);
    if (!pool) {
      pool = w.CreateObject("LongLivedPool");
      w.DontDestroyOnLoad(pool);
    }
    gm().goldPatternPool = pool;
  });
  Start();
  ASSERT_EQ(pool->transform().ChildCount(), settings.goldPatterns);
  // One pattern is out on the road when the scene reloads and goes with it.
  pool->transform().GetChild(0)->SetParent(&Segment(1)->transform(), false);
  for (int i = 0; i < 3; ++i) Start();
  EXPECT_EQ(pool->transform().ChildCount(), settings.goldPatterns);
  EXPECT_TRUE(AllInactive(pool));
}

TEST_F(RoadTest, ATestPatternStandsOnceFarAheadFacingBackAndIsLeftAlone) {
  world.RegisterScene("Game", [&](eng::World& w) {
    Build(w);
    gm().testPattern = GoldTemplate(w);
  });
  Start();
  std::vector<GameObject*> shown = world.FindGameObjectsWithTag("GoldPattern");  // the pool's are inactive
  ASSERT_EQ(shown.size(), 1u);
  const eng::Ref<GameObject> pattern(shown[0]);
  EXPECT_EQ(pattern->transform().Parent(), nullptr);
  EXPECT_NEAR(eng::Distance(pattern->transform().Position(), vec3(0, 1, 150)), 0.0f, 1e-4f);
  EXPECT_NEAR(eng::Angle(pattern->transform().Rotation(), eng::AngleAxis(180, eng::kUp)), 0.0f, 1e-3f);

  // The road runs past it and recycles all round: the pattern stays where it was.
  for (int f = 0; f < 3 * SegmentCount(); ++f) {
    MoveCamera(Z(Segment(gm().ListPathIndex())) + 16.0f);
    Frame();
  }
  Frame(6 * 60);
  ASSERT_TRUE(pattern);
  EXPECT_NEAR(eng::Distance(pattern->transform().Position(), vec3(0, 1, 150)), 0.0f, 1e-4f);
  // The road's own patterns come and go from the pool; the test pattern is never one of them.
  EXPECT_TRUE(pattern->ActiveSelf());
  EXPECT_EQ(pattern->transform().Parent(), nullptr);
  for (eng::Transform* pooled : holder("GoldPatternPool")->transform().Children())
    EXPECT_NE(pooled->gameObject(), pattern.Get());
}

// A scene short of a piece starts anyway: what can run runs, the rest is reported.
class IncompleteSceneTest : public RoadTest {
 protected:
  std::function<void(GameManager&, eng::World&)> spoil;
  std::vector<std::string> errors;
  void Build(eng::World& w) override {
    RoadTest::Build(w);
    spoil(*GameManager::Instance(), w);
  }
};

TEST_F(IncompleteSceneTest, MissingPiecesAreSkippedWithoutACrash) {
  struct Case {
    const char* what;
    std::function<void(GameManager&, eng::World&)> spoil;
    size_t segments;  // the ring that still forms
    bool reported;    // an error names the problem
  };
  const Case cases[] = {
      {"no first segment", [](GameManager& g, eng::World&) { g.firstPath = nullptr; }, 0, true},
      {"first segment without a measurable piece",
       [](GameManager& g, eng::World& w) {
         w.DestroyImmediate(g.firstPath->transform().GetChild(0)->gameObject()->GetComponent<eng::MeshRenderer>());
       },
       1, true},
      {"no segment template", [](GameManager& g, eng::World&) { g.pathPrefab = nullptr; }, 1, false},
      {"no holders",
       [](GameManager& g, eng::World&) {
         g.treeAndRockManager = nullptr;
         g.unactiveCarManager = nullptr;
         g.activeCarManager = nullptr;
         g.goldPatternPool = nullptr;
       },
       5, false},
      {"no templates at all",
       [](GameManager& g, eng::World&) {
         g.DefaultAsset = nullptr;
         g.carArray.clear();
         g.goldPatternPrefabs.clear();
         g.leftLampPrefab = nullptr;
         g.rightLampPrefab = nullptr;
         g.ZooGatePrefab = nullptr;
       },
       5, false},
      {"no camera", [](GameManager&, eng::World& w) { w.DestroyImmediate(w.FindWithTag("MainCamera")); }, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spoil = c.spoil;
    errors.clear();
    eng::SetLogSink([this](eng::LogLevel level, const std::string& line) {
      if (level == eng::LogLevel::Error) errors.push_back(line);
    });
    Start();
    gm().StartGame();
    Frame(240);  // four seconds of play, the gate's removal included
    eng::SetLogSink({});
    EXPECT_EQ(gm().ListPath().size(), c.segments);
    EXPECT_EQ(!errors.empty(), c.reported) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(gm().GameState(), GameState::Playing);
  }
}
