// The running game as a player runs it: the shipped scene through the program's own
// loop (GameProgram, the same object main() runs), with the built-in player, and
// whatever the scene holds today (road, traffic, followers) measured with it.
//
//   BM_HeadlessPlay        ten minutes of play headless on one core: sim_x is
//                          simulated seconds per wall second (goal >= 200)
//   BM_ExecToFirstFrame    the whole `stompede` process, from exec to its first frame
//                          on screen (goal <= 150 ms)
//   BM_GameViewFrame       a whole minute of drawn play (seed 3: boosts in it) at 540 x 960
//                          and 1080 x 1920, each frame waited for with glFinish: frames
//                          per second, the median and p99 frame, boost frames apart
//                          (goal >= 60 per second)
//   BM_Restart/headless, BM_Restart/drawn   a restart after a real game over (the
//                          player caught a minute into a game), to the new game's
//                          first playing frame (goal <= 20 ms drawn)
//   BM_WindowedMinute      `stompede --autoplay --seconds 60 --stats` in a window: the
//                          work time of each frame (not the paced interval) as
//                          percentiles (goal p99 <= 1.5 x median)
//   BM_PlayedMinute        `stompede --autoplay --seconds 60` as a player runs it (no
//                          --stats, so no glFinish a frame): the memory high-water mark
//   BM_ClipRecording      windowed half-minutes with the clip recorder on and off
//                          (--no-clips), in turns: frame work p99 of each and on/off
//                          (goal <= 1.05)
//   BM_ClipReady          a real death in a window, then CLIP: wall time from the press
//                          to the GIF saved in the pictures folder
// With --soak, instead: BM_PlayedTenMinutes, the high-water mark of ten minutes as a
// player runs them (goal <= 150 MB). `make soak` runs it.
//
// Windows use SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise, so with
// no GPU they measure Mesa's software rasterizer. For the two-core figures:
//   LP_NUM_THREADS=2 taskset -c 2,3 build/bench_program
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/log.h"
#include "engine/clip/clip_recorder.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "game/game_manager.h"
#include "player/player_controller.h"
#include "program/game_program.h"
#include "screens/share_ui_controller.h"
#include "screens/ui_manager.h"
#include "services/share/screenshot_sharer.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string Scratch() {
  static const std::string dir = [] {
    const fs::path d = fs::temp_directory_path() / ("stompede_bench_" + std::to_string(getpid()));
    fs::create_directories(d / "data");
    return d.string();
  }();
  return dir;
}

std::string ProgramPath() { return (fs::read_symlink("/proc/self/exe").parent_path() / "stompede").string(); }

RunOptions PlayOptions(bool headless) {
  RunOptions o;
  o.headless = headless;
  o.autoplay = true;
  o.seed = 1;
  o.dataDir = Scratch() + "/data";
  if (!headless) o.screenW = 540, o.screenH = 960;
  return o;
}

ProgramSettings Unpaced() {
  ProgramSettings s;
  s.pace = false;
  s.hiddenWindow = true;
  s.finishFrames = true;
  return s;
}

// Runs the benchmark's thread on one core (CPU 2 when this process may use it, else
// the first it may), and puts the old set back when it goes.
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
    cpu_ = cpu;
  }
  ~OneCore() { sched_setaffinity(0, sizeof old_, &old_); }
  int Cpu() const { return cpu_; }

 private:
  cpu_set_t old_;
  int cpu_ = -1;
};

void BM_HeadlessPlay(benchmark::State& state) {
  OneCore core;
  const double seconds = double(state.range(0));
  double wall = 0, frames = 0, deaths = 0, restarts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RunOptions o = PlayOptions(true);
    o.seconds = seconds;
    auto program = std::make_unique<GameProgram>(o);
    std::string error;
    if (!program->Open(error)) return state.SkipWithError(error.c_str());
    state.ResumeTiming();
    const int64_t t0 = FrameStats::NowNs();
    while (program->Step()) {
    }
    wall += double(FrameStats::NowNs() - t0) / 1e9;
    state.PauseTiming();
    frames += double(program->Frames());
    deaths += program->Events().deaths;
    restarts += program->Events().restarts;
    program.reset();
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  state.counters["sim_x"] = seconds * n / wall;
  state.counters["frame_us"] = wall / frames * 1e6;
  state.counters["deaths"] = deaths / n;
  state.counters["restarts"] = restarts / n;
  state.counters["cpu"] = core.Cpu();
}
BENCHMARK(BM_HeadlessPlay)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Runs `stompede args...` to its end and returns its stats file (with `withStats`), or
// null. Either way the result holds "hwmMB", the child's resident high-water mark
// (VmHWM, from the kernel's account of the finished process). `cpus`, when not empty,
// is the child's CPU set.
json RunChild(const std::vector<std::string>& args, const std::vector<int>& cpus, int64_t* spawnedAt,
              std::string* error, bool withStats = true) {
  const std::string stats = Scratch() + "/stats.json";
  fs::remove(stats);
  std::vector<std::string> all = {ProgramPath()};
  all.insert(all.end(), args.begin(), args.end());
  if (withStats) all.insert(all.end(), {"--stats", stats});
  all.insert(all.end(), {"--data-dir", Scratch() + "/data"});
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  *spawnedAt = FrameStats::NowNs();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!cpus.empty()) {
      // The software rasterizer's threads, one a core.
      setenv("LP_NUM_THREADS", std::to_string(cpus.size()).c_str(), 0);
      cpu_set_t set;
      CPU_ZERO(&set);
      for (int c : cpus) CPU_SET(c, &set);
      sched_setaffinity(0, sizeof set, &set);
    }
    // The program's own messages would only clutter the table.
    if (std::FILE* f = std::freopen("/dev/null", "w", stderr)) (void)f;
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = "stompede exited with " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return nullptr;
  }
  const double hwmMB = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  if (!withStats) return json{{"hwmMB", hwmMB}};
  std::ifstream in(stats);
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded()) {
    *error = "no stats file from stompede";
    return nullptr;
  }
  j["hwmMB"] = hwmMB;
  return j;
}

// The CPUs this process may use, at most `n` of them, from CPU 2 up when it can.
std::vector<int> Cores(int n) {
  cpu_set_t set;
  sched_getaffinity(0, sizeof set, &set);
  std::vector<int> out;
  for (int i = 2; i < CPU_SETSIZE && int(out.size()) < n; ++i)
    if (CPU_ISSET(i, &set)) out.push_back(i);
  for (int i = 0; i < 2 && int(out.size()) < n; ++i)
    if (CPU_ISSET(i, &set)) out.push_back(i);
  return out;
}

void BM_ExecToFirstFrame(benchmark::State& state) {
  double total = 0, inProcess = 0;
  for (auto _ : state) {
    int64_t t0 = 0;
    std::string error;
    const json s = RunChild({"--frames", "1", "--seed", "1"}, {}, &t0, &error);
    if (s.is_null()) return state.SkipWithError(error.c_str());
    const double ms = double(s["firstFrameAtNs"].get<int64_t>() - t0) / 1e6;
    state.SetIterationTime(ms / 1e3);
    total += ms;
    inProcess += s["firstFrameMs"].get<double>();
  }
  const double n = double(state.iterations());
  state.counters["first_frame_ms"] = total / n;
  state.counters["from_main_ms"] = inProcess / n;
}
BENCHMARK(BM_ExecToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void RenderCounters(benchmark::State& state, GameProgram& program) {
  const eng::RenderStats& st = program.World().GetSystem<eng::RenderSystem>().Stats();
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["batches"] = st.batches;
  state.counters["visible"] = st.visibleRenderers;
  state.counters["triangles"] = double(st.triangles);
  state.counters["renderers"] = double(program.World().GetSystem<eng::RenderSystem>().RendererCount());
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

bool Boosting() {
  GameManager* gm = GameManager::Instance();
  PlayerController* pc = gm ? gm->playerController.Get() : nullptr;
  return pc && pc->HasNitro;
}

// A minute of play as it comes: faster road, more traffic, game overs and restarts,
// boosts with their motion blur. Seed 3 boosts twice in the minute and is caught once.
void BM_GameViewFrame(benchmark::State& state) {
  RunOptions o = PlayOptions(false);
  o.seed = 3;
  o.screenW = int(state.range(0));
  o.screenH = int(state.range(1));
  o.frames = int64_t(1) << 40;
  GameProgram program(o, Unpaced());
  std::string error;
  if (!program.Open(error)) return state.SkipWithError(error.c_str());
  for (int i = 0; i < 120; ++i) program.Step();  // started, the road laid, every mesh uploaded
  std::vector<double> all, boost;
  double drawCalls = 0, total = 0, scale = 0;
  for (auto _ : state) {
    all.clear();
    boost.clear();
    for (int i = 0; i < 3600; ++i) {
      const int64_t t0 = FrameStats::NowNs();
      program.Step();
      const double ms = double(FrameStats::NowNs() - t0) / 1e6;
      all.push_back(ms);
      if (Boosting()) boost.push_back(ms);
      drawCalls += program.World().GetSystem<eng::RenderSystem>().Stats().drawCalls;
      scale += program.World().GetSystem<eng::RenderSystem>().Stats().renderScale;
      total += ms;
    }
  }
  // A minute without a boost would measure the easier thing.
  if (boost.empty()) return state.SkipWithError("no boost in the minute: pick another seed");
  const double frames = double(state.iterations()) * 3600;
  state.counters["fps"] = frames / (total / 1e3);
  state.counters["p50_ms"] = Percentile(all, 0.5);
  state.counters["p99_ms"] = Percentile(all, 0.99);
  state.counters["boost_frames"] = double(boost.size());
  state.counters["boost_p50_ms"] = Percentile(boost, 0.5);
  state.counters["boost_fps"] = boost.empty() ? 0 : 1e3 / Percentile(boost, 0.5);
  RenderCounters(state, program);
  state.counters["draw_calls_mean"] = drawCalls / frames;
  state.counters["render_scale_mean"] = scale / frames;  // the 3-D picture's, picked frame by frame
}
BENCHMARK(BM_GameViewFrame)
    ->ArgNames({"w", "h"})
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// A real restart: a minute into a game the player is caught (the keepers' own way of
// ending a run), the game-over screen comes up, and its restart is timed from
// RestartGame to the end of the first frame in which the reloaded scene's game is
// playing again (the program's start helpers tap it into play, as a player would).
void BM_Restart(benchmark::State& state) {
  const bool drawn = state.range(0) != 0;
  RunOptions o = PlayOptions(!drawn);
  o.frames = int64_t(1) << 40;
  GameProgram program(o, Unpaced());
  std::string error;
  if (!program.Open(error)) return state.SkipWithError(error.c_str());
  auto playing = [] { return GameManager::Instance() && GameManager::Instance()->GameState() == GameState::Playing; };
  int64_t frames = 0;
  double objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 3600 || !playing(); ++i) program.Step();
    GameManager* gm = GameManager::Instance();
    if (PlayerController* pc = gm->playerController.Get()) {
      pc->IsCatched = true;
      pc->Die(false);
    }
    for (int i = 0; i < 100000 && GameManager::Instance()->GameState() != GameState::GameOver; ++i) program.Step();
    for (int i = 0; i < 60; ++i) program.Step();  // the screen up and settled
    objects += double(program.World().ObjectCount());
    state.ResumeTiming();
    GameManager::Instance()->RestartGame(0);
    const int64_t old = GameManager::Instance()->InstanceId();
    do {
      program.Step();
      ++frames;
    } while ((!GameManager::Instance() || GameManager::Instance()->InstanceId() == old || !playing()) &&
             frames < 100000);
  }
  state.counters["frames"] = double(frames) / double(state.iterations());
  state.counters["objects_before"] = objects / double(state.iterations());
}
BENCHMARK(BM_Restart)->ArgName("drawn")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A windowed run of `seconds` on two cores, paced as play is.
void WindowedRun(benchmark::State& state, int seconds) {
  for (auto _ : state) {
    int64_t t0 = 0;
    std::string error;
    const json s = RunChild({"--autoplay", "--seed", "1", "--seconds", std::to_string(seconds)}, Cores(2), &t0, &error);
    if (s.is_null()) return state.SkipWithError(error.c_str());
    const json& w = s["workMs"];
    const json& m = s["rssMB"];
    state.counters["frames"] = s["frames"].get<double>();
    state.counters["p50_ms"] = w["p50"].get<double>();
    state.counters["p90_ms"] = w["p90"].get<double>();
    state.counters["p99_ms"] = w["p99"].get<double>();
    state.counters["max_ms"] = w["max"].get<double>();
    state.counters["p99_over_p50"] = w["p50"].get<double>() > 0 ? w["p99"].get<double>() / w["p50"].get<double>() : 0;
    state.counters["hwm_MB"] = s["hwmMB"].get<double>();
    state.counters["rss_first_MB"] = m["first"].get<double>();
    state.counters["rss_peak_MB"] = m["peak"].get<double>();
    state.counters["rss_last_MB"] = m["last"].get<double>();
    const json& samples = m["samples"];
    // Growth over the second half of the run: a flat line reads 0. Memory that comes
    // and goes with bursts of play (the boost's pictures) moves the end sample, so the
    // highest sample of each half is compared too: it grows only when memory piles up.
    if (samples.size() >= 4) {
      const size_t half = samples.size() / 2;
      const double mid = samples[half].get<double>(), end = samples.back().get<double>();
      state.counters["rss_growth_2nd_half_MB"] = end - mid;
      double first = 0, second = 0;
      for (size_t i = 0; i < samples.size(); ++i) {
        double& top = i < half ? first : second;
        top = std::max(top, samples[i].get<double>());
      }
      state.counters["rss_peak_growth_2nd_half_MB"] = second - first;
    }
  }
}

// The same run with clips off and on, in turns (the host's spells of speed fall on
// both alike).
void BM_ClipRecording(benchmark::State& state) {
  for (auto _ : state) {
    double p99[2] = {0, 0}, p50[2] = {0, 0};
    int runs[2] = {0, 0};
    for (int round = 0; round < 2; ++round)
      for (int on = 0; on < 2; ++on) {
        std::vector<std::string> args = {"--autoplay", "--seed", "1", "--seconds", "30"};
        if (!on) args.push_back("--no-clips");
        int64_t t0 = 0;
        std::string error;
        const json s = RunChild(args, Cores(2), &t0, &error);
        if (s.is_null()) return state.SkipWithError(error.c_str());
        p99[on] += s["workMs"]["p99"].get<double>();
        p50[on] += s["workMs"]["p50"].get<double>();
        ++runs[on];
      }
    state.counters["p50_off_ms"] = p50[0] / runs[0];
    state.counters["p50_on_ms"] = p50[1] / runs[1];
    state.counters["p99_off_ms"] = p99[0] / runs[0];
    state.counters["p99_on_ms"] = p99[1] / runs[1];
    state.counters["p99_on_over_off"] = p99[0] > 0 ? p99[1] / p99[0] : 0;
  }
}
BENCHMARK(BM_ClipRecording)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A game played in a window to its first death (no input after the start: the animal
// runs into the traffic), the share panel up, then CLIP.
void BM_ClipReady(benchmark::State& state) {
  const std::string pictures = Scratch() + "/pictures";
  setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  const std::string input = Scratch() + "/clip_input.jsonl";
  std::ofstream(input) << "{\"t\": 0.5, \"type\": \"click\", \"target\": \"playBtn\"}\n"
                          "{\"t\": 1.0, \"type\": \"click\", \"target\": \"swipeLR\"}\n"
                          "{\"t\": 1.5, \"type\": \"click\", \"target\": \"swipeUp\"}\n";
  for (auto _ : state) {
    fs::remove_all(Scratch() + "/data");
    fs::create_directories(Scratch() + "/data");
    RunOptions o = PlayOptions(false);
    o.autoplay = false;
    o.seed = 4;
    o.inputFile = input;
    o.frames = 60 * 120;
    GameProgram program(o, Unpaced());
    std::string error;
    if (!program.Open(error)) return state.SkipWithError(error.c_str());
    ShareUIController* panel = nullptr;
    Korvo::ScreenshotSharer* sharer = nullptr;
    while (program.Step()) {
      UIManager* ui = program.World().FindObjectOfType<UIManager>();
      sharer = Korvo::ScreenshotSharer::Instance();
      panel = ui ? ui->shareUIController.Get() : nullptr;
      if (panel && panel->gameObject()->ActiveInHierarchy() && sharer && sharer->ClipAvailable()) break;
    }
    if (!panel || !sharer || !sharer->ClipAvailable()) return state.SkipWithError("no death with a clip");
    const int64_t t0 = FrameStats::NowNs();
    panel->ShareClip();
    int frames = 0;
    while (panel->LastSharedFile().empty() && program.Step()) ++frames;
    const double ms = double(FrameStats::NowNs() - t0) / 1e6;
    if (panel->LastSharedFile().empty()) return state.SkipWithError(("no clip saved: " + panel->LastStatus()).c_str());
    state.counters["clip_ready_ms"] = ms;
    state.counters["frames_meanwhile"] = frames;
    state.counters["clip_KB"] = double(fs::file_size(panel->LastSharedFile())) / 1024;
    state.counters["recorder_MB"] = sharer->Clips() ? double(sharer->Clips()->MemoryBytes()) / (1 << 20) : 0;
    program.Finish();
  }
}
BENCHMARK(BM_ClipReady)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_WindowedMinute(benchmark::State& state) { WindowedRun(state, 60); }

// As a player runs it: no --stats, so no glFinish at the end of each frame and no
// sampling; the high-water mark is the kernel's.
void PlayedRun(benchmark::State& state, int seconds) {
  for (auto _ : state) {
    int64_t t0 = 0;
    std::string error;
    const json s = RunChild({"--autoplay", "--seed", "1", "--seconds", std::to_string(seconds)}, Cores(2), &t0,
                            &error, false);
    if (s.is_null()) return state.SkipWithError(error.c_str());
    state.counters["hwm_MB"] = s["hwmMB"].get<double>();
  }
}
void BM_PlayedMinute(benchmark::State& state) { PlayedRun(state, 60); }
void BM_PlayedTenMinutes(benchmark::State& state) { PlayedRun(state, 600); }

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The figures, not the game's messages.
  eng::SetLogSink([](eng::LogLevel level, const std::string& line) {
    if (level >= eng::LogLevel::Error) std::fprintf(stderr, "%s\n", line.c_str());
  });
  bool soak = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--soak") == 0) soak = true;
    else args.push_back(argv[i]);
  }
  if (soak) {
    benchmark::ClearRegisteredBenchmarks();
    benchmark::RegisterBenchmark("BM_PlayedTenMinutes", BM_PlayedTenMinutes)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
  } else {
    benchmark::RegisterBenchmark("BM_WindowedMinute", BM_WindowedMinute)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_PlayedMinute", BM_PlayedMinute)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
  }
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(Scratch());
  return 0;
}
