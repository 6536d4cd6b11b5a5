// Impacts: vehicles meeting each other, the player's squeeze and hurtle, and the
// removal of a hurtled vehicle.
#include <cmath>

#include "content/services_content.h"
#include "engine/physics/collider.h"
#include "game/core/events.h"
#include "services/sound/sound_manager.h"
#include "traffic_fixture.h"

using eng::vec3;

class CollisionTest : public TrafficFixture {
 protected:
  Korvo::SoundManager* sound = nullptr;
  std::vector<const Korvo::Sound*> played;
  struct Hurtle {
    const eng::GameObject* vehicle;
    core::VehicleKind kind;
    int gold;
  };
  std::vector<Hurtle> hurtled;
  eng::EventToken token_ = 0, hurtleToken_ = 0;

  void SetUp() override {
    TrafficFixture::SetUp();
    sound = world.CreateObject("SoundManager")->AddComponent<Korvo::SoundManager>();
    SoundTuning().Apply(*sound);
    token_ = Korvo::SoundManager::SoundStarted.Subscribe([this](const Korvo::Sound& s) { played.push_back(&s); });
    hurtleToken_ = core::VehicleHurtled.Subscribe(
        [this](const eng::GameObject& v, core::VehicleKind k, int gold) { hurtled.push_back({&v, k, gold}); });
    Frame();
  }
  void TearDown() override {
    Korvo::SoundManager::SoundStarted.Unsubscribe(token_);
    core::VehicleHurtled.Unsubscribe(hurtleToken_);
  }
  bool Played(const Korvo::Sound& s) const { return std::count(played.begin(), played.end(), &s) > 0; }
};

TEST_F(CollisionTest, TwoVehiclesFarFromThePlayerBothVanishInOneFrame) {
  SetPlayerZ(-100);
  // Refs rather than raw pointers, because they turn false once the vehicle is destroyed and can
  // still be tested then.
  const eng::Ref<CarController> behind = SpawnCar(0, 0, 12);
  const eng::Ref<CarController> ahead = Spawn(content.buses[0].Get(), 0, 9);  // standing
  behind->stopTurn = ahead->stopTurn = true;  // no lane change out of the way
  // The loop ends as soon as either one is gone, so the two checks after it hold only if both went
  // in the same frame.
  int frames = 0;
  while (behind && ahead && frames < 120) Frame(), ++frames;
  EXPECT_FALSE(behind);
  EXPECT_FALSE(ahead);
}

TEST_F(CollisionTest, TwoVehiclesNearThePlayerStopPushApartAndStay) {
  SetPlayerZ(0);
  CarController* behind = SpawnCar(0, 0, 12);
  CarController* ahead = SpawnCar(0, 9);
  behind->stopTurn = ahead->stopTurn = true;
  int frames = 0;
  while (!behind->stopMoving && frames < 120) Frame(), ++frames;
  ASSERT_TRUE(behind->stopMoving);
  EXPECT_TRUE(ahead->stopMoving);
  const float gap = Pos(ahead).z - Pos(behind).z;
  Frame(20);
  EXPECT_GT(Pos(ahead).z - Pos(behind).z, gap);  // each pushed itself away from the other
  EXPECT_TRUE(behind->gameObject()->ActiveSelf());
  EXPECT_NEAR(eng::Angle(behind->transform().Rotation(), eng::kIdentityQuat), 0, 1e-3f);
  // Stopped: it goes nowhere more, and never changes lane again.
  const float z = Pos(behind).z;
  Frame(60);
  // At its speed of 12 a moving vehicle would cover about 12 units in these 60 frames.
  EXPECT_NEAR(Pos(behind).z, z, 0.3f);
}

TEST_F(CollisionTest, AStoppedVehicleAndAnythingThatIsNoVehicleChangeNothing) {
  SetPlayerZ(0);
  CarController* stopped = SpawnCar(0, 9);
  stopped->stopMoving = true;
  CarController* driver = SpawnCar(0, 0, 12);
  driver->stopTurn = true;
  eng::GameObject* wall = world.CreateObject("Wall");
  wall->transform().SetPosition(vec3(4, 1, 8));
  wall->AddComponent<eng::BoxCollider>(vec3(2, 2, 1));
  CarController* intoWall = SpawnCar(4, 0, 12);
  intoWall->stopTurn = true;
  // 90 frames at speed 12 are 18 units, enough to reach both the standing vehicle at 9 and the
  // wall at 8.
  Frame(90);
  EXPECT_TRUE(driver->stopMoving);      // it reacted to the stopped one
  // This flag was left unset at the start, so it would show a reaction; stopMoving was set by hand
  // and could not.
  EXPECT_FALSE(stopped->stopTurn);      // the stopped one did not react at all
  EXPECT_FALSE(intoWall->stopMoving);   // a wall is no vehicle
}

TEST_F(CollisionTest, SqueezeFlattensAndHurtlePaysByKindAndRemoves) {
  struct Case {
    const char* what;
    eng::GameObject* tpl;
    core::VehicleKind kind;
    int gold;
    bool heldForReuse;
  };
  const Case cases[] = {{"car", content.cars[1].Get(), core::VehicleKind::Car, 3, true},
                        {"bus", content.buses[0].Get(), core::VehicleKind::Bus, 6, false},
                        {"tanker", content.tankers[0].Get(), core::VehicleKind::Tanker, 12, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    played.clear();
    hurtled.clear();
    const eng::Ref<CarController> v = Spawn(c.tpl, 0, 0, 10);
    Frame(5);
    v->Squeeze();
    EXPECT_TRUE(Played(sound->squeeze));
    EXPECT_TRUE(v->stopMoving);
    EXPECT_FALSE(v->rigid->UseGravity());
    EXPECT_TRUE(v->gameObject()->GetComponent<eng::Collider>()->IsTrigger());
    const float z = Pos(v.Get()).z;
    Frame(60);
    EXPECT_NEAR(v->transform().LocalScale().y, 0.2f, 1e-4f);
    EXPECT_NEAR(Pos(v.Get()).y, 0.2f, 1e-4f);
    EXPECT_NEAR(Pos(v.Get()).z, z, 0.05f);  // flattened where it stood

    v->Hurtle();
    EXPECT_TRUE(Played(sound->Wiuw));
    ASSERT_EQ(hurtled.size(), 1u);  // announced once, with what it earned
    EXPECT_EQ(hurtled[0].vehicle, v->gameObject());
    EXPECT_EQ(hurtled[0].kind, c.kind);
    EXPECT_EQ(hurtled[0].gold, c.gold);
    EXPECT_EQ(v->rigid->GetConstraints(), eng::Constraints::None);
    const vec3 fling = v->rigid->Velocity();
    EXPECT_NEAR(glm::length(fling), 100, 0.5f);
    const float fromUp = eng::kRad2Deg * std::acos(fling.y / glm::length(fling));
    EXPECT_GE(fromUp, 60 - 0.1f);
    EXPECT_LE(fromUp, 80 + 0.1f);
    EXPECT_NEAR(fling.z, 0, 0.5f);
    Frame(int(3.9f * 60));
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->gameObject()->ActiveSelf());
    Frame(12);
    if (c.heldForReuse) {
      ASSERT_TRUE(v);
      EXPECT_FALSE(v->gameObject()->ActiveSelf());
      EXPECT_FALSE(v->stopMoving);
      EXPECT_EQ(v->transform().Parent(), &gm->unactiveCarManager->transform());
      // Taken back into use, it drives again.
      v->transform().SetParent(nullptr, true);
      v->gameObject()->SetActive(true);
      v->transform().SetPosition(vec3(-4, 1, 100));
      v->speed = 10;
      v->ResetCar();
      Frame(30);
      EXPECT_GT(Pos(v.Get()).z, 102);
      EXPECT_EQ(v->transform().LocalScale(), core::Traits(core::VehicleKind::Car).scale);
      world.DestroyImmediate(v->gameObject());
    } else {
      EXPECT_FALSE(v);
    }
  }
}

TEST_F(CollisionTest, AHurtledVehicleRetiredAndReusedBeforeItsRemovalStaysOnTheRoad) {
  // One vehicle of each removal kind: the car would be put away, the bus destroyed.
  for (eng::GameObject* tpl : {content.cars[0].Get(), content.buses[0].Get()}) {
    SCOPED_TRACE(tpl->Name());
    const eng::Ref<CarController> v = Spawn(tpl, 0, 0);
    Frame();
    v->Squeeze();
    v->Hurtle();
    // One second in, so the removal is still pending when the vehicle is reused.
    Frame(60);
    // Fallen behind: the road retires it, and the placement takes it again at once.
    v->gameObject()->SetActive(false);
    v->stopMoving = false;
    v->ResetCar();
    v->transform().SetParent(&gm->unactiveCarManager->transform(), true);
    v->transform().SetParent(nullptr, true);
    v->gameObject()->SetActive(true);
    v->transform().SetPosition(vec3(4, 1, 200));
    v->speed = 10;
    v->ResetCar();
    v->transform().SetParent(&gm->activeCarManager->transform(), true);
    Frame(4 * 60);  // past the moment the hurtle's removal was due
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->gameObject()->ActiveSelf());
    EXPECT_EQ(v->transform().Parent(), &gm->activeCarManager->transform());
    // Four seconds at speed 10 from 200 end near 240; a vehicle halted on the way would fall short
    // of 230.
    EXPECT_GT(Pos(v.Get()).z, 230);
    world.DestroyImmediate(v->gameObject());
  }
}

// Retired by the road before its removal was due (the road outruns the 4 s), a thrown
// bus or tanker is still destroyed on time; a thrown car stays held for reuse.
TEST_F(CollisionTest, AVehicleThrownAndRetiredIsStillRemovedOnTime) {
  struct Case {
    eng::GameObject* tpl;
    bool swept;  // by the exploder instead of hurtled
    bool destroyed;
  };
  const Case cases[] = {{content.buses[0].Get(), false, true},
                        {content.tankers[0].Get(), false, true},
                        {content.tankers[0].Get(), true, true},
                        {content.cars[0].Get(), false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tpl->Name() << (c.swept ? " swept" : " hurtled"));
    const eng::Ref<CarController> v = Spawn(c.tpl, 0, 0);
    Frame();
    if (c.swept) {
      v->IsDead = true;
      v->Invoke(&CarController::DestroyThisGameobject, 4.0f);
    } else {
      v->Squeeze();
      v->Hurtle();
    }
    Frame(60);
    // Fallen behind: the road retires it into the holder.
    v->gameObject()->SetActive(false);
    v->stopMoving = false;
    v->ResetCar();
    v->transform().SetParent(&gm->unactiveCarManager->transform(), true);
    Frame(3 * 60 + 10);
    if (c.destroyed) {
      EXPECT_FALSE(v) << "it stays in the holder for good";
    } else {
      ASSERT_TRUE(v);
      EXPECT_EQ(v->transform().Parent(), &gm->unactiveCarManager->transform());
      world.DestroyImmediate(v->gameObject());
    }
  }
}

// The squeeze holds the height at 0.2 for 0.8 s; a hurtle in that time lets go, so the
// vehicle flies up and sideways instead of skimming the road.
TEST_F(CollisionTest, AHurtleDuringTheSqueezeFliesUpAndAway) {
  for (eng::GameObject* tpl : {content.cars[0].Get(), content.tankers[0].Get()}) {
    SCOPED_TRACE(tpl->Name());
    CarController* v = Spawn(tpl, 0, 0);
    Frame(5);
    v->Squeeze();
    Frame(3);
    v->Hurtle();
    Frame(18);  // 0.3 s, well inside the squeeze's 0.8 s
    const vec3 p = Pos(v);
    EXPECT_GT(p.y, 4.0f);
    EXPECT_GT(std::fabs(p.x), 4.0f);
    Frame(30);
    EXPECT_GT(Pos(v).y, p.y) << "still rising";
    world.DestroyImmediate(v->gameObject());
  }
}
