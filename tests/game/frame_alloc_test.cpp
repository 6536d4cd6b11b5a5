// A frame in which no segment is recycled makes no heap allocation: the road routine,
// the vehicle retirement pass, the play timer and the score ticks all run on what
// the start-up made.
#include "world_fixture.h"

#include "tests/support/alloc_counter.h"

class FrameAllocationTest : public WorldFixture {};

TEST_F(FrameAllocationTest, SteadyRoadFramesAllocateNothing) {
  settings.initialPathNumber = 10;
  settings.cars = 60;
  Start();
  // Sixty vehicles on the road ahead of the recycle line.
  eng::GameObject* active = world.Find("ActiveCarManager");
  eng::GameObject* inactive = world.Find("UnactiveCarManager");
  for (int i = 0; i < 60; ++i) {
    eng::Transform* car = inactive->transform().GetChild(0);
    car->gameObject()->SetActive(true);
    car->SetParent(&active->transform(), true);
    car->SetPosition(eng::vec3(float(i % 5) * 4 - 8, 1, 40.0f + float(i)));
  }
  gm().StartGame();
  Frame(150);  // past the gate's removal, with every list and pool settled
  ASSERT_EQ(gm().ZooGate(), nullptr);

  const long before = gAllocs.load();
  Frame(120);  // two seconds: timer, score ticks, the road routine every frame
  EXPECT_EQ(gAllocs.load() - before, 0);
  EXPECT_EQ(gm().ListPathIndex(), 0) << "no segment may have been recycled";
  EXPECT_EQ(active->transform().ChildCount(), 60);

  // A recycling frame is allowed to allocate; afterwards steady frames are clean again.
  MoveCamera(40);
  Frame(3);
  MoveCamera(-10);
  Frame(5);
  const long settled = gAllocs.load();
  Frame(60);
  EXPECT_EQ(gAllocs.load() - settled, 0);
}
