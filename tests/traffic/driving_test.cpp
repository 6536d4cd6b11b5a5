// Driving: the resets, the forward move, the look-ahead, the parked state and a
// vehicle taken back into use.
#include "engine/physics/collider.h"
#include "engine/tween/tween.h"
#include "traffic_fixture.h"

using eng::vec3;

class DrivingTest : public TrafficFixture {};

TEST_F(DrivingTest, BothResetsGiveTheScaleOfTheVehiclesKind) {
  struct Case {
    const char* what;
    eng::GameObject* tpl;
    bool parked;
    vec3 scale;
  };
  const Case cases[] = {
      {"saloon", content.cars[0].Get(), false, CarController::kCarScale},
      {"van", content.cars[2].Get(), false, CarController::kCarScale},
      {"bus", content.buses[0].Get(), false, CarController::kBigScale},
      {"tanker", content.tankers[0].Get(), false, CarController::kBigScale},
      {"parked saloon", content.cars[0].Get(), true, CarController::kCarScale},
      {"parked bus", content.buses[0].Get(), true, CarController::kBigScale},
      {"parked tanker", content.tankers[0].Get(), true, CarController::kBigScale},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CarController* v = Spawn(c.tpl, 0, 0);
    v->transform().SetLocalScale(vec3(1, 0.2f, 1));  // squeezed flat
    v->IsDead = true;
    if (c.parked) v->ResetCar(eng::AngleAxis(90, eng::kUp));
    else v->ResetCar();
    EXPECT_EQ(v->transform().LocalScale(), c.scale);
    EXPECT_FALSE(v->IsDead);
    EXPECT_EQ(CarControllerTestAccess::Stopper(*v), c.parked);
    EXPECT_FALSE(v->gameObject()->GetComponent<eng::Collider>()->IsTrigger());
    EXPECT_TRUE(v->rigid->UseGravity());
    world.DestroyImmediate(v->gameObject());
  }
}

// A tanker that blew the player up burns (its first two children); whichever reset
// brings it back to the road puts the fire out. A car's children are its own.
TEST_F(DrivingTest, BothResetsPutATankersCrashEffectsOut) {
  struct Case {
    const char* what;
    eng::GameObject* tpl;
    bool parked;
  };
  const Case cases[] = {{"tanker, plain reset", content.tankers[0].Get(), false},
                        {"tanker, parking reset", content.tankers[0].Get(), true},
                        {"car", content.cars[0].Get(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CarController* v = Spawn(c.tpl, 0, 0);
    // A car's own pieces, to see that its reset leaves them alone.
    for (int i = v->transform().ChildCount(); i < 2; ++i) world.CreateObject("Piece", v->gameObject());
    Frame();
    for (int i = 0; i < 2; ++i) v->transform().GetChild(i)->gameObject()->SetActive(true);  // the crash
    const bool tanker = v->CompareTag("Tanker");
    if (c.parked) v->ResetCar(eng::AngleAxis(90, eng::kUp));
    else v->ResetCar();
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(v->transform().GetChild(i)->gameObject()->ActiveSelf(), !tanker) << "child " << i;
    world.DestroyImmediate(v->gameObject());
  }
}

TEST_F(DrivingTest, DrivesAlongTheRoadAtItsSpeedAndRestsOnIt) {
  CarController* car = SpawnCar(4, 0, 10);
  Frame(60);
  const vec3 p = Pos(car);
  EXPECT_NEAR(p.z, 10.0f, 0.4f);
  EXPECT_NEAR(p.x, 4.0f, 1e-3f);
  EXPECT_NEAR(p.y, 0.0f, 0.05f);  // on the slab, not through it
  EXPECT_NEAR(eng::Angle(car->transform().Rotation(), eng::kIdentityQuat), 0.0f, 1e-3f);
}

TEST_F(DrivingTest, ParkedCarIgnoresWhatIsInFrontUntilAPlainResetLetsItDrive) {
  CarController* parked = SpawnCar(8, 0);
  const eng::quat across = eng::AngleAxis(-90, eng::kUp);
  parked->ResetCar(across);  // in the frame it was made: its first frame keeps the rotation
  parked->speed = 10;
  SpawnCar(8, 4);  // right in front of it
  Frame(30);
  EXPECT_NEAR(Pos(parked).z, 0.0f, 1e-3f);
  EXPECT_NEAR(eng::Angle(parked->transform().Rotation(), across), 0.0f, 1e-3f);
  EXPECT_FALSE(parked->IsTurning());

  parked->ResetCar();
  Frame(2);
  EXPECT_GT(Pos(parked).z, 0.1f);
  EXPECT_NEAR(eng::Angle(parked->transform().Rotation(), eng::kIdentityQuat), 0.0f, 1.0f);
}

TEST_F(DrivingTest, StoppedVehicleStaysPutAndStopTurnKeepsItInItsLane) {
  CarController* car = SpawnCar(0, 0, 10);
  car->stopMoving = true;
  car->stopTurn = true;
  SpawnCar(0, 5);  // what its look-ahead keeps seeing
  Frame(60);
  EXPECT_NEAR(Pos(car).z, 0.0f, 0.05f);
  EXPECT_NEAR(Pos(car).x, 0.0f, 1e-3f);
  EXPECT_FALSE(car->IsTurning());
}

TEST_F(DrivingTest, AReusedVehicleDrivesTurnsAndStandsLikeANewOne) {
  CarController* car = SpawnCar(0, 0, 10);
  // After a crash and a hurtle: locked out of lane changes, free to tumble, mid-squeeze.
  car->stopTurn = true;
  car->rigid->SetConstraints(eng::Constraints::None);
  eng::Tween::ScaleY(car->transform(), 0.2f, 0.8f);
  Frame(5);
  car->gameObject()->SetActive(false);
  car->stopMoving = false;
  car->ResetCar();
  car->gameObject()->SetActive(true);
  Frame(60);
  EXPECT_FALSE(car->stopTurn);
  EXPECT_EQ(car->rigid->GetConstraints(), eng::Constraints::FreezeRotation);
  EXPECT_EQ(car->transform().LocalScale(), CarController::kCarScale);
}
