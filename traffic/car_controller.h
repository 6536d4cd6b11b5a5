#pragma once
// One vehicle of the traffic: a car, a bus or a tanker, told apart by its tag alone
// (core::KindOf).
// It drives along +Z at `speed`, looks ahead every physics step and slides one lane
// aside when something is in front (car_lane_change.cpp), and reacts to being hit by
// another vehicle, squeezed or hurtled by the player (car_collisions.cpp).
//
// The placement gives it `speed` and `turnTime` and a reset (plain: driving; with a
// rotation: parked); the road recycling resets it and puts it back in the inactive
// holder once it has fallen behind.
#include "engine/core/component.h"
#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/physics/rigid_body.h"
#include "engine/routine/routine.h"
#include "game/core/vehicle.h"
#include "game/core/vehicle_kind.h"
#include "engine/tween/tween.h"

namespace eng {
struct Contact;
class Collider;
}  // namespace eng

class CarController : public core::Vehicle {
 public:
  // The scale of the vehicle's kind, whichever reset it goes through (the templates
  // are modelled for it).
  static eng::vec3 ScaleFor(const eng::GameObject& vehicle);
  // Gold a hurtled vehicle earns, by its kind; 0 for anything else.
  static int GoldFor(const eng::GameObject& vehicle);

  // --- fields, in declaration order ---
  eng::Ref<eng::RigidBody> rigid;
  float speed = 0;
  float turnTime = 0.45f;
  bool stopMoving = false;
  bool stopTurn = false;
  bool isReverseCar = false;  // template flag; every vehicle drives along +Z

 private:
  eng::vec3 movingDirection{0, 0, 1};
  bool isTurning = false;

 public:
  float rayDistance = 6;
  bool IsDead = false;
  // Two vehicles that run into each other are pushed apart for two steps (tipped up
  // by pushLift, turned by pushTorque); a hurtled one goes off at hurtleSpeed.
  float pushForce = 0, pushLift = 0, pushTorque = 0;
  float hurtleSpeed = 0;

 private:
  bool Stopper = false;

 public:
  CarController() = default;
  CarController(const CarController&) = default;

  // --- operations ---
  void ResetCar();
  void ResetCar(eng::quat carRotation);
  void CheckAndTurn();
  eng::Routine Turn(float x);
  eng::Routine Rotate(float angle);
  void Squeeze() override;
  void Hurtle() override;
  void DestroyThisGameobject();
  eng::Routine AddForce(eng::vec3 dirCollision);

  bool Dead() const override { return IsDead; }
  void SweptAway(float removeAfter) override;

  // Read-outs for the trace, the autoplay and tests.
  bool IsTurning() const { return isTurning; }
  bool IsParked() const { return Stopper; }
  eng::vec3 MovingDirection() const { return movingDirection; }

  // What happens to vehicles, for the trace. A lane change gives +1 toward +X, -1
  // toward -X. (A hurtle is the game's own event: core::VehicleHurtled.)
  static eng::Event<const CarController&, int> LaneChangeStarted;
  static eng::Event<const CarController&> VehicleContact;
  static eng::Event<const CarController&> Squeezed;

  // --- engine hooks ---
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnPhysicsStep() override;
  void OnContactEnter(const eng::Contact& contact) override;

 private:
  friend struct CarControllerTestAccess;
  void SetSolidWithGravity();
  void RestoreMotion();
  void CrashEffectsOff();
  // The squeeze's hold of the vehicle's height; a hurtle lets go of it.
  eng::TweenHandle squeezeHold_;
  // Constraints the template was made with; Hurtle releases them, a reset brings them back.
  eng::Constraints templateConstraints_ = eng::Constraints::None;
  bool haveTemplateConstraints_ = false;
  // Which lane change the running routines belong to. A routine left over from the
  // previous change (the swing ends a frame after the slide) must not clear
  // `isTurning` for the change that has started since.
  uint32_t laneChange_ = 0;
  uint32_t JoinLaneChange();
  void EndLaneChange(uint32_t change);
};
