// Lane changes: which side, when not at all, the crash roll, the nitro gate, and the
// slide and swing themselves.
#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "traffic_fixture.h"

using eng::vec3;

class LaneChangeTest : public TrafficFixture {
 protected:
  // A fixed block standing on the road at (x, z).
  void Block(float x, float z) {
    eng::GameObject* b = world.CreateObject("Block");
    b->transform().SetPosition(vec3(x, 1, z));
    b->AddComponent<eng::BoxCollider>(vec3(1.5f, 2, 1));
  }
  // A standing vehicle at x with something right in front of it.
  CarController* Blocked(float x) {
    CarController* car = SpawnCar(x, 0);
    Block(x, 5);
    return car;
  }
  float X(const CarController* c) const { return c->transform().Position().x; }
  float Yaw(const CarController* c) const { return eng::EulerAngles(c->transform().Rotation()).y; }
};

TEST_F(LaneChangeTest, SideChoiceFromTheLaneAndWhatBlocksEitherSide) {
  struct Case {
    const char* what;
    float x;
    bool blockLeft, blockRight;
    float endX;  // == x: no change
  };
  const Case cases[] = {
      {"outer left, right free", -8, false, false, -4},
      {"outer left, right blocked", -8, false, true, -8},
      {"outer right, left free", 8, false, false, 4},
      {"outer right, left blocked", 8, true, false, 8},
      {"middle, right blocked", 0, false, true, -4},
      {"middle, left blocked", 0, true, false, 4},
      {"middle, both blocked", 0, true, true, 0},
      {"-7.5 reads as lane -8, right blocked", -7.5f, false, true, -7.5f},
      {"-8.5 reads as lane -8, right free", -8.5f, false, false, -4.5f},
  };
  gm->crashFrequency = 2;  // no roll can stop a change
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CarController* car = Blocked(c.x);
    if (c.blockLeft) Block(c.x - 2.5f, 0);
    if (c.blockRight) Block(c.x + 2.5f, 0);
    Frame(60);
    EXPECT_NEAR(X(car), c.endX, 1e-3f);
    // Clear the road for the next case.
    for (eng::GameObject* g : world.FindGameObjectsWithTag("Car")) world.DestroyImmediate(g);
    while (eng::GameObject* b = world.Find("Block")) world.DestroyImmediate(b);
  }
}

TEST_F(LaneChangeTest, MiddleLaneWithBothSidesFreeGoesEitherWay) {
  int left = 0, right = 0;
  for (int i = 0; i < 16; ++i) {
    eng::Random::Seed(uint64_t(100 + i));
    CarController* car = Blocked(0);
    Frame(40);
    (X(car) > 2 ? right : left) += 1;
    EXPECT_NEAR(std::fabs(X(car)), 4.0f, 1e-3f);
    world.DestroyImmediate(car->gameObject());
    while (eng::GameObject* b = world.Find("Block")) world.DestroyImmediate(b);
  }
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
}

TEST_F(LaneChangeTest, AnOccupiedTargetLaneIsEnteredOnlyByTheCrashRoll) {
  struct Case {
    float crashFrequency;
    bool ahead;  // the target lane's occupant is ahead (else behind)
    bool enters;
  };
  for (const Case c : {Case{0, true, false}, Case{0, false, false}, Case{1.5f, true, true}, Case{1.5f, false, true}}) {
    SCOPED_TRACE(testing::Message() << "crash " << c.crashFrequency << (c.ahead ? " ahead" : " behind"));
    gm->crashFrequency = c.crashFrequency;
    CarController* car = Blocked(-8);
    Block(-4, c.ahead ? 6.0f : -6.0f);
    if (c.enters) {
      Frame(3);
      EXPECT_TRUE(car->IsTurning());
      for (int i = 0; i < 60 && car->IsTurning(); ++i) Frame();
      EXPECT_NEAR(X(car), -4, 1e-3f);
    } else {
      Frame(120);  // the decision is taken again on every step
      EXPECT_EQ(X(car), -8);
    }
    for (eng::GameObject* g : world.FindGameObjectsWithTag("Car")) world.DestroyImmediate(g);
    while (eng::GameObject* b = world.Find("Block")) world.DestroyImmediate(b);
  }
}

TEST_F(LaneChangeTest, NitroStopsNewChangesButLetsRunningOnesFinish) {
  player->HasNitro = true;
  CarController* waiting = Blocked(-8);
  Frame(30);
  EXPECT_EQ(X(waiting), -8.0f);

  player->HasNitro = false;
  CarController* moving = Blocked(8);
  Frame(2);  // its change has started
  ASSERT_TRUE(moving->IsTurning());
  ASSERT_TRUE(waiting->IsTurning());
  player->HasNitro = true;
  Frame(60);
  EXPECT_NEAR(X(moving), 4.0f, 1e-3f);
  EXPECT_NEAR(X(waiting), -4.0f, 1e-3f);
}

TEST_F(LaneChangeTest, SlideKeepsItsOffsetAndLastsTurnTimeWithTheSwingHalfWay) {
  struct Case {
    float startX, turnTime;
  };
  for (const Case c : {Case{-7.7f, 0.45f}, Case{-7.7f, 0.75f}}) {
    SCOPED_TRACE(c.turnTime);
    CarController* car = Blocked(c.startX);
    car->turnTime = c.turnTime;
    int frames = 0;
    while (!car->IsTurning() && frames < 10) Frame(), ++frames;
    ASSERT_TRUE(car->IsTurning());
    // From the first step (inside the physics step) to the end of the slide.
    float t = 0, peakYaw = 0, peakAt = 0, doneAt = -1;
    while (car->IsTurning() && t < 2) {
      Frame();
      t += 1.0f / 60;
      if (Yaw(car) > peakYaw) peakYaw = Yaw(car), peakAt = t;
      if (doneAt < 0 && std::fabs(X(car) - (c.startX + 4)) < 1e-4f) doneAt = t;
    }
    EXPECT_NEAR(X(car), c.startX + 4, 1e-4f);  // 0.3 off its lane, 0.3 off the next
    EXPECT_NEAR(doneAt, c.turnTime, 2.5f / 60);
    EXPECT_NEAR(peakYaw, 15.0f, 0.01f);  // the nose swings toward +X, fully
    EXPECT_NEAR(peakAt, c.turnTime / 2, 2.5f / 60);
    EXPECT_NEAR(Yaw(car), 0.0f, 0.01f);
    world.DestroyImmediate(car->gameObject());
    while (eng::GameObject* b = world.Find("Block")) world.DestroyImmediate(b);
  }
}

TEST_F(LaneChangeTest, StopTurnEndsBothRoutinesWhereTheVehicleIs) {
  CarController* car = Blocked(-8);
  Frame(8);
  ASSERT_TRUE(car->IsTurning());
  car->stopTurn = true;
  const float x = X(car);
  Frame(2);
  EXPECT_FALSE(car->IsTurning());
  Frame(30);
  EXPECT_EQ(X(car), x);
  EXPECT_GT(x, -8.0f);
  EXPECT_LT(x, -4.0f);
}

// Blocked in every lane, a standing vehicle changes lane again as soon as a change
// ends. The swing outlasts the slide by a frame; that leftover must not let a third
// change start in the middle of the next one, which would leave the vehicle between
// two lanes.
TEST_F(LaneChangeTest, BackToBackChangesEachStartFromALane) {
  struct Case {
    float turnTime;
    int fps;
  };
  gm->crashFrequency = 2;
  for (const Case c : {Case{0.45f, 60}, Case{0.75f, 60}, Case{0.45f, 30}, Case{0.75f, 30}}) {
    SCOPED_TRACE(testing::Message() << "turnTime " << c.turnTime << " at " << c.fps << " fps");
    CarController* car = SpawnCar(-8, 0);
    car->turnTime = c.turnTime;
    for (float x : {-8.0f, -4.0f, 0.0f, 4.0f, 8.0f}) Block(x, 6);
    int starts = 0;
    float worstOffLane = 0;
    const eng::EventToken token = CarController::LaneChangeStarted.Subscribe([&](const CarController& v, int) {
      const float x = v.transform().Position().x;
      worstOffLane = std::max(worstOffLane, std::fabs(x - 4 * std::round(x / 4)));
      ++starts;
    });
    for (int i = 0; i < 6 * c.fps; ++i) world.Frame(1.0 / c.fps);
    CarController::LaneChangeStarted.Unsubscribe(token);
    EXPECT_GE(starts, 5);
    EXPECT_LT(worstOffLane, 1e-3f);
    world.DestroyImmediate(car->gameObject());
    while (eng::GameObject* b = world.Find("Block")) world.DestroyImmediate(b);
  }
}
