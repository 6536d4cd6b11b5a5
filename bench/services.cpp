// What the services cost per frame: the menu's reward-button refresh (it asks the
// reward clock every frame), the score routine's add, and an effect play.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/services_content.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "services/reward/daily_reward_controller.h"
#include "services/score/score_manager.h"
#include "services/sound/sound_manager.h"

namespace {

// A fresh world with just the three services, built anew for each benchmark call. The raw pointers
// below belong to the world and are valid until it is reset.
struct Scene {
  Scene() {
    eng::Store::Close();
    eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
    world = std::make_unique<eng::World>();
    reward = world->CreateObject("DailyRewardController")->AddComponent<Korvo::DailyRewardController>();
    RewardTuning().Apply(*reward);
    score = world->CreateObject("ScoreManager")->AddComponent<Korvo::ScoreManager>();
    eng::GameObject* go = world->CreateObject("SoundManager");
    sound = go->AddComponent<Korvo::SoundManager>();
    SoundTuning().Apply(*sound);
    sound->sfxSource = world->CreateObject("Effects", go)->AddComponent<eng::AudioSource>();
    // One channel of 4410 samples at 44100 Hz lasts 0.1 s.
    sound->coin.clip = eng::AudioClip::Create("c", std::vector<float>(4410, 0.1f), 1, 44100);
    eng::VirtualClock clock(60);
    // One frame passes here so that any start-up work falling in it stays out of the timed loops.
    world->RunFrames(1, clock);
  }
  ~Scene() {
    // Reset by hand because members are destroyed after the destructor's body, which would leave
    // the components to be torn down with the store already closed.
    world.reset();
    eng::Store::Close();
  }
  std::unique_ptr<eng::World> world;
  Korvo::DailyRewardController* reward;
  Korvo::ScoreManager* score;
  Korvo::SoundManager* sound;
};

void BM_RewardButtonRefresh(benchmark::State& state) {
  Scene s;
  if (state.range(0)) s.reward->ResetNextRewardTime();  // a stored time to decode
  for (auto _ : state) {
    bool due = s.reward->CanRewardNow();
    Korvo::TimeSpan left = s.reward->TimeUntilReward();
    // Keeps the compiler from dropping calls whose results are otherwise unused.
    benchmark::DoNotOptimize(due);
    benchmark::DoNotOptimize(left);
  }
}
BENCHMARK(BM_RewardButtonRefresh)->Arg(0)->Arg(1)->ArgName("stored");

void BM_AddScore(benchmark::State& state) {
  Scene s;
  for (auto _ : state) s.score->AddScore(0.1f);
}
BENCHMARK(BM_AddScore);

void BM_PlaySoundAtTheLimit(benchmark::State& state) {
  Scene s;
  // Fills every allowed slot before timing. No world frame runs between this and the end of the
  // loop.
  for (int i = 0; i < s.sound->maxSimultaneousSounds; ++i) s.sound->PlaySound(s.sound->coin);
  for (auto _ : state) s.sound->PlaySound(s.sound->coin);  // dropped: the common burst case
}
BENCHMARK(BM_PlaySoundAtTheLimit);

}  // namespace

BENCHMARK_MAIN();
