/*
 * Runs one follower in the crowd that chases the player. Each physics step measures its gap to the
 * player along z and picks sprinting, keeping pace or catching, unless a boost, its own death or
 * somebody in front stops it. A vehicle hit goes through HitBy, which starts three delayed
 * actions: the throw, the removal and the spawning of a replacement. During a boost, followers are
 * switched off and put in the game controller's reserve instead of running; ModeSetter clears the
 * flags that would otherwise keep a returning follower still.
 */
#include "crowd/char_controller.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/app/log.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/physics/physics.h"
#include "engine/time/time.h"
#include "game/core/locator.h"
#include "game/core/runner.h"
#include "game/core/vehicle_kind.h"

using namespace eng;

// Only the settings are carried over. Run state such as IsDead, thrown_ and NitroFuncExecuted, and
// the cached references, start from their defaults in the copy, so a copy of a thrown follower is
// not itself marked as thrown.
CharController::CharController(const CharController& o)
    : Component(o),
      charMode(o.charMode),
      localPos(o.localPos),
      targetPos(o.targetPos),
      SpeedBoost(o.SpeedBoost),
      throwAngle(o.throwAngle),
      throwSpeed(o.throwSpeed),
      RaycastCheckDistance(o.RaycastCheckDistance),
      charX(o.charX),
      Test(o.Test) {}

Animator* CharController::Anim() const { return anim_.Get(); }

void CharController::OnCreate() {
  // The scene's player: the game controller knows it; a scene without one is searched.
  core::GameFlow* gm = core::Locator::Game();
  core::Runner* runner = gm ? gm->Player() : nullptr;
  playerController = runner ? runner : GetWorld().FindObjectOfType<core::Runner>();
  if (core::Runner* p = playerController.Get()) playerBody_ = p->gameObject()->GetComponent<RigidBody>();
  rigid = gameObject()->GetComponent<RigidBody>();
  anim_ = gameObject()->GetComponent<Animator>();
}

// --- placement -----------------------------------------------------------------------

GameObject* CharController::ModeSetter(vec3 localTransform, float speedBoost, float charCheckDistance) {
  const vec3 place = localTransform;  // a copy: the caller's vector stays its own
  transform().SetLocalPosition(place);
  localPos = place;
  charX = place.x;
  SpeedBoost = speedBoost;
  RaycastCheckDistance = charCheckDistance;
  IsDead = false;
  NitroFuncExecuted = false;
  if (thrown_) {
    // Thrown just before a boost and back from the reserve: on its feet again, and no
    // longer due for removal.
    thrown_ = false;
    // The removal queued by HitBy may still be pending; left in place, it would take away the
    // follower that has just been restored.
    CancelInvoke(&CharController::DestroyFollower);
    transform().SetLocalRotation(runRotation_);
    if (RigidBody* rb = rigid.Get()) {
      rb->SetConstraints(Constraints(runConstraints_));
      rb->SetVelocity(vec3(0.0f));
      rb->SetAngularVelocity(vec3(0.0f));
    }
  }
  StartRoutine(RestartChar());
  return gameObject();
}

void CharController::ModeSetter(CharMode mode) { charMode = mode; }

// The trigger is held for kRestartHold and then cleared, so that one the animator did not use
// cannot fire later. The animator is fetched again after the wait because it may be gone by then.
Routine CharController::RestartChar() {
  if (Animator* a = Anim()) {
    a->SetBool("Dance", false);
    a->SetBool("Catch", false);
    a->SetTrigger("Restart");
  }
  co_await WaitSeconds{kRestartHold};
  if (Animator* a = Anim()) a->ResetTrigger("Restart");
}

// Puts the follower kApproachOffset behind its place and slides it forward at constant speed. With
// a place at z 10 and an offset of 4, it starts at 6 and ends at 10.
void CharController::ResetChar() {
  vec3 place(0.0f);
  switch (charMode) {
    case CharMode::Following: place = localPos; break;
    case CharMode::Coming:
      DoLocalZ.Stop();
      place = targetPos;
      break;
  }
  transform().SetLocalPosition(place - vec3(0, 0, kApproachOffset));
  DoLocalZ = Tween::MoveLocalZ(transform(), place.z, kApproachTime).SetEase(Ease::Linear);
}

// --- the chase -----------------------------------------------------------------------

void CharController::OnFrame() {
  if (transform().Position().y < kFallOutDepth) GetWorld().Destroy(gameObject());
}

void CharController::OnPhysicsStep() {
  core::Runner* player = playerController.Get();
  if (!player) return;
  if (player->Boosting()) {
    if (NitroFuncExecuted) return;  // frozen until it steps off the road
    StartRoutine(NitroFunc());
  }
  // This stands before the IsPlaying test so that the others still dance once the game has
  // stopped; the follower that made the catch is left out, as it plays Catch.
  if (!Catcher && player->Caught())
    if (Animator* a = Anim()) a->SetBool("Dance", true);
  core::GameFlow* gm = core::Locator::Game();
  if (!gm || !gm->IsPlaying() || IsDead) return;

  const vec3 pos = transform().Position();
  const vec3 forward = transform().Forward();
  RaycastHit hit;
  if (PhysicsWorld::Current().SphereCast(kLookAheadRadius, pos + vec3(0, kLookAheadHeight, 0), forward,
                                         RaycastCheckDistance, hit) &&
      hit.gameObject()->CompareTag("Char")) {
    // Someone is right in front: hold the gap behind them instead of running.
    if (Test) {
      const RigidBody* ahead = hit.body();
      const vec3 v = ahead ? ahead->Velocity() : vec3(0.0f);
      LogInfo("Char front of char (%g, %g, %g)", double(v.x), double(v.y), double(v.z));
    }
    // With the one ahead at z 20 and a check distance of 2, this follower is set at 18. Its x is
    // kept and its height forced to 0.
    transform().SetPosition(vec3(pos.x, 0, hit.transform().Position().z - RaycastCheckDistance));
    return;
  }

  RigidBody* body = playerBody_.Get();
  const float playerVz = body ? body->Velocity().z : 0.0f;
  // Only z counts, so a follower level with the player in another lane is also at distance 0.
  const float d = std::abs(player->transform().Position().z - pos.z);
  const float step = Time::PhysicsStep();
  if (d > gm->KeeperNearDistance()) {
    // Far behind: sprint.
    transform().Translate(forward * ((playerVz + SpeedBoost) * step));
    WasDistant = true;
    if (Test && rigid) LogInfo("%g", double(rigid->Velocity().z));
  } else if (d > kCatchDistance) {
    // Near: keep the player's speed of the moment this follower came near.
    if (WasDistant) {
      WasDistant = false;
      // This is a distance per step, already multiplied by the step time, so the Translate below
      // must not scale it again. It stays fixed until the next sprint: if the player slows down,
      // the follower closes in.
      velocityZ = playerVz * step;
      if (Test) LogInfo("Char Was distant");
    }
    transform().Translate(forward * velocityZ);
  } else {
    if (Test) LogInfo("Char close");
    Catcher = true;
    CatchCharAttempt();
  }
}

void CharController::CatchCharAttempt() {
  core::Runner* player = playerController.Get();
  if (!player) return;
  player->SetCaught(true);
  if (RigidBody* body = playerBody_.Get()) body->SetVelocity(vec3(0.0f));
  player->Die(false);
  if (Animator* a = Anim()) a->SetBool("Catch", true);
  // The player is moved before the tween is made, because the tween's target is worked out from
  // the player's position at that moment.
  player->SetOldPos();
  player->transform().SetPosition(player->oldPos());
  Tween::MoveTo(transform(), player->transform().Position() + kCaughtPose, kCaughtPoseTime).SetEase(Ease::InOutQuad);
}

// --- vehicles ------------------------------------------------------------------------

void CharController::OnContactEnter(const Contact& contact) {
  if (contact.gameObject) HitBy(*contact.gameObject);
}

void CharController::OnTriggerEnter(Collider& other) { HitBy(*other.gameObject()); }

// Non-vehicles are ignored, and so is every hit while the player is boosting.
void CharController::HitBy(GameObject& other) {
  if (!core::IsVehicle(other)) return;
  core::Runner* player = playerController.Get();
  if (player && player->Boosting()) return;
  IsDead = true;
  // Rotation and constraints are saved on the first hit only. A second hit would otherwise store
  // the tumbling pose and the freed constraints, and ModeSetter would restore those.
  if (!thrown_) {
    thrown_ = true;
    runRotation_ = transform().LocalRotation();
    if (RigidBody* rb = rigid.Get()) runConstraints_ = uint32_t(rb->GetConstraints());
  }
  if (RigidBody* rb = rigid.Get()) {
    rb->SetConstraints(Constraints::None);
    rb->SetVelocity(vec3(0.0f));
  }
  StartRoutine(FlyChar());
  Invoke(&CharController::DestroyFollower, kRemovalDelay);
  StartRoutine(SpawnNew());
}

Routine CharController::FlyChar() {
  co_await WaitSeconds{kThrowDelay};
  // Up, tipped throwAngle degrees backwards.
  const float a = throwAngle * kDeg2Rad;
  // An angle of 0 throws straight up; 30 gives the direction (0, 0.87, -0.5), scaled by
  // throwSpeed.
  if (RigidBody* rb = rigid.Get())
    rb->AddForce(vec3(0, std::cos(a), -std::sin(a)) * throwSpeed, ForceMode::VelocityChange);
}

void CharController::DestroyFollower() {
  core::Runner* player = playerController.Get();
  if (!player || !player->Boosting()) {
    GetWorld().Destroy(gameObject());
    return;
  }
  // During a boost the follower goes into the reserve, so that it comes back with the
  // formation when the boost ends.
  IsDead = true;
  if (core::GameFlow* gm = core::Locator::Game()) {
    // It may have stepped off already, with the rest of the crowd.
    std::vector<Ref<GameObject>>& reserve = gm->NitroReserve();
    if (std::find(reserve.begin(), reserve.end(), Ref<GameObject>(gameObject())) == reserve.end())
      reserve.emplace_back(gameObject());
  }
  gameObject()->SetActive(false);
}

Routine CharController::SpawnNew() {
  co_await WaitSeconds{kReplacementDelay};
  core::GameFlow* gm = core::Locator::Game();
  if (!gm || gm->KeeperTemplates().empty()) co_return;
  const std::vector<Ref<GameObject>>& templates = gm->KeeperTemplates();
  // The check for an empty list must come first, since there would be no valid index to draw.
  GameObject* chosen = templates[size_t(Random::Range(0, int(templates.size())))].Get();
  // Wait for a row behind the player with nothing to the right of this follower's x.
  for (int n = 0;; ++n) {
    core::Runner* player = playerController.Get();
    if (!player) co_return;
    // Each blocked frame tries one row further back from where the player is now. With the player
    // at 100, a distance of 20 and a spacing of 3, the rows are 80, 77, 74.
    const float z = player->transform().Position().z - gm->KeeperSpawnDistance() - float(n) * gm->KeeperSpawnSpacing();
    RaycastHit hit;
    if (!PhysicsWorld::Current().SphereCast(kLookAheadRadius, vec3(charX, kLookAheadHeight, z), kRight, kInfinity, hit))
      break;
    co_await NextFrame{};
  }
  core::Runner* player = playerController.Get();
  if (!player || !chosen) co_return;
  GameObject* made = GetWorld().Instantiate(chosen, gm->KeeperHolder());
  // The place comes from the player's current z, not from n: with the same numbers, 81.5.
  const float z = player->transform().Position().z - gm->KeeperSpawnDistance() + 0.5f * gm->KeeperSpawnSpacing();
  if (CharController* c = made->GetComponent<CharController>())
    c->ModeSetter(vec3(charX, 0, z), SpeedBoost, RaycastCheckDistance);
  // A boost may have begun during the waits, so the newcomer joins the reserve like the rest.
  if (player->Boosting()) {
    gm->NitroReserve().emplace_back(made);
    made->SetActive(false);
  }
}

Routine CharController::NitroFunc() {
  // Raised before the wait, so that physics steps during the delay do not start a second
  // withdrawal.
  NitroFuncExecuted = true;
  co_await WaitSeconds{kNitroWithdrawDelay};
  if (core::GameFlow* gm = core::Locator::Game()) gm->NitroReserve().emplace_back(gameObject());
  gameObject()->SetActive(false);
}
