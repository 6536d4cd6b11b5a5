// Cost of the mixer: how much of one device block's time goes to mixing it.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/synth.h"
#include "engine/core/world.h"

namespace {

// Times two things: mixing one 512-frame block with a given number of looping voices, and
// rendering a short tune from notes. The loop calls the mixer itself, on the silent backend.
// Sources are started and one world frame is run before timing, so the measured loop holds nothing
// but mixing.
void BM_MixBlock(benchmark::State& state) {
  const int voices = int(state.range(0));
  const int block = 512;
  eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
  eng::World world;
  // Looping 44.1 kHz clips on the 48 kHz mix, so every voice resamples and none ends.
  auto clip = eng::Synth::Tone(eng::Wave::Saw, 220, 880, 1.0f).Volume(0.1f).Render("sweep");
  for (int i = 0; i < voices; ++i) {
    auto* src = world.CreateObject("speaker")->AddComponent<eng::AudioSource>();
    src->SetClip(clip);
    src->SetLoop(true);
    src->SetVolume(0.5f);
    src->Play();
  }
  eng::VirtualClock clock(60);
  world.RunFrames(1, clock);
  // Two floats per frame, left and right, so 1,024 for a block.
  std::vector<float> out(size_t(block) * 2);
  auto& audio = world.GetSystem<eng::AudioSystem>();
  for (auto _ : state) {
    audio.Mix(out.data(), block);
    benchmark::DoNotOptimize(out.data());
  }
  // At 48 kHz a block lasts 512 / 48000 s, about 10.7 ms, so mixing 1,000 blocks in a second would
  // read as 10.7 times real time.
  const double blockSeconds = double(block) / audio.OutputRate();
  state.counters["blocks_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["realtime_x"] = benchmark::Counter(double(state.iterations()) * blockSeconds,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixBlock)->Arg(1)->Arg(16)->Arg(64);

void BM_SynthesizeGameSet(benchmark::State& state) {
  for (auto _ : state) {
    // Sixteen notes of 0.15 s and eight of 0.3 s both last 2.4 s, so melody and bass end together
    // before the repeat.
    auto tune = eng::Synth::Notes(eng::Wave::Square, 0.15f, "C5 E5 G5 E5 C5 E5 G5 C6 B4 D5 G5 D5 B4 D5 G5 B5")
                    .Duty(0.25f)
                    .Volume(0.3f)
                    .Layer(eng::Synth::Notes(eng::Wave::Triangle, 0.3f, "C3 C3 G2 G2 G2 G2 D3 D3").Volume(0.5f))
                    .Repeat(4)
                    .Render("tune");
    benchmark::DoNotOptimize(tune);
  }
}
BENCHMARK(BM_SynthesizeGameSet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
