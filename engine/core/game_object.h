/*
 * Holds one node of the scene tree and finds components on it by type. AddComponent constructs a
 * component and hands it to AttachComponent together with a function that can copy it. The
 * searches filter components_ through ComponentCast and reach other objects through the
 * transform's children or parents. They pass over components marked destroyed, which may still be
 * in the list. In searches down the tree, activity counts only for objects in the scene; templates
 * are searched in full.
 */
#pragma once
// A scene object: name, tag, layer, active flag, transform and components.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_cast.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace eng {

class World;

class GameObject final : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;

  World& GetWorld() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  // A template (or anything under one) is never part of the scene.
  bool IsTemplate() const { return !inScene_; }
  // Wider than the test in the searches, which looks at destroyed_ alone: a component that is only
  // pending destruction is still found.
  bool IsDestroying() const { return destroyed_ || pendingDestroy_; }

  template <class T, class... A>
  T* AddComponent(A&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // This object and its descendants, depth first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // The same into a list the caller keeps (cleared first), so a search allocates nothing.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    out.clear();
    Collect(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<Component*>& Components() const { return components_; }

 private:
  friend class World;
  void AttachComponent(Component* c, uint8_t hooks, Component::CloneFn clone);
  template <class T>
  void Collect(std::vector<T*>& out, bool includeInactive) const;

  World* world_;
  // Held by value, so its address is the object's own for life; components keep a pointer to it.
  Transform transform_;
  std::string name_, tag_;
  std::vector<Component*> components_;
  int layer_ = 0;
  int32_t worldIndex_ = -1;
  // activeSelf_ is the object's own switch; the searches test activeInHierarchy_, which starts out
  // false.
  bool activeSelf_ = true, activeInHierarchy_ = false, inScene_ = true;
  bool destroyed_ = false, pendingDestroy_ = false, surviveLoads_ = false;
};

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from eng::Component");
  // The constructor runs before attachment, so it has no owner and cannot reach the world, name or
  // transform.
  T* c = new T(std::forward<A>(args)...);
  Component::CloneFn clone = nullptr;
  // The concrete type is known only here, so the copier is made now, as a plain function pointer.
  // A type that cannot be copied keeps a null one.
  if constexpr (std::is_copy_constructible_v<T>)
    clone = [](const Component& src) -> Component* { return new T(static_cast<const T&>(src)); };
  // All three hook bits start set, as if each were overridden; a base hook that gets called
  // reports itself through DropHook.
  AttachComponent(c, 0b111, clone);
  return c;
}

template <class T>
T* GameObject::GetComponent() const {
  // The first match in list order wins, and a T may be a base class of the component.
  for (Component* c : components_)
    if (auto* t = ComponentCast<T>(c); t && !c->destroyed_) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (Component* c : components_)
    if (auto* t = ComponentCast<T>(c); t && !c->destroyed_) out.push_back(t);
  return out;
}

template <class T>
void GameObject::Collect(std::vector<T*>& out, bool includeInactive) const {
  // An inactive scene object ends the walk for its whole subtree, not just for itself. Templates
  // pass whatever their flag says, since activity has no meaning outside the scene.
  if (!includeInactive && !activeInHierarchy_ && inScene_) return;
  for (Component* c : components_)
    if (auto* t = ComponentCast<T>(c); t && !c->destroyed_) out.push_back(t);
  for (Transform* ch : transform_.Children()) ch->gameObject()->Collect(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  // Here an inactive object skips only its own components; the walk still goes down, and each
  // child makes the same test for itself.
  if (includeInactive || activeInHierarchy_ || !inScene_)
    if (T* t = GetComponent<T>()) return t;
  for (Transform* ch : transform_.Children())
    if (T* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  Collect(out, includeInactive);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  // Starts at this object, so its own component is found before a parent's. Activity is not tested
  // on the way up.
  for (const Transform* t = &transform_; t; t = t->Parent())
    if (T* c = t->gameObject()->GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace eng
