// The game with full traffic, played headless on the virtual clock with the shipped
// tuning, for minutes at a time: cars, buses and tankers on every recycled segment,
// driving, looking ahead, changing lane and crashing; coins, nitro cans, exploders; the
// crowd behind. A driver steers through the same keys a player presses: out of any lane
// with a vehicle coming up.
//
//   BM_FullTraffic/180       three minutes of play: sim_x is simulated seconds per wall
//                            second of the whole game (goal >= 200 on one core, so run
//                            it under `taskset -c 2`); physics_us is the engine's step.
//                            inside_bullet_us is the part of it spent in Bullet's own
//                            stepSimulation, engine_over_inside the ratio of the two.
//   BM_PhysicsAgainstBareBullet/180   the same play with a plain Bullet world beside the
//                            engine's, holding the same bodies and colliders, taking the
//                            same moves and stepped with Bullet alone: engine_us and
//                            bare_us per step and their ratio (goal <= 1.25).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "content/game_scene.h"
#include "engine/app/application.h"
#include "engine/app/log.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/physics/bare_mirror.h"
#include "engine/physics/physics_world.h"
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

// Steers out of lanes with traffic coming up, through the arrow keys.
class Driver {
 public:
  void Frame(int frame) {
    if (release_ != eng::Key::None) {
      eng::Input::Feed(eng::InputEvent::KeyUp(release_));
      release_ = eng::Key::None;
      return;
    }
    if (frame % 6) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (gm->GameState() == GameState::Prepare) {
      gm->StartGame();
      return;
    }
    PlayerController* pc = gm->playerController.Get();
    if (!pc || !pc->finishTurn || gm->GameState() != GameState::Playing) return;
    const eng::vec3 pos = pc->transform().Position();
    const int lane = eng::RoundToInt((pos.x + 8) / 4);
    float danger[5] = {0, 0, 0, 0, 0};
    if (eng::GameObject* active = gm->activeCarManager.Get())
      for (eng::Transform* v : active->transform().Children()) {
        const eng::vec3 p = v->Position();
        const float ahead = p.z - pos.z;
        const int l = eng::RoundToInt((p.x + 8) / 4);
        if (l < 0 || l > 4 || ahead < -4 || ahead > 40) continue;
        danger[l] += v->gameObject()->CompareTag("Tanker") ? 100.0f : 10.0f;
      }
    if (lane < 0 || lane > 4 || danger[lane] == 0) return;
    int best = lane;
    for (int d : {-1, 1})
      if (lane + d >= 0 && lane + d <= 4 && danger[lane + d] < danger[best]) best = lane + d;
    if (best == lane) return;
    // Left moves toward +X.
    release_ = best > lane ? eng::Key::Left : eng::Key::Right;
    eng::Input::Feed(eng::InputEvent::KeyDown(release_));
  }

 private:
  eng::Key release_ = eng::Key::None;
};

struct Game {
  eng::World world;
  Driver driver;
  int frame = 0;
  Game() {
    eng::Time::Reset();
    eng::Random::Seed(3);
    eng::Application::SetScreenSize(1080, 1920);
    eng::Input::SetScreenSize(1080, 1920);
    RegisterGameScene(world);
    world.LoadSceneNow(kGameScene);
  }
  void Frame() {
    driver.Frame(frame++);
    world.Frame(1.0 / 60);
  }
};

size_t ActiveVehicles() {
  GameManager* gm = GameManager::Instance();
  eng::GameObject* holder = gm ? gm->activeCarManager.Get() : nullptr;
  return holder ? size_t(holder->transform().ChildCount()) : 0;
}

void Run(benchmark::State& state, bool mirror) {
  if (!Prepare()) {
    state.SkipWithError("tuning file");
    return;
  }
  eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
  eng::SetLogLevel(eng::LogLevel::Warning);
  const int frames = int(state.range(0)) * 60;
  double simulated = 0, wall = 0, engineS = 0, bareS = 0, rebuilds = 0, insideS = 0;
  uint64_t engineSteps = 0, bareSteps = 0;
  size_t mostVehicles = 0, bodies = 0, awake = 0, pairs = 0, samples = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<Game>();
    eng::PhysicsWorld& physics = game->world.GetSystem<eng::PhysicsWorld>();
    eng::BareMirror* bare = mirror ? &game->world.GetSystem<eng::BareMirror>() : nullptr;
    for (int i = 0; i < 600; ++i) game->Frame();  // ten seconds: the road fills with traffic
    physics.ResetStats();
    if (bare) bare->ResetStats();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
      game->Frame();
      if (i % 600 == 0) {
        mostVehicles = std::max(mostVehicles, ActiveVehicles());
        bodies += physics.BodyCount();
        awake += physics.AwakeBodyCount();
        pairs += physics.BroadphasePairCount();
        ++samples;
      }
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    simulated += frames / 60.0;
    engineS += physics.Stats().seconds;
    insideS += physics.Stats().bulletSeconds;
    engineSteps += physics.Stats().steps;
    if (bare) {
      bareS += bare->Stats().seconds;
      bareSteps += bare->Stats().steps;
      rebuilds += double(bare->Rebuilds());
    }
    state.PauseTiming();
    game.reset();
    state.ResumeTiming();
  }
  state.counters["sim_x"] = simulated / wall;
  state.counters["physics_us"] = engineS / double(engineSteps) * 1e6;
  // The engine's whole step against the Bullet step inside it, on the very same world.
  state.counters["inside_bullet_us"] = insideS / double(engineSteps) * 1e6;
  state.counters["engine_over_inside"] = engineS / insideS;
  state.counters["vehicles_max"] = double(mostVehicles);
  state.counters["bodies"] = double(bodies) / double(samples);
  state.counters["awake"] = double(awake) / double(samples);
  state.counters["pairs"] = double(pairs) / double(samples);
  if (mirror) {
    state.counters["bare_us"] = bareS / double(bareSteps) * 1e6;
    state.counters["ratio"] = (engineS / double(engineSteps)) / (bareS / double(bareSteps));
    state.counters["mirror_rebuilds_per_s"] = rebuilds / simulated;
  }
}

void BM_FullTraffic(benchmark::State& state) { Run(state, false); }
void BM_PhysicsAgainstBareBullet(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_FullTraffic)->Arg(180)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PhysicsAgainstBareBullet)->Arg(180)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_MAIN();
