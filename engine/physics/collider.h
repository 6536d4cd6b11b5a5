#pragma once
// Collision shapes. A collider on an object with a RigidBody is part of that body; one
// without belongs to the nearest ancestor's body (and follows its own transform within
// it, so an animated child carries its collider along), or is static when there is none.
// A trigger reports overlaps (OnTriggerEnter) and pushes nothing. Centre and sizes are in
// the object's local space, scaled by its world scale.
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/physics/contact.h"

class btCollisionShape;
class btCollisionObject;

namespace eng {

class PhysicsWorld;
class RigidBody;
namespace physics_detail {
struct Glue;
}

class Collider : public Component {
 public:
  enum class Shape : uint8_t { Box, Sphere, Capsule };
  ~Collider() override;

  Shape GetShape() const { return shape_; }
  bool IsTrigger() const { return isTrigger_; }
  // Takes effect for the next physics step (queries see it at once).
  void SetTrigger(bool trigger);
  vec3 Center() const { return center_; }
  void SetCenter(vec3 center);

  // The body this collider moves with, or null when static or not in the scene.
  RigidBody* AttachedRigidBody() const { return body_; }
  // World-space bounds of the collider as the physics world sees it.
  void Bounds(vec3& min, vec3& max) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  explicit Collider(Shape shape, vec3 center);  // out of line: Bullet types are complete only in the module
  Collider(const Collider& o);
  void Changed();  // size or shape settings moved: rebuild before the next use

 private:
  friend class PhysicsWorld;
  friend class RigidBody;
  friend struct physics_detail::Glue;

  Shape shape_;
  bool isTrigger_ = false;
  vec3 center_;

  // Physics-world state, live while the collider takes part. Never copied.
  PhysicsWorld* world_ = nullptr;
  RigidBody* body_ = nullptr;          // owner body
  RigidBody* shapeOf_ = nullptr;       // set when part of that body's own shape
  uint32_t id_ = 0;                    // fresh on every registration
  int32_t listIndex_ = -1;             // in the world's collider list
  int32_t childIndex_ = -1;            // in the owner's compound, -1 when it is the whole shape
  std::unique_ptr<btCollisionShape> btShape_;
  std::unique_ptr<btCollisionObject> object_;  // own object: static, or a trigger riding a body
  vec3 localPos_{0.0f};                // pose in the owner body's frame
  quat localRot_{1.0f, 0.0f, 0.0f, 0.0f};
  vec3 seenScale_{0.0f};
  const void* seenParent_ = nullptr;
  uint32_t seenVersion_ = 0;
  bool pending_ = false;
  // Scaled dimensions of the built shape, for inside tests and mass.
  vec3 halfExtents_{0.0f};
  float radius_ = 0.0f, halfHeight_ = 0.0f;
  int axis_ = 1;
};

class BoxCollider final : public Collider {
 public:
  explicit BoxCollider(vec3 size = vec3(1.0f), vec3 center = vec3(0.0f)) : Collider(Shape::Box, center), size_(size) {}
  BoxCollider(const BoxCollider&) = default;
  vec3 Size() const { return size_; }
  void SetSize(vec3 size);

 private:
  friend class PhysicsWorld;
  vec3 size_;
};

class SphereCollider final : public Collider {
 public:
  explicit SphereCollider(float radius = 0.5f, vec3 center = vec3(0.0f)) : Collider(Shape::Sphere, center), r_(radius) {}
  SphereCollider(const SphereCollider&) = default;
  float Radius() const { return r_; }
  void SetRadius(float radius);

 private:
  friend class PhysicsWorld;
  float r_;
};

// Height is end to end, caps included; `direction` is the local axis (0 X, 1 Y, 2 Z).
class CapsuleCollider final : public Collider {
 public:
  explicit CapsuleCollider(float radius = 0.5f, float height = 2.0f, int direction = 1, vec3 center = vec3(0.0f))
      : Collider(Shape::Capsule, center), r_(radius), h_(height), dir_(direction < 0 || direction > 2 ? 1 : direction) {}
  CapsuleCollider(const CapsuleCollider&) = default;
  float Radius() const { return r_; }
  float Height() const { return h_; }
  int Direction() const { return dir_; }
  void SetRadius(float radius);
  void SetHeight(float height);
  void SetDirection(int axis);

 private:
  friend class PhysicsWorld;
  float r_, h_;
  int dir_;
};

}  // namespace eng
