/*
 * Keeps a tree of poses in which local values are stored and world values are worked out on
 * demand. The setters settle any deferred pose, store the new value and call Dirty, which bumps
 * version numbers down the subtree and tells an armed watcher. Reads then rebuild the world matrix
 * if it is dirty, and the inverse or rotation if the version they were made at has passed. Attach
 * and Detach change links without a version bump, so they drop those caches and leave Dirty to
 * World::Reparent.
 */
#include "engine/core/transform.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace eng {

// A dirty transform's whole subtree is dirty, so marking can stop at the first one
// that already is.
void Transform::Dirty() {
  ++version_;
  ++changeCount_;
  if (armed_) {
    // Disarmed before the call, so that a watcher which rearms inside it stays armed.
    armed_ = false;
    watcher_->TransformMoved(*this);
  }
  if (dirty_) {
    // Still bump versions below: they moved too.
    for (Transform* c : children_) c->Dirty();
    return;
  }
  dirty_ = true;
  for (Transform* c : children_) c->Dirty();
}

void Transform::Watch(TransformWatcher* w, uint32_t tag) {
  // The first watch picks the watcher and arms it; later ones replace the tag and add to the
  // count.
  if (watches_ == 0) {
    watcher_ = w;
    armed_ = true;
  }
  watchTag_ = tag;
  ++watches_;
}

void Transform::Unwatch(TransformWatcher* w) {
  if (watches_ == 0 || watcher_ != w) return;
  if (--watches_ != 0) return;
  watcher_ = nullptr;
  armed_ = false;
}

void Transform::DeferChange(DeferredPose* by) {
  if (deferred_ && deferred_ != by) deferred_->Settle();
  deferred_ = by;
  Dirty();
}

void Transform::SettleLocal(const DeferredPose* by, const vec3* position, const quat* rotation, const vec3* scale) {
  // A newer deferral by someone else stays in place.
  if (deferred_ == by) deferred_ = nullptr;
  if (position) localPosition_ = *position;
  if (rotation) localRotation_ = *rotation;
  if (scale) localScale_ = *scale;
}

// Every write settles first: what was put off must not land on top of it later.
void Transform::SetLocalPosition(vec3 p) {
  Settle();
  localPosition_ = p;
  Dirty();
}
void Transform::SetLocalRotation(quat q) {
  Settle();
  localRotation_ = q;
  Dirty();
}
void Transform::SetLocalScale(vec3 s) {
  Settle();
  localScale_ = s;
  Dirty();
}
void Transform::SetLocalPose(vec3 p, quat q) {
  Settle();
  localPosition_ = p;
  localRotation_ = q;
  Dirty();
}

// A transform with a change put off is dirty (the change counted), and so is all below
// it: the world pose is worked out here, after settling, and never from stale values.
const mat4& Transform::LocalToWorld() const {
  if (dirty_) {
    Settle();
    mat4 local = glm::mat4_cast(localRotation_);
    // Scaling the columns gives rotation times scale, so scale applies first: with x = 2 the local
    // x axis comes out twice as long.
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = vec4(localPosition_, 1.0f);
    // The recursion brings stale ancestors up to date on the way.
    world_ = parent_ ? parent_->LocalToWorld() * local : local;
    dirty_ = false;
  }
  return world_;
}

vec3 Transform::Position() const {
  if (!parent_) return LocalPosition();
  return vec3(LocalToWorld()[3]);
}

quat Transform::Rotation() const {
  if (!parent_) return LocalRotation();
  if (rotationAt_ != version_) {
    quat q = LocalRotation();
    // Goes up to the root: for a > b > c the result is a * b * c. Using quaternions keeps scale
    // out of it.
    for (const Transform* p = parent_; p; p = p->parent_) q = p->LocalRotation() * q;
    rotation_ = q;
    rotationAt_ = version_;
  }
  return rotation_;
}

const mat4& Transform::WorldToLocal() const {
  if (inverseAt_ != version_) {
    inverse_ = glm::inverse(LocalToWorld());
    inverseAt_ = version_;
  }
  return inverse_;
}

void Transform::Forget() {
  inverseAt_ = rotationAt_ = kNever;
  for (Transform* c : children_) c->Forget();
}

vec3 Transform::LossyScale() const {
  vec3 s = LocalScale();
  // Multiplied per axis, so the skew from a rotated child under uneven scale is not represented.
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->LocalScale();
  return s;
}

void Transform::SetPosition(vec3 p) {
  Settle();
  localPosition_ = parent_ ? vec3(parent_->WorldToLocal() * vec4(p, 1.0f)) : p;
  Dirty();
}

void Transform::SetRotation(quat q) {
  Settle();
  // Solves parent * local = q for local.
  localRotation_ = parent_ ? glm::inverse(parent_->Rotation()) * q : q;
  Dirty();
}

void Transform::SetPositionAndRotation(vec3 p, quat q) {
  Settle();
  if (parent_) {
    localPosition_ = vec3(parent_->WorldToLocal() * vec4(p, 1.0f));
    localRotation_ = glm::inverse(parent_->Rotation()) * q;
  } else {
    localPosition_ = p;
    localRotation_ = q;
  }
  Dirty();
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

void Transform::Attach(Transform* parent, int index) {
  Forget();
  parent_ = parent;
  if (!parent) return;
  // An index out of range, such as the default -1, appends.
  if (index < 0 || index > int(parent->children_.size())) parent->children_.push_back(this);
  else parent->children_.insert(parent->children_.begin() + index, this);
}

void Transform::Detach() {
  if (!parent_) return;
  Forget();
  auto& v = parent_->children_;
  v.erase(std::find(v.begin(), v.end(), this));
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  // Refusing itself and its own descendants keeps the hierarchy free of cycles.
  if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
  owner_->GetWorld().Reparent(owner_, parent ? parent->owner_ : nullptr, worldPositionStays);
}

Transform* Transform::Find(std::string_view name) const {
  const size_t slash = name.find('/');
  const std::string_view head = name.substr(0, slash);
  for (Transform* c : children_) {
    if (c->owner_->Name() == head) {
      if (slash == std::string_view::npos) return c;
      // If the rest of the path fails here, the search goes on to the next sibling of the same
      // name.
      if (Transform* t = c->Find(name.substr(slash + 1))) return t;
    }
  }
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& v = parent_->children_;
  return int(std::find(v.begin(), v.end(), this) - v.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  v.erase(std::find(v.begin(), v.end(), this));
  // Clamped after the removal: with four children, index 9 becomes 3, the last place.
  index = Clamp(index, 0, int(v.size()));
  v.insert(v.begin() + index, this);
}

bool Transform::IsChildOf(const Transform* other) const {
  // Starts at the transform itself, so it counts as its own child.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

}  // namespace eng
