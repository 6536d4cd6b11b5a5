/*
 * Holds a rigid body's settings and passes changes on to its Bullet body. With a physics world
 * attached, velocities live in the Bullet body; without one they wait in plain fields. Mass,
 * gravity, constraint and velocity changes are applied in place, while a kinematic switch or a new
 * centre of mass goes to the world through BodyChanged. Most changes also wake the body, since a
 * sleeping one is left out of the step.
 */
#include "engine/physics/rigid_body.h"

#include <cmath>

#include "engine/app/log.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/physics_world.h"

namespace eng {
using namespace physics_detail;

namespace {
constexpr float kMinMass = 1e-7f;

// Stops NaN or infinity before it reaches the solver, where it would spread into the pose; the
// caller then keeps its old value.
bool Check(vec3 v, const char* what, const RigidBody* b) {
  if (Finite(v)) return true;
  LogError("physics: %s (%g, %g, %g) on '%s' ignored, it is not a finite vector", what, v.x, v.y, v.z, b->Name().c_str());
  return false;
}
}  // namespace

RigidBody::RigidBody() = default;

// A computed centre of mass is not copied, as it depends on the source's colliders. Velocities,
// pending moves and world registration start at their defaults.
RigidBody::RigidBody(const RigidBody& o)
    : Component(o),
      mass_(o.mass_),
      useGravity_(o.useGravity_),
      kinematic_(o.kinematic_),
      constraints_(o.constraints_),
      maxAngularVelocity_(o.maxAngularVelocity_),
      customCom_(o.customCom_),
      com_(o.customCom_ ? o.com_ : vec3(0.0f)) {}

RigidBody::~RigidBody() {
  // The world keeps raw pointers to its bodies, so this one must leave before its Bullet objects
  // are destroyed.
  if (world_) world_->RemoveBody(this);
}

void RigidBody::OnEnable() { GetWorld().GetSystem<PhysicsWorld>().AddBody(this); }

void RigidBody::OnDisable() {
  if (world_) world_->RemoveBody(this);
}

void RigidBody::SetMass(float mass) {
  // Written as a negated comparison so that NaN fails too. A mass of 1e-9 becomes 1e-7; zero,
  // negative, infinite or NaN becomes 1.
  if (!(mass >= kMinMass) || !std::isfinite(mass)) {
    LogWarning("physics: mass %g on '%s' is out of range; using %g", mass, Name().c_str(),
               std::isfinite(mass) && mass > 0 ? kMinMass : 1.0f);
    mass = std::isfinite(mass) && mass > 0 ? kMinMass : 1.0f;
  }
  mass_ = mass;
  if (body_ && !kinematic_) {
    // Inertia grows linearly with mass, so scaling the per-unit-mass inertia avoids rebuilding the
    // shape.
    body_->setMassProps(mass_, Bt(unitInertia_ * mass_));
    body_->updateInertiaTensor();
    // Bullet stores gravity as a force, so it is set again once the new mass is in.
    ApplyGravityFlag();
    Wake();
  }
}

void RigidBody::ApplyGravityFlag() {
  if (!body_) return;
  const vec3 g = world_ ? world_->Gravity() : vec3(0.0f);
  int flags = body_->getFlags();
  if (useGravity_) {
    body_->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
    body_->setGravity(Bt(g));
  } else {
    // The flag keeps Bullet's world from assigning its own gravity to this body; the zero below
    // clears what was set earlier.
    body_->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
    body_->setGravity(btVector3(0, 0, 0));
  }
}

void RigidBody::SetUseGravity(bool on) {
  useGravity_ = on;
  ApplyGravityFlag();
  Wake();
}

void RigidBody::Wake() {
  if (body_ && inWorld_) body_->activate(true);
}

bool RigidBody::IsSleeping() const { return body_ && inWorld_ && !body_->isActive(); }

void RigidBody::SetKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  if (world_) world_->BodyChanged(this);
}

void RigidBody::ApplyFactors() {
  if (!body_) return;
  const auto f = [&](Constraints c) { return Has(constraints_, c) ? 0.0f : 1.0f; };
  const btVector3 lin(f(Constraints::FreezePositionX), f(Constraints::FreezePositionY), f(Constraints::FreezePositionZ));
  const btVector3 ang(f(Constraints::FreezeRotationX), f(Constraints::FreezeRotationY), f(Constraints::FreezeRotationZ));
  body_->setLinearFactor(lin);
  body_->setAngularFactor(ang);
  // The factors only scale later changes, so motion already present on a frozen axis is removed
  // here: with Y frozen, (3, -5, 0) becomes (3, 0, 0).
  body_->setLinearVelocity(body_->getLinearVelocity() * lin);
  body_->setAngularVelocity(body_->getAngularVelocity() * ang);
}

void RigidBody::SetConstraints(Constraints c) {
  constraints_ = c & Constraints::FreezeAll;
  ApplyFactors();
  Wake();
}

// Reads body_ unchecked, so a set world_ must imply that body_ exists.
vec3 RigidBody::Velocity() const { return world_ ? Vec(body_->getLinearVelocity()) : velocity_; }

void RigidBody::SetVelocity(vec3 v) {
  if (!Check(v, "velocity", this)) return;
  if (!world_) {
    velocity_ = v;
    return;
  }
  body_->setLinearVelocity(Bt(v) * body_->getLinearFactor());
  Wake();
}

vec3 RigidBody::AngularVelocity() const { return world_ ? Vec(body_->getAngularVelocity()) : angularVelocity_; }

void RigidBody::SetAngularVelocity(vec3 w) {
  if (!Check(w, "angular velocity", this)) return;
  const float len = glm::length(w);
  // Shortens the vector but keeps its axis: with a limit of 7, (0, 14, 0) becomes (0, 7, 0).
  if (len > maxAngularVelocity_ && len > 0) w *= maxAngularVelocity_ / len;
  if (!world_) {
    angularVelocity_ = w;
    return;
  }
  body_->setAngularVelocity(Bt(w) * body_->getAngularFactor());
  Wake();
}

void RigidBody::SetMaxAngularVelocity(float radiansPerSecond) {
  // Rejects negatives and NaN; infinity passes and means no limit. The current spin is not clamped
  // here.
  if (!(radiansPerSecond >= 0)) {
    LogWarning("physics: max angular velocity %g on '%s' ignored", radiansPerSecond, Name().c_str());
    return;
  }
  maxAngularVelocity_ = radiansPerSecond;
}

void RigidBody::SetCenterOfMass(vec3 local) {
  if (!Check(local, "centre of mass", this)) return;
  customCom_ = true;
  com_ = local;
  if (world_) world_->BodyChanged(this);
}

void RigidBody::ResetCenterOfMass() {
  customCom_ = false;
  if (world_) world_->BodyChanged(this);
}

void RigidBody::AddForce(vec3 force, ForceMode mode) {
  if (!Check(force, "force", this) || !world_ || kinematic_) return;
  Wake();
  btRigidBody& rb = *body_;
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(Bt(force)); break;
    // Bullet divides by mass again: 3 at mass 2 is applied as force 6.
    case ForceMode::Acceleration: rb.applyCentralForce(Bt(force * mass_)); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(Bt(force)); break;
    case ForceMode::VelocityChange:
      rb.setLinearVelocity(rb.getLinearVelocity() + Bt(force) * rb.getLinearFactor());
      break;
  }
}

void RigidBody::AddTorque(vec3 torque, ForceMode mode) {
  if (!Check(torque, "torque", this) || !world_ || kinematic_) return;
  Wake();
  btRigidBody& rb = *body_;
  switch (mode) {
    case ForceMode::Force: rb.applyTorque(Bt(torque)); break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(Bt(torque)); break;
    case ForceMode::Acceleration: {
      // Torque that gives this angular acceleration: I * a in the body's frame.
      const btMatrix3x3& r = rb.getWorldTransform().getBasis();
      const btVector3 inv = rb.getInvInertiaDiagLocal();
      btVector3 local = r.transpose() * Bt(torque);
      // An inverse inertia of 0 means the axis cannot turn, so it gets no torque instead of a
      // division by zero. Otherwise 4 with inverse 0.5 gives torque 8.
      for (int i = 0; i < 3; ++i) local[i] = inv[i] != 0 ? local[i] / inv[i] : 0;
      rb.applyTorque(r * local);
      break;
    }
    case ForceMode::VelocityChange:
      rb.setAngularVelocity(rb.getAngularVelocity() + Bt(torque) * rb.getAngularFactor());
      break;
  }
}

void RigidBody::MovePosition(vec3 position) {
  if (!Check(position, "move target", this)) return;
  // Only records the target, so a second call before the step replaces the first, and Position()
  // still returns the transform's pose.
  movePos_ = position;
  hasMovePos_ = true;
  Wake();
}

void RigidBody::MoveRotation(quat rotation) {
  moveRot_ = Unit(rotation);
  hasMoveRot_ = true;
  Wake();
}

vec3 RigidBody::Position() const { return transform().Position(); }
quat RigidBody::Rotation() const { return transform().Rotation(); }

}  // namespace eng
