// On a phone with the ad service: the continue and the daily reward go through
// rewarded ads, and their buttons show only while an ad is loaded.
#include "engine/core/service_registry.h"
#include "platform/fake_ad_network.h"
#include "screens_fixture.h"
#include "services/ads/ad_manager.h"

namespace {

class PhoneWithAds : public ScreensTest {
 protected:
  void SetUp() override {
    eng::Application::SetPlatform(eng::Platform::Android);
    eng::Services::Provide<platform::AdNetwork>(&network);
    ScreensTest::SetUp();
    ASSERT_NE(AdManager::Instance(), nullptr);
  }
  void TearDown() override {
    ScreensTest::TearDown();
    eng::Services::Withdraw<platform::AdNetwork>(&network);
    eng::Application::SetPlatform(eng::Platform::Desktop);
  }
  platform::FakeAdNetwork network;
};

TEST_F(PhoneWithAds, DailyRewardWaitsForItsCoinAdAndPaysAfterIt) {
  EXPECT_FALSE(Shows("dailyRewardBtn")) << "no coin ad loaded yet";
  Seconds(2.2f);  // the ad service asks for its rewarded ads
  network.FillAll();
  Frames(1);
  ASSERT_TRUE(Shows("dailyRewardBtn")) << "a coin ad that loads on the start screen shows the button";
  EXPECT_EQ(ui().dailyRewardBtnText->text, "FREE REWARD! WATCH ADS");
  const int before = Korvo::CoinManager::Instance()->Coins;
  Press("dailyRewardBtn");
  platform::AdPtr shown = network.Showing();
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(Shows("rewardUI")) << "nothing is paid before the ad";
  network.WatchToEnd(shown);
  Frames(1);
  EXPECT_TRUE(Shows("rewardUI"));
  Seconds(9);
  EXPECT_GT(Korvo::CoinManager::Instance()->Coins, before);
}

// The button counting down ("REWARD IN ...") is pressable, but starts no coin ad: the
// ad would pay nothing.
TEST_F(PhoneWithAds, AWaitingRewardButtonStartsNoAd) {
  Seconds(2.2f);
  network.FillAll();
  Frames(1);
  ASSERT_TRUE(Shows("dailyRewardBtn"));
  Korvo::DailyRewardController::Instance()->ResetNextRewardTime();
  Frames(1);
  ASSERT_EQ(ui().dailyRewardBtnText->text.rfind("REWARD IN ", 0), 0u) << ui().dailyRewardBtnText->text;
  Press("dailyRewardBtn");
  EXPECT_EQ(network.Showing(), nullptr);
  Seconds(1);
  EXPECT_FALSE(Shows("rewardUI"));
}

TEST_F(PhoneWithAds, ContinueShowsWithALoadedAdAndContinuesAfterIt) {
  Press("playBtn");
  Seconds(2.5f);
  network.FillAll();
  Die();
  Seconds(1.3f);
  ASSERT_TRUE(Shows("RewardedGameOver"));
  Press("RewardedGameOver");
  platform::AdPtr shown = network.Showing();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(gm().GameState(), GameState::GameOver) << "the continue waits for the reward";
  network.WatchToEnd(shown);
  Frames(2);
  EXPECT_EQ(gm().GameState(), GameState::Playing);
  EXPECT_TRUE(gm().IsRewardedUsed);
}

TEST_F(PhoneWithAds, NoLoadedContinueAdHidesTheContinue) {
  Press("playBtn");
  Seconds(2.5f);  // the continue ad is asked for but never fills
  Die();
  Seconds(1.3f);
  EXPECT_TRUE(Shows("restartBtn"));
  EXPECT_FALSE(Shows("RewardedGameOver"));
  // It loads later, while the game-over screen is up: the continue appears.
  network.FillAll();
  Frames(1);
  EXPECT_TRUE(Shows("RewardedGameOver"));
}

}  // namespace

namespace {

TEST_F(PhoneWithAds, OnIosTheDueLabelAsksForNoAd) {
  eng::Application::SetPlatform(eng::Platform::Ios);
  Seconds(2.2f);
  network.FillAll();
  Frames(1);
  ASSERT_TRUE(Shows("dailyRewardBtn"));
  EXPECT_EQ(ui().dailyRewardBtnText->text, "FREE REWARD!");
}

}  // namespace
