// The HUD and the menus' small services: the score text, the gold counter, the daily
// reward with its panel, the sound and music buttons of both panels, the leaderboard.
#include <filesystem>

#include "engine/anim/animator.h"
#include "game/core/events.h"
#include "screens/reward_ui_controller.h"
#include "screens_fixture.h"
#include "game/core/store_keys.h"
#include "services/clock/date_time.h"

namespace {

using Korvo::kTicksPerHour;
using Korvo::kTicksPerSecond;

TEST_F(ScreensTest, ScoreTextShowsAtLeastFourDigits) {
  struct Case {
    float score;
    const char* text;
  };
  for (const Case& c : {Case{0, "0000"}, Case{9.9f, "0009"}, Case{10, "0010"}, Case{123.5f, "0123"},
                        Case{9999, "9999"}, Case{10000, "10000"}, Case{1234567, "1234567"}}) {
    Korvo::ScoreManager::Instance()->Score = c.score;
    Frames(1);
    EXPECT_EQ(ui().score->text, c.text) << c.score;
    EXPECT_EQ(ui().ScoreLabel(), c.text);
  }
  std::string s;
  UIManager::FormatScore(-12, s);
  EXPECT_EQ(s, "00-12");  // as the digit rule reads; a score never goes below zero
}

TEST_F(ScreensTest, ScoreBumpsWhenItRises) {
  Press("playBtn");
  eng::Animator* a = ui().scoreAnimator.Get();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->IsInState("Idle"));
  Korvo::ScoreManager::Instance()->AddScore(1.5f);
  Frames(1);
  EXPECT_TRUE(a->IsInState("NewScore"));
  Seconds(0.5f);
  EXPECT_TRUE(a->IsInState("Idle"));
}

TEST_F(ScreensTest, GoldCounterGrowsWithTheCountAndLeavesAtZero) {
  UIManager& u = ui();
  // Fixed bounds make the sizes below easy to work out: 1 + count / 30, held at 2. So 15 gives
  // 1.5, 3 gives 1.1, and 31 or 300 stay at 2.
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
  // The 3 is the count of the last case in the loop above, so this line must change if that case
  // does.
  EXPECT_EQ(u.GoldCount->text, "3");
  EXPECT_FALSE(u.GoldAni->GetBool("OnScreen"));
}

// The counter follows the gold banked in a boost; its icon comes up with the first
// gold only, and a boost's end (0) leaves it as it is.
TEST_F(ScreensTest, GoldBankedDrivesTheCounterAndItsIconOnlyForTheFirstGold) {
  UIManager& u = ui();
  eng::GameObject* icon = u.GoldImage.Get();
  ASSERT_NE(icon, nullptr);
  icon->SetActive(false);
  core::GoldBanked.Raise(3);
  EXPECT_TRUE(icon->ActiveSelf());
  EXPECT_EQ(u.total_gold(), 3);
  icon->SetActive(false);
  core::GoldBanked.Raise(9);
  EXPECT_FALSE(icon->ActiveSelf());  // the count was not 0: the icon stays as it was
  EXPECT_EQ(u.total_gold(), 9);
  EXPECT_EQ(u.GoldCount->text, "9");
  core::GoldBanked.Raise(0);
  EXPECT_FALSE(icon->ActiveSelf());
  EXPECT_EQ(u.total_gold(), 0);
  EXPECT_FALSE(u.GoldAni->GetBool("OnScreen"));
}

// The daily reward on a clock the test moves.
class DailyRewardScreen : public ScreensTest {
 protected:
  void SetUp() override {
    Korvo::SetUtcNowSource([this] { return now; });
    ScreensTest::SetUp();
    reward = Korvo::DailyRewardController::Instance();
    coins = Korvo::CoinManager::Instance();
  }
  void TearDown() override {
    ScreensTest::TearDown();
    Korvo::SetUtcNowSource({});
  }
  Korvo::RewardUIController& panel() { return *ui().rewardUI->GetComponent<Korvo::RewardUIController>(); }
  // Presses the button and plays the whole animation out.
  void Take() {
    Press("dailyRewardBtn");
    Seconds(9);  // up to 50 coins counted
    Press("HideRewardUI");
    now += kTicksPerSecond / 2;  // the wall clock moves on meanwhile
  }
  int64_t now = 639171072000000000;  // 2026-06-15 08:00 UTC
  Korvo::DailyRewardController* reward = nullptr;
  Korvo::CoinManager* coins = nullptr;
};

TEST_F(DailyRewardScreen, DueRewardIsFreeAndTheCountdownFollowsTheTaking) {
  Frames(1);
  EXPECT_TRUE(Shows("dailyRewardBtn"));
  EXPECT_TRUE(ui().DailyRewardDue());
  EXPECT_EQ(ui().dailyRewardBtnText->text, "FREE REWARD!");
  EXPECT_TRUE(ui().dailyRewardAnimator->IsInState("Active") || ui().dailyRewardAnimator->IsInTransition());
  Take();
  Frames(1);
  EXPECT_FALSE(ui().DailyRewardDue());
  EXPECT_EQ(ui().dailyRewardBtnText->text, "REWARD IN 05:59:59");
  Frames(30);
  EXPECT_TRUE(ui().dailyRewardAnimator->IsInState("Inactive"));
  // A press while waiting pays nothing.
  const int before = coins->Coins;
  Press("dailyRewardBtn");
  // Long enough for a reward to burst, count and pay, so a wrongly accepted press would show up in
  // the balance.
  Seconds(7);
  EXPECT_FALSE(Shows("rewardUI"));
  EXPECT_EQ(coins->Coins, before);
  now += 6 * kTicksPerHour;
  Frames(1);
  EXPECT_EQ(ui().dailyRewardBtnText->text, "FREE REWARD!");
}

TEST_F(DailyRewardScreen, RewardsAreRoundedDownToFives) {
  struct Case {
    int drawn, paid;
  };
  for (const Case& c : {Case{23, 20}, Case{49, 45}, Case{50, 50}, Case{20, 20}, Case{24, 20}}) {
    // Equal bounds leave the random draw a single value, which makes the payment predictable.
    reward->minRewardValue = reward->maxRewardValue = c.drawn;
    const int before = coins->Coins;
    Take();
    EXPECT_EQ(coins->Coins - before, c.paid) << c.drawn;
    EXPECT_EQ(UIManager::RoundReward(c.drawn), c.paid);
    // With the half second from Take, this passes the six-hour wait, so the next round's press
    // finds a reward due.
    now += 6 * kTicksPerHour;
  }
}

TEST_F(DailyRewardScreen, PanelCountsUpPaysOnceAndIgnoresCloseWhileRunning) {
  reward->minRewardValue = reward->maxRewardValue = 20;
  const int before = coins->Coins;
  sounds.clear();
  Press("dailyRewardBtn");
  ASSERT_TRUE(Shows("rewardUI"));
  EXPECT_EQ(coins->Coins, before + 20) << "paid as the reward is granted";
  EXPECT_TRUE(panel().isRewarding);
  // Close during the shake: ignored, and not remembered.
  Seconds(1);
  Press("HideRewardUI");
  EXPECT_TRUE(Shows("rewardUI"));
  EXPECT_TRUE(panel().animatedGiftBox->ActiveSelf());
  // A second reward while it runs is ignored too.
  panel().Reward(500);
  Seconds(1.2f);
  EXPECT_FALSE(panel().animatedGiftBox->ActiveSelf()) << "burst and gone after 2.15 s";
  EXPECT_TRUE(panel().reward->ActiveSelf());
  // The count runs 1..20 at 0.03 s steps; it only shows the coins already paid.
  Seconds(0.25f);
  const int counted = std::stoi(panel().rewardText->text);
  EXPECT_GT(counted, 1);
  EXPECT_LT(counted, 20);
  EXPECT_EQ(coins->Coins, before + 20);
  Seconds(0.6f);
  EXPECT_EQ(panel().rewardText->text, "20");
  EXPECT_EQ(coins->Coins, before + 20);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "tick"), 20);
  Seconds(0.3f);
  EXPECT_TRUE(Played("rewarded"));
  EXPECT_TRUE(panel().congratsText->ActiveSelf());
  EXPECT_TRUE(panel().sunburst->ActiveSelf());
  Press("HideRewardUI");
  EXPECT_TRUE(Shows("rewardUI")) << "still celebrating";
  Seconds(3);
  EXPECT_FALSE(panel().isRewarding);
  Press("HideRewardUI");
  EXPECT_FALSE(Shows("rewardUI"));
  EXPECT_EQ(coins->Coins, before + 20);
}

// Quitting during the animation (the back key opens the quit prompt over it) or a
// crash loses nothing: the coins are in the store with the next reward time.
TEST_F(DailyRewardScreen, ARewardCutShortByAQuitKeepsItsCoins) {
  reward->minRewardValue = reward->maxRewardValue = 35;
  const int before = coins->Coins;
  Press("dailyRewardBtn");
  ASSERT_TRUE(panel().isRewarding);
  Seconds(0.5f);
  Back();
  ASSERT_TRUE(Shows("sureToQuit"));
  EXPECT_EQ(eng::Store::GetInt(Korvo::Keys::kCoins, -1), before + 35);
  EXPECT_FALSE(reward->CanRewardNow());
  // The game goes (the scene is dropped mid-animation) and comes back.
  world.LoadSceneNow(kGameScene);
  Frames(1);
  Korvo::CoinManager::Instance()->Reset();
  EXPECT_EQ(Korvo::CoinManager::Instance()->Coins, before + 35);
  EXPECT_FALSE(Korvo::DailyRewardController::Instance()->CanRewardNow());
}

// A wait of more than a day counts its whole hours: nothing is dropped at 24.
TEST_F(DailyRewardScreen, TheCountdownShowsTheTotalHours) {
  reward->rewardIntervalHours = 30;
  Take();
  Frames(1);
  EXPECT_EQ(ui().dailyRewardBtnText->text, "REWARD IN 29:59:59");
  now += kTicksPerHour - kTicksPerSecond / 2;  // 29 hours left
  Frames(1);
  EXPECT_EQ(ui().dailyRewardBtnText->text, "REWARD IN 29:00:00");
}

TEST_F(ScreensTest, SoundButtonsFollowThePreferenceInBothPanels) {
  Korvo::SoundManager& sm = *Korvo::SoundManager::Instance();
  ASSERT_FALSE(sm.IsSoundOff());
  Press("playBtn");
  Back();
  EXPECT_TRUE(Active("soundOnBtn2"));
  EXPECT_FALSE(Active("soundOffBtn2"));
  Press("soundOnBtn2");
  Frames(1);
  EXPECT_TRUE(sm.IsSoundOff());
  EXPECT_FALSE(Active("soundOnBtn2"));
  EXPECT_TRUE(Active("soundOffBtn2"));
  // The settings panel's pair agrees when it is next opened.
  Back();
  Seconds(0.5f);
  Press("BackToMenu");
  Frames(2);
  Press("ShowSettingsUI");
  Frames(1);
  EXPECT_TRUE(Active("soundOffBtn"));
  EXPECT_FALSE(Active("soundOnBtn"));
  // Music from the settings panel, seen in the pause menu.
  EXPECT_TRUE(Active("musicOnBtn"));
  Press("musicOnBtn");
  Frames(1);
  EXPECT_TRUE(sm.IsMusicOff());
  EXPECT_TRUE(Active("musicOffBtn"));
  Press("soundOffBtn");
  Frames(1);
  EXPECT_FALSE(sm.IsSoundOff());
  EXPECT_TRUE(Active("soundOnBtn"));
  Press("HideSettingsUI");
  Press("playBtn");
  Back();
  Frames(1);
  EXPECT_TRUE(Active("musicOffBtn2"));
  EXPECT_TRUE(Active("soundOnBtn2"));
  Press("musicOffBtn2");
  Frames(1);
  EXPECT_FALSE(sm.IsMusicOff());
  EXPECT_TRUE(Active("musicOnBtn2"));
}

TEST_F(ScreensTest, LeaderboardSignsInShowsTheBoardAndTakesEachDeathsScore) {
  EXPECT_FALSE(AnalyticsManager::Instance()->IsLoggedInGameServices);
  Press("highScoreButton");
  EXPECT_TRUE(AnalyticsManager::Instance()->IsLoggedInGameServices);
  EXPECT_TRUE(Shows("leaderboardUI"));
  EXPECT_EQ(ui().leaderboard.rows[0]->text, " 1.  -") << "an empty board";
  Press("HideLeaderboardUI");

  for (float score : {123.9f, 456.0f}) {
    Press(Shows("playBtn") ? "playBtn" : "restartBtn");
    Seconds(0.5f);
    Korvo::ScoreManager::Instance()->Score = score;
    Die();
    Seconds(1.3f);
  }
  const auto& board = LocalGameServices::Scores("HIGHSCORES");
  ASSERT_EQ(board.size(), 2u);
  EXPECT_EQ(board[0].score, 456);
  EXPECT_EQ(board[1].score, 123);
  Press("highScoreButton");  // signed in: straight to the board
  EXPECT_TRUE(Shows("leaderboardUI"));
  EXPECT_EQ(ui().leaderboard.rows[0]->text, " 1.  456");
  EXPECT_EQ(ui().leaderboard.rows[1]->text, " 2.  123");
  EXPECT_FALSE(ui().leaderboard.dates[0]->text.empty()) << "the day it was scored";
  EXPECT_TRUE(ui().leaderboard.dates[2]->text.empty());
}

TEST_F(ScreensTest, AnEmptyBoardSaysHowToGetOnItAndTheSignInOutlivesTheLaunch) {
  auto showing = [&](const char* name) {
    eng::GameObject* go = world.Find(name);
    return go && go->ActiveInHierarchy();
  };
  Press("highScoreButton");
  ASSERT_TRUE(Shows("leaderboardUI"));
  EXPECT_TRUE(showing("EmptyBoard"));
  EXPECT_FALSE(showing("Row")) << "no empty rows under the note";
  Press("HideLeaderboardUI");

  // The next launch: the services forget this run's sign-in and board; the stored
  // settings keep a best of 32 and the sign-in.
  eng::Store::SetInt(Korvo::Keys::kHighScore, 32);
  LocalGameServices::Reset();
  AnalyticsManager::Instance()->IsLoggedInGameServices = false;
  world.LoadSceneNow(kGameScene);
  Frames(1);
  EXPECT_TRUE(AnalyticsManager::Instance()->IsLoggedInGameServices) << "signed in again at start";
  const auto& board = LocalGameServices::Scores("HIGHSCORES");
  ASSERT_EQ(board.size(), 1u) << "signing in posts the best made before";
  EXPECT_EQ(board[0].score, 32);
  Press("highScoreButton");  // straight to the board
  ASSERT_TRUE(Shows("leaderboardUI"));
  EXPECT_FALSE(showing("EmptyBoard"));
  EXPECT_EQ(ui().leaderboard.rows[0]->text, " 1.  32");
  Press("HideLeaderboardUI");

  // A sign-in again with that best already on the board posts nothing twice.
  ui().SignedIn(true);
  EXPECT_EQ(LocalGameServices::Scores("HIGHSCORES").size(), 1u);
}

TEST(LocalLeaderboard, KeepsTheBestTenHighestFirstAcrossRuns) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const std::string dir = std::filesystem::temp_directory_path() / ("stompede_board_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  LocalGameServices::Reset();
  LocalGameServices::SetFolder(dir);
  // Thirteen scores for ten places: 1, 3 and 5 must drop out, although 5 and 1 are among the first
  // ten reported.
  for (int s : {5, 50, 7, 70, 1, 10, 30, 20, 60, 40, 80, 3, 90})
    LocalGameServices::ReportScore(s, "HIGHSCORES");
  auto scoresOf = [] {
    std::vector<int64_t> out;
    for (const LeaderboardEntry& e : LocalGameServices::Scores("HIGHSCORES")) out.push_back(e.score);
    return out;
  };
  const std::vector<int64_t> best = {90, 80, 70, 60, 50, 40, 30, 20, 10, 7};
  EXPECT_EQ(scoresOf(), best);
  // The next run reads the same board back from its file.
  LocalGameServices::SetFolder(dir);
  EXPECT_EQ(scoresOf(), best);
  // A board name cannot reach outside the folder.
  LocalGameServices::ReportScore(1, "../escape");
  EXPECT_EQ(LocalGameServices::FileFor("../escape"), "");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir).parent_path() / "escape"));
  LocalGameServices::SetFolder("");
  LocalGameServices::Reset();
  std::filesystem::remove_all(dir);
}

TEST(LocalLeaderboard, TheDailyBoardKeepsEachDaysBestWithItsDate) {
  const std::string dir = std::filesystem::temp_directory_path() / ("stompede_dayboard_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  LocalGameServices::Reset();
  LocalGameServices::SetFolder(dir);
  const int64_t noon = 20820 * int64_t(86400) + 43200;  // 2027-01-02
  struct Step {
    int64_t score, when;
  } steps[] = {{40, noon}, {30, noon + 3600}, {55, noon - 7200}, {55, noon}, {20, noon - 86400}, {70, noon + 86400}};
  for (const Step& s : steps) LocalGameServices::ReportDayBest(s.score, s.when, "DAILY");
  auto board = [] {
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const LeaderboardEntry& e : LocalGameServices::Scores("DAILY")) out.emplace_back(e.score, e.unixTime / 86400);
    return out;
  };
  // One entry a day: a lower score of the day is dropped, a higher one replaces it.
  const std::vector<std::pair<int64_t, int64_t>> want = {{70, 20821}, {55, 20820}, {20, 20819}};
  EXPECT_EQ(board(), want);
  LocalGameServices::SetFolder(dir);
  EXPECT_EQ(board(), want);
  LocalGameServices::SetFolder("");
  LocalGameServices::Reset();
  std::filesystem::remove_all(dir);
}

// A real restart of the program: the store is written, closed and read again.
TEST(DailyRewardAcrossRuns, FreeAgainSixHoursLaterAfterARestart) {
  const std::string dir = std::filesystem::temp_directory_path() / ("stompede_reward_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  int64_t now = 639171072000000000;
  Korvo::SetUtcNowSource([&] { return now; });
  eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
  eng::Input::Reset();
  eng::Input::SetScreenSize(1080, 1920);
  std::string error;
  ASSERT_TRUE(PrepareGameContent("content/tuning.json", error)) << error;
  // One run of the program: a new world over the same store folder, so only what the store holds
  // passes from one run to the next.
  auto run = [&](auto&& play) {
    eng::Store::Open(dir);
    eng::World world;
    RegisterGameScene(world);
    world.LoadSceneNow(kGameScene);
    world.Frame(1.0 / 60);
    play(world, *world.FindObjectOfType<UIManager>());
    eng::Store::Close();
  };
  run([&](eng::World& w, UIManager& ui) {
    EXPECT_EQ(ui.dailyRewardBtnText->text, "FREE REWARD!");
    eng::Input::Feed(eng::InputEvent::Click("dailyRewardBtn"));
    w.Frame(1.0 / 60);
    // The wait counts from the press, not from the end of the animation, which has hardly begun
    // after these two frames.
    now += kTicksPerSecond / 2;
    w.Frame(1.0 / 60);
    EXPECT_EQ(ui.dailyRewardBtnText->text, "REWARD IN 05:59:59");
  });
  now += 5 * kTicksPerHour;
  run([&](eng::World&, UIManager& ui) { EXPECT_EQ(ui.dailyRewardBtnText->text, "REWARD IN 00:59:59"); });
  // Six hours and half a second have now passed since the press, so the reward is half a second
  // overdue.
  now += kTicksPerHour;
  run([&](eng::World&, UIManager& ui) {
    EXPECT_EQ(ui.dailyRewardBtnText->text, "FREE REWARD!");
    EXPECT_TRUE(ui.DailyRewardDue());
  });
  Korvo::SetUtcNowSource({});
  Tuning::ResetToDefaults();
  std::filesystem::remove_all(dir);
}

}  // namespace
