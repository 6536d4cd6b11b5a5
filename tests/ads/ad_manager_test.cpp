// The ad manager against the scripted network: start-up, interstitial pacing in game
// time, both rewarded kinds with their load checks and payouts, the unit table.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/log.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/time/time.h"
#include "platform/analytics_service.h"
#include "platform/fake_ad_network.h"
#include "services/ads/ad_manager.h"

using platform::AdFormat;
using platform::AdPtr;

namespace {

constexpr const char* kContinueUnit = "unit-continue";
constexpr const char* kCoinUnit = "unit-coin";

// Runs one manager in a real world against the scripted network, with the game's side replaced by
// callbacks that write into calls. The manager points at ads and the callbacks capture the
// fixture, so neither may outlive it.
class AdManagerTest : public ::testing::Test {
 protected:
  std::unique_ptr<eng::World> world = std::make_unique<eng::World>();
  platform::FakeAdNetwork ads;
  AdManager* am = nullptr;
  // What the game was asked to do.
  std::vector<std::string> calls;
  std::vector<std::string> analytics;
  std::vector<std::string> log;
  // The play time handed to the manager through the game link; 30 gives the event
  // e_30_seconds_game_rewarded.
  float time10 = 30;
  eng::EventToken analyticsToken = 0;

  void SetUp() override {
    // Game time, its scale and the platform are shared by the whole process, so each test sets
    // them here and TearDown puts them back.
    eng::Time::Reset();
    // On Android without test ads the manager uses the live ids set in MakeManager; on the desktop
    // it would take the editor's test units.
    eng::Application::SetPlatform(eng::Platform::Android);
    eng::SetLogSink([this](eng::LogLevel, const std::string& line) { log.push_back(line); });
    analyticsToken = platform::AnalyticsEventLogged().Subscribe(
        [this](const std::string& name) { analytics.push_back(name); });
    AdManager::GameLink& g = AdManager::Game;
    // The frame number is recorded so a test can tell in which frame the game was resumed, not
    // just that it was.
    g.SavePlayerTanker = [this] { calls.push_back("tanker@" + std::to_string(eng::Time::FrameCount())); };
    g.SavePlayerPeople = [this] { calls.push_back("people@" + std::to_string(eng::Time::FrameCount())); };
    g.time10 = [this] { return time10; };
    g.GrabDailyReward = [this] { calls.push_back("grab"); };
    g.CoinAdLoaded = [this] { calls.push_back("coinLoaded"); };
    g.GameOverAdLoaded = [this] { calls.push_back("continueLoaded"); };
    am = MakeManager();
  }
  void TearDown() override {
    // The world goes first, while the links, the log sink and the network its manager may use are
    // still there.
    world.reset();
    AdManager::Game = {};
    // The event outlives the fixture and the handler captures this, so a subscription left behind
    // would write into a destroyed object.
    platform::AnalyticsEventLogged().Unsubscribe(analyticsToken);
    eng::SetLogSink({});
    eng::Time::Reset();
    eng::Application::SetPlatform(eng::Platform::Desktop);
  }
  AdManager* MakeManager(float period = 60) {
    eng::GameObject* go = world->CreateObject("AdManager");
    // Kept inactive while the fields are filled in, so the manager has its network, period and
    // units before it goes active.
    go->SetActive(false);
    auto* a = go->AddComponent<AdManager>();
    a->network = &ads;
    a->interstitialAdPeriod = period;
    a->BannerAndroid_IDs = {"unit-banner"};
    a->InterstitialAndroid_IDs = {"unit-interstitial"};
    a->RewardedAndroidGameOver_ID = kContinueUnit;
    a->RewardedAndroidCoin_ID = kCoinUnit;
    go->SetActive(true);
    return a;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Frame(0.02);
  }
  // 50 frames of 0.02 s make a second. Adding 0.5 rounds to the nearest frame: 2.1 s gives 105
  // frames even when the float product falls just below it.
  void Seconds(float s) { Frames(int(s * 50 + 0.5f)); }
  // Start-up plus the 2 s wait; every ad the manager asked for fills.
  void StartAndFill() {
    // 105 frames, five past the 2 s wait. The fills report coinLoaded and continueLoaded, which
    // are then cleared so that a test sees only its own calls.
    Seconds(2.1f);
    ads.FillAll();
    calls.clear();
  }
  AdPtr Interstitial() const { return ads.LastLoad(AdFormat::Interstitial); }
  AdPtr Continue() const { return ads.LastLoad(AdFormat::Rewarded, kContinueUnit); }
  AdPtr Coin() const { return ads.LastLoad(AdFormat::Rewarded, kCoinUnit); }
  // Lets one interstitial show and close, so the countdown starts from its close.
  void ShowAndCloseInterstitial() {
    // Makes an interstitial due without running 60 s of frames.
    am->remainingTimeToShowAd = 0;
    am->InterstitialShowAttempt();
    ASSERT_TRUE(ads.Showing());
    ads.Close(ads.Showing());
    ads.FillAll();
  }
};

TEST_F(AdManagerTest, StartUpInitialisesThenRequestsEveryKindTwoSecondsLater) {
  Frames(1);
  ASSERT_TRUE(ads.initialized);
  ads.FinishInit({{"AlphaAdapter", platform::AdapterState::Ready}, {"BetaAdapter", platform::AdapterState::NotReady}});
  EXPECT_NE(std::find(log.begin(), log.end(), "Adapter: AlphaAdapter is initialized."), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Adapter: BetaAdapter not ready."), log.end());
  // The tolerance is one frame of 0.02 s plus a little for float error.
  EXPECT_NEAR(am->remainingTimeToShowAd, 60, 0.021f);  // counting down from its first frame

  // With the first frame this makes 91 frames, 1.82 s, still short of the wait; the 15 frames
  // after it reach 2.12 s.
  Seconds(1.8f);
  EXPECT_TRUE(ads.loads.empty());
  Seconds(0.3f);
  std::vector<std::string> units;
  for (const AdPtr& a : ads.loads) units.push_back(a->UnitId());
  EXPECT_EQ(std::set<std::string>(units.begin(), units.end()),
            (std::set<std::string>{"unit-banner", "unit-interstitial", kContinueUnit, kCoinUnit}));
  // The set above shows which units were asked for; the size shows that none was asked for twice.
  EXPECT_EQ(units.size(), 4u);
  // The continue ad goes before the coin ad.
  EXPECT_LT(std::find(units.begin(), units.end(), kContinueUnit), std::find(units.begin(), units.end(), kCoinUnit));
}

TEST_F(AdManagerTest, ARemovedDuplicateStartsNothing) {
  Frames(1);
  AdManager* dup = MakeManager();
  Seconds(2.2f);
  EXPECT_EQ(AdManager::Instance(), am);
  // Both managers share one network, so a second start-up would bring this to eight.
  EXPECT_EQ(ads.loads.size(), 4u);  // one start-up, not two
  (void)dup;
}

TEST_F(AdManagerTest, PeriodZeroShowsAnInterstitialAtEveryAttemptOnceLoaded) {
  // Replaces the fixture's manager, whose period is 60. The reset comes first because assignment
  // alone would build the new world while the old one and its manager still stood.
  world.reset();
  world = std::make_unique<eng::World>();
  am = MakeManager(0);
  Frames(1);
  // With a period of zero the attempt is due at once; only the missing ad holds it back.
  am->InterstitialShowAttempt();  // the first scene start: nothing requested yet
  EXPECT_TRUE(ads.shows.empty());
  StartAndFill();
  for (int round = 0; round < 3; ++round) {
    am->InterstitialShowAttempt();
    AdPtr shown = ads.Showing();
    ASSERT_TRUE(shown) << round;
    EXPECT_EQ(shown->Format(), AdFormat::Interstitial);
    EXPECT_EQ(eng::Time::TimeScale(), 0);
    // Something else sets the scale to 1 while the ad is open; the manager has to set it back to 0
    // in the next frame.
    eng::Time::SetTimeScale(1);  // the screens unfreezing a restart's start
    Frames(1);
    EXPECT_EQ(eng::Time::TimeScale(), 0) << "the open interstitial keeps the game frozen";
    ads.Close(shown);
    EXPECT_EQ(eng::Time::TimeScale(), 1);
    // LastLoad gives the newest request, so a different ad here means that closing started a new
    // load.
    EXPECT_NE(Interstitial(), shown);  // the next one is requested at once
    ads.FillAll();
    Frames(1);
  }
}

// Pacing must count scaled time. In the third case 50 s of play and 30 s of pause are 80 s of
// frames, past the 60 s period, yet nothing may show; in the fourth, 61 s of play is enough by
// itself.
TEST_F(AdManagerTest, PeriodCountsGameTimeOnlySinceTheLastClose) {
  struct Case {
    const char* what;
    float playing;  // seconds at time scale 1 after the close
    float frozen;   // seconds at time scale 0 (pause, tutorial)
    bool shows;
  } cases[] = {
      {"50 s after the close", 50, 0, false},
      {"61 s after the close", 61, 0, true},
      {"50 s playing and 30 s paused", 50, 30, false},
      {"61 s playing and 30 s paused", 61, 30, true},
  };
  for (const Case& c : cases) {
    world.reset();
    world = std::make_unique<eng::World>();
    // Assigned in place, so the address each manager is given stays the same while the record of
    // loads and shows starts empty.
    ads = platform::FakeAdNetwork{};
    am = MakeManager(60);
    StartAndFill();
    ShowAndCloseInterstitial();
    eng::Time::SetTimeScale(0);
    Seconds(c.frozen);
    eng::Time::SetTimeScale(1);
    Seconds(c.playing);
    // ShowAndCloseInterstitial has already added a show, so the test compares counts rather than
    // looking for an empty list.
    const size_t before = ads.shows.size();
    am->InterstitialShowAttempt();
    EXPECT_EQ(ads.shows.size() > before, c.shows) << c.what;
  }
}

TEST_F(AdManagerTest, NothingLoadedShowsNothingAndQueuesNothing) {
  Seconds(2.1f);  // requested, not filled
  am->remainingTimeToShowAd = 0;
  am->InterstitialShowAttempt();
  // The ad fills after the attempt. A manager that remembered the attempt would show it now, in
  // the middle of play.
  ads.FillAll();
  Frames(1);
  EXPECT_TRUE(ads.shows.empty());
}

TEST_F(AdManagerTest, AFailedInterstitialIsNotRetried) {
  Seconds(2.1f);
  ads.Fail(Interstitial());
  // Twice the period, so the attempt below is due and fails only for want of an ad.
  Seconds(120);
  EXPECT_EQ(ads.LoadsOf(AdFormat::Interstitial).size(), 1u);
  am->InterstitialShowAttempt();
  EXPECT_TRUE(ads.shows.empty());
}

// Both kinds of death run in one world: the second round's StartAndFill fills the ads requested
// after the first.
TEST_F(AdManagerTest, ContinueWatchedToTheEndResumesInTheNextFrameAsTheLastDeath) {
  for (bool tanker : {true, false}) {
    calls.clear();
    analytics.clear();
    StartAndFill();
    am->IsTankerDead = tanker;
    ASSERT_TRUE(am->GameOverRewardedLoadCheck());
    am->GameOverRewardedShow();
    AdPtr shown = ads.Showing();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->UnitId(), kContinueUnit);
    EXPECT_EQ(analytics, (std::vector<std::string>{"e_30_seconds_game_rewarded"}));
    ads.WatchToEnd(shown);
    // Taken in the frame of the callback; the resume is expected at exactly this number plus one.
    const uint64_t closedIn = eng::Time::FrameCount();
    EXPECT_TRUE(calls.empty());  // never inside the network's callback
    // One frame would be enough for the resume; the second would show it being run twice, as calls
    // must hold a single entry.
    Frames(2);
    const std::string expected = std::string(tanker ? "tanker@" : "people@") + std::to_string(closedIn + 1);
    EXPECT_EQ(calls, (std::vector<std::string>{expected})) << tanker;
    // The pacing starts again, and a fresh continue ad is on its way.
    EXPECT_NEAR(am->remainingTimeToShowAd, 60, 0.1f);
    // The interstitial was filled by StartAndFill, so only the restarted countdown keeps it from
    // showing.
    am->InterstitialShowAttempt();
    EXPECT_EQ(ads.Showing(), nullptr);
    EXPECT_NE(Continue(), shown);
    EXPECT_EQ(Continue()->GetState(), platform::Ad::State::Loading);
  }
}

TEST_F(AdManagerTest, ContinueClosedEarlyGrantsNothingAndReloadsBothKinds) {
  StartAndFill();
  // A value well away from 60, so a countdown wrongly restarted by the early close would stand
  // out.
  am->remainingTimeToShowAd = 12;
  am->GameOverRewardedShow();
  AdPtr shown = ads.Showing();
  ASSERT_TRUE(shown);
  const AdPtr coinBefore = Coin();
  const size_t loadsBefore = ads.loads.size();
  ads.Close(shown);
  Frames(3);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(am->ExecuteRewardFunction);
  // Three frames take 0.06 s off: 12 becomes 11.94, so the countdown ran on and was not restarted.
  EXPECT_NEAR(am->remainingTimeToShowAd, 12 - 3 * 0.02f, 1e-3f);
  ASSERT_EQ(ads.loads.size(), loadsBefore + 2);
  // The order is part of the check: the coin ad is requested first, then the continue ad.
  EXPECT_EQ(ads.loads[loadsBefore]->UnitId(), kCoinUnit);
  EXPECT_EQ(ads.loads[loadsBefore + 1]->UnitId(), kContinueUnit);
  EXPECT_NE(Coin(), coinBefore);
}

TEST_F(AdManagerTest, CoinAdWatchedToTheEndAsksForTheDailyRewardAndRestartsThePacing) {
  StartAndFill();
  // Whether the reward is due is the daily reward's own test (GrabDailyReward pays
  // only when due); the ad pays its way through it exactly once.
  am->remainingTimeToShowAd = 5;
  ASSERT_TRUE(am->CoinRewardedLoadCheck());
  am->CoinRewardedShow();
  AdPtr shown = ads.Showing();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->UnitId(), kCoinUnit);
  ads.WatchToEnd(shown);
  // No frame has run since the ad ended, so this reward is asked for inside the network's
  // callback, unlike the continue, which waits for the next frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"grab"}));
  // Exactly the period, since no frame has counted it down yet.
  EXPECT_FLOAT_EQ(am->remainingTimeToShowAd, 60);
  EXPECT_NE(Coin(), shown);
  // Time for a continue to run, had the coin ad set one off by mistake.
  Frames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"grab"}));  // no continue from a coin ad
  ads.FillAll();
  EXPECT_EQ(calls.back(), "coinLoaded");
}

TEST_F(AdManagerTest, LoadChecksReportAndReplaceAnAdThatIsNotLoaded) {
  // Before the first request there is nothing to check.
  EXPECT_FALSE(am->GameOverRewardedLoadCheck());
  EXPECT_FALSE(am->CoinRewardedLoadCheck());
  EXPECT_TRUE(ads.loads.empty());

  Seconds(2.1f);
  const AdPtr first = Continue();
  ads.Fail(first);
  // The check is not a plain query: finding the ad failed, it requests a new one, which is why
  // Continue() differs on the next line.
  EXPECT_FALSE(am->GameOverRewardedLoadCheck());  // a fresh load starts; not loaded yet
  const AdPtr second = Continue();
  ASSERT_NE(second, first);
  EXPECT_FALSE(am->GameOverRewardedLoadCheck());  // still loading: abandoned for a third
  const AdPtr third = Continue();
  ASSERT_NE(third, second);
  // Only the newest request may report to the game; the late fill of the second must not announce
  // a continue that is not there.
  ads.Fill(second);  // the abandoned load answers late: nobody listens
  EXPECT_TRUE(calls.empty());
  ads.Fill(third);
  EXPECT_EQ(calls, (std::vector<std::string>{"continueLoaded"}));
  EXPECT_TRUE(am->GameOverRewardedLoadCheck());
  EXPECT_EQ(Continue(), third);  // a loaded ad is kept

  ads.Fail(Coin());
  EXPECT_FALSE(am->CoinRewardedLoadCheck());
  ads.Fill(Coin());
  EXPECT_TRUE(am->CoinRewardedLoadCheck());
}

TEST_F(AdManagerTest, ShowingWhatIsNotLoadedDoesNothing) {
  // The rewarded ads are requested but not filled, so both shows find an ad that is still loading.
  Seconds(2.1f);
  am->GameOverRewardedShow();
  am->CoinRewardedShow();
  EXPECT_TRUE(ads.shows.empty());
  EXPECT_TRUE(analytics.empty());  // the continue event is logged only with the ad
}

// The death's arithmetic leaves the play time a hair off its multiple of ten (60 s
// comes out as 59.999996); the event still names the whole number of seconds.
TEST_F(AdManagerTest, ContinueEventNamesTheWholeSeconds) {
  StartAndFill();
  const struct {
    float time10;
    const char* event;
  } cases[] = {
      {30.0f, "e_30_seconds_game_rewarded"},   {0.0f, "e_0_seconds_game_rewarded"},
      {59.999996f, "e_60_seconds_game_rewarded"}, {100.00001f, "e_100_seconds_game_rewarded"},
      {69.99999f, "e_70_seconds_game_rewarded"},
  };
  // The name takes the nearest whole number: cutting 59.999996 down would give 59, and rounding
  // 100.00001 up would give 101.
  for (const auto& c : cases) {
    analytics.clear();
    time10 = c.time10;
    ASSERT_TRUE(am->GameOverRewardedLoadCheck()) << c.time10;
    am->GameOverRewardedShow();
    EXPECT_EQ(analytics, (std::vector<std::string>{c.event})) << c.time10;
    ASSERT_TRUE(ads.Showing());
    // Closing early requests a new continue ad, and filling it lets the next case pass its load
    // check.
    ads.Close(ads.Showing());
    ads.FillAll();
  }
}

// The editor gets the Android test units whatever useTestAds says; Android and iOS take test units
// only when it is set, and their own configured ones otherwise.
TEST_F(AdManagerTest, UnitTablePerPlatformAndTestMode) {
  using P = AdManager::AdPlatform;
  using K = AdManager::UnitKind;
  am->BannerIOS_IDs = {"ios-banner"};
  am->InterstitialIOS_IDs = {"ios-interstitial"};
  am->RewardedIOSGameOver_ID = "ios-continue";
  am->RewardedIOSCoin_ID = "ios-coin";
  struct Case {
    P platform;
    bool test;
    K kind;
    const char* unit;
  } cases[] = {
      {P::Editor, false, K::Banner, "sim-test-android-banner"},
      {P::Editor, true, K::RewardedCoin, "sim-test-android-rewarded"},
      {P::Editor, false, K::Interstitial, "sim-test-android-interstitial"},
      {P::Android, true, K::Banner, "sim-test-android-banner"},
      {P::Android, true, K::Interstitial, "sim-test-android-interstitial"},
      {P::Android, true, K::RewardedGameOver, "sim-test-android-rewarded"},
      {P::Android, false, K::Banner, "unit-banner"},
      {P::Android, false, K::RewardedGameOver, kContinueUnit},
      {P::Android, false, K::RewardedCoin, kCoinUnit},
      {P::Ios, true, K::Interstitial, "sim-test-ios-interstitial"},
      {P::Ios, true, K::RewardedCoin, "sim-test-ios-rewarded"},
      {P::Ios, false, K::Interstitial, "ios-interstitial"},
      {P::Ios, false, K::RewardedGameOver, "ios-continue"},
      {P::Ios, false, K::RewardedCoin, "ios-coin"},
      {P::Other, true, K::Banner, ""},
      {P::Other, false, K::RewardedCoin, ""},
  };
  for (const Case& c : cases) {
    am->useTestAds = c.test;
    // A marker that matches no expected unit, so a choice that reports success without writing its
    // result fails the comparison.
    std::string unit = "unchanged";
    EXPECT_TRUE(am->ChooseUnit(c.kind, c.platform, unit)) << int(c.platform) << " " << int(c.kind);
    EXPECT_EQ(unit, c.unit) << int(c.platform) << " test " << c.test << " kind " << int(c.kind);
  }
  // The desktop build stands for the editor.
  eng::Application::SetPlatform(eng::Platform::Desktop);
  EXPECT_EQ(AdManager::CurrentPlatform(), P::Editor);
}

TEST_F(AdManagerTest, LiveUnitsAreDrawnOverTheWholeListAndAnEmptyListRequestsNothing) {
  am->BannerAndroid_IDs = {"a", "b", "c"};
  // A fixed seed makes the draws the same in every run. With even odds, 200 draws from three units
  // miss one of them with a chance of about 1 in 10^35.
  eng::Random::Seed(3);
  std::set<std::string> seen;
  std::string unit;
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(am->ChooseUnit(AdManager::UnitKind::Banner, AdManager::AdPlatform::Android, unit));
    seen.insert(unit);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));

  // Emptied before the first frame, so start-up already finds the list empty.
  am->InterstitialAndroid_IDs.clear();
  EXPECT_FALSE(am->ChooseUnit(AdManager::UnitKind::Interstitial, AdManager::AdPlatform::Android, unit));
  Seconds(2.1f);
  EXPECT_TRUE(ads.LoadsOf(AdFormat::Interstitial).empty());
  // A kind without units is passed over by itself; the banner is still requested.
  EXPECT_EQ(ads.LoadsOf(AdFormat::Banner).size(), 1u);
}

}  // namespace
