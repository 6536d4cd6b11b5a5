#pragma once
// The world: every scene object, the frame loop that drives their components,
// destruction, instancing, lookup and scene loading. One world exists at a time.
//
// Order within a frame:
//   systems' begin-frame work (input), physics steps (component physics hooks, systems' physics step and contacts,
//   routines waiting for a step), frame hooks, routines and delayed calls,
//   systems' frame work (tweens, animation), late-frame hooks, rendering,
//   end-of-frame destruction and scene loads.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/event/event.h"
#include "engine/routine/scheduler.h"
#include "engine/time/time.h"

namespace eng {

// Engine-wide work that is not a component: physics world, tweens, renderer.
class System {
 public:
  virtual ~System() = default;
  virtual int Order() const { return 0; }  // lower runs first in each phase
  // Start of the frame, after the clocks moved and before any hook or physics step
  // (input is sampled here so every hook of the frame sees the same state).
  virtual void BeginFrame() {}
  virtual void PhysicsStep(float /*step*/) {}
  virtual void Frame(float /*dt*/) {}
  virtual void LateFrame() {}
  virtual void Render() {}
  virtual void EndFrame() {}
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static World* CurrentOrNull();

  // --- objects ---
  GameObject* CreateObject(std::string name = "Object", GameObject* parent = nullptr);
  // A detached tree that takes no part in the scene until instanced.
  GameObject* CreateTemplate(std::string name);
  // Deep copy at the source's own local pose (under `parent` when given).
  GameObject* Instantiate(GameObject* source, GameObject* parent = nullptr);
  // Deep copy at a world position and rotation.
  GameObject* Instantiate(GameObject* source, vec3 position, quat rotation, GameObject* parent = nullptr);

  // At the end of the frame; the thing acts until then.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  void DestroyImmediate(GameObject* object);
  void DestroyImmediate(Component* component);
  // Keeps a root object (and its tree) through scene loads.
  void DontDestroyOnLoad(GameObject* object);

  // --- lookup (active scene objects only) ---
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  // The same into a list the caller keeps, so a per-frame search allocates nothing.
  void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  size_t ObjectCount() const { return objects_.size() - holes_; }
  // Scene objects made so far (templates and instances), components whose "created"
  // hook has run (on their first activation) and "enabled" hooks run (every
  // activation), for tests and benchmarks that tell steady frames from the others.
  uint64_t ObjectsMade() const { return objectsMade_; }
  uint64_t ComponentsCreated() const { return componentsCreated_; }
  uint64_t ComponentsEnabled() const { return componentsEnabled_; }

  // --- scenes ---
  void RegisterScene(std::string name, std::function<void(World&)> build);
  // Loads at the end of this frame: every object not kept through loads is destroyed.
  void LoadScene(std::string name);
  void LoadSceneNow(const std::string& name);
  const std::string& ActiveSceneName() const { return activeScene_; }
  // False for a frame that ended in a scene load: it drew nothing (its picture would
  // have shown the scene that was going), so the screen keeps the last one shown.
  bool DrewLastFrame() const { return drew_; }
  Event<const std::string&> SceneLoaded;

  // --- loop ---
  void Frame(double realDeltaTime);
  void RunFrames(int count, Clock& clock) {
    for (int i = 0; i < count; ++i) Frame(clock.Tick());
  }
  Scheduler& Routines() { return scheduler_; }

  // --- systems ---
  template <class S>
  S& GetSystem();
  template <class S>
  S* FindSystem() const;

  // Hook calls made in the last frame (for tests and benchmarks).
  uint64_t HookCalls() const { return hookCalls_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  enum Hook { kFrame = 0, kPhysics = 1, kLate = 2 };
  void Register(Object* o);
  void Unregister(Object* o);
  void AddObject(GameObject* go, GameObject* parent);
  void Reparent(GameObject* go, GameObject* parent, bool keepWorld);
  void AttachComponent(GameObject* go, Component* c);
  void SetActive(GameObject* go, bool active);
  void SetEnabled(Component* c, bool enabled);
  void Refresh(GameObject* go, bool parentActive);
  void Activate(Component* c);
  void Deactivate(Component* c);
  void List(Component* c);
  void Unlist(Component* c);
  void DropHook(Component* c, Hook h);
  void FlushStarts();
  template <class Fn>
  void Dispatch(Hook h, Fn fn);
  void PhysicsStep();
  void EndOfFrame();
  void Kill(GameObject* go);
  static void MarkDestroyed(GameObject* go, std::vector<Ref<GameObject>>& order);
  void Free(GameObject* go);
  void TagIndexRemove(GameObject* go);
  void AddSystem(System* s);
  GameObject* Copy(GameObject* src, GameObject* parent, const std::vector<uint32_t>& slots, size_t& next);

  std::vector<GameObject*> objects_;
  size_t holes_ = 0;
  // Looked up by string_view without building a std::string (no allocation per lookup).
  struct TagHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::vector<GameObject*>, TagHash, std::equal_to<>> byTag_;
  std::vector<Component*> lists_[3];
  bool listHoles_[3] = {false, false, false};
  int dispatching_ = -1;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<GameObject>> destroyObjects_;
  // The trees being destroyed now, a stack shared by nested DestroyImmediate calls so
  // that destroying allocates nothing once it has grown.
  std::vector<Ref<GameObject>> destroyOrder_;
  uint64_t objectsMade_ = 0, componentsCreated_ = 0, componentsEnabled_ = 0;
  std::vector<Ref<Component>> destroyComponents_;
  std::unordered_map<std::string, std::function<void(World&)>> scenes_;
  std::string activeScene_, pendingScene_;
  std::vector<std::unique_ptr<System>> systems_;
  // What the phases walk: rebuilt between phases, so a system made during one
  // (GetSystem from a callback) never changes the list being walked.
  std::vector<System*> runList_;
  bool systemsDirty_ = false;
  template <class Fn>
  void EachSystem(Fn fn) {
    if (systemsDirty_) {
      runList_.clear();
      for (auto& s : systems_) runList_.push_back(s.get());
      systemsDirty_ = false;
    }
    const size_t n = runList_.size();
    for (size_t i = 0; i < n; ++i) fn(runList_[i]);
  }
  Scheduler scheduler_;
  uint64_t hookCalls_ = 0;
  bool drew_ = true;
  bool tearingDown_ = false;
};

// Shorthands for game code: they act on the current world.
inline GameObject* Instantiate(GameObject* source, GameObject* parent = nullptr) {
  return World::Current().Instantiate(source, parent);
}
inline GameObject* Instantiate(GameObject* source, vec3 position, quat rotation, GameObject* parent = nullptr) {
  return World::Current().Instantiate(source, position, rotation, parent);
}
inline void Destroy(GameObject* o) { World::Current().Destroy(o); }
inline void Destroy(Component* c) { World::Current().Destroy(c); }

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (GameObject* go : objects_) {
    if (!go || !go->inScene_ || go->destroyed_ || (!includeInactive && !go->activeInHierarchy_)) continue;
    if (T* t = go->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (GameObject* go : objects_) {
    if (!go || !go->inScene_ || go->destroyed_ || (!includeInactive && !go->activeInHierarchy_)) continue;
    for (Component* c : go->components_)
      if (auto* t = ComponentCast<T>(c); t && !c->destroyed_) out.push_back(t);
  }
  return out;
}

template <class S>
S* World::FindSystem() const {
  for (auto& s : systems_)
    if (auto* p = dynamic_cast<S*>(s.get())) return p;
  return nullptr;
}

template <class S>
S& World::GetSystem() {
  if (S* s = FindSystem<S>()) return *s;
  S* s;
  if constexpr (std::is_constructible_v<S, World&>) s = new S(*this);
  else s = new S();
  AddSystem(s);
  return *s;
}

}  // namespace eng
