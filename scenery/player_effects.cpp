#include "scenery/player_effects.h"

#include <cstring>

#include "engine/core/game_object.h"
#include "game/core/events.h"
#include "game/core/runner.h"

void PlayerEffects::OnCreate() {
  pickedUp_ = core::PickedUp.Subscribe(this, &PlayerEffects::OnPickedUp);
  slowed_ = core::SlowedDown.Subscribe(this, &PlayerEffects::OnSlowedDown);
}

void PlayerEffects::OnDestroy() {
  if (pickedUp_) core::PickedUp.Unsubscribe(pickedUp_);
  if (slowed_) core::SlowedDown.Unsubscribe(slowed_);
  pickedUp_ = slowed_ = 0;
}

void PlayerEffects::OnSlowedDown(float) {
  core::Runner* pc = player.Get();
  eng::ParticleEmitter* burst = squashBurst.Get();
  if (!pc || !burst) return;
  burst->transform().SetPosition(pc->transform().Position() + squashOffset);
  burst->Emit(squashBits);
}

void PlayerEffects::OnPickedUp(const char* tag) {
  core::Runner* pc = player.Get();
  eng::ParticleEmitter* burst = goldBurst.Get();
  if (!pc || !burst || std::strcmp(tag, "Gold") != 0) return;
  burst->transform().SetPosition(pc->transform().Position() + goldOffset);
  burst->Emit(goldSparks);
}

void PlayerEffects::OnLateFrame() {
  core::Runner* pc = player.Get();
  if (!pc) return;
  const bool boosted = pc->Boosting();
  if (eng::ParticleEmitter* trail = nitroTrail.Get()) {
    trail->transform().SetPosition(pc->transform().Position() + trailOffset);
    if (boosted && !trail->IsPlaying()) trail->Play();
    if (!boosted && trail->IsPlaying()) trail->Stop();
  }
  // The streaks the player keeps ahead of itself show only in a boost.
  if (eng::ParticleEmitter* streaks = pc->Streaks()) {
    eng::GameObject* go = streaks->gameObject();
    if (go->ActiveSelf() != boosted) go->SetActive(boosted);
  }
}
