// A steady HUD frame allocates nothing: the score, best and coin texts are rebuilt
// only when what they read changes, and rebuilding one reuses its storage.
#include "engine/ui/ui_system.h"
#include "screens_fixture.h"
#include "tests/support/alloc_counter.h"

namespace {

TEST_F(ScreensTest, SteadyHudFramesAllocateNothing) {
  Press("playBtn");
  Seconds(1);
  UIManager& u = ui();
  eng::UiSystem& uiSystem = world.GetSystem<eng::UiSystem>();
  Korvo::ScoreManager& sm = *Korvo::ScoreManager::Instance();
  Korvo::CoinManager& coins = *Korvo::CoinManager::Instance();
  // Warm up: every text has been laid out at the widths it will show.
  for (int i = 0; i < 30; ++i) {
    sm.Score = 1000.0f + float(i);
    coins.Coins = 100 + i;
    u.set_total_gold(10 + i);
    u.OnFrame();
    uiSystem.Layout();
    uiSystem.BuildDrawList();
  }
  const long before = gAllocs.load();
  for (int i = 0; i < 240; ++i) {
    sm.Score = 1000.0f + float(i) * 0.25f;  // the text changes every fourth frame
    coins.Coins = 100 + i / 10;
    if (i % 20 == 0) u.set_total_gold(12 + i / 20);
    u.OnFrame();
    uiSystem.Layout();
    uiSystem.BuildDrawList();
  }
  EXPECT_EQ(gAllocs.load() - before, 0);
  EXPECT_EQ(u.score->text, "1059");
}

}  // namespace
