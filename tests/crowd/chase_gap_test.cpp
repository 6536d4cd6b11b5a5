// How near the crowd is: the nearest keeper after the player, its row, and the danger
// level the cue and the camera read from it.
#include "crowd/chase_gap.h"
#include "crowd_fixture.h"

namespace {

TEST(DangerLevel, IsZeroOutOfReachAndFullAtTheCatchDistance) {
  struct Case {
    float gap, level;
  } cases[] = {{40, 0}, {22, 0}, {15, 0.5f}, {8, 1}, {3, 1}};
  for (const Case& c : cases) EXPECT_NEAR(DangerLevel(c.gap, 22), c.level, 1e-5f) << "gap " << c.gap;
  // A reach at the catch distance or nearer: all or nothing.
  EXPECT_EQ(DangerLevel(9, 8), 0.0f);
  EXPECT_EQ(DangerLevel(8, 8), 1.0f);
}

using ChaseGapTest = CrowdFixture;

TEST_F(ChaseGapTest, TheNearestKeeperBehindCountsNotOneAheadAndItsRowGivesTheXNearestThePlayer) {
  std::vector<eng::GameObject*> scratch;
  EXPECT_EQ(NearestChaser(world, *pc, scratch).keeper, nullptr) << "no keepers yet";
  const float z = PlayerZ();
  Place(eng::vec3(-8, 0, z - 20));
  CharController* near = Place(eng::vec3(4, 0, z - 12));
  Place(eng::vec3(8, 0, z - 12.5f));
  Place(eng::vec3(0, 0, z + 5));  // ahead of the animal: not chasing it
  const ChaseGap g = NearestChaser(world, *pc, scratch);
  EXPECT_EQ(g.keeper, near->gameObject());
  EXPECT_NEAR(g.gap, 12, 1e-3f);
  EXPECT_EQ(g.rowX, 4) << "of the two within 2 units of the nearest, the one nearer the animal's lane";
}

TEST_F(ChaseGapTest, TheDangerRisesAsASlowedPlayerIsCaughtUpWith) {
  Place(eng::vec3(0, 0, PlayerZ() - 34));  // far: sprints, then keeps the player's speed
  Seconds(2);
  SetPlayerSpeed(6);  // squashed cars took speed off: the keeper closes in
  std::vector<eng::GameObject*> scratch;
  float last = 0, top = 0;
  for (int i = 0; i < 80 && deaths == 0; ++i) {
    const ChaseGap g = NearestChaser(world, *pc, scratch);
    ASSERT_NE(g.keeper, nullptr);
    const float level = DangerLevel(g.gap, 22);
    EXPECT_GE(level, last - 1e-4f) << "step " << i;
    last = level;
    top = std::max(top, level);
    Seconds(0.25f);
  }
  EXPECT_EQ(deaths, 1) << "caught in the end";
  EXPECT_GT(top, 0.9f) << "near full just before the catch";
}

}  // namespace
