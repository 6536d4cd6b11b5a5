// The HUD: gold counter.
#include "engine/anim/animator.h"
#include "screens_fixture.h"

namespace {

TEST_F(ScreensTest, GoldCounterGrowsWithTheCountAndLeavesAtZero) {
  UIManager& u = ui();
  u.min_scale = 1;
  u.max_scale = 2;
  u.gold_to_reach_max_scale = 30;
  struct Case {
    int count;
    float size;
  };
  for (const Case& c : {Case{15, 1.5f}, Case{30, 2.0f}, Case{31, 2.0f}, Case{300, 2.0f}, Case{3, 1.1f}}) {
    u.set_total_gold(c.count);
    Seconds(0.3f);
    EXPECT_EQ(u.total_gold(), c.count);
    EXPECT_NEAR(u.GoldImage->transform().LocalScale().x, c.size, 1e-4f) << c.count;
    EXPECT_EQ(u.GoldCount->text, std::to_string(c.count));
    EXPECT_TRUE(u.GoldAni->GetBool("OnScreen"));
  }
  // The boost ends: the count is paid and reset, the number stays, the counter goes.
  u.set_total_gold(0);
  EXPECT_EQ(u.GoldCount->text, "3");
  EXPECT_FALSE(u.GoldAni->GetBool("OnScreen"));
}

}  // namespace
