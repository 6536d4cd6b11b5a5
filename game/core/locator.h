#pragma once
// The game's names for its slots in the engine's service registry: the services
// the game folders call and the running game flow. A provider is a scene component:
// it provides itself when it takes up its duty and withdraws when it leaves; a slot
// whose provider has been destroyed reads as null, and every caller copes with null
// (a test scene, a build without the service). The services above (services/,
// roster/, screens/) are reached through the same registry under their own types,
// by their `Instance()`.
#include "engine/core/component.h"
#include "engine/core/service_registry.h"
#include "game/core/game_flow.h"
#include "game/core/services.h"

namespace core {

class Locator {
 public:
  static GameFlow* Game() { return eng::Services::Get<GameFlow>(); }
  static SoundService* Sound() { return eng::Services::Get<SoundService>(); }
  static ScoreService* Score() { return eng::Services::Get<ScoreService>(); }
  static CoinService* Coins() { return eng::Services::Get<CoinService>(); }
  static CharacterService* Characters() { return eng::Services::Get<CharacterService>(); }
  static ScreensService* Screens() { return eng::Services::Get<ScreensService>(); }

  // `owner` is the component behind the service (the game flow is its own).
  template <class S>
  static void Provide(S* service, eng::Component* owner) {
    eng::Services::Provide<S>(service, owner);
  }
  // Only the provider in the slot can withdraw: a newer one stays.
  template <class S>
  static void Withdraw(S* service) {
    eng::Services::Withdraw<S>(service);
  }
};

// The calls the things on the road make most, for a scene that may lack the service.
inline bool Playing() {
  GameFlow* gm = Locator::Game();
  return gm && gm->IsPlaying();
}
inline void Play(Sound sound) {
  if (SoundService* s = Locator::Sound()) s->Play(sound);
}

}  // namespace core
