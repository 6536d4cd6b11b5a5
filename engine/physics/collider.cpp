/*
 * Holds the collider's settings and passes each accepted change to the physics world. Enabling
 * registers the collider; disabling or destroying it takes it out. Setters store the value and
 * then call Changed, which does nothing while world_ is null, so colliders can be configured
 * before they are enabled.
 */
#include "engine/physics/collider.h"

#include <cmath>

#include "engine/app/log.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/physics_world.h"

namespace eng {
using namespace physics_detail;

Collider::Collider(Shape shape, vec3 center) : shape_(shape), center_(center) {}

// Physics state is left at its defaults, so a copy starts unregistered and builds its own shape.
Collider::Collider(const Collider& o) : Component(o), shape_(o.shape_), isTrigger_(o.isTrigger_), center_(o.center_) {}

Collider::~Collider() {
  if (world_) world_->RemoveCollider(this);
}

void Collider::OnEnable() { GetWorld().GetSystem<PhysicsWorld>().AddCollider(this); }

void Collider::OnDisable() {
  if (world_) world_->RemoveCollider(this);
}

void Collider::Changed() {
  if (world_) world_->ColliderChanged(this);
}

void Collider::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  Changed();
}

void Collider::SetCenter(vec3 center) {
  if (!Finite(center)) {
    LogError("physics: collider centre on '%s' ignored, it is not a finite vector", Name().c_str());
    return;
  }
  center_ = center;
  Changed();
}

void Collider::Bounds(vec3& min, vec3& max) const {
  min = max = vec3(0.0f);
  // Without a built shape and a pose to place it by, both corners stay at zero.
  if (!btShape_ || (!object_ && !shapeOf_)) return;
  btVector3 lo, hi;
  btShape_->getAabb(Glue::ShapePose(this), lo, hi);
  min = Vec(lo);
  max = Vec(hi);
}

static bool Usable(float v, const Collider* c, const char* what) {
  if (std::isfinite(v)) return true;
  LogError("physics: collider %s on '%s' ignored, it is not finite", what, c->Name().c_str());
  return false;
}

void BoxCollider::SetSize(vec3 size) {
  // One check covers all three: a NaN or infinite component makes the sum non-finite, and infinity
  // plus minus infinity gives NaN.
  if (!Usable(size.x + size.y + size.z, this, "size")) return;
  size_ = size;
  Changed();
}

void SphereCollider::SetRadius(float radius) {
  if (!Usable(radius, this, "radius")) return;
  r_ = radius;
  Changed();
}

void CapsuleCollider::SetRadius(float radius) {
  if (!Usable(radius, this, "radius")) return;
  r_ = radius;
  Changed();
}

void CapsuleCollider::SetHeight(float height) {
  if (!Usable(height, this, "height")) return;
  h_ = height;
  Changed();
}

void CapsuleCollider::SetDirection(int axis) {
  // A bad axis leaves the old direction in place, whereas the constructor falls back to 1 (Y).
  if (axis < 0 || axis > 2) {
    LogError("physics: capsule direction %d on '%s' ignored (0, 1 or 2)", axis, Name().c_str());
    return;
  }
  dir_ = axis;
  Changed();
}

}  // namespace eng
