#include "content/game_scene.h"

#include <filesystem>
#include <system_error>

#include "content/crowd_content.h"
#include "content/effects_content.h"
#include "content/physics_layers.h"
#include "content/player_content.h"
#include "content/road_content.h"
#include "content/roster_content.h"
#include "content/settings_rules.h"
#include "content/scenery_content.h"
#include "content/screens_content.h"
#include "content/services_content.h"
#include "content/share_content.h"
#include "content/shipped_tuning.h"
#include "content/game_tuning.h"
#include "content/gold_patterns.h"
#include "content/traffic_content.h"
#include "content/tuning_schema.h"
#include "engine/app/log.h"
#include "engine/core/world.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"
#include "game/daily_run.h"
#include "game/game_manager.h"
#include "game/tuning.h"
#include "player/player_controller.h"
#include "game/core/motion_preference.h"
#include "roster/character_scroller.h"
#include "screens/ui_manager.h"
#include "services/ads/ad_manager.h"

namespace {

std::filesystem::file_time_type gTuningStamp{};

std::filesystem::file_time_type Stamp(const std::string& path) {
  std::error_code ec;
  auto t = std::filesystem::last_write_time(path, ec);
  return ec ? std::filesystem::file_time_type{} : t;
}

// A designer may edit the file while the game runs: a changed file is read again at
// the next scene load. A broken edit is reported and the last good values stay.
void RefreshTuning() {
  const std::string& path = Tuning::LoadedPath();
  if (path.empty()) return;
  const auto stamp = Stamp(path);
  if (stamp == gTuningStamp) return;
  gTuningStamp = stamp;
  std::string error;
  if (!Tuning::Load(path, error)) eng::LogError("%s (keeping the values read before)", error.c_str());
}

// What the ad manager asks of the game, for this scene's controller.
void ConnectAdManager() {
  AdManager::GameLink& g = AdManager::Game;
  g.SavePlayerTanker = [] {
    if (GameManager* gm = GameManager::Instance()) gm->SavePlayerTanker();
  };
  g.SavePlayerPeople = [] {
    if (GameManager* gm = GameManager::Instance()) gm->SavePlayerPeople();
  };
  g.time10 = [] {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->time10() : 0.0f;
  };
}

void ApplySky(eng::World& world, const std::string& season) {
  eng::RenderSettings& s = world.GetSystem<eng::RenderSystem>().Settings();
  if (season == "snowy") {
    s.skyTop = {0.55f, 0.68f, 0.86f, 1};
    s.skyBottom = {0.9f, 0.93f, 0.98f, 1};
  } else {
    s.skyTop = {0.35f, 0.62f, 0.95f, 1};
    s.skyBottom = {0.82f, 0.9f, 0.98f, 1};
  }
  // Pale at the horizon, deep overhead, over the few degrees of sky the road leaves.
  s.skyBottomElevation = -4;
  s.skyTopElevation = 14;
  s.fogColor = s.skyBottom;
}

// What the ad manager asks of the screens, found anew at each call: the scene may
// have been reloaded since.
void ConnectAdsToScreens() {
  AdManager::Game.GrabDailyReward = [] {
    if (UIManager* ui = FindUIManager()) ui->GrabDailyReward();
  };
  // A coin ad that loads while the start or game-over screen is up shows the button.
  AdManager::Game.CoinAdLoaded = [] {
    UIManager* ui = FindUIManager();
    if (ui && ui->menuButtons && ui->menuButtons->ActiveInHierarchy() && ui->dailyRewardBtn)
      ui->dailyRewardBtn->SetActive(true);
  };
  // A continue ad that loads while the game-over screen is up shows the continue,
  // unless this game's one continue is used: that would be a second continue.
  AdManager::Game.GameOverAdLoaded = [] {
    UIManager* ui = FindUIManager();
    GameManager* gm = GameManager::Instance();
    if (ui && gm && !gm->IsRewardedUsed && ui->restartBtn && ui->restartBtn->ActiveInHierarchy() &&
        ui->RewardedGameOver)
      ui->RewardedGameOver->SetActive(true);
  };
}

}  // namespace

bool PrepareGameContent(const std::string& tuningPath, std::string& error) {
  RegisterTuningSchema();
  if (!ShippedTuningFault().empty()) {
    error = ShippedTuningFault();
    return false;
  }
  eng::Store::SetRules(SettingsRules());
  const std::string path = tuningPath.empty() ? DefaultTuningPath() : tuningPath;
  if (!Tuning::Load(path, error)) return false;
  gTuningStamp = Stamp(path);
  return LoadGoldPatterns(DefaultGoldPatternsPath(), error);
}

void RegisterGameScene(eng::World& world) { world.RegisterScene(kGameScene, BuildGameScene); }

void BuildGameScene(eng::World& world) {
  RegisterTuningSchema();
  RefreshTuning();
  ServiceObjects services = BuildServices(world, CharacterTemplates(world));
  if (services.ads) ConnectAdManager();

  SetUpGamePhysics(world);

  eng::GameObject* sun = world.CreateObject("Sun");
  sun->transform().SetRotation(eng::Euler(50, -30, 0));
  sun->AddComponent<eng::Light>();

  const std::string& seasonName = Tuning::Section("game").Text("season");
  ApplySky(world, seasonName);
  const SeasonAsset& season = BuildSeason(world, seasonName);
  RoadContent road = BuildRoadContent(world);
  TrafficContent traffic = BuildTrafficContent(world);
  for (const auto& list : {traffic.cars, traffic.buses, traffic.tankers})
    for (const auto& t : list) AddGroundShadow(world, t.Get(), 0.0f, 0.5f);
  AddGroundShadow(world, traffic.nitro, 0.7f);
  AddGroundShadow(world, traffic.exploder, 1.3f);
  for (const auto& t : traffic.tankers) StyleCrashEffects(world, t.Get());

  eng::GameObject* root = world.CreateObject("GameManager");
  auto* gm = root->AddComponent<GameManager>();
  root->AddComponent<DailyRun>();
  ApplyGameTuning(*gm);
  gm->DefaultAsset = &season;
  gm->firstPath = road.firstPath;
  gm->pathPrefab = road.pathPrefab;
  gm->leftLampPrefab = road.leftLampPrefab;
  gm->rightLampPrefab = road.rightLampPrefab;
  gm->ZooGatePrefab = road.zooGatePrefab;
  gm->carArray = traffic.cars;
  gm->busArray = traffic.buses;
  gm->tankerArray = traffic.tankers;
  gm->goldPatternPrefabs = traffic.goldPatterns;
  gm->nitroPrefab = traffic.nitro;
  gm->ExploderPrefab = traffic.exploder;
  gm->CharPrefabs = BuildCrowdContent(world);
  for (const eng::Ref<eng::GameObject>& keeper : gm->CharPrefabs)
    if (keeper) keeper->SetLayer(GameLayers::kKeepers);
  for (const auto& keeper : gm->CharPrefabs) AddRoundShadow(world, keeper.Get(), 0.95f, 0.0f);
  gm->treeAndRockManager = world.CreateObject("TreeAndRockManager");
  gm->unactiveCarManager = world.CreateObject("UnactiveCarManager");
  gm->activeCarManager = world.CreateObject("ActiveCarManager");
  // The gold patterns' pool is the coin service's object; a scene without the
  // service keeps them in a holder of its own.
  eng::GameObject* goldPool = GoldPatternHolder();
  gm->goldPatternPool = goldPool ? goldPool : world.CreateObject("GoldPatternPool");

  PlayerScene player = BuildPlayerScene(world);
  gm->playerController = player.controller;
  BuildClouds(world, player.camera);
  BuildPlayerEffects(world, player.controller);
  if (seasonName == "snowy") BuildSnowfall(world, player.camera);
  MotionPreference::Apply();
  UIManager* ui = BuildScreens(world, player.controller);
  BuildCharacterCarousel(world, *ui);
  BuildSharePanel(world, *ui);
  // Choosing another animal takes the game-over screen's continue away.
  CharacterScroller::HideContinueButton = [] {
    if (UIManager* u = FindUIManager())
      if (eng::GameObject* b = u->RewardedGameOver.Get()) b->SetActive(false);
  };
  if (eng::GameObject* daily = ui->dailyRewardBtn.Get()) gm->DailyReward = daily->GetComponent<eng::Button>();
  ConnectAdsToScreens();
}
