#pragma once
// Base of every behaviour. Override the hooks you need; the engine calls them:
//   OnCreate       once, when the object is first active in the scene
//   OnEnable       right after, and on every re-activation / re-enable
//   OnStart        once, before the first frame or physics step
//   OnFrame, OnPhysicsStep, OnLateFrame   while active and enabled
//   OnDisable      when it stops being active and enabled
//   OnDestroy      when destroyed, if OnCreate ran
//   OnContactEnter / OnTriggerEnter       from physics
// Components are copied when a template is instanced: keep references to other
// objects and components in Ref<> fields, which the copy remaps into the new tree.
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/routine/routine.h"

namespace eng {

class GameObject;
class Transform;
class World;
class Collider;
struct Contact;

class Component : public Object {
 public:
  Component() = default;
  Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
  Component& operator=(const Component&) { return *this; }
  virtual ~Component() = default;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const { return *transform_; }
  World& GetWorld() const;
  const std::string& Name() const;
  bool CompareTag(std::string_view tag) const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return live_; }
  bool IsCreated() const { return created_; }

  // Lifecycle hooks.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnFrame();
  virtual void OnPhysicsStep();
  virtual void OnLateFrame();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnContactEnter(const Contact&) {}
  virtual void OnTriggerEnter(Collider&) {}

  // Routines run while the object is active; deactivation or destruction stops them,
  // disabling only the component does not. A routine stopped from inside itself runs
  // on to its next wait and ends there.
  RoutineHandle StartRoutine(Routine r);
  void StopRoutine(RoutineHandle& h);
  void StopAllRoutines();
  bool IsRunning(RoutineHandle h) const;

  // Calls `method` on this component after `delay` game seconds (at the earliest the
  // next frame). Calls due in the same frame run in order of due time. They go on
  // while the object is inactive and are cancelled when the component is destroyed.
  template <class T>
  void Invoke(void (T::*method)(), float delay) {
    InvokeRaw(static_cast<void (Component::*)()>(method), delay);
  }
  template <class T>
  void CancelInvoke(void (T::*method)()) {
    CancelInvokeRaw(static_cast<void (Component::*)()>(method));
  }
  void CancelInvoke();
  template <class T>
  bool IsInvoking(void (T::*method)()) const {
    return IsInvokingRaw(static_cast<void (Component::*)()>(method));
  }

 private:
  friend class World;
  friend class GameObject;
  friend class Scheduler;
  void InvokeRaw(void (Component::*m)(), float delay);
  void CancelInvokeRaw(void (Component::*m)());
  bool IsInvokingRaw(void (Component::*m)()) const;

  using CloneFn = Component* (*)(const Component&);
  GameObject* owner_ = nullptr;
  Transform* transform_ = nullptr;  // the owner's, asked for everywhere
  CloneFn clone_ = nullptr;
  int32_t listIndex_[3] = {-1, -1, -1};  // frame, physics, late
  uint32_t routineCount_ = 0;
  uint8_t hooks_ = 0b111;  // cleared bit = the hook is not overridden
  bool enabled_ = true;
  bool created_ = false, started_ = false, live_ = false, destroyed_ = false, pendingDestroy_ = false;
};

}  // namespace eng
