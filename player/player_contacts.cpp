// What the animal touches: vehicles (squashed, hurled during a nitro, or a tanker that
// blows it up), pick-ups on the road, and how its death is announced.
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/tween/tween.h"
#include "game/core/extensions.h"
#include "player/camera_controller.h"
#include "game/core/locator.h"
#include "player/player_controller.h"
#include "game/core/vehicle.h"
#include "game/core/vehicle_kind.h"

using namespace eng;

namespace {

constexpr float kRotateDelay = 0.08f;
constexpr float kTumbleTime = 2;

}  // namespace

void PlayerController::Die(bool IsTanker) {
  if (PlayerDied.ListenerCount() > 0) PlayerDied.Raise(IsTanker);
}

void PlayerController::OnContactEnter(const Contact& contact) {
  GameObject* other = contact.gameObject;
  if (!other || !core::Playing()) return;
  const std::optional<core::VehicleKind> kind = core::KindOf(*other);
  if (!kind) return;
  core::Vehicle* car = other->GetComponent<core::Vehicle>();
  // Vehicles swept away by an exploder are out of the game.
  if (!car || car->Dead()) return;
  // Several parts of the model can reach a vehicle in the same step, and each reports
  // its touch; the first squashes it (its collider turns into a trigger), the others
  // are the same hit.
  if (contact.collider && contact.collider->IsTrigger()) return;
  car->Squeeze();
  if (HasNitro) {
    car->Hurtle();
    return;
  }
  if (*kind == core::VehicleKind::Tanker) CrashIntoTanker(*other);
  else SlowDown();
}

void PlayerController::CrashIntoTanker(GameObject& tanker) {
  // The tanker's fire and smoke.
  for (int i = 0; i < 2; ++i)
    if (Transform* fx = tanker.transform().GetChild(i)) fx->gameObject()->SetActive(true);
  SetOldPos();
  RigidBody* rb = rigid.Get();
  if (rb) {
    oldConstraints_ = rb->GetConstraints();
    rb->SetConstraints(Constraints::None);
  }
  Die(true);
  // Up, tipped backwards by a degrees: the up vector turned about -X.
  const float a = Random::Range(throwMinAngle, throwMaxAngle) * kDeg2Rad;
  if (rb) rb->AddForce(vec3(0, std::cos(a), -std::sin(a)) * throwSpeed, ForceMode::VelocityChange);
  Invoke(&PlayerController::RotatePlayer, kRotateDelay);
}

void PlayerController::SlowDown() {
  const float before = currentSpeed;
  const float s = currentSpeed - carHitSpeedLoss;
  if (s < 0) {
    minSpeed = 0;
    currentSpeed = 0;
  } else {
    minSpeed = s;
    currentSpeed = s;
  }
  gamePassingTime = 0;  // the ramp climbs again from here; its top stays
  nitroMin = nitroCoefficient * minSpeed;
  if (CameraController* cc = cameraController.Get()) cc->Kick();
  SlowedDown.Raise(before - currentSpeed);
}

void PlayerController::RotatePlayer() {
  tumble_ = Tween::RotateTo(transform(), Extensions::QuaternionUtil::GetRandomQuaternion(), kTumbleTime);
}

void PlayerController::OnTriggerEnter(Collider& other) {
  // Outside play a pick-up stays where it is.
  if (!core::Playing()) return;
  GameObject* go = other.gameObject();
  // Taken already by another part of the model in this same step.
  if (!go->ActiveInHierarchy()) return;
  if (go->CompareTag("Gold")) {
    if (core::CoinService* coins = core::Locator::Coins()) coins->AddCoins(1);
    core::Play(core::Sound::Gold);
    go->SetActive(false);
    if (Animator* s = spark.Get()) s->SetTrigger("Gold");
    PickedUp.Raise("Gold");
  } else if (go->CompareTag("Nitro")) {
    go->SetActive(false);
    core::Play(core::Sound::Nitro);
    NitroHandler();
    PickedUp.Raise("Nitro");
  } else if (go->CompareTag("Exploder")) {
    go->SetActive(false);
    core::Play(core::Sound::Rocket);
    DestroyAllCars();
    PickedUp.Raise("Exploder");
  }
}
