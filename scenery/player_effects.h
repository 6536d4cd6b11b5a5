#pragma once
// The particles that go with the player: a burst of gold sparks at every coin, a
// trail of blue flame behind the animal and the speed streaks ahead of it while the
// nitro lasts. The effects live apart from the player's own tree (whose child order
// the game relies on) and follow it.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/event/event.h"
#include "engine/render/effects.h"

namespace core {
class Runner;
}

class PlayerEffects : public eng::Component {
 public:
  eng::Ref<core::Runner> player;
  eng::Ref<eng::ParticleEmitter> goldBurst;   // emits `goldSparks` at a coin
  eng::Ref<eng::ParticleEmitter> nitroTrail;  // plays while the nitro lasts
  int goldSparks = 18;
  eng::vec3 goldOffset{0, 3.0f, 1.2f};    // from the player: about the animal's head
  eng::vec3 trailOffset{0, 1.6f, -1.6f};  // about its rump

  void OnCreate() override;
  void OnDestroy() override;
  void OnLateFrame() override;

 private:
  void OnPickedUp(const char* tag);
  eng::EventToken pickedUp_ = 0;
};
