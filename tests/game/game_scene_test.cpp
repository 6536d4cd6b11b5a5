// The whole game scene, headless: start sequence, play, death, restart.
#include <gtest/gtest.h>

#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "content/asset_cache.h"
#include "content/game_scene.h"
#include "engine/app/log.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/store/store.h"
#include "game/core/locator.h"
#include "game/game_manager.h"
#include "game/tuning.h"
#include "player/player_controller.h"
#include "screens/ui_manager.h"
#include "services/score/score_manager.h"
#include "tests/support/files.h"

namespace {

// Runs the real game scene without a display or sound, stepping the world by hand and reading the
// outcome through the manager singletons and the locator. The fixture loads the tuning file and
// the scene; each test then advances fixed frames, acts on the current GameManager and checks what
// changed. Tuning is shared static state, so it is put back after a test. A restart replaces the
// GameManager, so its pointer has to be fetched again afterwards, while the score manager carries
// over.
class GameSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
    // A fixed seed makes the random choices in the scene repeat from run to run.
    eng::Random::Seed(11);
    std::string error;
    // A fatal failure here makes gtest skip the test body, so no test runs on half-loaded content.
    ASSERT_TRUE(PrepareGameContent("content/tuning.json", error)) << error;
    // A returning player: the first run's tutorial (which freezes the world) was seen.
    eng::Store::SetInt("firstTime", 1);
    RegisterGameScene(world);
    world.LoadSceneNow(kGameScene);
  }
  void TearDown() override { Tuning::ResetToDefaults(); }
  // Each step is a sixtieth of a second of game time, however long it really takes: Frames(6 * 60)
  // is six seconds.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0 / 60);
  }
  eng::World world;
};

TEST_F(GameSceneTest, RunsThroughStartPlayDeathAndRestart) {
  Frames(1);
  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  const TuningSection& t = Tuning::Section("game");
  // The ring holds the first segment plus initialPathNumber more.
  EXPECT_EQ(int(gm->ListPath().size()), t.Int("initialPathNumber") + 1);
  EXPECT_GT(gm->ZPathSize(), 0.0f);
  ASSERT_NE(gm->playerController.Get(), nullptr);
  ASSERT_NE(world.FindWithTag("MainCamera"), nullptr);
  ASSERT_NE(gm->ZooGate(), nullptr);
  EXPECT_EQ(gm->GameState(), GameState::Prepare);

  gm->StartGame();
  Frames(6 * 60);
  EXPECT_EQ(gm->GameState(), GameState::Playing);
  EXPECT_EQ(gm->ZooGate(), nullptr);
  // The player ran on and the road followed: segments were recycled ahead of it.
  const float playerZ = gm->playerController->transform().Position().z;
  EXPECT_GT(playerZ, 50.0f);
  // Starts far behind the road, so the first segment examined replaces it.
  float farthest = -1e9f;
  for (const auto& seg : gm->ListPath()) farthest = std::max(farthest, seg->transform().Position().z);
  EXPECT_GT(farthest, playerZ);
  ASSERT_NE(Korvo::ScoreManager::Instance(), nullptr);
  EXPECT_GT(Korvo::ScoreManager::Instance()->Score, 0.0f);

  // Taken before the death, because the count goes up when the player dies and not at the restart
  // checked further down.
  const int games = GameManager::GameCount();
  const float scoreAtDeath = Korvo::ScoreManager::Instance()->Score;
  gm->playerController->Die(false);
  EXPECT_EQ(gm->GameState(), GameState::GameOver);
  EXPECT_EQ(GameManager::GameCount(), games + 1);

  const size_t meshes = AssetCache::Get().MeshCount();
  const size_t materials = AssetCache::Get().MaterialCount();
  // The delay of 0.2 s is 12 frames, so 20 frames leave 8 for the new scene to load and start.
  // After that gm belongs to the old scene and must not be used.
  gm->RestartGame(0.2f);
  Frames(20);
  GameManager* fresh = GameManager::Instance();
  ASSERT_NE(fresh, nullptr);
  // A restart goes straight into play: nobody calls StartGame on the new manager.
  EXPECT_EQ(fresh->GameState(), GameState::Playing);
  EXPECT_EQ(GameManager::GameCount(), games + 1);
  EXPECT_LT(Korvo::ScoreManager::Instance()->Score, scoreAtDeath) << "the new game starts from a reset score";
  // A restart rebuilds scene objects only: no mesh or material is made again.
  EXPECT_EQ(AssetCache::Get().MeshCount(), meshes);
  EXPECT_EQ(AssetCache::Get().MaterialCount(), materials);

  // Restarts do not pile up pooled objects on the long-lived coin service.
  const size_t objects = world.ObjectCount();
  for (int i = 0; i < 3; ++i) {
    // Fetched anew on every pass, since the previous restart replaced the manager.
    GameManager::Instance()->RestartGame(0);
    Frames(3);
  }
  EXPECT_EQ(world.ObjectCount(), objects);
}

// A restart builds a new scene: its controller and screens provide themselves in
// place of the old ones, while the long-lived services stay the first ones.
TEST_F(GameSceneTest, ARestartProvidesTheNewSceneAndKeepsTheServices) {
  Frames(1);
  GameManager* old = GameManager::Instance();
  ASSERT_NE(old, nullptr);
  // The Ref turns null once its object is destroyed. The raw pointer would dangle and could not
  // show that the old scene is gone.
  const eng::Ref<GameManager> oldRef = old;
  core::ScreensService* oldScreens = core::Locator::Screens();
  ASSERT_NE(oldScreens, nullptr);
  Korvo::ScoreManager* score = Korvo::ScoreManager::Instance();
  ASSERT_NE(score, nullptr);

  old->RestartGame(0);
  Frames(3);
  ASSERT_EQ(oldRef.Get(), nullptr) << "the old scene is gone";
  GameManager* fresh = GameManager::Instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(core::Locator::Game(), fresh);
  EXPECT_EQ(fresh, world.FindObjectOfType<GameManager>());
  core::ScreensService* screens = core::Locator::Screens();
  ASSERT_NE(screens, nullptr);
  EXPECT_EQ(screens, static_cast<core::ScreensService*>(world.FindObjectOfType<UIManager>()));
  EXPECT_EQ(Korvo::ScoreManager::Instance(), score);
  EXPECT_EQ(core::Locator::Score(), score);
}

TEST(GameSceneTuningTest, TheSceneTakesItsValuesFromTheTuningFile) {
  eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
  const std::string path = test_support::ScratchDir("scene") + "scene_tuning.json";
  {
    // The inner scope closes the stream, so the text is on disk before it is read back.
    std::ofstream out(path);
    out << R"({ "game": { "season": "snowy", "initialPathNumber": 6, "turnTime": 0.2 } })";
  }
  std::string error;
  ASSERT_TRUE(PrepareGameContent(path, error)) << error;
  eng::World world;
  RegisterGameScene(world);
  world.LoadSceneNow(kGameScene);
  world.Frame(1.0 / 60);
  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  ASSERT_NE(gm->DefaultAsset, nullptr);
  EXPECT_EQ(gm->DefaultAsset->name, "snowy");
  // Six from the file plus the first segment.
  EXPECT_EQ(gm->ListPath().size(), 7u);
  EXPECT_FLOAT_EQ(gm->turnTime, 0.2f);
  Tuning::ResetToDefaults();
}

}  // namespace

namespace {

TEST(GameSceneTuningTest, AnEditedFileIsReadAtTheNextLoadAndABrokenEditKeepsTheValues) {
  eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
  const std::string path = test_support::ScratchDir("scene") + "edited_tuning.json";
  // Callers pass 0, 2, 4 and 6 seconds, so every edit carries a later stamp than the one before,
  // even when the writes fall within one clock tick.
  auto write = [&](const char* text, int secondsLater) {
    { std::ofstream(path) << text; }
    // File times can be coarse: move the stamp on explicitly.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() +
                                               std::chrono::seconds(secondsLater));
  };
  write(R"({ "game": { "initialPathNumber": 3 } })", 0);
  std::string error;
  ASSERT_TRUE(PrepareGameContent(path, error)) << error;
  eng::World world;
  RegisterGameScene(world);
  world.LoadSceneNow(kGameScene);
  world.Frame(1.0 / 60);
  EXPECT_EQ(GameManager::Instance()->ListPath().size(), 4u);

  // Content is not prepared again here: loading the scene must pick up the edit by itself, taking
  // the ring from 4 segments to 6.
  write(R"({ "game": { "initialPathNumber": 5 } })", 2);
  world.LoadSceneNow(kGameScene);
  world.Frame(1.0 / 60);
  EXPECT_EQ(GameManager::Instance()->ListPath().size(), 6u);

  std::vector<std::string> errors;
  // The sink holds a reference to the local list, so it is removed before the test ends.
  eng::SetLogSink([&](eng::LogLevel level, const std::string& line) {
    if (level == eng::LogLevel::Error) errors.push_back(line);
  });
  // The comma after the last value makes this invalid JSON. The ring stays at 6 and the single
  // error names the file.
  write(R"({ "game": { "initialPathNumber": 5, } })", 4);
  world.LoadSceneNow(kGameScene);
  world.Frame(1.0 / 60);
  eng::SetLogSink({});
  EXPECT_EQ(GameManager::Instance()->ListPath().size(), 6u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];

  // A number the parser cannot hold, edited in during play: reported, play goes on.
  errors.clear();
  eng::SetLogSink([&](eng::LogLevel level, const std::string& line) {
    if (level == eng::LogLevel::Error) errors.push_back(line);
  });
  // 1e400 is beyond the range of a double. The path number 2 is valid alone and would give 3
  // segments, so a ring still at 6 shows that one bad value rejects the whole edit.
  write(R"({ "game": { "initialPathNumber": 2, "turnTime": 1e400 } })", 6);
  world.LoadSceneNow(kGameScene);
  world.Frame(1.0 / 60);
  eng::SetLogSink({});
  EXPECT_EQ(GameManager::Instance()->ListPath().size(), 6u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("game.turnTime = 1e400: must be within (0, 5]"), std::string::npos) << errors[0];
  Tuning::ResetToDefaults();
}

}  // namespace
