// Traffic in steady play allocates nothing: vehicles driving, looking ahead, sliding
// between lanes with the swing of the nose, frame after frame.
#include "engine/physics/collider.h"
#include "tests/support/alloc_counter.h"
#include "traffic_fixture.h"

class TrafficAllocationTest : public TrafficFixture {};

TEST_F(TrafficAllocationTest, DrivingAndChangingLaneAllocateNothing) {
  // Three vehicles far apart, and for each a block that keeps turning up in its lane a
  // little ahead of it: every second each of them slides aside.
  std::vector<CarController*> cars;
  std::vector<eng::GameObject*> blocks;
  for (int i = 0; i < 3; ++i) {
    cars.push_back(Spawn(content.cars[size_t(i)].Get(), float(i) * 8 - 8, -40.0f * float(i), 12));
    cars.back()->turnTime = 0.45f;
    eng::GameObject* b = world.CreateObject("Block");
    b->AddComponent<eng::BoxCollider>(eng::vec3(1.5f, 2, 1));
    blocks.push_back(b);
  }
  int changes = 0, crashes = 0;
  const eng::EventToken token = CarController::LaneChangeStarted.Subscribe([&](const CarController&, int) { ++changes; });
  const eng::EventToken crashToken = CarController::VehicleContact.Subscribe([&](const CarController&) { ++crashes; });
  auto play = [&](int frames) {
    for (int f = 0; f < frames; ++f) {
      if (f % 60 == 0)
        for (size_t i = 0; i < cars.size(); ++i) {
          const eng::vec3 p = Pos(cars[i]);
          blocks[i]->transform().SetPosition(eng::vec3(p.x, 1, p.z + 6));
        }
      Frame();
    }
  };
  play(240);  // settled on the road, every list and the routines' frames grown
  const int changesBefore = changes;
  const long before = gAllocs.load();
  play(600);
  const long made = gAllocs.load() - before;
  CarController::LaneChangeStarted.Unsubscribe(token);
  CarController::VehicleContact.Unsubscribe(crashToken);
  EXPECT_GE(changes - changesBefore, 20) << "the vehicles must have changed lane meanwhile";
  EXPECT_EQ(crashes, 0);
  EXPECT_EQ(made, 0);
}
