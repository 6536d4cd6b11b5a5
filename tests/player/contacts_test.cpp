// The animal meeting the traffic: a car or bus squashed at a loss of speed, a tanker
// that throws it and ends the run, vehicles hurled during a nitro, vehicles already
// swept away left alone; and the exploder's sweep over the five lanes.
#include <cmath>

#include "content/traffic_content.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "player/mesh_collide_script.h"
#include "player_fixture.h"
#include "engine/store/store.h"
#include "screens/ui_manager.h"
#include "services/korvo/coin_manager.h"
#include "traffic/car_controller.h"

namespace {

using eng::GameObject;
using eng::vec3;

// Drives the player's contact handling without waiting for real collisions. Each test places
// vehicles made from the traffic templates; Hit then builds a contact by hand and passes it
// through the relay on the model to the player controller. The outcome is read from speeds,
// velocities, the game state and the counters that the death event fills. Play has to come before
// a hit, since contacts outside play are ignored. The exploder test relies on ray queries instead,
// so it pushes the transforms to the physics world first.
class Contacts : public PlayerFixture {
 protected:
  TrafficContent traffic;
  int deaths = 0, tankerDeaths = 0;
  eng::EventToken deathToken = 0;

  void SetUp() override {
    PlayerFixture::SetUp();
    traffic = BuildTrafficContent(world);
    MakePlayer();
    auto* body = player->AddComponent<eng::RigidBody>();
    body->SetUseGravity(false);
    body->SetConstraints(eng::Constraints::FreezePositionX | eng::Constraints::FreezePositionY |
                         eng::Constraints::FreezeRotation);
    // So long a ramp hardly moves the speed within a few frames, which keeps the loss from a hit
    // easy to tell apart.
    pc->timeToReachMaxSpeed = 100;
    deathToken = PlayerController::PlayerDied.Subscribe([this](bool tanker) {
      ++deaths;
      // The flag adds 0 or 1, so this counts the tanker deaths while the counter above takes both
      // kinds.
      tankerDeaths += tanker;
    });
    Play();
    Frame();
  }
  // The event is static and outlives the fixture, while the handler captures this; left
  // subscribed, a later death would write into a destroyed object.
  void TearDown() override { PlayerController::PlayerDied.Unsubscribe(deathToken); }

  GameObject* Vehicle(const std::vector<eng::Ref<GameObject>>& kind, vec3 at) {
    GameObject* v = world.Instantiate(kind[0].Get());
    v->transform().SetPosition(at);
    // Without gravity a vehicle's vertical velocity comes from the hit or the sweep alone, which
    // lets the exploder test expect it to within 1e-3.
    v->GetComponent<eng::RigidBody>()->SetUseGravity(false);
    return v;
  }
  // The model's collider meets the vehicle's, as the physics reports it.
  void Hit(GameObject* vehicle) {
    eng::Contact c;
    c.collider = vehicle->GetComponent<eng::Collider>();
    c.gameObject = vehicle;
    c.body = vehicle->GetComponent<eng::RigidBody>();
    GameObject* part = pc->CharModel()->transform().GetChild(0)->gameObject();
    MeshCollideScript* relay = part->GetComponent<MeshCollideScript>();
    // Added on the first hit and reused afterwards, so a test that hits several vehicles does not
    // pile up relays.
    if (!relay) relay = part->AddComponent<MeshCollideScript>();
    relay->OnContactEnter(c);
  }
  eng::RigidBody* Body() { return player->GetComponent<eng::RigidBody>(); }
  // Turning the collider into a trigger is the mark of a squashed vehicle: it no longer blocks
  // what runs into it.
  bool Squashed(GameObject* v) { return v->GetComponent<eng::Collider>()->IsTrigger(); }
};

TEST_F(Contacts, CarOrBusTakesSpeedOffAndRestartsTheRamp) {
  // A hit takes 2.5 off but stops at zero: 10 leaves 7.5, while 2 leaves 0 and reports a loss of
  // 2, not 2.5. The last case lands exactly on the floor.
  struct Case {
    const char* kind;
    float speed;
    float after;
  } cases[] = {{"Car", 10, 7.5f}, {"Bus", 10, 7.5f}, {"Car", 2, 0}, {"Car", 2.5f, 0}};
  std::vector<float> lost;
  const eng::EventToken slowed = PlayerController::SlowedDown.Subscribe([&](float l) { lost.push_back(l); });
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.kind << " at " << k.speed);
    lost.clear();
    pc->currentSpeed = k.speed;
    // Starts the ramp's clock away from zero, or the check that the hit resets it would prove
    // nothing.
    PCA::SetPassingTime(*pc, 30);
    GameObject* v = Vehicle(std::string(k.kind) == "Bus" ? traffic.buses : traffic.cars, vec3(0, 0, 5));
    Hit(v);
    EXPECT_TRUE(Squashed(v));
    EXPECT_FLOAT_EQ(pc->currentSpeed, k.after);
    EXPECT_FLOAT_EQ(pc->minSpeed, k.after);
    ASSERT_EQ(lost.size(), 1u) << "one hit, one slow-down for the feedback";
    EXPECT_FLOAT_EQ(lost[0], k.speed - k.after) << "the speed really lost";
    EXPECT_EQ(pc->maxSpeed, 30);
    EXPECT_EQ(pc->GamePassingTime(), 0);
    // The ramp climbs again from there, and the boost's lower end follows it.
    Frame(30);
    EXPECT_NEAR(pc->minSpeed, k.after, 1e-4);
    // Thirty frames are half a second of a 100 s ramp towards 30: from 7.5 that adds 22.5 * 0.5 /
    // 100 = 0.1125, from 0 it adds 0.15.
    EXPECT_NEAR(pc->currentSpeed, k.after + (30 - k.after) * 0.5f / 100, 1e-2);
    EXPECT_EQ(deaths, 0);
    world.DestroyImmediate(v);
    // The hit lowered this floor, and unlike the speed and the clock it is not set again at the
    // top of the loop.
    pc->minSpeed = 10;
  }
  PlayerController::SlowedDown.Unsubscribe(slowed);
}

TEST_F(Contacts, TankerThrowsThePlayerBackwardsAndEndsTheRun) {
  // The throw's angle is checked as a range, so one throw would say little. Each round moves 40
  // units on, away from the tankers already hit.
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    player->transform().SetPosition(vec3(1.1f, 0, 40.0f * float(i)));
    player->transform().SetRotation(eng::kIdentityQuat);
    // The previous throw released the constraints and left the body tumbling, so pose, constraints
    // and velocity are all put back before the next hit.
    Body()->SetConstraints(eng::Constraints::FreezePositionX | eng::Constraints::FreezePositionY |
                           eng::Constraints::FreezeRotation);
    Body()->SetVelocity(vec3(0.0f));
    GameObject* tanker = Vehicle(traffic.tankers, vec3(0, 0, 40.0f * float(i) + 6));
    Hit(tanker);
    EXPECT_EQ(deaths, i + 1);
    EXPECT_EQ(tankerDeaths, i + 1);
    EXPECT_EQ(gm->GameState(), GameState::GameOver);
    EXPECT_TRUE(tanker->transform().GetChild(0)->gameObject()->ActiveSelf());
    EXPECT_TRUE(tanker->transform().GetChild(1)->gameObject()->ActiveSelf());
    // The stored position has X at 0 although the player stood at 1.1: it is the lane's centre
    // that is kept, with Z unchanged.
    EXPECT_EQ(pc->oldPos(), vec3(0, 0, 40.0f * float(i)));
    EXPECT_EQ(pc->oldConstraints(), eng::Constraints::FreezePositionX | eng::Constraints::FreezePositionY |
                                        eng::Constraints::FreezeRotation);
    EXPECT_EQ(Body()->GetConstraints(), eng::Constraints::None);
    const vec3 v = Body()->Velocity();
    EXPECT_NEAR(glm::length(v), 40, 1e-3);
    EXPECT_NEAR(v.x, 0, 1e-5);
    // Backwards is negative Z, so this is the tilt away from straight up. At speed 40, a tilt of
    // 20 degrees gives about 37.6 up and 13.7 back, and 45 degrees gives 28.3 of each.
    const float fromVertical = std::atan2(-v.z, v.y) / eng::kDeg2Rad;
    EXPECT_GE(fromVertical, 20 - 1e-3);
    EXPECT_LE(fromVertical, 45 + 1e-3);
    // The tumble starts 0.08 s later.
    EXPECT_TRUE(pc->IsInvoking(&PlayerController::RotatePlayer));
    // 0.08 s is 4.8 frames at 60 fps, so six frames are enough for the delayed call to have run.
    Frame(6);
    EXPECT_FALSE(pc->IsInvoking(&PlayerController::RotatePlayer));
    EXPECT_NE(player->transform().Rotation(), eng::kIdentityQuat);
    // Back to Playing, without which the next round's hit would be ignored.
    gm->SavePlayerTanker();
    ASSERT_EQ(gm->GameState(), GameState::Playing);
  }
}

TEST_F(Contacts, DuringNitroEveryVehicleIsHurledAndNobodyDies) {
  pc->NitroHandler();
  Frame();
  ASSERT_TRUE(pc->HasNitro);
  // Read once the boost is running, so the comparison at the end shows only what the hits did.
  const float speed = pc->currentSpeed;
  for (auto* kind : {&traffic.cars, &traffic.buses, &traffic.tankers}) {
    GameObject* v = Vehicle(*kind, vec3(0, 0, 5));
    Hit(v);
    EXPECT_TRUE(Squashed(v));
    // Removal is scheduled rather than immediate, so the vehicle can still be inspected here.
    EXPECT_TRUE(v->GetComponent<CarController>()->IsInvoking(&CarController::DestroyThisGameobject));
    EXPECT_GT(v->GetComponent<eng::RigidBody>()->Velocity().y, 15);  // thrown up, 60 to 80 degrees off
  }
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(pc->currentSpeed, speed);
  EXPECT_FALSE(traffic.tankers[0]->transform().GetChild(0)->gameObject()->ActiveSelf());
}

TEST_F(Contacts, GoldOfVehiclesHurledDuringTheBoostIsBankedWhenItEnds) {
  auto* coins = world.CreateObject("CoinManager")->AddComponent<Korvo::CoinManager>();
  eng::Store::SetInt("firstTime", 1);  // a returning player: no tutorial freezing the world
  auto* hud = world.CreateObject("UI")->AddComponent<UIManager>();
  Frame();
  ASSERT_EQ(eng::Time::TimeScale(), 1);
  const int start = coins->Coins;
  pc->nitroTimeInit = 1;
  pc->NitroHandler();
  Frame();
  for (auto* kind : {&traffic.cars, &traffic.cars, &traffic.tankers}) Hit(Vehicle(*kind, vec3(0, 0, 5)));
  // A car is worth 3 and a tanker 12. The 18 stay in the HUD's total during the boost and reach
  // the coins only when it ends.
  EXPECT_EQ(hud->total_gold(), 3 + 3 + 12);
  EXPECT_EQ(coins->Coins, start);
  // The cap of 120 frames, two seconds for a one-second boost, turns a boost that fails to end
  // into a failed assertion instead of a hang.
  for (int i = 0; i < 120 && pc->HasNitro; ++i) Frame();
  ASSERT_FALSE(pc->HasNitro);
  EXPECT_EQ(coins->Coins, start + 18);
  EXPECT_EQ(hud->total_gold(), 0);
}

TEST_F(Contacts, SweptVehiclesAndContactsOutsidePlayChangeNothing) {
  GameObject* swept = Vehicle(traffic.tankers, vec3(0, 0, 5));
  // A tanker is the telling choice: were the mark ignored, this hit would end the run.
  swept->GetComponent<CarController>()->IsDead = true;
  Hit(swept);
  EXPECT_FALSE(Squashed(swept));
  EXPECT_EQ(deaths, 0);

  pc->Die(false);
  ASSERT_EQ(gm->GameState(), GameState::GameOver);
  const float speed = pc->currentSpeed;
  GameObject* car = Vehicle(traffic.cars, vec3(4, 0, 5));
  Hit(car);
  EXPECT_FALSE(Squashed(car));
  EXPECT_EQ(pc->currentSpeed, speed);
}

TEST_F(Contacts, ExploderSweepsTheFiveLanesThirtyAheadAndBehind) {
  const float z = 100;
  player->transform().SetPosition(vec3(0, 0, z));
  // Lanes lie 4 apart from -8 to 8. An upright car at -6 fits between two rays and is missed,
  // while the same car turned sideways is crossed by both. Those at 34 are out of reach of the
  // 30-unit rays.
  struct Case {
    vec3 at;
    bool across;  // turned sideways, as after a crash
    int rays;     // lane rays that cross it
  } cases[] = {{{-8, 0, z + 27}, false, 1}, {{8, 0, z - 28}, false, 1}, {{0, 0, z + 5}, false, 1},
               {{-6, 0, z + 10}, true, 2},  // lying across two lanes
               {{4, 0, z + 34}, false, 0},  {{-4, 0, z - 34}, false, 0}, {{-6, 0, z}, false, 0}};
  std::vector<GameObject*> vehicles;
  for (const Case& c : cases) {
    vehicles.push_back(Vehicle(traffic.cars, c.at));
    if (c.across) vehicles.back()->transform().SetRotation(eng::AngleAxis(90, eng::kUp));
  }
  // No frame runs between placing the vehicles and the sweep, so the rays would otherwise test
  // stale poses.
  eng::PhysicsWorld::Current().SyncTransforms();
  GameObject* exploder = world.Instantiate(traffic.exploder);
  pc->OnTriggerEnter(*exploder->GetComponent<eng::Collider>());
  EXPECT_FALSE(exploder->ActiveSelf());
  for (size_t i = 0; i < vehicles.size(); ++i) {
    SCOPED_TRACE(i);
    auto* car = vehicles[i]->GetComponent<CarController>();
    const float vy = vehicles[i]->GetComponent<eng::RigidBody>()->Velocity().y;
    EXPECT_EQ(car->IsDead, cases[i].rays > 0);
    EXPECT_EQ(Squashed(vehicles[i]), cases[i].rays > 0);
    // Each ray that crosses a vehicle adds 100 upwards, even if an earlier ray has already marked
    // it dead: the one across two lanes leaves at 200.
    EXPECT_NEAR(vy, 100.0f * float(cases[i].rays), 1e-3);
    EXPECT_EQ(car->IsInvoking(&CarController::DestroyThisGameobject), cases[i].rays > 0);
  }
  EXPECT_EQ(deaths, 0);
}

}  // namespace
