// The character view and the phones' ads over the shipped scene, headless:
//   BM_CarouselFrame     a whole frame with the carousel open: eight display models,
//                        the centred one turning, the labels refreshed.
//   BM_CarouselSnapFrame the same while the row snaps along (an arrow press every
//                        twenty frames, back and forth).
//   BM_PhonePlayFrame    a whole frame of play on the android build, the simulated
//                        network's banner up and every ad loaded.
#include <benchmark/benchmark.h>

#include <memory>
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
#include "engine/core/service_registry.h"
#include "game/game_manager.h"
#include "platform/ad_network.h"
#include "platform/simulated_ad_network.h"
#include "roster/character_scroller.h"

namespace {

struct Game {
  std::unique_ptr<eng::World> world = std::make_unique<eng::World>();
  bool ok = false;
  explicit Game(eng::Platform platform) {
    std::string error;
    if (!PrepareGameContent("", error)) return;
    eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
    eng::SetLogLevel(eng::LogLevel::Warning);
    eng::Application::SetPlatform(platform);
    eng::Time::Reset();
    eng::Random::Seed(1);
    eng::Application::SetScreenSize(1080, 1920);
    eng::Input::SetScreenSize(1080, 1920);
    eng::Store::SetInt("firstTime", 1);
    if (platform != eng::Platform::Desktop) {
      platform::SimulatedAdNetwork* network = platform::SimulatedAdNetwork::CreateIn(*world, platform::AdBehaviour::Fill);
      eng::Services::Provide<platform::AdNetwork>(network, network);
    }
    RegisterGameScene(*world);
    world->LoadSceneNow(kGameScene);
    Frames(2);
    ok = true;
  }
  ~Game() {
    world.reset();  // the ad network goes with it
    eng::Application::SetPlatform(eng::Platform::Desktop);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Frame(1.0 / 60);
  }
  void Click(const char* name) {
    eng::Input::Feed(eng::InputEvent::Click(name));
    Frames(2);
  }
};

void Carousel(benchmark::State& state, bool snapping) {
  Game game(eng::Platform::Desktop);
  game.Click("ShowCharacterSelectionScene");
  CharacterScroller* s = CharacterScroller::Instance();
  if (!game.ok || !s || s->ListCharacter().size() != 8) {
    state.SkipWithError("the carousel did not open");
    return;
  }
  int frame = 0, direction = 1;
  for (auto _ : state) {
    if (snapping && ++frame % 20 == 0) {
      int index = 0;
      s->FindCharacterNearestToCenter(index);
      if (index == 7) direction = -1;
      if (index == 0) direction = 1;
      if (direction > 0) s->SnapInc();
      else s->SnapDec();
    }
    game.world->Frame(1.0 / 60);
  }
}
void BM_CarouselFrame(benchmark::State& state) { Carousel(state, false); }
void BM_CarouselSnapFrame(benchmark::State& state) { Carousel(state, true); }
BENCHMARK(BM_CarouselFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_CarouselSnapFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_PhonePlayFrame(benchmark::State& state) {
  Game game(eng::Platform::Android);
  game.Click("playBtn");
  game.Frames(240);  // the requests go out 2 s after start-up and fill 1 s later
  auto* ads = dynamic_cast<platform::SimulatedAdNetwork*>(eng::Services::Get<platform::AdNetwork>());
  if (!game.ok || !ads || !ads->Banner() || !GameManager::Instance() ||
      GameManager::Instance()->GameState() != GameState::Playing) {
    state.SkipWithError("the phone game did not start with its banner");
    return;
  }
  for (auto _ : state) game.world->Frame(1.0 / 60);
}
BENCHMARK(BM_PhonePlayFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
