// The service registry: who a slot names as providers come and go.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/service_registry.h"
#include "engine/core/world.h"

using namespace eng;

namespace {

struct Radio {
  virtual ~Radio() = default;
  virtual int Station() const = 0;
};

// A provider in the scene: provides itself on creation, withdraws on destruction.
struct SceneRadio : Component, Radio {
  int station = 0;
  bool withdraws = true;
  int Station() const override { return station; }
  void OnCreate() override { Services::Provide<Radio>(this, this); }
  void OnDestroy() override {
    if (withdraws) Services::Withdraw<Radio>(this);
  }
};

struct LooseRadio : Radio {
  int Station() const override { return 7; }
};

class ServicesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Whatever a case left behind must not leak into the next.
    Services::Provide<Radio>(nullptr);
  }
  SceneRadio* Make(World& w, int station, bool withdraws = true) {
    GameObject* go = w.CreateObject("radio");
    auto* r = go->AddComponent<SceneRadio>();
    r->station = station;
    r->withdraws = withdraws;
    return r;
  }
};

TEST_F(ServicesTest, AnEmptySlotReadsNull) { EXPECT_EQ(Services::Get<Radio>(), nullptr); }

// How the first provider leaves, and what the slot reads afterwards.
TEST_F(ServicesTest, ADepartedProviderReadsNull) {
  enum class Leaves { Withdraws, DestroyedNow, DestroyedAtFrameEnd, DestroyedWithoutWithdrawing, WorldEnds };
  struct Case {
    const char* name;
    Leaves how;
  };
  const Case cases[] = {
      {"withdraws", Leaves::Withdraws},
      {"destroyed at once", Leaves::DestroyedNow},
      {"destroyed at the end of the frame", Leaves::DestroyedAtFrameEnd},
      {"destroyed without withdrawing", Leaves::DestroyedWithoutWithdrawing},
      {"its world ends", Leaves::WorldEnds},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = std::make_unique<World>();
    SceneRadio* r = Make(*w, 3, c.how != Leaves::DestroyedWithoutWithdrawing);
    ASSERT_EQ(Services::Get<Radio>(), r);
    switch (c.how) {
      case Leaves::Withdraws: Services::Withdraw<Radio>(r); break;
      case Leaves::DestroyedNow:
      case Leaves::DestroyedWithoutWithdrawing: w->DestroyImmediate(r->gameObject()); break;
      case Leaves::DestroyedAtFrameEnd:
        w->Destroy(r->gameObject());
        EXPECT_EQ(Services::Get<Radio>(), r) << "still in service until it goes";
        w->Frame(0.02);
        break;
      case Leaves::WorldEnds: w.reset(); break;
    }
    EXPECT_EQ(Services::Get<Radio>(), nullptr);
  }
}

TEST_F(ServicesTest, AnOlderProviderLeavingKeepsTheNewerOne) {
  World w;
  SceneRadio* older = Make(w, 1);
  SceneRadio* newer = Make(w, 2);
  ASSERT_EQ(Services::Get<Radio>(), newer);
  w.DestroyImmediate(older->gameObject());
  EXPECT_EQ(Services::Get<Radio>(), newer);
  Services::Withdraw<Radio>(older);  // a second, late withdrawal changes nothing either
  EXPECT_EQ(Services::Get<Radio>(), newer);
  EXPECT_EQ(Services::Get<Radio>()->Station(), 2);
}

TEST_F(ServicesTest, AProviderOutsideTheSceneServesWhileItsProvisionLives) {
  LooseRadio loose;
  {
    Provision<Radio> held(&loose);
    EXPECT_EQ(Services::Get<Radio>(), &loose);
    Provision<Radio> moved = std::move(held);
    EXPECT_EQ(Services::Get<Radio>(), &loose) << "a move hands the provision on";
  }
  EXPECT_EQ(Services::Get<Radio>(), nullptr);

  // A provision that outlives its place in the slot takes nobody else out.
  World w;
  Provision<Radio> stale(&loose);
  SceneRadio* r = Make(w, 5);
  stale = Provision<Radio>();
  EXPECT_EQ(Services::Get<Radio>(), r);
}

// A scene provider that replaces a loose one, then dies: the slot does not fall back
// to the loose one, which was no longer in it.
TEST_F(ServicesTest, ASlotHoldsOnlyItsLatestProvider) {
  LooseRadio loose;
  Provision<Radio> held(&loose);
  {
    World w;
    Make(w, 4);
    EXPECT_EQ(Services::Get<Radio>()->Station(), 4);
  }
  EXPECT_EQ(Services::Get<Radio>(), nullptr);
}

}  // namespace
