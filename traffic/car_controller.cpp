// Driving: the two resets, the set-up before the first frame and the physics step
// that moves the vehicle and looks ahead.
#include "traffic/car_controller.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"

using eng::vec3;

eng::Event<const CarController&, int> CarController::LaneChangeStarted;
eng::Event<const CarController&> CarController::VehicleContact;
eng::Event<const CarController&> CarController::Squeezed;

namespace {
constexpr vec3 kForwardDirection{0, 0, 1};
constexpr float kLookAheadHeight = 0.5f;
}  // namespace

int CarController::GoldFor(const eng::GameObject& vehicle) {
  const std::optional<core::VehicleKind> kind = core::KindOf(vehicle);
  return kind ? core::Traits(*kind).gold : 0;
}

void CarController::OnCreate() {
  // The body is needed by the first reset, which runs when the vehicle is enabled.
  rigid = gameObject()->GetComponent<eng::RigidBody>();
  if (eng::RigidBody* rb = rigid.Get()) {
    templateConstraints_ = rb->GetConstraints();
    haveTemplateConstraints_ = true;
  }
}

void CarController::OnEnable() { ResetCar(); }

void CarController::OnDisable() {
  // Switching the object off ends its lane-change routines without their last step.
  isTurning = false;
}

void CarController::OnStart() {
  rigid = gameObject()->GetComponent<eng::RigidBody>();
  if (!Stopper) transform().SetRotation(eng::kIdentityQuat);
  movingDirection = kForwardDirection;
}

void CarController::SetSolidWithGravity() {
  if (eng::RigidBody* rb = rigid.Get()) {
    rb->SetVelocity(vec3(0.0f));
    rb->SetAngularVelocity(vec3(0.0f));
    rb->SetUseGravity(true);
  }
  if (auto* c = gameObject()->GetComponent<eng::Collider>()) c->SetTrigger(false);
}

// A reused vehicle drives and turns like a new one: the lane-change lock of an old
// crash, the constraints a hurtle released, a squeeze still in progress and a removal
// still due from a hurtle (which would take it off the road again) all go.
void CarController::RestoreMotion() {
  stopTurn = false;
  CancelInvoke(&CarController::DestroyThisGameobject);
  if (eng::RigidBody* rb = rigid.Get(); rb && haveTemplateConstraints_) rb->SetConstraints(templateConstraints_);
  if (eng::TweenSystem* tweens = eng::TweenSystem::Current()) tweens->StopAll(gameObject());
}

void CarController::ResetCar() {
  IsDead = false;
  Stopper = false;
  RestoreMotion();
  const std::optional<core::VehicleKind> kind = core::KindOf(*gameObject());
  transform().SetLocalScale(core::Traits(kind.value_or(core::VehicleKind::Car)).scale);
  SetSolidWithGravity();
  transform().SetRotation(eng::kIdentityQuat);
  movingDirection = kForwardDirection;
}

void CarController::ResetCar(eng::quat carRotation) {
  IsDead = false;
  Stopper = true;
  RestoreMotion();
  SetSolidWithGravity();
  transform().SetRotation(carRotation);
  transform().SetLocalScale(core::Traits(core::VehicleKind::Car).scale);  // only cars park
  movingDirection = kForwardDirection;
}

void CarController::OnPhysicsStep() {
  if (Stopper) return;
  eng::RigidBody* rb = rigid.Get();
  if (!stopMoving && rb) rb->MovePosition(rb->Position() + movingDirection * speed * eng::Time::DeltaTime());
  if (stopTurn || isTurning) return;
  eng::RaycastHit hit;
  const vec3 origin = transform().Position() + vec3(0, kLookAheadHeight, 0);
  // The ray starts inside the vehicle's own box, which it would not see anyway.
  if (eng::PhysicsWorld::Current().Raycast(origin, movingDirection, rayDistance, hit, eng::QueryTriggers::Include, rb))
    CheckAndTurn();
}
