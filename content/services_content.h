#pragma once
// The long-lived services' scene objects. The game scene's builder calls
// BuildServices on every load: the first load makes the services, which then
// survive; on a reload the new objects find their service already there and remove
// themselves, and the returned pointers are the surviving instances.
//
//   RegisterServicesTuning();                      // before the tuning file is read
//   ServiceObjects s = BuildServices(world, CharacterTemplates(world));
//   eng::GameObject* pool = GoldPatternHolder();   // parent of the gold patterns
#include <vector>

#include "content/tuning_table.h"
#include "engine/core/object.h"

namespace eng {
class World;
class GameObject;
}  // namespace eng
namespace Korvo {
class ScoreManager;
class CoinManager;
class SoundManager;
class DailyRewardController;
}  // namespace Korvo
class CharacterManager;
class AppInfo;
class AnalyticsManager;
class AdManager;
class SocialSDKManager;
namespace Korvo {
class ScreenshotSharer;
}

// Declares the tuning section "services": initialCoins, maxSimultaneousSounds,
// dailyRewardDisabled, rewardIntervalHours / Minutes / Seconds, minRewardValue,
// maxRewardValue; "ads" (the ad units, a comma-separated list where there may be
// several, useTestAds, interstitialAdPeriod), "sharing" and "social".
void RegisterServicesTuning();
// The "services" section's tables: each sets its service's fields (a service made by
// hand, as in a test or a benchmark, takes the shipped values from them).
const TuningTable<Korvo::CoinManager>& CoinTuning();
const TuningTable<Korvo::SoundManager>& SoundTuning();
const TuningTable<Korvo::DailyRewardController>& RewardTuning();

struct ServiceObjects {
  Korvo::ScoreManager* score = nullptr;
  Korvo::CoinManager* coins = nullptr;
  Korvo::SoundManager* sound = nullptr;
  Korvo::DailyRewardController* dailyReward = nullptr;
  CharacterManager* characters = nullptr;
  AppInfo* appInfo = nullptr;
  AnalyticsManager* analytics = nullptr;
  AdManager* ads = nullptr;  // only where an ad network runs (the phone builds)
  SocialSDKManager* social = nullptr;
  Korvo::ScreenshotSharer* sharer = nullptr;
};

// `characters` is the roster of templates; the first load keeps it.
ServiceObjects BuildServices(eng::World& world, std::vector<eng::Ref<eng::GameObject>> characters = {});

// The coin service's scene object, whose children are the gold-pattern pool. It
// survives reloads with its children, so the pool is filled once (while empty).
eng::GameObject* GoldPatternHolder();
