// Keepers run down by the traffic, their replacements, and the crowd stepping off the
// road during a nitro.
#include <algorithm>
#include <cmath>

#include "crowd_fixture.h"

namespace {

using eng::GameObject;
using eng::vec3;

class Thrown : public CrowdFixture {
 protected:
  // A vehicle standing where the keeper is: they touch on the next physics step.
  GameObject* VehicleAt(vec3 at, const char* tag = "Car") {
    GameObject* v = world.CreateObject(tag);
    v->SetTag(tag);
    v->transform().SetPosition(at);
    v->AddComponent<eng::BoxCollider>(vec3(2, 2, 4), vec3(0, 1, 0));
    v->AddComponent<eng::RigidBody>()->SetKinematic(true);
    return v;
  }
  bool InReserve(GameObject* go) {
    auto& r = gm->PeopleForNitro;
    return std::find(r.begin(), r.end(), eng::Ref<GameObject>(go)) != r.end();
  }
  std::vector<CharController*> MadeUnderTheController() {
    std::vector<CharController*> out;
    for (eng::Transform* t : gm->transform().Children())
      if (auto* c = t->gameObject()->GetComponent<CharController>()) out.push_back(c);
    return out;
  }
  void StartNitro(float seconds) {
    pc->nitroTimeInit = seconds;
    pc->NitroHandler();
    Frame();
    ASSERT_TRUE(pc->HasNitro);
  }
};

TEST_F(Thrown, VehicleThrowsTheKeeperUpAndBackRemovesItAndBringsAReplacement) {
  for (const char* tag : {"Car", "Bus", "Tanker"}) {
    SCOPED_TRACE(tag);
    CharController* c = Place(vec3(-4, 0, PlayerZ() - 35));
    eng::Ref<GameObject> keeper(c->gameObject());
    GameObject* vehicle = VehicleAt(c->transform().Position(), tag);
    Frame(2);
    EXPECT_TRUE(c->Dead());
    auto* body = c->gameObject()->GetComponent<eng::RigidBody>();
    EXPECT_EQ(body->GetConstraints(), eng::Constraints::None);
    const float z = Z(c);
    Frame(2);
    EXPECT_EQ(Z(c), z);  // no chasing while dead
    Seconds(0.1f);
    // (0, 40 cos 40, -40 sin 40), less what gravity took since
    EXPECT_NEAR(body->Velocity().z, -25.71f, 0.05f);
    EXPECT_GT(body->Velocity().y, 20);
    EXPECT_LT(body->Velocity().y, 30.65f);
    world.DestroyImmediate(vehicle);

    Seconds(1.9f);
    std::vector<CharController*> made = MadeUnderTheController();
    ASSERT_EQ(made.size(), 1u);
    const vec3 at = made[0]->transform().Position();
    EXPECT_EQ(at.x, -4);
    EXPECT_EQ(at.y, 0);
    EXPECT_NEAR(at.z, PlayerZ() - 40 + 4, 0.5f);  // a step's run aside
    EXPECT_FALSE(made[0]->Dead());
    EXPECT_TRUE(keeper);
    Seconds(2.1f);
    EXPECT_FALSE(keeper);
    for (CharController* f : Followers()) world.DestroyImmediate(f->gameObject());
  }
}

TEST_F(Thrown, OtherThingsAndNitroTimeLeaveTheKeeperAlone) {
  CharController* c = Place(vec3(0, 0, PlayerZ() - 35));
  GameObject* coin = VehicleAt(c->transform().Position(), "Gold");
  Frame(3);
  EXPECT_FALSE(c->Dead());
  world.DestroyImmediate(coin);

  StartNitro(3);
  VehicleAt(c->transform().Position(), "Car");
  Frame(3);
  EXPECT_FALSE(c->Dead());
}

TEST_F(Thrown, ReplacementWaitsForAFreeRowAndIsNeverMadeBehindAWall) {
  CharController* c = Place(vec3(0, 0, PlayerZ() - 35));
  eng::Ref<GameObject> keeper(c->gameObject());
  // A wall along the whole road, right of the keeper's lane: every row is taken.
  for (int i = 0; i < 16; ++i) {
    GameObject* wall = world.CreateObject("Wall");
    wall->transform().SetPosition(vec3(6, 1, 200 - 100 * i));
    wall->AddComponent<eng::BoxCollider>(vec3(1, 4, 100));
  }
  VehicleAt(c->transform().Position());
  Seconds(6);
  EXPECT_FALSE(keeper);
  EXPECT_TRUE(MadeUnderTheController().empty());
  Seconds(2);
  EXPECT_TRUE(MadeUnderTheController().empty());
}

TEST_F(Thrown, ReplacementMadeDuringTheNitroWaitsInTheReserve) {
  CharController* c = Place(vec3(4, 0, PlayerZ() - 35));
  VehicleAt(c->transform().Position());
  Frame(2);
  ASSERT_TRUE(c->Dead());
  Seconds(1);
  StartNitro(6);
  Seconds(1.1f);  // two seconds after the hit
  std::vector<CharController*> made;
  for (CharController* f : world.FindObjectsOfType<CharController>(true))
    if (f != c) made.push_back(f);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_FALSE(made[0]->gameObject()->ActiveSelf());
  EXPECT_TRUE(InReserve(made[0]->gameObject()));
}

TEST_F(Thrown, CrowdFreezesStepsOffTwoSecondsIntoTheNitroAndComesBackPlaced) {
  std::vector<CharController*> crowd = {Place(vec3(-4, 0, PlayerZ() - 35)), Place(vec3(0, 0, PlayerZ() - 20)),
                                        Place(vec3(4, 0, PlayerZ() - 12))};
  Frame(5);
  StartNitro(3);
  Frame(2);  // the first step under the boost still runs
  std::vector<float> zs;
  for (CharController* c : crowd) zs.push_back(Z(c));
  Seconds(1.9f);
  for (size_t i = 0; i < crowd.size(); ++i) {
    EXPECT_EQ(Z(crowd[i]), zs[i]);  // frozen
    EXPECT_TRUE(crowd[i]->gameObject()->ActiveSelf());
  }
  EXPECT_EQ(deaths, 0);  // the boosted player pulled away from the one 12 behind
  Seconds(0.2f);
  for (CharController* c : crowd) {
    EXPECT_FALSE(c->gameObject()->ActiveSelf());
    EXPECT_TRUE(InReserve(c->gameObject()));
  }
  ASSERT_EQ(gm->PeopleForNitro.size(), 3u);

  gm->NitroSpawnChars();
  EXPECT_TRUE(gm->PeopleForNitro.empty());
  // The first to step off stands in the rearmost row, at the left; all chase again.
  EXPECT_EQ(crowd[0]->transform().Position(), vec3(-8, 0, PlayerZ() - 40 - 20));
  for (CharController* c : crowd) {
    EXPECT_TRUE(c->gameObject()->ActiveSelf());
    EXPECT_FALSE(c->Withdrawing());
    EXPECT_FALSE(c->Dead());
  }
  EXPECT_EQ(Followers().size(), 14u);
}

TEST_F(Thrown, KeeperRemovedDuringTheNitroGoesIntoTheReserveOnce) {
  CharController* c = Place(vec3(0, 0, PlayerZ() - 35));
  VehicleAt(c->transform().Position());
  Frame(2);
  StartNitro(8);
  Seconds(4.5f);  // stepped off at 2 s, removal due at 4 s
  EXPECT_FALSE(c->gameObject()->ActiveSelf());
  EXPECT_EQ(std::count(gm->PeopleForNitro.begin(), gm->PeopleForNitro.end(), eng::Ref<GameObject>(c->gameObject())),
            1);
}

}  // namespace

namespace {

// A keeper thrown just before a boost steps off with the crowd (or is put away by its
// removal) and comes back with the formation: on its feet, on the road, and chasing.
TEST_F(Thrown, ThrownKeeperBackFromTheReserveRunsOnTheRoadAgain) {
  struct Case {
    const char* name;
    float hitToBoost;  // seconds from the hit to the boost
    float boost;       // the boost's length
  };
  // The removal, due 4 s after the hit, falls inside the boost or after the keeper is back.
  for (const Case k : {Case{"removal during the boost", 0.5f, 6}, Case{"removal after it is back", 0.2f, 3}}) {
    SCOPED_TRACE(k.name);
    CharController* c = Place(vec3(0, 0, PlayerZ() - 35));
    eng::Ref<GameObject> keeper(c->gameObject());
    GameObject* vehicle = VehicleAt(c->transform().Position());
    Frame(2);
    ASSERT_TRUE(c->Dead());
    world.DestroyImmediate(vehicle);
    Seconds(k.hitToBoost);
    StartNitro(k.boost);
    while (pc->HasNitro) Frame();
    Seconds(0.4f);  // the boost winds down
    ASSERT_TRUE(keeper);
    ASSERT_TRUE(InReserve(keeper.Get()));
    gm->NitroSpawnChars();
    ASSERT_TRUE(keeper);
    EXPECT_TRUE(keeper->ActiveSelf());
    EXPECT_FALSE(c->Dead());
    Seconds(3);
    ASSERT_TRUE(keeper) << "removed after it was placed again";
    EXPECT_TRUE(keeper->ActiveSelf());
    const vec3 at = c->transform().Position();
    EXPECT_EQ(at.y, 0);
    EXPECT_EQ(c->transform().Rotation(), eng::kIdentityQuat);
    EXPECT_GT(at.z, PlayerZ() - 40 - 20);  // chasing
    for (CharController* f : world.FindObjectsOfType<CharController>(true)) world.DestroyImmediate(f->gameObject());
  }
}

}  // namespace
