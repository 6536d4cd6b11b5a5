// The HUD over a real game: the shipped scene, playing, headless.
//   BM_HudFrame        the interface's share of a frame: the screens' per-frame refresh
//                      (score, best and coin texts, keys), the layout of every canvas and
//                      the draw list, with the score rising as in play (goal <= 0.2 ms).
//   BM_PlayFrameWithHud  a whole headless frame of play with the HUD up, for scale.
// The game view with the HUD drawn over it at 540 x 960 is bench_player's BM_GameViewFrame.
#include <benchmark/benchmark.h>

#include <string>

#include "content/game_scene.h"
#include "engine/app/application.h"
#include "engine/app/log.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "engine/ui/ui_system.h"
#include "game/game_manager.h"
#include "screens/ui_manager.h"
#include "services/score/score_manager.h"

namespace {

struct PlayingGame {
  eng::World world;
  UIManager* ui = nullptr;
  bool ok = false;
  PlayingGame() {
    std::string error;
    if (!PrepareGameContent("", error)) return;
    eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
    eng::SetLogLevel(eng::LogLevel::Warning);
    eng::Time::Reset();
    eng::Random::Seed(1);
    eng::Application::SetScreenSize(1080, 1920);
    eng::Input::SetScreenSize(1080, 1920);
    eng::Store::SetInt("firstTime", 1);
    RegisterGameScene(world);
    world.LoadSceneNow(kGameScene);
    world.Frame(1.0 / 60);
    eng::Input::Feed(eng::InputEvent::Click("playBtn"));
    for (int i = 0; i < 60; ++i) world.Frame(1.0 / 60);
    ui = world.FindObjectOfType<UIManager>();
    ok = ui && GameManager::Instance() && GameManager::Instance()->GameState() == GameState::Playing;
  }
};

void BM_HudFrame(benchmark::State& state) {
  PlayingGame game;
  if (!game.ok) {
    state.SkipWithError("the game did not start");
    return;
  }
  eng::UiSystem& uiSystem = game.world.GetSystem<eng::UiSystem>();
  Korvo::ScoreManager* sm = Korvo::ScoreManager::Instance();
  float score = 100;
  for (auto _ : state) {
    score += 0.2f;  // a new score text every fifth frame, as at play speed
    if (sm) sm->Score = score;
    game.ui->OnFrame();
    uiSystem.Layout();
    benchmark::DoNotOptimize(uiSystem.BuildDrawList().vertices.size());
  }
  state.counters["vertices"] = double(uiSystem.DrawList().vertices.size());
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

void BM_PlayFrameWithHud(benchmark::State& state) {
  PlayingGame game;
  if (!game.ok) {
    state.SkipWithError("the game did not start");
    return;
  }
  for (auto _ : state) game.world.Frame(1.0 / 60);
}
BENCHMARK(BM_PlayFrameWithHud)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
