/*
 * Turns the player's events and nitro state into particles. Pickups and slowdowns arrive as events
 * and fire one-off bursts, while the nitro flag is polled in the late frame to drive the trail and
 * the streaks. An effect whose emitter is not set is skipped.
 */
#include "scenery/player_effects.h"

#include <cstring>

#include "engine/core/game_object.h"
#include "player/player_controller.h"

void PlayerEffects::OnCreate() {
  pickedUp_ = PlayerController::PickedUp.Subscribe(this, &PlayerEffects::OnPickedUp);
  slowed_ = PlayerController::SlowedDown.Subscribe(this, &PlayerEffects::OnSlowedDown);
}

// The events are static members of PlayerController and can outlive this component, so both
// subscriptions end here; zeroed tokens make a second call harmless.
void PlayerEffects::OnDestroy() {
  if (pickedUp_) PlayerController::PickedUp.Unsubscribe(pickedUp_);
  if (slowed_) PlayerController::SlowedDown.Unsubscribe(slowed_);
  pickedUp_ = slowed_ = 0;
}

void PlayerEffects::OnSlowedDown(float) {
  PlayerController* pc = player.Get();
  eng::ParticleEmitter* burst = squashBurst.Get();
  if (!pc || !burst) return;
  burst->transform().SetPosition(pc->transform().Position() + squashOffset);
  burst->Emit(squashBits);
}

void PlayerEffects::OnPickedUp(const char* tag) {
  PlayerController* pc = player.Get();
  eng::ParticleEmitter* burst = goldBurst.Get();
  if (!pc || !burst || std::strcmp(tag, "Gold") != 0) return;
  burst->transform().SetPosition(pc->transform().Position() + goldOffset);
  burst->Emit(goldSparks);
}

void PlayerEffects::OnLateFrame() {
  PlayerController* pc = player.Get();
  if (!pc) return;
  const bool boosted = pc->HasNitro;
  if (eng::ParticleEmitter* trail = nitroTrail.Get()) {
    trail->transform().SetPosition(pc->transform().Position() + trailOffset);
    // Acting on a mismatch alone keeps Play and Stop from being called again on every frame of a
    // boost.
    if (boosted && !trail->IsPlaying()) trail->Play();
    if (!boosted && trail->IsPlaying()) trail->Stop();
  }
  // The streaks the player keeps ahead of itself show only in a boost.
  if (eng::ParticleEmitter* streaks = pc->particle.Get()) {
    eng::GameObject* go = streaks->gameObject();
    if (go->ActiveSelf() != boosted) go->SetActive(boosted);
  }
}
