#pragma once
// The particles that go with the player: a burst of gold sparks at every coin, a
// burst of dust and glass at every squashed car or bus, a trail of blue flame behind the animal and the speed streaks ahead of it while the
// nitro lasts. The effects live apart from the player's own tree (whose child order
// the game relies on) and follow it.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/event/event.h"
#include "engine/render/effects.h"

class PlayerController;

class PlayerEffects : public eng::Component {
 public:
  eng::Ref<PlayerController> player;
  eng::Ref<eng::ParticleEmitter> goldBurst;   // emits `goldSparks` at a coin
  eng::Ref<eng::ParticleEmitter> nitroTrail;  // plays while the nitro lasts
  eng::Ref<eng::ParticleEmitter> squashBurst;  // emits `squashBits` where a vehicle went flat
  int goldSparks = 24;
  int squashBits = 40;
  eng::vec3 squashOffset{0, 1.0f, 2.2f};  // from the player: under its front hooves
  eng::vec3 goldOffset{0, 3.0f, 1.2f};    // from the player: about the animal's head
  eng::vec3 trailOffset{0, 1.6f, -1.6f};  // about its rump

  void OnCreate() override;
  void OnDestroy() override;
  void OnLateFrame() override;

 private:
  void OnPickedUp(const char* tag);
  void OnSlowedDown(float lost);
  eng::EventToken pickedUp_ = 0, slowed_ = 0;
};
