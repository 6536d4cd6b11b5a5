/*
 * Requests, shows and replaces the ads held in four slots, and turns their events into calls on
 * the game. A slot is refilled by dropping its old ad, creating a new one, hooking its events and
 * only then loading it. A rewarded ad works in two steps: earning sets a flag, and closing reads
 * it, paying the coins at once or leaving the continue for OnFrame. OnFrame also runs down the
 * wait between interstitials, which restarts when an interstitial or an earned rewarded ad closes.
 * Without a network, requests and shows do nothing.
 */
#include "services/ads/ad_manager.h"

#include <charconv>
#include <cmath>

#include "engine/app/application.h"
#include "engine/app/log.h"
#include "engine/math/random.h"
#include "engine/time/time.h"
#include "platform/analytics_service.h"
#include "services/singleton.h"

using platform::AdFormat;
using platform::AdPtr;

// The handlers look the links up when an event fires, so they may be connected after the ads are
// made. Each is tested before its call, as calling an empty std::function throws.
AdManager::GameLink AdManager::Game;

namespace {
// The play time of the continue event, in whole seconds. It is a multiple of ten, but
// the death's float arithmetic can leave it a hair off (60 comes out as 59.999996), so
// it is rounded before it is written: "e_60_seconds_game_rewarded".
std::string WholeSeconds(float v) {
  // 32 characters hold any long long (at most 20 with the sign), so the error code needs no check.
  // to_chars writes no terminating zero, which is why the string is built up to r.ptr.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(std::llround(v)));
  return std::string(buf, r.ptr);
}
}  // namespace

void AdManager::OnCreate() {
  // A duplicate does not become the instance, and the false result keeps its OnStart from
  // requesting ads.
  isInstance_ = Korvo::ClaimSingleton(this, Korvo::DuplicateRemoval::AtOnce);
}

void AdManager::OnDestroy() {
  // The list holds pointers to the slots, so Drop empties the members themselves and not copies of
  // them.
  for (AdPtr* ad : {&bannerView, &interstitial, &gameOverRewardedAd, &extraCoinsRewardedAd}) Drop(*ad);
  Korvo::ReleaseSingleton(this);
}

// Listeners go first: if the ad is still held elsewhere, a late event from it would otherwise
// reach a manager that has replaced it or been destroyed. An empty slot is fine.
void AdManager::Drop(AdPtr& ad) {
  if (ad) ad->ClearListeners();
  ad.reset();
}

// --- start-up -----------------------------------------------------------------------

void AdManager::LogAdapters(const platform::AdapterStatusMap& adapters) {
  for (const auto& [name, state] : adapters) {
    if (state == platform::AdapterState::NotReady) eng::LogInfo("Adapter: %s not ready.", name.c_str());
    else eng::LogInfo("Adapter: %s is initialized.", name.c_str());
  }
}

void AdManager::OnStart() {
  if (!isInstance_) return;
  // LogAdapters is static, so the answer needs no live manager when it arrives.
  if (network) network->Initialize(&AdManager::LogAdapters);
  Invoke(&AdManager::RequestBanner, 2.0f);
  Invoke(&AdManager::RequestInterstitial, 2.0f);
  StartRoutine(RequestRewardedDelay());
  // The first interstitial also waits out a full period, counted from here.
  remainingTimeToShowAd = interstitialAdPeriod;
}

eng::Routine AdManager::RequestRewardedDelay() {
  co_await eng::WaitSeconds{2.0f};
  RequestRewarded(true);
  RequestRewarded(false);
}

// --- unit choice --------------------------------------------------------------------

AdManager::AdPlatform AdManager::CurrentPlatform() {
  switch (eng::Application::GetPlatform()) {
    case eng::Platform::Desktop: return AdPlatform::Editor;
    case eng::Platform::Android: return AdPlatform::Android;
    case eng::Platform::Ios: return AdPlatform::Ios;
  }
  // Anything not listed above ends up here. ChooseUnit then clears the unit but still returns
  // true, so the request goes ahead, unlike with an empty live list.
  return AdPlatform::Other;
}

bool AdManager::ChooseUnit(UnitKind kind, std::string& unit) const {
  return ChooseUnit(kind, CurrentPlatform(), unit);
}

// The desktop takes the Android test units whatever useTestAds says; that flag matters only on the
// phones. For example, a banner on iOS with the flag off is drawn from BannerIOS_IDs. On false the
// caller's string is left unchanged.
bool AdManager::ChooseUnit(UnitKind kind, AdPlatform platform, std::string& unit) const {
  auto test = [&](bool ios) -> const std::string& {
    switch (kind) {
      case UnitKind::Banner: return ios ? testBannerIOS : testBannerAndroid;
      case UnitKind::Interstitial: return ios ? testInterstitialIOS : testInterstitialAndroid;
      // Both rewarded kinds share one test unit per platform.
      default: return ios ? testRewardedIOS : testRewardedAndroid;
    }
  };
  auto live = [&](bool ios) -> bool {
    const std::vector<std::string>* list = nullptr;
    switch (kind) {
      case UnitKind::Banner: list = ios ? &BannerIOS_IDs : &BannerAndroid_IDs; break;
      case UnitKind::Interstitial: list = ios ? &InterstitialIOS_IDs : &InterstitialAndroid_IDs; break;
      case UnitKind::RewardedCoin: unit = ios ? RewardedIOSCoin_ID : RewardedAndroidCoin_ID; return true;
      case UnitKind::RewardedGameOver: unit = ios ? RewardedIOSGameOver_ID : RewardedAndroidGameOver_ID; return true;
    }
    // Only the banner and interstitial kinds get this far, the rewarded ones having returned
    // above, so the list is set.
    if (list->empty()) return false;
    unit = (*list)[size_t(eng::Random::Range(0, int(list->size())))];
    return true;
  };
  switch (platform) {
    case AdPlatform::Editor: unit = test(false); return true;
    case AdPlatform::Android:
      if (useTestAds) {
        unit = test(false);
        return true;
      }
      return live(false);
    case AdPlatform::Ios:
      if (useTestAds) {
        unit = test(true);
        return true;
      }
      return live(true);
    case AdPlatform::Other: unit.clear(); return true;
  }
  return false;
}

// --- banner and interstitial --------------------------------------------------------

void AdManager::RequestBanner() {
  std::string unit;
  if (!network || !ChooseUnit(UnitKind::Banner, unit)) return;
  // Dropped only once a unit has been chosen, so a request that cannot be made leaves the current
  // banner alone.
  Drop(bannerView);
  bannerView = network->Create(AdFormat::Banner, unit);
  network->Load(bannerView);
}

void AdManager::RequestInterstitial() {
  std::string unit;
  if (!network || !ChooseUnit(UnitKind::Interstitial, unit)) return;
  Drop(interstitial);
  interstitial = network->Create(AdFormat::Interstitial, unit);
  // Hooked up before the load, so no event of this ad can come too early to be heard.
  interstitial->Closed.Subscribe(this, &AdManager::InterstitialAdClosed);
  interstitial->Opening.Subscribe(this, &AdManager::InterstitialAdOpened);
  network->Load(interstitial);
}

void AdManager::OnFrame() {
  // The timer may dip below zero for one frame before the other branch sets it to exactly 0. With
  // 0.01 s left and a frame of 0.016 s it becomes -0.006, and 0 in the next frame.
  // InterstitialShowAttempt relies on that exact 0.
  if (remainingTimeToShowAd > 0) remainingTimeToShowAd -= eng::Time::DeltaTime();
  else remainingTimeToShowAd = 0;
  // A continue earned in this very frame waits for the next one.
  if (ExecuteRewardFunction && eng::Time::FrameCount() > rewardFrame_) {
    // Cleared before the call, so each earned continue is carried out once.
    ExecuteRewardFunction = false;
    if (IsTankerDead) {
      if (Game.SavePlayerTanker) Game.SavePlayerTanker();
    } else if (Game.SavePlayerPeople) {
      Game.SavePlayerPeople();
    }
  }
}

// The game stays frozen while an interstitial is up, whatever else set the time scale
// in the frame (the screens unfreeze a restart's start 0.08 s after it).
void AdManager::OnLateFrame() {
  if (interstitial && interstitial->IsShowing()) eng::Time::SetTimeScale(0);
}

// An attempt that comes too early, or before the ad has loaded, is simply lost: nothing is queued
// for later.
void AdManager::InterstitialShowAttempt() {
  if (remainingTimeToShowAd == 0 && interstitial && interstitial->IsLoaded() && network)
    network->Show(interstitial);
}

void AdManager::InterstitialAdOpened() { eng::Time::SetTimeScale(0); }

void AdManager::InterstitialAdClosed() {
  remainingTimeToShowAd = interstitialAdPeriod;
  eng::Time::SetTimeScale(1);
  RequestInterstitial();
}

// --- rewarded -----------------------------------------------------------------------

AdPtr AdManager::NewRewarded(bool gameOver, bool withLoadedHandler) {
  std::string unit;
  // The result can be ignored: for the rewarded kinds ChooseUnit returns true on every platform.
  // The network is used untested below, so callers must have checked it.
  ChooseUnit(gameOver ? UnitKind::RewardedGameOver : UnitKind::RewardedCoin, unit);
  AdPtr ad = network->Create(AdFormat::Rewarded, unit);
  ad->label = gameOver ? "continue" : "coin";
  if (gameOver) {
    ad->RewardEarned.Subscribe(this, &AdManager::UserOnRewardedGameOver);
    // Only the retry in GameOverRewardedLoadCheck asks for this; a continue ad from
    // RequestRewarded loads silently. Coin ads ignore the parameter and always report their
    // loading.
    if (withLoadedHandler)
      ad->Loaded.Subscribe([] {
        if (Game.GameOverAdLoaded) Game.GameOverAdLoaded();
      });
  } else {
    ad->RewardEarned.Subscribe(this, &AdManager::UserOnRewardedCoin);
    ad->Loaded.Subscribe([] {
      if (Game.CoinAdLoaded) Game.CoinAdLoaded();
    });
  }
  ad->Closed.Subscribe(this, &AdManager::OnUserClosedAd);
  return ad;
}

void AdManager::RequestRewarded(bool IsGameOverRewarded) {
  if (!network) return;
  // A reference, so the drop and the new ad act on the member slot itself.
  AdPtr& slot = IsGameOverRewarded ? gameOverRewardedAd : extraCoinsRewardedAd;
  Drop(slot);
  slot = NewRewarded(IsGameOverRewarded, false);
  network->Load(slot);
}

bool AdManager::GameOverRewardedLoadCheck() {
  // Before the first request, two seconds after the start, the slot is empty and the answer is a
  // plain no; the check starts no request of its own then.
  if (!gameOverRewardedAd || !network) return false;
  // An ad on screen is not loaded any more, but it is not to be thrown away either:
  // its reward is still to come.
  if (!gameOverRewardedAd->IsLoaded() && !gameOverRewardedAd->IsShowing()) {
    Drop(gameOverRewardedAd);
    gameOverRewardedAd = NewRewarded(true, true);
    network->Load(gameOverRewardedAd);
  }
  return gameOverRewardedAd->IsLoaded();
}

bool AdManager::CoinRewardedLoadCheck() {
  if (!extraCoinsRewardedAd || !network) return false;
  if (!extraCoinsRewardedAd->IsLoaded() && !extraCoinsRewardedAd->IsShowing()) {
    Drop(extraCoinsRewardedAd);
    extraCoinsRewardedAd = NewRewarded(false, true);
    network->Load(extraCoinsRewardedAd);
  }
  return extraCoinsRewardedAd->IsLoaded();
}

void AdManager::GameOverRewardedShow() {
  if (!gameOverRewardedAd || !gameOverRewardedAd->IsLoaded() || !network) return;
  // Without a link the time is 0 and the event reads "e_0_seconds_game_rewarded". It is logged
  // only when a loaded ad is about to be shown.
  const float t = Game.time10 ? Game.time10() : 0.0f;
  platform::LogAnalyticsEvent("e_" + WholeSeconds(t) + "_seconds_game_rewarded");
  network->Show(gameOverRewardedAd);
}

void AdManager::CoinRewardedShow() {
  if (extraCoinsRewardedAd && extraCoinsRewardedAd->IsLoaded() && network) network->Show(extraCoinsRewardedAd);
}

// Earning only leaves a note; nothing is paid until OnUserClosedAd, when the ad is off the screen.
void AdManager::UserOnRewardedGameOver() { IsRewardedGameOver = true; }
void AdManager::UserOnRewardedCoin() { IsRewardedCoin = true; }

// Both rewarded ads share this handler and the event does not say which one closed, so the flags
// decide.
void AdManager::OnUserClosedAd() {
  if (IsRewardedCoin) {
    IsRewardedCoin = false;
    remainingTimeToShowAd = interstitialAdPeriod;
    if (Game.GrabDailyReward) Game.GrabDailyReward();
    RequestRewarded(false);
  } else if (IsRewardedGameOver) {
    IsRewardedGameOver = false;
    remainingTimeToShowAd = interstitialAdPeriod;
    ExecuteRewardFunction = true;
    // OnFrame waits for a later frame number: a close in frame 500 is carried out in frame 501 at
    // the earliest.
    rewardFrame_ = eng::Time::FrameCount();
    RequestRewarded(true);
  } else {
    // No reward was earned, so it is unknown which ad closed and both are renewed. The
    // interstitial wait is left running.
    RequestRewarded(false);
    RequestRewarded(true);
  }
}
