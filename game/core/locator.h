#pragma once
// The one place the game folders find the services and the running game flow. A
// provider is a scene component: it provides itself when it takes up its duty and
// withdraws when it leaves; a slot whose provider has been destroyed reads as null,
// and every caller copes with null (a test scene, a build without the service).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/game_flow.h"
#include "game/core/services.h"

namespace core {

class Locator {
 public:
  static GameFlow* Game() { return Slot<GameFlow>::Get(); }
  static SoundService* Sound() { return Slot<SoundService>::Get(); }
  static ScoreService* Score() { return Slot<ScoreService>::Get(); }
  static CoinService* Coins() { return Slot<CoinService>::Get(); }
  static CharacterService* Characters() { return Slot<CharacterService>::Get(); }
  static ScreensService* Screens() { return Slot<ScreensService>::Get(); }

  // `owner` is the component behind the service (the game flow is its own).
  template <class S>
  static void Provide(S* service, eng::Component* owner) {
    Slot<S>::service = service;
    Slot<S>::owner = owner;
  }
  // Only the provider in the slot can withdraw: a newer one stays.
  template <class S>
  static void Withdraw(S* service) {
    if (Slot<S>::service == service) {
      Slot<S>::service = nullptr;
      Slot<S>::owner.Reset();
    }
  }

 private:
  template <class S>
  struct Slot {
    static inline S* service = nullptr;
    static inline eng::Ref<eng::Component> owner;
    static S* Get() { return owner.Get() ? service : nullptr; }
  };
};

}  // namespace core
