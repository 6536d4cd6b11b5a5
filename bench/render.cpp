// Frame cost of the renderer on the road scene: 600 renderers in 20 materials at
// 540 x 960 with fog and bend, drawn through SDL's offscreen driver (set
// SDL_VIDEODRIVER=offscreen; Mesa's llvmpipe when there is no GPU). A clear-only
// frame gives the baseline, and the headless frame the CPU side alone.
//
//   bench_render [benchmark flags]
//   bench_render --screenshot=FILE.png [--width=W --height=H --bend=B]   writes one picture
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/app/application.h"
#include "engine/core/world.h"
#include "engine/render/gl.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "bench/support/sample_scene.h"
#include "engine/render/window.h"

using namespace eng;

namespace {

// BM_ClearOnly writes this and BM_GameScene reads it, so the two are tied by run order within one
// process. It stays 0 when the clear benchmark was filtered out, and the ratio is then left
// unreported.
double gClearSeconds = 0;

// Gives null when the window did not open, so callers test the pointer before creating a World.
// They also declare the window first: locals are destroyed in reverse, so the World goes while the
// window is still open.
std::unique_ptr<Window> OpenWindow(int w, int h) {
  WindowOptions o;
  o.width = w;
  o.height = h;
  o.hidden = true;
  o.vsync = false;
  auto win = std::make_unique<Window>(o);
  if (!win->IsOpen()) win.reset();
  return win;
}

// Runs frames until the GPU has finished each one, so the time is the picture's.
// Returns the seconds per frame.
double RunFrames(benchmark::State& state, World& world) {
  for (int i = 0; i < 3; ++i) world.Frame(1.0 / 60);  // first uploads
  // Drains the work queued by the warm-up frames; otherwise the first measured glFinish would wait
  // for it too.
  glFinish();
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    world.Frame(1.0 / 60);
    glFinish();
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // The library may call a benchmark several times while it settles on an iteration count, so this
  // mean belongs to the current call alone. Zero iterations give 0 rather than a division by zero.
  return state.iterations() ? s / double(state.iterations()) : 0.0;
}

void BM_ClearOnly(benchmark::State& state) {
  auto win = OpenWindow(540, 960);
  if (!win) return state.SkipWithError("no GL window (set SDL_VIDEODRIVER=offscreen)");
  World world;
  Camera* cam = world.CreateObject("Camera")->AddComponent<Camera>();
  cam->clearFlags = ClearFlags::SolidColor;
  gClearSeconds = RunFrames(state, world);
  const auto& rs = world.GetSystem<RenderSystem>();
  // kIsRate divides the count by the elapsed time, which is wall time here because of UseRealTime:
  // 120 frames in 2 s show as 60.
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = rs.Stats().drawCalls;
}

void BM_GameScene(benchmark::State& state) {
  auto win = OpenWindow(540, 960);
  if (!win) return state.SkipWithError("no GL window (set SDL_VIDEODRIVER=offscreen)");
  World world;
  BuildSampleScene(world);
  const double frame = RunFrames(state, world);
  // A scene frame of 6 ms over a clear frame of 2 ms gives 3.
  if (gClearSeconds > 0) state.counters["x_clear_only"] = frame / gClearSeconds;
  const RenderStats st = world.GetSystem<RenderSystem>().Stats();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["visible"] = st.visibleRenderers;
  state.counters["renderers"] = double(world.GetSystem<RenderSystem>().RendererCount());
  state.counters["triangles"] = double(st.triangles);
}

void BM_HeadlessFrame(benchmark::State& state) {
  // No window is opened here, so the screen size is set by hand to match the drawn benchmarks.
  Application::SetScreenSize(540, 960);
  World world;
  BuildSampleScene(world);
  for (auto _ : state) world.Frame(1.0 / 60);
  state.counters["draw_calls"] = world.GetSystem<RenderSystem>().Stats().drawCalls;
}

// Must be registered before BM_GameScene, which needs its result. Wall time is used because a
// thread waiting in glFinish may burn little CPU time.
BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_GameScene)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

int Screenshot(const std::string& path, int w, int h, float bend) {
  auto win = OpenWindow(w, h);
  if (!win) {
    std::fprintf(stderr, "no GL window: run with SDL_VIDEODRIVER=offscreen\n");
    return 1;
  }
  World world;
  SampleSceneOptions so;
  // A negative bend means the flag was absent and keeps the scene's default; 0 is a real request
  // for no bend.
  if (bend >= 0) so.bendStrength = bend;
  Camera* cam = BuildSampleScene(world, so);
  world.Frame(1.0 / 60);
  int pw = 0, ph = 0;
  const std::vector<uint8_t> px = cam->ReadPixels(&pw, &ph);
  if (px.empty() || !SavePng(path, px, pw, ph)) return 1;
  std::printf("%s: %dx%d, %d draw calls\n", path.c_str(), pw, ph, world.GetSystem<RenderSystem>().Stats().drawCalls);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string shot;
  int w = 540, h = 960;
  float bend = -1;
  for (int i = 1; i < argc; ++i) {
    // Each number is the length of its prefix without the terminator, 13 for this one, so the
    // pointer lands on the value after the equals sign.
    if (std::strncmp(argv[i], "--screenshot=", 13) == 0) shot = argv[i] + 13;
    else if (std::strncmp(argv[i], "--width=", 8) == 0) w = std::atoi(argv[i] + 8);
    else if (std::strncmp(argv[i], "--height=", 9) == 0) h = std::atoi(argv[i] + 9);
    else if (std::strncmp(argv[i], "--bend=", 7) == 0) bend = float(std::atof(argv[i] + 7));
  }
  // atoi yields 0 for text that is not a number, so such a size falls back to 540 or 960.
  // Screenshot mode returns before the benchmark library sees the arguments.
  if (!shot.empty()) return Screenshot(shot, w > 0 ? w : 540, h > 0 ? h : 960, bend);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
