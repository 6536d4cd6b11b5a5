#include "content/services_content.h"

#include "content/sounds.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "game/tuning.h"
#include "services/analytics_manager.h"
#include "services/app_info.h"
#include "services/character_manager.h"
#include "services/korvo/coin_manager.h"
#include "services/korvo/daily_reward_controller.h"
#include "services/korvo/score_manager.h"
#include "services/korvo/sound_manager.h"

namespace {

constexpr const char* kSection = "services";

// Values a release build carries; the publisher fills in the real ids and pages.
void FillAppInfo(AppInfo& a) {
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
  return service;
}

eng::AudioSource* MakeSource(eng::World& world, eng::GameObject& parent, const char* name, bool loop) {
  eng::GameObject* go = world.CreateObject(name, &parent);
  auto* src = go->AddComponent<eng::AudioSource>();
  src->SetLoop(loop);
  return src;
}

}  // namespace

void RegisterServicesTuning() {
  Tuning::Register(kSection, {
                                 Tuning::Int("initialCoins", 0).Between(0, 1000000000),
                                 Tuning::Int("maxSimultaneousSounds", 7).Between(1, 64),
                                 Tuning::Bool("dailyRewardDisabled", false),
                                 // Up to a hundred years each: the next reward time must stay
                                 // a moment the stored 64-bit tick count can hold.
                                 Tuning::Int("rewardIntervalHours", 6).Between(0, 876000),
                                 Tuning::Int("rewardIntervalMinutes", 0).Between(0, 52560000),
                                 Tuning::Int("rewardIntervalSeconds", 0).Between(0, 2000000000),
                                 Tuning::Int("minRewardValue", 20).Between(0, 1000000),
                                 Tuning::Int("maxRewardValue", 50).Between(0, 1000000),
                             });
}

ServiceObjects BuildServices(eng::World& world, std::vector<eng::Ref<eng::GameObject>> characters) {
  if (!Tuning::IsRegistered(kSection)) RegisterServicesTuning();
  const TuningSection& t = Tuning::Section(kSection);

  MakeService<Korvo::ScoreManager>(world, "ScoreManager", [](eng::GameObject&, Korvo::ScoreManager&) {});
  MakeService<Korvo::CoinManager>(world, "CoinManager", [&](eng::GameObject&, Korvo::CoinManager& c) {
    c.initialCoins = t.Int("initialCoins");
  });
  MakeService<Korvo::SoundManager>(world, "SoundManager", [&](eng::GameObject& go, Korvo::SoundManager& s) {
    s.maxSimultaneousSounds = t.Int("maxSimultaneousSounds");
    AssignSounds(s);
    s.bgmSource = MakeSource(world, go, "Music", true);
    s.sfxSource = MakeSource(world, go, "Effects", false);
    s.specialSfxSource = MakeSource(world, go, "SpecialEffects", false);
  });
  MakeService<Korvo::DailyRewardController>(world, "DailyRewardController",
                                            [&](eng::GameObject&, Korvo::DailyRewardController& d) {
                                              d.disable = t.Bool("dailyRewardDisabled");
                                              d.rewardIntervalHours = t.Int("rewardIntervalHours");
                                              d.rewardIntervalMinutes = t.Int("rewardIntervalMinutes");
                                              d.rewardIntervalSeconds = t.Int("rewardIntervalSeconds");
                                              d.minRewardValue = t.Int("minRewardValue");
                                              d.maxRewardValue = t.Int("maxRewardValue");
                                            });
  MakeService<CharacterManager>(world, "CharacterManager", [&](eng::GameObject&, CharacterManager& c) {
    c.characters = std::move(characters);
  });
  MakeService<AppInfo>(world, "AppInfo", [](eng::GameObject&, AppInfo& a) { FillAppInfo(a); });
  MakeService<AnalyticsManager>(world, "AnalyticsManager", [](eng::GameObject&, AnalyticsManager&) {});

  ServiceObjects out;
  out.score = Korvo::ScoreManager::Instance;
  out.coins = Korvo::CoinManager::Instance;
  out.sound = Korvo::SoundManager::Instance;
  out.dailyReward = Korvo::DailyRewardController::Instance;
  out.characters = CharacterManager::Instance;
  out.appInfo = AppInfo::Instance;
  out.analytics = AnalyticsManager::Instance;
  return out;
}

eng::GameObject* GoldPatternHolder() {
  Korvo::CoinManager* c = Korvo::CoinManager::Instance;
  return c ? c->gameObject() : nullptr;
}
