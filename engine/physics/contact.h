#pragma once
// What a contact or query callback is told about the thing it touched.
#include <limits>

#include "engine/math/math.h"

namespace eng {

class Collider;
class GameObject;
class RigidBody;
class Transform;

// Handed to Component::OnContactEnter. The pointers stay valid for the call only.
struct Contact {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // its object
  RigidBody* body = nullptr;         // its body, or null for a static collider
  Collider* thisCollider = nullptr;  // ours, on the object receiving the call
  vec3 point{0.0f};                  // world point of the deepest contact
  vec3 normal{0.0f, 1.0f, 0.0f};     // unit, from the other collider toward ours
  float separation = 0.0f;           // negative when the two overlap
  vec3 relativeVelocity{0.0f};       // our body's velocity minus the other's, as they met
  Transform& transform() const;      // the other object's transform
};

// Result of a ray or sphere cast.
struct RaycastHit {
  Collider* collider = nullptr;
  vec3 point{0.0f};
  vec3 normal{0.0f};
  float distance = 0.0f;  // along the cast, from its origin
  GameObject* gameObject() const;
  Transform& transform() const;
  RigidBody* body() const;  // the body the collider belongs to, or null
};

// Whether queries see trigger colliders.
enum class QueryTriggers { Include, Ignore };

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

}  // namespace eng
