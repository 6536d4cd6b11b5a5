// The nitro boost: for `nitroTimeInit` seconds both ends of the speed ramp are
// multiplied by `nitroCoefficient`, the animal runs its cycle at double speed, the
// camera blurs, the HUD shows the bar and the score grows faster. When it ends the
// gold won from hurled vehicles is banked and the crowd is placed behind again.
#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/effects.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "game/core/extensions.h"
#include "game/core/events.h"
#include "game/core/locator.h"
#include "player/player_controller.h"
#include "game/core/vehicle.h"
#include "game/core/vehicle_kind.h"

using namespace eng;

namespace {
constexpr float kBoostAnimSpeed = 2;
constexpr float kAnimSpeedTweenTime = 0.4f;
constexpr float kNitroBarRange = 3;  // the bar reads NitroTime / 3, whatever the boost's length
// The boost's extra score: 0.2 per thirtieth of a second of game time, so a boost is
// worth the same at every frame rate.
constexpr float kBoostScorePerTick = 0.2f;
constexpr float kBoostScoreTick = 1.0f / 30.0f;
}  // namespace

MotionBlur* PlayerController::Blur() {
  if (!blur_) blur_ = GetWorld().FindObjectOfType<MotionBlur>(true);
  return blur_.Get();
}

void PlayerController::NitroHandler() {
  if (Animator* a = anim.Get()) {
    animSpeed_.Stop();  // a boost taken while the last one's slow-down still runs
    animSpeed_ = Tween::Float(gameObject(), a->Speed(), kBoostAnimSpeed, kAnimSpeedTweenTime, [this](float v) {
      if (Animator* b = anim.Get()) b->SetSpeed(v);
    });
  }
  // A second nitro renews the boost to its full length; it does not add up.
  NitroTime = nitroTimeInit;
}

// The boost's pot: what every vehicle hurtled in it earned, until the boost ends.
void PlayerController::OnVehicleHurtled(const GameObject&, core::VehicleKind, int gold) {
  boostGold_ += gold;
  core::GoldBanked.Raise(boostGold_);
}

void PlayerController::NitroUpdate() {
  MotionBlur* blur = Blur();
  if (NitroTime > 0) {
    minSpeed = nitroMin;
    maxSpeed = nitroMax;
    // Only the part of the frame the boost still covers counts.
    const float boosted = std::min(Time::DeltaTime(), NitroTime);
    NitroTime -= Time::DeltaTime();
    HasNitro = true;
    core::BoostBarValue.Raise(NitroTime / kNitroBarRange);
    if (core::ScoreService* score = core::Locator::Score()) score->AddScore(kBoostScorePerTick * boosted / kBoostScoreTick);
    if (blur && !blur->Enabled()) {
      blur->SetEnabled(true);
      core::BoostBarShown.Raise(true);
    }
    return;
  }
  HasNitro = false;
  minSpeed = nitroMin / nitroCoefficient;
  maxSpeed = nitroMax / nitroCoefficient;
  if (blur && blur->Enabled()) blur->SetEnabled(false);
  // Gold from hurled vehicles reaches the wallet once the boost is over.
  if (core::CoinService* coins = core::Locator::Coins(); coins && boostGold_ != 0) coins->AddCoins(boostGold_);
  boostGold_ = 0;
  core::GoldBanked.Raise(0);
  Animator* a = anim.Get();
  // The boost has ended and its speed-up has finished: wind down, once. (The slow-down
  // tween first moves the speed on the next frame's tween pass, after this hook.)
  if (a && a->Speed() == kBoostAnimSpeed && !animSpeed_.IsRunning()) {
    if (core::GameFlow* gm = core::Locator::Game()) gm->NitroSpawnChars();
    core::BoostBarShown.Raise(false);
    core::Play(core::Sound::NitroReverse);
    animSpeed_ = Tween::Float(gameObject(), a->Speed(), 1, kAnimSpeedTweenTime, [this](float v) {
      if (Animator* b = anim.Get()) b->SetSpeed(v);
    });
  }
}

// The exploder: everything on the five lane lines from sweepReach ahead to as far behind flies
// straight up, tumbling. No gold, and a tanker swept this way does not explode.
void PlayerController::DestroyAllCars() {
  constexpr float kHeight = 1, kRemoveAfter = 4, kTumbleTime = 2;
  PhysicsWorld& physics = PhysicsWorld::Current();
  const float z = transform().Position().z;
  for (int x : transformXs) {
    physics.RaycastAll(vec3(float(x), kHeight, z + sweepReach), -kForward, 2 * sweepReach, sweepHits_);
    for (const RaycastHit& hit : sweepHits_) {
      GameObject* go = hit.gameObject();
      if (!go || !core::IsVehicle(*go)) continue;
      // A vehicle on two rays is swept twice.
      if (auto* car = go->GetComponent<core::Vehicle>()) car->SweptAway(kRemoveAfter);
      hit.collider->SetTrigger(true);
      if (RigidBody* rb = go->GetComponent<RigidBody>()) rb->AddForce(vec3(0, sweepLift, 0), ForceMode::VelocityChange);
      Tween::RotateTo(hit.transform(), Extensions::QuaternionUtil::GetRandomQuaternion(), kTumbleTime);
    }
  }
}
