// The game with full traffic, for minutes at a time, through the program's own loop
// (GameProgram, as `stompede --headless --autoplay --seconds 180` runs it) on the
// shipped scene and tuning: cars, buses and tankers on every recycled segment, driving,
// looking ahead, changing lane and crashing; coins, nitro cans, exploders; the crowd
// behind; the built-in player steering through it all.
//
//   BM_FullTraffic/180       three minutes of play on one core (the benchmark pins itself
//                            to CPU 2): sim_x is simulated seconds per wall second of the
//                            whole game (goal >= 200); physics_us is the engine's step,
//                            inside_bullet_us the part of it spent in Bullet's own
//                            stepSimulation, engine_over_inside the ratio of the two.
//   BM_PhysicsAgainstBareBullet/180   the same play with a plain Bullet world beside the
//                            engine's (BareMirror), holding the same bodies and
//                            colliders, taking the same moves and stepped with Bullet
//                            alone: engine_us and bare_us per step and their ratio
//                            (goal <= 1.25).
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "bench/support/bare_mirror.h"
#include "engine/physics/physics_world.h"
#include "game/game_manager.h"
#include "program/game_program.h"

namespace {

std::string DataDir() {
  namespace fs = std::filesystem;
  const fs::path d = fs::temp_directory_path() / ("stompede_traffic_bench_" + std::to_string(getpid()));
  fs::create_directories(d);
  return d.string();
}

// Runs on one core, CPU 2 when allowed, and gives the old set back at the end.
class OneCore {
 public:
  OneCore() {
    sched_getaffinity(0, sizeof old_, &old_);
    int cpu = CPU_ISSET(2, &old_) ? 2 : -1;
    for (int i = 0; cpu < 0 && i < CPU_SETSIZE; ++i)
      if (CPU_ISSET(i, &old_)) cpu = i;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OneCore() { sched_setaffinity(0, sizeof old_, &old_); }

 private:
  cpu_set_t old_;
};

size_t ActiveVehicles() {
  GameManager* gm = GameManager::Instance();
  eng::GameObject* holder = gm ? gm->activeCarManager.Get() : nullptr;
  return holder ? size_t(holder->transform().ChildCount()) : 0;
}

void Run(benchmark::State& state, bool mirror) {
  OneCore core;
  const double seconds = double(state.range(0));
  double wall = 0, engineS = 0, bareS = 0, rebuilds = 0, insideS = 0;
  uint64_t engineSteps = 0, bareSteps = 0;
  size_t mostVehicles = 0, bodies = 0, awake = 0, pairs = 0, samples = 0;
  double deaths = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RunOptions o;
    o.headless = true;
    o.autoplay = true;
    o.seed = 1;
    o.seconds = seconds;
    o.dataDir = DataDir();
    auto program = std::make_unique<GameProgram>(o);
    std::string error;
    if (!program->Open(error)) return state.SkipWithError(error.c_str());
    eng::PhysicsWorld& physics = program->World().GetSystem<eng::PhysicsWorld>();
    eng::BareMirror* bare = mirror ? &program->World().GetSystem<eng::BareMirror>() : nullptr;
    physics.ResetStats();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    int64_t frame = 0;
    while (program->Step()) {
      if (++frame % 600 == 0) {
        mostVehicles = std::max(mostVehicles, ActiveVehicles());
        bodies += physics.BodyCount();
        awake += physics.AwakeBodyCount();
        pairs += physics.BroadphasePairCount();
        ++samples;
      }
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    engineS += physics.Stats().seconds;
    insideS += physics.Stats().bulletSeconds;
    engineSteps += physics.Stats().steps;
    if (bare) {
      bareS += bare->Stats().seconds;
      bareSteps += bare->Stats().steps;
      rebuilds += double(bare->Rebuilds());
    }
    deaths += program->Events().deaths;
    program.reset();
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  state.counters["sim_x"] = seconds * n / wall;
  state.counters["deaths"] = deaths / n;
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
    state.counters["mirror_rebuilds_per_s"] = rebuilds / (seconds * n);
  }
}

void BM_FullTraffic(benchmark::State& state) { Run(state, false); }
void BM_PhysicsAgainstBareBullet(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_FullTraffic)->Arg(180)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PhysicsAgainstBareBullet)->Arg(180)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_MAIN();
