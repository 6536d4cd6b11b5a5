// The running game, end to end:
//   BM_HeadlessRun      the game scene played headless on a virtual clock; the counter
//                       sim_x is simulated seconds per wall second (goal >= 300).
//   BM_StartupToFirstFrame  window, GL, scene and the first drawn frame (goal <= 300 ms).
//   BM_GameViewFrame    one frame of the game view at 540 x 960 (goal >= 60 per second).
// The windowed ones use SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise,
// so on a machine without a GPU they measure the software rasterizer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "content/game_scene.h"
#include "engine/app/application.h"
#include "engine/app/log.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/render/window.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "game/game_manager.h"
#include "player/player_controller.h"

namespace {

bool Prepare() {
  static bool ok = [] {
    std::string error;
    if (!PrepareGameContent("", error)) {
      std::fprintf(stderr, "bench: %s\n", error.c_str());
      return false;
    }
    return true;
  }();
  return ok;
}

// A playing game with lane changes every so often, so the routines run as in play.
struct Game {
  eng::World world;
  explicit Game(int w, int h) {
    eng::Time::Reset();
    eng::Random::Seed(1);
    eng::Application::SetScreenSize(w, h);
    eng::Input::SetScreenSize(w, h);
    // A returning player: the first run's tutorial would hold the world still.
    eng::Store::SetInt("firstTime", 1);
    RegisterGameScene(world);
    world.LoadSceneNow(kGameScene);
  }
  void Start() {
    world.Frame(1.0 / 60);
    if (GameManager* gm = GameManager::Instance()) gm->StartGame();
  }
  // A lane change every 40 frames, alternating sides, through the desktop reader.
  static void Steer(int frame) {
    const eng::Key k = (frame / 40) % 2 ? eng::Key::Left : eng::Key::Right;
    if (frame % 40 == 0) eng::Input::Feed(eng::InputEvent::KeyDown(k));
    if (frame % 40 == 2) eng::Input::Feed(eng::InputEvent::KeyUp(k));
  }
};

void BM_HeadlessRun(benchmark::State& state) {
  if (!Prepare()) {
    state.SkipWithError("tuning file");
    return;
  }
  eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
  eng::SetLogLevel(eng::LogLevel::Warning);
  const int frames = int(state.range(0));
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<Game>(1080, 1920);
    game->Start();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
      game->Steer(i);
      game->world.Frame(1.0 / 60);
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    simulated += frames / 60.0;
    state.PauseTiming();
    game.reset();
    state.ResumeTiming();
  }
  state.counters["sim_x"] = simulated / wall;
  state.counters["frame_us"] = wall / (double(frames) * state.iterations()) * 1e6;
}
BENCHMARK(BM_HeadlessRun)->Arg(3600)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StartupToFirstFrame(benchmark::State& state) {
  if (!Prepare()) {
    state.SkipWithError("tuning file");
    return;
  }
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    {
      eng::WindowOptions wo;
      wo.vsync = false;
      eng::Window window(wo);
      if (!window.IsOpen()) {
        state.SkipWithError("no window");
        return;
      }
      Game game(window.Width(), window.Height());
      game.world.Frame(1.0 / 60);
      if (!window.PresentedThisFrame()) window.Present();
      const double ms = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e3;
      state.SetIterationTime(ms / 1e3);
      state.counters["first_frame_ms"] = ms;
    }
  }
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GameViewFrame(benchmark::State& state) {
  if (!Prepare()) {
    state.SkipWithError("tuning file");
    return;
  }
  eng::WindowOptions wo;
  wo.width = 540;
  wo.height = 960;
  wo.vsync = false;
  eng::Window window(wo);
  if (!window.IsOpen()) {
    state.SkipWithError("no window");
    return;
  }
  eng::Time::SetTargetFrameRate(-1);
  Game game(window.Width(), window.Height());
  game.Start();
  eng::Time::SetTargetFrameRate(100000);  // no pacing wait inside Present
  for (int i = 0; i < 30; ++i) game.world.Frame(1.0 / 60);  // warm up: the road is laid
  int frame = 0;
  for (auto _ : state) {
    game.Steer(frame++);
    game.world.Frame(1.0 / 60);
    if (!window.PresentedThisFrame()) window.Present();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameViewFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
