/*
 * Creates the game's service objects, one scene object each, and returns pointers to the instances
 * in force. Each component is filled in while its object is inactive, from tuning sections, the
 * sound set, the caller's roster or fixed values, and its object is then activated. The three
 * field tables serve twice: they supply the keys to declare for the "services" section and later
 * write the values into the components. The sections must therefore be registered before a service
 * is built, and BuildServices sees to that itself if nobody has.
 */
#include "content/services_content.h"

#include "content/sounds.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/core/service_registry.h"
#include "content/shipped_tuning.h"
#include "content/tuning_table.h"
#include "game/tuning.h"
#include "platform/ad_network.h"
#include "services/ads/ad_manager.h"
#include "services/analytics/analytics_manager.h"
#include "services/links/app_info.h"
#include "services/social/social_sdk_manager.h"
#include "services/share/screenshot_sharer.h"
#include "services/characters/character_manager.h"
#include "services/coins/coin_manager.h"
#include "services/reward/daily_reward_controller.h"
#include "services/score/score_manager.h"
#include "services/sound/sound_manager.h"

namespace {

// One name shared by the three tables, the registration and the check in BuildServices; these must
// agree, or the tables would look for their keys in a section that was never declared.
constexpr const char* kSection = "services";

// Values a release build carries; the publisher fills in the real ids and pages.
void FillAppInfo(AppInfo& a) {
  // The store and share links end at "id" or "id=" with no id after it, so one has to be appended
  // before such a link names an app.
  a.APP_NAME = "Stompede";
  a.APPSTORE_ID = "0000000000";
  a.BUNDLE_ID = "com.stompede.game";
  a.APPSTORE_LINK = "https://stompede.example/store/ios/app/id";
  a.PLAYSTORE_LINK = "https://stompede.example/store/android/details?id=";
  a.APPSTORE_SHARE_LINK = "https://stompede.example/share/ios/app/id";
  a.PLAYSTORE_SHARE_LINK = "https://stompede.example/share/android/details?id=";
  a.APPSTORE_HOMEPAGE = "https://stompede.example/store/ios/publisher";
  a.PLAYSTORE_HOMEPAGE = "https://stompede.example/store/android/publisher";
  a.SOCIAL_PAGE_ID = "stompedegame";
  a.MICROBLOG_NAME = "stompedegame";
  a.SUPPORT_EMAIL = "support@stompede.example";
  a.SOCIAL_PAGE_LINK = "https://social.stompede.example/";
  a.MICROBLOG_LINK = "https://microblog.stompede.example/";
}

// Builds inactive, configures, then activates: the service's creation step (its
// singleton claim) sees the object complete.
template <class T, class Configure>
T* MakeService(eng::World& world, const char* name, Configure configure) {
  eng::GameObject* go = world.CreateObject(name);
  go->SetActive(false);
  T* service = go->AddComponent<T>();
  configure(*go, *service);
  go->SetActive(true);
  // This is the component just made, which on a reload is not the surviving instance.
  // BuildServices ignores it and asks each class's Instance() instead.
  return service;
}

// "a,b , c" -> {"a", "b", "c"}; empty parts are dropped.
std::vector<std::string> UnitList(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  // Trims spaces at both ends and keeps those inside. For " b " both a and b are 1, so substr(1,
  // 1) gives "b". A part that is empty or all spaces has no first non-space, so a is npos and
  // nothing is pushed; b is valid whenever a is.
  auto flush = [&] {
    const size_t a = cur.find_first_not_of(' '), b = cur.find_last_not_of(' ');
    if (a != std::string::npos) out.push_back(cur.substr(a, b - a + 1));
    cur.clear();
  };
  for (char c : text) {
    if (c == ',') flush();
    else cur += c;
  }
  // The last part has no comma after it: without this call "a,b" would give only "a". An empty
  // text ends here too, with an empty list.
  flush();
  return out;
}

// Makes a source on its own child object of `parent`. No clip is set here; the caller only chooses
// whether the source loops.
eng::AudioSource* MakeSource(eng::World& world, eng::GameObject& parent, const char* name, bool loop) {
  eng::GameObject* go = world.CreateObject(name, &parent);
  auto* src = go->AddComponent<eng::AudioSource>();
  src->SetLoop(loop);
  return src;
}

}  // namespace

// The "services" section sets three services: a table each.
const TuningTable<Korvo::CoinManager>& CoinTuning() {
  // Built on the first call, so it is ready whatever order the program's globals are initialised
  // in. The table takes RegisterServicesTuning as a function and must not call it while being
  // constructed: that function calls back here for the keys, and would re-enter this unfinished
  // static.
  static const TuningTable<Korvo::CoinManager> table(
      kSection, {{Tuning::Int("initialCoins").Between(0, 1000000000), &Korvo::CoinManager::initialCoins}},
      RegisterServicesTuning);
  return table;
}

const TuningTable<Korvo::SoundManager>& SoundTuning() {
  static const TuningTable<Korvo::SoundManager> table(
      kSection,
      {{Tuning::Int("maxSimultaneousSounds").Between(1, 64), &Korvo::SoundManager::maxSimultaneousSounds}},
      RegisterServicesTuning);
  return table;
}

const TuningTable<Korvo::DailyRewardController>& RewardTuning() {
  using D = Korvo::DailyRewardController;
  // 876000 hours and 52560000 minutes are both 36500 days, a hundred years. The same span in
  // seconds, 3153600000, would overflow a 32-bit int, so the seconds stop at 2000000000, about 63
  // years.
  static const TuningTable<D> table(
      kSection,
      {
          {Tuning::Bool("dailyRewardDisabled"), &D::disable},
          // Up to a hundred years each: the next reward time must stay a moment the
          // stored 64-bit tick count can hold.
          {Tuning::Int("rewardIntervalHours").Between(0, 876000), &D::rewardIntervalHours},
          {Tuning::Int("rewardIntervalMinutes").Between(0, 52560000), &D::rewardIntervalMinutes},
          {Tuning::Int("rewardIntervalSeconds").Between(0, 2000000000), &D::rewardIntervalSeconds},
          {Tuning::Int("minRewardValue").Between(0, 1000000), &D::minRewardValue},
          {Tuning::Int("maxRewardValue").Between(0, 1000000), &D::maxRewardValue},
      },
      RegisterServicesTuning);
  return table;
}

void RegisterServicesTuning() {
  std::vector<TuningKey> keys;
  // The section is declared in one call, so the three tables' keys are gathered first. `part` is a
  // copy, which is why its keys can be moved out while the tables keep theirs for Apply.
  for (std::vector<TuningKey> part : {CoinTuning().Keys(), SoundTuning().Keys(), RewardTuning().Keys()})
    for (TuningKey& k : part) keys.push_back(std::move(k));
  RegisterShippedSection(kSection, std::move(keys));
  // Our simulated network's own units; a release build puts its network's units here.
  RegisterShippedSection("ads", {
                              Tuning::Float("interstitialAdPeriod").Between(0, 3600),
                              Tuning::Bool("useTestAds"),
                              Tuning::Text("BannerAndroid_IDs"),
                              Tuning::Text("InterstitialAndroid_IDs"),
                              Tuning::Text("BannerIOS_IDs"),
                              Tuning::Text("InterstitialIOS_IDs"),
                              Tuning::Text("RewardedAndroidCoin_ID"),
                              Tuning::Text("RewardedAndroidGameOver_ID"),
                              Tuning::Text("RewardedIOSCoin_ID"),
                              Tuning::Text("RewardedIOSGameOver_ID"),
                          });
  // The format is limited to the three words BuildServices tells apart; a new one needs a case
  // there as well.
  RegisterShippedSection("sharing", {
                                  Tuning::Bool("disableSharing"),
                                  Tuning::Text("sharedImageFormat").OneOf({"png", "gif", "both"}),
                              });
  RegisterShippedSection("social", {Tuning::Text("appId")});
}

ServiceObjects BuildServices(eng::World& world, std::vector<eng::Ref<eng::GameObject>> characters) {
  // Covers a caller that never declared the tuning. Checking one section is enough because
  // RegisterServicesTuning declares all four together.
  if (!Tuning::IsRegistered(kSection)) RegisterServicesTuning();

  MakeService<Korvo::ScoreManager>(world, "ScoreManager", [](eng::GameObject&, Korvo::ScoreManager&) {});
  MakeService<Korvo::CoinManager>(world, "CoinManager",
                                  [&](eng::GameObject&, Korvo::CoinManager& c) { CoinTuning().Apply(c); });
  // Clips and sources are set before activation, so the manager starts with them in place. Only
  // the music source loops; the two effect sources play a clip through once.
  MakeService<Korvo::SoundManager>(world, "SoundManager", [&](eng::GameObject& go, Korvo::SoundManager& s) {
    SoundTuning().Apply(s);
    AssignSounds(s);
    s.bgmSource = MakeSource(world, go, "Music", true);
    s.sfxSource = MakeSource(world, go, "Effects", false);
    s.specialSfxSource = MakeSource(world, go, "SpecialEffects", false);
  });
  MakeService<Korvo::DailyRewardController>(world, "DailyRewardController",
                                            [&](eng::GameObject&, Korvo::DailyRewardController& d) {
                                              RewardTuning().Apply(d);
                                            });
  MakeService<CharacterManager>(world, "CharacterManager", [&](eng::GameObject&, CharacterManager& c) {
    // MakeService runs this exactly once, so the roster can be moved out of the parameter. On a
    // reload it goes into the new object, and the surviving service keeps the roster it got first.
    c.characters = std::move(characters);
  });
  MakeService<AppInfo>(world, "AppInfo", [](eng::GameObject&, AppInfo& a) { FillAppInfo(a); });
  MakeService<AnalyticsManager>(world, "AnalyticsManager", [](eng::GameObject&, AnalyticsManager&) {});
  // Without a registered ad network no AdManager is made at all, so users of `ads` must be ready
  // for null.
  if (platform::AdNetwork* network = eng::Services::Get<platform::AdNetwork>()) {
    const TuningSection& ta = Tuning::Section("ads");
    MakeService<AdManager>(world, "AdManager", [&](eng::GameObject&, AdManager& a) {
      a.network = network;
      a.interstitialAdPeriod = ta.Float("interstitialAdPeriod");
      a.useTestAds = ta.Bool("useTestAds");
      // Banner and interstitial units are lists, so "x, y" becomes two entries. The rewarded ids
      // below are single and are taken as written, without trimming or splitting.
      a.BannerAndroid_IDs = UnitList(ta.Text("BannerAndroid_IDs"));
      a.InterstitialAndroid_IDs = UnitList(ta.Text("InterstitialAndroid_IDs"));
      a.BannerIOS_IDs = UnitList(ta.Text("BannerIOS_IDs"));
      a.InterstitialIOS_IDs = UnitList(ta.Text("InterstitialIOS_IDs"));
      a.RewardedAndroidCoin_ID = ta.Text("RewardedAndroidCoin_ID");
      a.RewardedAndroidGameOver_ID = ta.Text("RewardedAndroidGameOver_ID");
      a.RewardedIOSCoin_ID = ta.Text("RewardedIOSCoin_ID");
      a.RewardedIOSGameOver_ID = ta.Text("RewardedIOSGameOver_ID");
    });
  }
  MakeService<SocialSDKManager>(world, "SocialSDKManager", [](eng::GameObject&, SocialSDKManager& s) {
    s.appId = Tuning::Section("social").Text("appId");
  });
  MakeService<Korvo::ScreenshotSharer>(world, "ScreenshotSharer", [](eng::GameObject&, Korvo::ScreenshotSharer& s) {
    const TuningSection& ts = Tuning::Section("sharing");
    s.disableSharing = ts.Bool("disableSharing");
    const std::string& f = ts.Text("sharedImageFormat");
    // "gif" and "both" are matched by name, and PNG is the fallback, which the section's rule
    // leaves to "png" alone.
    s.sharedImageFormat = f == "gif"    ? Korvo::SharedImageType::GIF
                          : f == "both" ? Korvo::SharedImageType::Both
                                        : Korvo::SharedImageType::PNG;
  });

  // Read after every activation, so that each pointer is the instance that holds the singleton:
  // the new one on a first load, the earlier one on a reload.
  ServiceObjects out;
  out.score = Korvo::ScoreManager::Instance();
  out.coins = Korvo::CoinManager::Instance();
  out.sound = Korvo::SoundManager::Instance();
  out.dailyReward = Korvo::DailyRewardController::Instance();
  out.characters = CharacterManager::Instance();
  out.appInfo = AppInfo::Instance();
  out.analytics = AnalyticsManager::Instance();
  out.ads = AdManager::Instance();
  out.social = SocialSDKManager::Instance();
  out.sharer = Korvo::ScreenshotSharer::Instance();
  return out;
}

// Null until the coin service exists, so call it after BuildServices.
eng::GameObject* GoldPatternHolder() {
  Korvo::CoinManager* c = Korvo::CoinManager::Instance();
  return c ? c->gameObject() : nullptr;
}
