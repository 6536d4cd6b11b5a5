#pragma once
// A simulated body. Its colliders are those on its own object and on descendants that
// have no body of their own. Transform changes made by game code between steps are
// taken by the body at the next step (a teleport that keeps the velocity);
// MovePosition/MoveRotation move it during the next step instead.
//
// A body that has been at rest for two seconds sleeps: the step leaves it out until an
// awake body touches it or game code does anything to it (a move, a teleport, a
// velocity, a force, gravity, constraints). So a car moved along every step stays
// awake, and one parked by the road costs nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

class btRigidBody;
class btCompoundShape;
class btCollisionShape;

namespace eng {

class Collider;
class PhysicsWorld;
namespace physics_detail {
struct Glue;
}

enum class ForceMode : uint8_t {
  Force,           // continuous, in mass * distance / s^2, for this step
  Impulse,         // instant, mass * distance / s
  VelocityChange,  // instant, ignores mass
  Acceleration,    // continuous, ignores mass
};

// Motion constraints, per world axis.
enum class Constraints : uint32_t {
  None = 0,  // "release all"
  FreezePositionX = 1u << 0,
  FreezePositionY = 1u << 1,
  FreezePositionZ = 1u << 2,
  FreezeRotationX = 1u << 3,
  FreezeRotationY = 1u << 4,
  FreezeRotationZ = 1u << 5,
  FreezePosition = 7u,
  FreezeRotation = 7u << 3,
  FreezeAll = 63u,
};
constexpr Constraints operator|(Constraints a, Constraints b) { return Constraints(uint32_t(a) | uint32_t(b)); }
constexpr Constraints operator&(Constraints a, Constraints b) { return Constraints(uint32_t(a) & uint32_t(b)); }
constexpr Constraints operator~(Constraints a) { return Constraints(~uint32_t(a) & 63u); }
constexpr bool Has(Constraints set, Constraints flag) { return (uint32_t(set) & uint32_t(flag)) != 0; }

class RigidBody final : public Component {
 public:
  RigidBody();  // out of line: the Bullet types are complete only in the module
  RigidBody(const RigidBody& o);  // settings only, never the simulation state
  ~RigidBody() override;

  float Mass() const { return mass_; }
  void SetMass(float mass);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  bool IsKinematic() const { return kinematic_; }
  void SetKinematic(bool kinematic);  // takes effect for the next step

  vec3 Velocity() const;
  void SetVelocity(vec3 v);
  vec3 AngularVelocity() const;  // radians per second
  void SetAngularVelocity(vec3 w);
  float MaxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float radiansPerSecond);

  Constraints GetConstraints() const { return constraints_; }
  void SetConstraints(Constraints c);

  // Centre of mass in the object's local (unscaled) frame; by default the volume-weighted
  // centre of its colliders, recomputed whenever they change.
  vec3 CenterOfMass() const { return com_; }
  void SetCenterOfMass(vec3 local);
  void ResetCenterOfMass();

  bool IsSleeping() const;
  void WakeUp() { Wake(); }

  void AddForce(vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(vec3 torque, ForceMode mode = ForceMode::Force);

  // Moves the body during the next step; contacts are still reported. A kinematic
  // body pushes what it meets; a dynamic one is placed there keeping its velocity.
  void MovePosition(vec3 position);
  void MoveRotation(quat rotation);
  // Where the body is now (the transform's pose, including changes not yet stepped).
  vec3 Position() const;
  quat Rotation() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::Glue;
  void ApplyFactors();
  void ApplyGravityFlag();
  void Wake();

  // Settings.
  float mass_ = 1.0f;
  bool useGravity_ = true;
  bool kinematic_ = false;
  Constraints constraints_ = Constraints::None;
  float maxAngularVelocity_ = 7.0f;
  bool customCom_ = false;
  vec3 com_{0.0f};
  // Velocity kept while there is no simulated body.
  vec3 velocity_{0.0f}, angularVelocity_{0.0f};
  vec3 stepVelocity_{0.0f};  // going into the last step, for contacts

  // Physics-world state, live while enabled. Never copied.
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<btCompoundShape> compound_;
  std::vector<Collider*> colliders_;  // every collider it owns
  std::vector<Collider*> shape_;      // the ones making its shape, by compound child index
  vec3 unitInertia_{1.0f};
  int32_t listIndex_ = -1;
  uint32_t seenVersion_ = 0;
  vec3 seenScale_{0.0f};
  vec3 movePos_{0.0f};
  quat moveRot_{1.0f, 0.0f, 0.0f, 0.0f};
  bool hasMovePos_ = false, hasMoveRot_ = false;
  bool rebuild_ = false, inWorld_ = false, allTrigger_ = false;
};

}  // namespace eng
