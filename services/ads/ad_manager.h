#pragma once
// The ads of the whole run: a banner at the bottom, interstitials between games no
// more often than `interstitialAdPeriod` seconds of game time, and two rewarded ads:
// the continue after a death (one per game) and the daily reward's coin ad. It picks
// the unit for each request by platform, keeps one ad of each kind loaded and tells
// the game what the player earned. The continue is carried out in the frame after
// the ad closed, never inside the network's callback.
//
// Only the phone builds have one (the desktop has no ad network); everyone else
// tests `AdManager::Instance()` and goes on without it.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/core/service_registry.h"
#include "platform/ad_network.h"

class AdManager : public eng::Component {
 public:
  static AdManager* Instance() { return eng::Services::Get<AdManager>(); }

  // --- settings ---
  std::vector<std::string> BannerAndroid_IDs, InterstitialAndroid_IDs, BannerIOS_IDs, InterstitialIOS_IDs;
  std::string RewardedAndroidCoin_ID;
  std::string RewardedAndroidGameOver_ID;
  std::string RewardedIOSCoin_ID;
  std::string RewardedIOSGameOver_ID;
  bool useTestAds = false;
  // The simulated network's own test units.
  std::string testBannerAndroid = "sim-test-android-banner";
  std::string testInterstitialAndroid = "sim-test-android-interstitial";
  std::string testRewardedAndroid = "sim-test-android-rewarded";
  std::string testBannerIOS = "sim-test-ios-banner";
  std::string testInterstitialIOS = "sim-test-ios-interstitial";
  std::string testRewardedIOS = "sim-test-ios-rewarded";
  float interstitialAdPeriod = 0;

  // --- state ---
  float remainingTimeToShowAd = 0;
  platform::AdPtr bannerView, interstitial, gameOverRewardedAd, extraCoinsRewardedAd;
  bool IsRewardedGameOver = false, IsRewardedCoin = false;
  bool IsTankerDead = false;  // written by the screens at each death
  bool ExecuteRewardFunction = false;

  // The network it drives; set when the manager is made.
  platform::AdNetwork* network = nullptr;

  // What the manager asks of the game; the scene content connects these to the game
  // controller and the screens. Unset ones are skipped.
  struct GameLink {
    std::function<void()> SavePlayerTanker, SavePlayerPeople;  // the continue
    std::function<float()> time10;                             // play time to the nearest ten seconds
    std::function<void()> GrabDailyReward;                     // the coin ad's payout
    std::function<void()> CoinAdLoaded;      // shows the daily reward button on a menu screen
    std::function<void()> GameOverAdLoaded;  // shows the continue button on the game-over screen
  };
  static GameLink Game;

  // --- unit choice ---
  enum class AdPlatform { Editor, Android, Ios, Other };
  enum class UnitKind { Banner, Interstitial, RewardedCoin, RewardedGameOver };
  // The platform as the unit table sees it: the desktop build is the editor.
  static AdPlatform CurrentPlatform();
  // The unit for a request; false when none is to be requested at all (an empty
  // banner or interstitial list in live mode). `platform` defaults to the running one.
  bool ChooseUnit(UnitKind kind, std::string& unit) const;
  bool ChooseUnit(UnitKind kind, AdPlatform platform, std::string& unit) const;

  // --- operations for the game ---
  void InterstitialShowAttempt();
  void GameOverRewardedShow();
  bool GameOverRewardedLoadCheck();
  void CoinRewardedShow();
  bool CoinRewardedLoadCheck();

  // --- requests and handlers ---
  void RequestBanner();
  void RequestInterstitial();
  void RequestRewarded(bool IsGameOverRewarded);
  void InterstitialAdOpened();
  void InterstitialAdClosed();
  void UserOnRewardedGameOver();
  void UserOnRewardedCoin();
  void OnUserClosedAd();

  AdManager() = default;
  AdManager(const AdManager&) = default;

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnLateFrame() override;
  void OnDestroy() override;

 private:
  eng::Routine RequestRewardedDelay();
  platform::AdPtr NewRewarded(bool gameOver, bool withLoadedHandler);
  void Drop(platform::AdPtr& ad);
  static void LogAdapters(const platform::AdapterStatusMap& adapters);
  bool isInstance_ = false;
  uint64_t rewardFrame_ = 0;  // the frame whose close earned the continue
};
