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
eng::Event<const CarController&, int> CarController::Hurtled;

namespace {
constexpr vec3 kForwardDirection{0, 0, 1};
constexpr float kLookAheadHeight = 0.5f;
}  // namespace

int CarController::GoldFor(const eng::GameObject& vehicle) {
  if (vehicle.CompareTag("Car")) return 3;
  if (vehicle.CompareTag("Bus")) return 6;
  if (vehicle.CompareTag("Tanker")) return 12;
  return 0;
}

void CarController::OnCreate() {
  // The body is needed by the first reset, which runs when the vehicle is enabled.
  rigid = gameObject()->GetComponent<eng::RigidBody>();
  if (eng::RigidBody* rb = rigid.Get()) {
    templateConstraints_ = rb->GetConstraints();
    haveTemplateConstraints_ = true;
  }
}

// Enabling is the vehicle's (re)use: a removal still due from a hurtle or a sweep
// before it was retired would take it off the road again, so it goes. Retirement
// itself keeps it, so a thrown bus or tanker is still destroyed on time.
void CarController::OnEnable() {
  CancelInvoke(&CarController::DestroyThisGameobject);
  ResetCar();
}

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
// crash, the constraints a hurtle released and a squeeze still in progress all go.
void CarController::RestoreMotion() {
  stopTurn = false;
  if (eng::RigidBody* rb = rigid.Get(); rb && haveTemplateConstraints_) rb->SetConstraints(templateConstraints_);
  if (eng::TweenSystem* tweens = eng::TweenSystem::Current()) tweens->StopAll(gameObject());
}

eng::vec3 CarController::ScaleFor(const eng::GameObject& vehicle) {
  return vehicle.CompareTag("Bus") || vehicle.CompareTag("Tanker") ? kBigScale : kCarScale;
}

// A tanker that blew the player up drives again (a continue, a reuse) without its fire;
// only a tanker carries crash effects, anything else's children are its own.
void CarController::CrashEffectsOff() {
  if (!CompareTag("Tanker")) return;
  for (int i = 0; i < 2; ++i)
    if (eng::Transform* fx = transform().GetChild(i)) fx->gameObject()->SetActive(false);
}

void CarController::ResetCar() {
  IsDead = false;
  Stopper = false;
  RestoreMotion();
  CrashEffectsOff();
  transform().SetLocalScale(ScaleFor(*gameObject()));
  SetSolidWithGravity();
  transform().SetRotation(eng::kIdentityQuat);
  movingDirection = kForwardDirection;
}

void CarController::ResetCar(eng::quat carRotation) {
  IsDead = false;
  Stopper = true;
  RestoreMotion();
  CrashEffectsOff();
  SetSolidWithGravity();
  transform().SetRotation(carRotation);
  transform().SetLocalScale(ScaleFor(*gameObject()));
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
