#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace eng {

class GameObject;
class Transform;

// Hears that a watched transform moved: once, at the first change of it or of an
// ancestor after it was (re)armed, so a system can keep a list of what moved instead of
// looking at everything.
class TransformWatcher {
 public:
  virtual void TransformMoved(Transform& t) = 0;

 protected:
  ~TransformWatcher() = default;
};

// Values of transforms worked out only when they are needed: an animator's pose comes
// to its transforms when one of them is first read or written after the change was
// counted, so frames that nobody looks at skip the work and any reader sees the values
// it would have seen had they been written at once.
class DeferredPose {
 public:
  virtual void Settle() = 0;

 protected:
  ~DeferredPose() = default;
};

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return owner_; }

  // Local pose (relative to the parent).
  vec3 LocalPosition() const {
    Settle();
    return localPosition_;
  }
  quat LocalRotation() const {
    Settle();
    return localRotation_;
  }
  vec3 LocalScale() const {
    Settle();
    return localScale_;
  }
  vec3 LocalEulerAngles() const { return eng::EulerAngles(LocalRotation()); }
  void SetLocalPosition(vec3 p);
  void SetLocalRotation(quat q);
  void SetLocalScale(vec3 s);
  void SetLocalEulerAngles(vec3 degrees) { SetLocalRotation(Euler(degrees)); }
  void SetLocalPose(vec3 p, quat q);

  // World pose.
  vec3 Position() const;
  quat Rotation() const;
  vec3 EulerAngles() const { return eng::EulerAngles(Rotation()); }
  vec3 LossyScale() const;
  void SetPosition(vec3 p);
  void SetRotation(quat q);
  void SetEulerAngles(vec3 degrees) { SetRotation(Euler(degrees)); }
  void SetPositionAndRotation(vec3 p, quat q);

  const mat4& LocalToWorld() const;
  const mat4& WorldToLocal() const;
  vec3 TransformPoint(vec3 p) const { return vec3(LocalToWorld() * vec4(p, 1)); }
  vec3 InverseTransformPoint(vec3 p) const { return vec3(WorldToLocal() * vec4(p, 1)); }
  vec3 TransformDirection(vec3 d) const { return Rotation() * d; }
  vec3 InverseTransformDirection(vec3 d) const { return glm::inverse(Rotation()) * d; }
  vec3 Forward() const { return Rotation() * kForward; }
  vec3 Right() const { return Rotation() * kRight; }
  vec3 Up() const { return Rotation() * kUp; }
  void Translate(vec3 delta) { SetPosition(Position() + delta); }  // in world space
  void Rotate(vec3 eulerDegrees) { SetLocalRotation(LocalRotation() * Euler(eulerDegrees)); }

  // Hierarchy.
  Transform* Parent() const { return parent_; }
  Transform* Root();
  // With worldPositionStays the world pose is kept; otherwise the local pose is.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int ChildCount() const { return int(children_.size()); }
  Transform* GetChild(int index) const {
    return index >= 0 && index < int(children_.size()) ? children_[index] : nullptr;
  }
  // Direct child by name; "a/b" walks down.
  Transform* Find(std::string_view name) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const Transform* other) const;
  const std::vector<Transform*>& Children() const { return children_; }

  // Bumped on every change of this transform or an ancestor's; cheap "did it move".
  uint32_t Version() const { return version_; }
  // Bumped on every change of any transform: a cheap "did anything move at all".
  static uint64_t ChangeCount() { return changeCount_; }

  // One watcher per transform, which may watch it for several reasons: each Watch is
  // undone by an Unwatch. Watching arms it. The tag is the watcher's own (where it keeps
  // what it knows of the transform).
  void Watch(TransformWatcher* w, uint32_t tag);
  void Unwatch(TransformWatcher* w);
  int Watches() const { return watches_; }
  uint32_t WatchTag() const { return watchTag_; }
  // Told of a move and not rearmed since.
  bool WatchTold() const { return watches_ != 0 && !armed_; }
  // Tell the watcher again at the next move.
  void Rearm() { armed_ = watches_ != 0; }

  // A change of the local values whose values `by` gives later: it counts now (version,
  // watcher, the world pose below it), and `by` settles before anything reads or writes
  // this transform's values, or those below it. A change put off by another is settled
  // first, so changes land in the order they were made.
  void DeferChange(DeferredPose* by);
  // Brings in what was put off, if anything was.
  void Settle() const {
    if (deferred_) [[unlikely]]
      deferred_->Settle();
  }
  // For `by` while it settles: the values without counting a change again.
  void SettleLocal(const DeferredPose* by, const vec3* position, const quat* rotation, const vec3* scale);

 private:
  friend class World;
  void Dirty();
  // Drops the world rotation and inverse kept for this transform and those below: for
  // changes of the hierarchy that do not go through Dirty.
  void Forget();
  void Attach(Transform* parent, int index = -1);
  void Detach();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  vec3 localPosition_{0.0f};
  quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  vec3 localScale_{1.0f};
  mutable mat4 world_{1.0f};
  // World rotation and inverse matrix, kept while version_ says nothing moved: many
  // children of one parent are placed each step, each needing the parent's.
  static constexpr uint32_t kNever = ~0u;
  mutable mat4 inverse_{1.0f};
  mutable quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable uint32_t inverseAt_ = kNever, rotationAt_ = kNever;
  mutable bool dirty_ = true;
  bool armed_ = false;
  uint16_t watches_ = 0;
  uint32_t version_ = 0;
  uint32_t watchTag_ = 0;
  TransformWatcher* watcher_ = nullptr;
  DeferredPose* deferred_ = nullptr;
  static inline uint64_t changeCount_ = 0;
};

}  // namespace eng
