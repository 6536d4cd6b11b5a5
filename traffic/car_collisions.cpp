// Impacts: two vehicles meeting, the player's squeeze and hurtle, and the removal of a
// vehicle a few seconds after it was thrown off the road.
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/core/events.h"
#include "game/core/extensions.h"
#include "game/core/locator.h"
#include "game/core/runner.h"
#include "traffic/car_controller.h"

using eng::vec3;

namespace {

// Metres of road along Z, scale and height for a flattened vehicle, then times in seconds. The
// tumble (2 s) ends well before the removal (4 s), so it plays out in full.
constexpr float kFarFromPlayer = 40.0f;
constexpr float kFlatScale = 0.2f;
constexpr float kFlatY = 0.2f;
constexpr float kSqueezeTime = 0.8f;
constexpr float kTumbleTime = 2.0f;
constexpr float kRemoveAfter = 4.0f;

}  // namespace

// The first contact sets stopMoving, and the guard drops later ones, so a crash pushes and
// announces once. A squeezed vehicle has it set too and ignores contacts.
void CarController::OnContactEnter(const eng::Contact& contact) {
  if (stopMoving) return;
  if (!contact.gameObject || !core::IsVehicle(*contact.gameObject)) return;
  StartRoutine(AddForce(transform().Position() - contact.gameObject->transform().Position()));
  stopMoving = true;
  stopTurn = true;
  VehicleContact.Raise(*this);
  // Only distance along Z counts: at 100 with the player at 150 the gap is 50, so the vehicle
  // goes. Without a player it stays.
  core::GameFlow* gm = core::Locator::Game();
  if (core::Runner* p = gm ? gm->Player() : nullptr)
    if (std::abs(transform().Position().z - p->transform().Position().z) > kFarFromPlayer)
      GetWorld().Destroy(gameObject());
  // stopTurn ends a running swing wherever it is, so the nose is straightened here.
  transform().SetRotation(eng::kIdentityQuat);
}

eng::Routine CarController::AddForce(vec3 dirCollision) {
  int i = 0;
  do {
    co_await eng::NextPhysicsStep{};
    if (eng::RigidBody* rb = rigid.Get()) {
      // The lift is added before normalizing, so it changes only the angle: a flat offset of
      // length 5 with pushLift 5 pushes 45 degrees upward, still at strength pushForce. The torque
      // uses the raw offset and grows with distance.
      rb->AddForce(eng::Normalized(dirCollision + vec3(0, pushLift, 0)) * pushForce, eng::ForceMode::Force);
      rb->AddTorque(dirCollision * pushTorque, eng::ForceMode::Force);
    }
    ++i;
  } while (i < 2);
}

void CarController::Squeeze() {
  core::Play(core::Sound::Squeeze);
  stopMoving = true;
  // A trigger no longer rests on the road, so gravity goes off first and the tween alone sets the
  // height.
  if (eng::RigidBody* rb = rigid.Get()) rb->SetUseGravity(false);
  if (auto* c = gameObject()->GetComponent<eng::Collider>()) c->SetTrigger(true);
  eng::Tween::ScaleY(transform(), kFlatScale, kSqueezeTime);
  squeezeHold_ = eng::Tween::MoveY(transform(), kFlatY, kSqueezeTime);
  Squeezed.Raise(*this);
}

void CarController::Hurtle() {
  core::Play(core::Sound::Hurtle);
  // The squeeze's hold at the road's height would keep the vehicle skimming the road.
  squeezeHold_.Stop();
  eng::RigidBody* rb = rigid.Get();
  if (rb) rb->SetConstraints(eng::Constraints::None);
  const float tilt = eng::Random::Range(60.0f, 80.0f);
  const vec3 axis = eng::Random::Range(0, 2) == 1 ? -eng::kForward : eng::kForward;
  // Up is tilted sideways about the Z axis. At 60 degrees and hurtleSpeed 10 that gives 5 upward
  // and about 8.7 to the side.
  if (rb) rb->AddForce(eng::AngleAxis(tilt, axis) * eng::kUp * hurtleSpeed, eng::ForceMode::VelocityChange);
  eng::Tween::RotateTo(transform(), Extensions::QuaternionUtil::GetRandomQuaternion(), kTumbleTime);
  if (const std::optional<core::VehicleKind> kind = core::KindOf(*gameObject()))
    core::VehicleHurtled.Raise(*gameObject(), *kind, core::Traits(*kind).gold);
  Invoke(&CarController::DestroyThisGameobject, kRemoveAfter);
}

void CarController::SweptAway(float removeAfter) {
  IsDead = true;
  Invoke(&CarController::DestroyThisGameobject, removeAfter);
}

void CarController::DestroyThisGameobject() {
  // An unknown kind counts as a car and is kept for reuse; buses and tankers are destroyed.
  if (core::KindOf(*gameObject()).value_or(core::VehicleKind::Car) != core::VehicleKind::Car) {
    GetWorld().Destroy(gameObject());
    return;
  }
  // Neither reset clears stopMoving, so without this a reused car would stand still.
  stopMoving = false;
  gameObject()->SetActive(false);
  core::GameFlow* gm = core::Locator::Game();
  if (eng::GameObject* holder = gm ? gm->InactiveVehicles() : nullptr)
    transform().SetParent(&holder->transform(), true);
}
