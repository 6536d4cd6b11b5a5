// The game with full traffic, for minutes at a time, through the program's own loop
// (GameProgram, as `stompede --headless --autoplay --seconds 180` runs it) on the
// shipped scene and tuning: cars, buses and tankers on every recycled segment, driving,
// looking ahead, changing lane and crashing; coins, nitro cans, exploders; the crowd
// behind; the built-in player steering through it all.
//
//   BM_FullTraffic/180       three minutes of play on one core (the benchmark pins itself
//                            to CPU 2): sim_x is simulated seconds per wall second of the
//                            whole game (goal >= 250). The whole physics phase, the step
//                            and every ray and sphere cast the game makes, per step:
//                            phase_us, and bullet_us the part of it inside Bullet's own
//                            stepSimulation, rayTest and convexSweepTest; phase_over_bullet
//                            their ratio (goal <= 1.25). The same split for the step
//                            alone (step_us, step_bullet_us) and the queries alone.
//                            bench/physics_phase.sh gives the same ratio from instruction
//                            counts, which the machine's load does not move.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/world.h"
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

void BM_FullTraffic(benchmark::State& state) {
  OneCore core;
  const double seconds = double(state.range(0));
  double wall = 0, deaths = 0;
  eng::PhysicsWorld::StepStats sum;
  size_t mostVehicles = 0, bodies = 0, awake = 0, pairs = 0, samples = 0;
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
    physics.ResetStats();
    physics.TimeQueries(true);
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
    const eng::PhysicsWorld::StepStats& st = physics.Stats();
    sum.steps += st.steps;
    sum.seconds += st.seconds;
    sum.bulletSeconds += st.bulletSeconds;
    sum.queries += st.queries;
    sum.querySeconds += st.querySeconds;
    sum.queryBulletSeconds += st.queryBulletSeconds;
    sum.synced += st.synced;
    deaths += program->Events().deaths;
    program.reset();
    state.ResumeTiming();
  }
  const double n = double(state.iterations()), steps = double(sum.steps);
  state.counters["sim_x"] = seconds * n / wall;
  state.counters["deaths"] = deaths / n;
  const double phase = sum.seconds + sum.querySeconds, inside = sum.bulletSeconds + sum.queryBulletSeconds;
  state.counters["phase_us"] = phase / steps * 1e6;
  state.counters["bullet_us"] = inside / steps * 1e6;
  state.counters["phase_over_bullet"] = phase / inside;
  state.counters["step_us"] = sum.seconds / steps * 1e6;
  state.counters["step_bullet_us"] = sum.bulletSeconds / steps * 1e6;
  state.counters["query_us"] = sum.querySeconds / steps * 1e6;
  state.counters["query_bullet_us"] = sum.queryBulletSeconds / steps * 1e6;
  state.counters["queries_per_step"] = double(sum.queries) / steps;
  state.counters["synced_per_query"] = double(sum.synced) / double(std::max<uint64_t>(sum.queries, 1));
  state.counters["vehicles_max"] = double(mostVehicles);
  state.counters["bodies"] = double(bodies) / double(samples);
  state.counters["awake"] = double(awake) / double(samples);
  state.counters["pairs"] = double(pairs) / double(samples);
}

}  // namespace

BENCHMARK(BM_FullTraffic)->Arg(180)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_MAIN();
