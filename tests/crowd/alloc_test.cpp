// Steady chase frames allocate nothing: the bands, the look-ahead casts, the
// animators and the physics of a whole formation run on what placing it made.
#include "crowd_fixture.h"
#include "tests/support/alloc_counter.h"

namespace {

using CrowdAllocation = CrowdFixture;

TEST_F(CrowdAllocation, ChasingFormationAllocatesNothing) {
  gm->NitroSpawnChars();
  ASSERT_EQ(Followers().size(), 14u);
  Seconds(3);  // the rows catch up and settle behind one another
  int near = 0, far = 0;
  for (CharController* c : Followers()) (c->Distant() ? far : near) += 1;

  const long before = gAllocs.load();
  Seconds(2);
  EXPECT_EQ(gAllocs.load() - before, 0);
  EXPECT_GT(near + far, 0);
  EXPECT_EQ(deaths, 0);

  // Frozen under a boost, before stepping off the road.
  pc->NitroHandler();
  Frame(3);
  const long boosted = gAllocs.load();
  Seconds(1);
  EXPECT_EQ(gAllocs.load() - boosted, 0);
}

}  // namespace
