/*
 * Owns the scene's objects and drives their lives: creation, activation, per-frame hooks, deferred
 * destruction, instancing and scene loads. Refresh is the centre of activation; it carries the
 * active state down a tree and calls Activate or Deactivate, which keep the hook lists that
 * Dispatch walks during Frame. Hooks may create or destroy objects at nearly any point, so loops
 * go by index and hold Ref handles that are checked again after each call. Removal leaves null
 * holes in the object and hook lists, which are closed up later when nothing is walking them.
 * Destroy and LoadScene only queue work, which EndOfFrame carries out.
 */
#include "engine/core/world.h"

#include <cmath>

#include "engine/app/log.h"
#include "engine/time/frame_phases.h"

namespace eng {
namespace {
World* gWorld = nullptr;
// Instance ids are unique for the whole run, across worlds too.
int64_t gNextInstanceId = 1;
}

World& World::Current() { return *gWorld; }
World* World::CurrentOrNull() { return gWorld; }

World::World() {
  if (gWorld) LogError("a second world was made while one exists; the newest one becomes current");
  gWorld = this;
  Time::Reset();
  objects_.reserve(1024);
  for (auto& l : lists_) l.reserve(1024);
  destroyObjects_.reserve(256);
  destroyOrder_.reserve(256);
}

World::~World() {
  // Objects go before the systems, so destroyed hooks still run with the systems in place, and the
  // current world is cleared last so that hooks can reach it. The roots are held as Refs because
  // one root's hooks may destroy another.
  tearingDown_ = true;
  pendingScene_.clear();
  std::vector<Ref<GameObject>> roots;
  for (GameObject* go : objects_)
    if (go && !go->transform_.parent_) roots.emplace_back(go);
  for (auto& r : roots)
    if (GameObject* go = r.Get()) DestroyImmediate(go);
  systems_.clear();
  if (gWorld == this) gWorld = nullptr;
}

// --- identity --------------------------------------------------------------------------

void World::Register(Object* o) {
  auto& reg = detail::Registry::Get();
  const uint32_t slot = reg.Reserve();
  reg.Bind(slot, o);
  o->slot_ = slot;
  o->gen_ = reg.Gen(slot);
  o->instanceId_ = gNextInstanceId++;
}

void World::Unregister(Object* o) {
  if (o->gen_) detail::Registry::Get().Release(o->slot_);
  // Generation 0 marks an object without a handle; AddObject tests for it.
  o->gen_ = 0;
}

// --- objects ---------------------------------------------------------------------------

void World::AddObject(GameObject* go, GameObject* parent) {
  // Copy binds a reserved handle before coming here, and that one must be kept.
  if (go->gen_ == 0) Register(go);
  go->worldIndex_ = int32_t(objects_.size());
  objects_.push_back(go);
  ++objectsMade_;
  if (parent) go->transform_.Attach(&parent->transform_);
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  auto* go = new GameObject(*this, std::move(name));
  // A child takes its parent's side, scene or template, so a tree is never a mix of both; Reparent
  // refuses a move that would make one.
  go->inScene_ = parent ? parent->inScene_ : true;
  AddObject(go, parent);
  Refresh(go, parent ? parent->activeInHierarchy_ : true);
  return go;
}

GameObject* World::CreateTemplate(std::string name) {
  auto* go = new GameObject(*this, std::move(name));
  // Refresh requires inScene_, so nothing under a template becomes active and its components get
  // no hooks. It still sits in the object list and is freed with the world.
  go->inScene_ = false;
  AddObject(go, nullptr);
  return go;
}

void World::TagIndexRemove(GameObject* go) {
  if (go->tag_.empty()) return;
  auto it = byTag_.find(go->tag_);
  if (it == byTag_.end()) return;
  auto& v = it->second;
  // Keeps the order of the rest, since FindWithTag returns the first match.
  v.erase(std::remove(v.begin(), v.end(), go), v.end());
}

void World::Reparent(GameObject* go, GameObject* parent, bool keepWorld) {
  if (parent && parent->inScene_ != go->inScene_) {
    LogError("'%s' cannot move between a template and the scene; instance the template instead",
             go->name_.c_str());
    return;
  }
  Transform& t = go->transform_;
  // The world pose must be read before Detach, while the old parent still counts. LossyScale also
  // settles any deferred pose, so the direct writes to the local fields below are not overwritten
  // by it later.
  const vec3 wp = t.Position();
  const quat wr = t.Rotation();
  const vec3 ws = t.LossyScale();
  t.Detach();
  t.Attach(parent ? &parent->transform_ : nullptr);
  if (keepWorld) {
    if (parent) {
      const Transform& p = parent->transform_;
      t.localPosition_ = vec3(p.WorldToLocal() * vec4(wp, 1.0f));
      t.localRotation_ = glm::inverse(p.Rotation()) * wr;
      const vec3 ps = p.LossyScale();
      // Divides the parent's scale out per axis: world scale 6 under a parent of 3 gives local 2.
      // A parent axis of 0 has no inverse, so the local scale becomes 0 there.
      t.localScale_ = vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
    } else {
      t.localPosition_ = wp;
      t.localRotation_ = wr;
      t.localScale_ = ws;
    }
  }
  // Needed even when the local values stay as they were, since the new parent changes the world
  // pose of the whole subtree.
  t.Dirty();
  // The new parent may be active where the old one was not, or the other way round, so hooks can
  // run here.
  Refresh(go, parent ? parent->activeInHierarchy_ : true);
}

void World::SetActive(GameObject* go, bool active) {
  if (go->activeSelf_ == active) return;
  go->activeSelf_ = active;
  const Transform* p = go->transform_.parent_;
  // Under an inactive parent the flag is stored but no hook runs; it takes effect when the parent
  // becomes active.
  Refresh(go, p ? p->owner_->activeInHierarchy_ : true);
}

// Brings a subtree's "active in hierarchy" up to date and runs the hooks that the
// change calls for, parents before children.
// A hook may destroy the object itself (or an ancestor), so every step checks that it
// is still there.
void World::Refresh(GameObject* go, bool parentActive) {
  const bool now = go->inScene_ && !go->destroyed_ && go->activeSelf_ && parentActive;
  const Ref<GameObject> self = go;
  if (now != go->activeInHierarchy_) {
    go->activeInHierarchy_ = now;
    if (now) {
      // A hook may add components or switch the object off again, so the size and the active flag
      // are read anew each round.
      for (size_t i = 0; self && i < go->components_.size() && go->activeInHierarchy_; ++i)
        Activate(go->components_[i]);
    } else {
      for (size_t i = 0; self && i < go->components_.size(); ++i) {
        Component* c = go->components_[i];
        scheduler_.StopAll(c);  // first, so the disabled hook cannot outlive its component
        Deactivate(c);
      }
    }
  }
  if (!self) return;
  auto& kids = go->transform_.children_;
  // Children are visited even if this object's state did not change, and they get its current
  // state, which a hook may have altered since `now` was worked out.
  for (size_t i = 0; self && i < kids.size(); ++i) Refresh(kids[i]->owner_, go->activeInHierarchy_);
}

void World::Activate(Component* c) {
  if (c->destroyed_) return;
  if (!c->created_) {
    const Ref<Component> self = c;
    // Set before the hook, so that a nested activation from inside OnCreate does not run it twice.
    c->created_ = true;
    ++componentsCreated_;
    c->OnCreate();
    if (!self) return;  // it destroyed itself or its object
  }
  // Everything is tested again, because OnCreate may have disabled the component, deactivated its
  // object or already made it live through a nested call.
  if (c->enabled_ && !c->live_ && !c->destroyed_ && c->owner_->activeInHierarchy_) {
    c->live_ = true;
    ++componentsEnabled_;
    List(c);
    // Queued before OnEnable; the start itself waits for the next FlushStarts. A component enabled
    // twice before that is queued twice, and started_ stops the second run.
    if (!c->started_) pendingStart_.emplace_back(c);
    c->OnEnable();
  }
}

void World::Deactivate(Component* c) {
  if (!c->live_) return;
  // State and lists are updated before the hook, so a nested call from OnDisable finds the
  // component already off and returns.
  c->live_ = false;
  Unlist(c);
  c->OnDisable();
}

void World::SetEnabled(Component* c, bool enabled) {
  if (c->enabled_ == enabled) return;
  c->enabled_ = enabled;
  if (enabled) {
    if (c->owner_->activeInHierarchy_) Activate(c);
  } else {
    Deactivate(c);
  }
}

void World::AttachComponent(GameObject* go, Component* c) {
  Register(c);
  c->owner_ = go;
  c->transform_ = &go->transform_;
  go->components_.push_back(c);
  // Comes last, since the hooks may use the owner and transform set above. On an inactive object
  // the component waits for Refresh.
  if (go->activeInHierarchy_) Activate(c);
}

// --- hook lists ------------------------------------------------------------------------

void World::List(Component* c) {
  for (int h = 0; h < 3; ++h) {
    // A component is listed only under the hooks in its mask, and an index of 0 or more means it
    // is already there.
    if (!(c->hooks_ & (1u << h)) || c->listIndex_[h] >= 0) continue;
    c->listIndex_[h] = int32_t(lists_[h].size());
    lists_[h].push_back(c);
  }
}

void World::Unlist(Component* c) {
  for (int h = 0; h < 3; ++h) {
    if (c->listIndex_[h] < 0) continue;
    // Leaves a hole instead of erasing, so a Dispatch in progress neither skips nor repeats a
    // neighbour.
    lists_[h][size_t(c->listIndex_[h])] = nullptr;
    c->listIndex_[h] = -1;
    listHoles_[h] = true;
  }
}

void World::DropHook(Component* c, Hook h) {
  // With the bit cleared, List will not add the component to this hook again when it is next
  // enabled.
  c->hooks_ &= uint8_t(~(1u << h));
  if (c->listIndex_[h] >= 0) {
    lists_[h][size_t(c->listIndex_[h])] = nullptr;
    c->listIndex_[h] = -1;
    listHoles_[h] = true;
  }
}

template <class Fn>
void World::Dispatch(Hook h, Fn fn) {
  auto& v = lists_[h];
  // The length is fixed up front, so components listed by a hook wait for the next dispatch.
  // Entries are read by index because such an addition may move the vector's storage.
  const size_t n = v.size();
  uint64_t calls = 0;
  for (size_t i = 0; i < n; ++i) {
    Component* c = v[i];
    if (c && c->started_) {
      fn(c);
      ++calls;
    }
  }
  hookCalls_ += calls;
  // Closes the holes in order and renumbers each entry. With [A, null, C], C moves from index 2 to
  // 1 and the list shrinks to two.
  if (listHoles_[h]) {
    size_t w = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i]) continue;
      v[i]->listIndex_[h] = int32_t(w);
      v[w++] = v[i];
    }
    v.resize(w);
    listHoles_[h] = false;
  }
}

void World::FlushStarts() {
  // OnStart may bring in further components; they join the end of this list and start in the same
  // pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i].Get();
    // One that was disabled before its start is skipped and dropped here; Activate queues it again
    // when it is next enabled.
    if (c && c->live_ && !c->started_) {
      c->started_ = true;
      c->OnStart();
    }
  }
  pendingStart_.clear();
}

// --- frame loop ------------------------------------------------------------------------

void World::PhysicsStep() {
  auto& t = Time::s;
  t.inPhysicsStep = true;
  t.physicsTime += t.physicsStep;
  ++t.physicsStepCount;
  // Run in each step, so that what the previous step created is started before its first physics
  // hook.
  FlushStarts();
  Dispatch(kPhysics, [](Component* c) { c->OnPhysicsStep(); });
  EachSystem([&](System* s) { s->PhysicsStep(t.physicsStep); });
  scheduler_.RunPhysicsStep();
  t.inPhysicsStep = false;
}

void World::Frame(double realDt) {
  auto& t = Time::s;
  // Written as a negation so that NaN becomes 0 as well as negative values.
  if (!(realDt >= 0)) realDt = 0;
  hookCalls_ = 0;
  t.realDeltaTime = float(realDt);
  t.realTime += realDt;
  // The cap comes before the time scale: a 3 s stall with a cap of 0.1 and a scale of 0.5 gives a
  // dt of 0.05. realTime above still advances by the full 3 s.
  const float dt = float(std::min(realDt, double(t.maxDeltaTime))) * t.timeScale;
  t.deltaTime = dt;
  t.gameTime += dt;
  ++t.frameCount;
  FramePhases::Enter(FramePhase::Input);
  EachSystem([&](System* s) { s->BeginFrame(); });

  FramePhases::Enter(FramePhase::Physics);
  FlushStarts();
  t.accumulator += dt;
  int steps = 0;
  // Time left over carries into the next frame: with a step of 0.02 and 0.05 gathered, two steps
  // run and about 0.01 remains. The small tolerance keeps rounding from putting off a step that is
  // due.
  while (t.accumulator + 1e-9 >= t.physicsStep) {
    if (steps == t.maxStepsPerFrame) {
      // With a step of 0.02, a limit of 5 and 0.13 gathered, 0.03 is left after five steps; the
      // remainder keeps 0.01 and gives up one whole step.
      t.accumulator = std::fmod(t.accumulator, double(t.physicsStep));  // drop what we cannot catch up
      break;
    }
    t.accumulator -= t.physicsStep;
    PhysicsStep();
    ++steps;
  }
  // The tolerance above can let the last step take slightly more than was there.
  if (t.accumulator < 0) t.accumulator = 0;

  FramePhases::Enter(FramePhase::Update);
  // Starts what the physics steps created, so OnStart comes before the first OnFrame.
  FlushStarts();
  Dispatch(kFrame, [](Component* c) { c->OnFrame(); });
  scheduler_.RunFrame();
  FramePhases::Enter(FramePhase::Animation);
  EachSystem([&](System* s) { s->Frame(dt); });
  FramePhases::Enter(FramePhase::Late);
  Dispatch(kLate, [](Component* c) { c->OnLateFrame(); });
  EachSystem([&](System* s) { s->LateFrame(); });
  // A scene load at the end of this frame replaces what would be drawn: skip the
  // picture, and the new scene is drawn a frame sooner after a restart.
  drew_ = pendingScene_.empty();
  FramePhases::Enter(FramePhase::Render);
  if (drew_) EachSystem([&](System* s) { s->Render(); });
  FramePhases::Enter(FramePhase::End);
  if (!pendingScene_.empty()) FramePhases::Note("scene loaded");
  EndOfFrame();
  EachSystem([&](System* s) { s->EndFrame(); });
  FramePhases::Enter(FramePhase::Program);
}

void World::EndOfFrame() {
  // A destroyed hook may queue more, so the size is read each round and the additions go in this
  // same pass. Components queued while the objects below are destroyed wait for the next call. The
  // Refs skip whatever went along with something else.
  for (size_t i = 0; i < destroyComponents_.size(); ++i)
    if (Component* c = destroyComponents_[i].Get()) DestroyImmediate(c);
  destroyComponents_.clear();
  for (size_t i = 0; i < destroyObjects_.size(); ++i)
    if (GameObject* go = destroyObjects_[i].Get()) DestroyImmediate(go);
  destroyObjects_.clear();
  if (!pendingScene_.empty()) {
    // The name is taken out first, so a LoadScene call made by a hook or by the scene's builder is
    // kept for the next frame.
    const std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    LoadSceneNow(name);
  }
  // Compacts only when it pays: 300 holes in 1000 slots qualify (1200 > 1000), 300 in 1600 do not.
  // Order is kept, and each object's worldIndex_ must follow it, since Free clears its slot by
  // that index.
  if (holes_ > 256 && holes_ * 4 > objects_.size()) {
    size_t w = 0;
    for (GameObject* go : objects_) {
      if (!go) continue;
      go->worldIndex_ = int32_t(w);
      objects_[w++] = go;
    }
    objects_.resize(w);
    holes_ = 0;
  }
}

void World::AddSystem(System* s) {
  // Goes after systems of equal order, so those run in the order they were added: 20 added to 10,
  // 20, 30 lands just before the 30.
  auto it = systems_.begin();
  while (it != systems_.end() && (*it)->Order() <= s->Order()) ++it;
  systems_.emplace(it, s);
  systemsDirty_ = true;  // the running phase keeps its list; the next phase sees the new one
}

// --- destruction -----------------------------------------------------------------------

void World::Destroy(GameObject* go) {
  if (!go || go->destroyed_ || go->pendingDestroy_) return;
  // Keeps a second call in the same frame from queueing it twice. The object stays active and
  // usable until EndOfFrame.
  go->pendingDestroy_ = true;
  destroyObjects_.emplace_back(go);
}

void World::Destroy(Component* c) {
  if (!c || c->destroyed_ || c->pendingDestroy_) return;
  c->pendingDestroy_ = true;
  destroyComponents_.emplace_back(c);
}

void World::MarkDestroyed(GameObject* go, std::vector<Ref<GameObject>>& order) {
  // Parents are recorded before their children, which gives DestroyImmediate its hook order.
  go->destroyed_ = true;
  order.emplace_back(go);
  for (Transform* c : go->transform().Children()) MarkDestroyed(c->gameObject(), order);
}

void World::DestroyImmediate(GameObject* go) {
  if (!go || go->destroyed_) return;
  // This tree's entries sit above `base`; a hook's own DestroyImmediate stacks its
  // tree above them and takes it off again.
  const size_t base = destroyOrder_.size();
  // The whole tree is marked before any hook runs, so a hook that tries to destroy part of it
  // again returns at once, and Refresh cannot reactivate any of it.
  MarkDestroyed(go, destroyOrder_);
  const size_t end = destroyOrder_.size();
  const Ref<GameObject> self = go;
  // 1. Everything stops being active (disabled hooks, routines stopped).
  Refresh(go, false);
  // 2. Destroyed hooks, parents first. A hook that destroys an ancestor takes this
  //    tree with it; what is gone is skipped.
  for (size_t i = base; i < end; ++i)
    if (GameObject* o = destroyOrder_[i].Get()) Kill(o);
  destroyOrder_.erase(destroyOrder_.begin() + std::ptrdiff_t(base), destroyOrder_.end());
  // A hook destroyed an ancestor, and that nested call has already freed this tree.
  if (!self) return;
  // 3. Out of the hierarchy and freed, children first.
  go->transform_.Detach();
  Free(go);
}

void World::Kill(GameObject* go) {
  const Ref<GameObject> self = go;
  for (size_t i = 0; self && i < go->components_.size(); ++i) {
    Component* c = go->components_[i];
    // Already handled by a nested destruction, or destroyed on its own; this keeps OnDestroy to
    // one call.
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    scheduler_.StopAll(c);
    scheduler_.CancelInvokes(c);
    // A component that was never active had no OnCreate, so it gets no OnDestroy either.
    if (c->created_) c->OnDestroy();
  }
}

void World::Free(GameObject* go) {
  // Children made during the hooks above go too.
  auto& kids = go->transform_.children_;
  while (!kids.empty()) {
    GameObject* k = kids.back()->owner_;
    // Unlinked before the recursion, so the child does not point at a parent about to be freed and
    // the loop always moves on.
    kids.pop_back();
    k->transform_.parent_ = nullptr;
    k->destroyed_ = true;
    Free(k);
  }
  for (Component* c : go->components_) {
    Unlist(c);
    // Repeated after Kill, to take what the destroyed hooks themselves may have started.
    scheduler_.StopAll(c);
    scheduler_.CancelInvokes(c);
    Unregister(c);
    delete c;
  }
  go->components_.clear();
  TagIndexRemove(go);
  if (go->worldIndex_ >= 0) {
    // The slot is only cleared, so loops over the objects and the other objects' indices stay
    // valid; EndOfFrame closes the holes.
    objects_[size_t(go->worldIndex_)] = nullptr;
    ++holes_;
  }
  Unregister(go);
  delete go;
}

void World::DestroyImmediate(Component* c) {
  if (!c || c->destroyed_) return;
  const Ref<Component> self = c;
  // OnDisable runs while the component is not yet marked destroyed, so that hook may destroy it
  // first; hence the check that follows.
  Deactivate(c);
  if (!self || c->destroyed_) return;  // its disabled hook already destroyed it
  c->destroyed_ = true;
  scheduler_.StopAll(c);
  scheduler_.CancelInvokes(c);
  if (c->created_) c->OnDestroy();
  if (!self) return;  // its hook destroyed its object, and it went along
  auto& v = c->owner_->components_;
  // The position is looked up only now, since the hooks above may have changed the component list.
  v.erase(std::find(v.begin(), v.end(), c));
  Unlist(c);
  Unregister(c);
  delete c;
}

void World::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  // LoadSceneNow looks at roots alone, so the mark goes on the root and the whole tree around the
  // object survives with it.
  GameObject* root = go->transform_.Root()->owner_;
  root->surviveLoads_ = true;
}

// --- instancing ------------------------------------------------------------------------

// The source tree in pre-order, each entry with the index of its parent entry
// (-1 for the root). Taken before anything is copied, so a copy placed inside the
// source itself is never copied again.
static void PreOrder(GameObject* go, int32_t parent, std::vector<std::pair<GameObject*, int32_t>>& out) {
  // For A with children B and D, and C under B, the entries are (A, -1), (B, 0), (C, 1), (D, 0).
  const int32_t me = int32_t(out.size());
  out.emplace_back(go, parent);
  for (Transform* c : go->transform().Children()) PreOrder(c->gameObject(), me, out);
}

GameObject* World::Instantiate(GameObject* source, GameObject* parent) {
  if (!source) return nullptr;
  if (source->destroyed_) {
    LogError("'%s' is destroyed and cannot be instanced", source->name_.c_str());
    return nullptr;
  }
  std::vector<std::pair<GameObject*, int32_t>> src;
  src.reserve(32);
  PreOrder(source, -1, src);

  // Reserve every new handle first so that references can be remapped while copying.
  auto& reg = detail::Registry::Get();
  detail::RemapTable table;
  table.rows.reserve(src.size() * 4);
  std::vector<uint32_t> slots;
  slots.reserve(src.size() * 4);
  for (auto& [s, _] : src) {
    const uint32_t n = reg.Reserve();
    slots.push_back(n);
    // Maps the source's slot and generation to the copy's, so a handle to something inside the
    // source tree can become one to its counterpart.
    table.rows.push_back({s->slot_, s->gen_, n, reg.Gen(n)});
    for (Component* c : s->components_) {
      // Copy must skip exactly the same components, because it takes the slots by position:
      // object, its components, next object.
      if (c->destroyed_) continue;
      const uint32_t m = reg.Reserve();
      slots.push_back(m);
      table.rows.push_back({c->slot_, c->gen_, m, reg.Gen(m)});
    }
  }
  table.Sort();

  std::vector<GameObject*> made;
  made.reserve(src.size());
  size_t next = 0;
  // Kept so that an instancing that is nested in another gives the outer table back when it ends.
  const detail::RemapTable* saved = detail::tRemap;
  detail::tRemap = &table;
  // Parents come before their children in `src`, so made[p] already exists. The root has no parent
  // entry and goes under the caller's parent.
  for (auto& [s, p] : src) made.push_back(Copy(s, p < 0 ? parent : made[size_t(p)], slots, next));

  // The lifecycle runs once the whole tree exists; handles copied by its hooks are
  // plain copies again.
  detail::tRemap = nullptr;
  GameObject* go = made[0];
  Refresh(go, parent ? parent->activeInHierarchy_ : true);
  detail::tRemap = saved;
  return go;
}

// Copies one object and its components under `parent`, taking handles from `slots`
// in the order Instantiate reserved them. No hooks run here.
GameObject* World::Copy(GameObject* src, GameObject* parent, const std::vector<uint32_t>& slots, size_t& next) {
  auto& reg = detail::Registry::Get();
  auto* go = new GameObject(*this, src->name_);
  const uint32_t s = slots[next++];
  reg.Bind(s, go);
  go->slot_ = s;
  go->gen_ = reg.Gen(s);
  go->instanceId_ = gNextInstanceId++;
  go->inScene_ = parent ? parent->inScene_ : true;
  go->layer_ = src->layer_;
  go->activeSelf_ = src->activeSelf_;
  // The fields are read directly below, without the accessors that would settle first.
  src->transform_.Settle();
  go->transform_.localPosition_ = src->transform_.localPosition_;
  go->transform_.localRotation_ = src->transform_.localRotation_;
  go->transform_.localScale_ = src->transform_.localScale_;
  go->transform_.Forget();
  // Does not make a second handle, as gen_ is already set.
  AddObject(go, parent);
  if (!src->tag_.empty()) go->SetTag(src->tag_);

  go->components_.reserve(src->components_.size());
  go->transform_.children_.reserve(src->transform_.children_.size());
  for (Component* sc : src->components_) {
    if (sc->destroyed_) continue;
    // Taken even if the component turns out not to be copyable, or the later ones would get each
    // other's handles.
    const uint32_t cs = slots[next++];
    if (!sc->clone_) {
      LogError("component on '%s' cannot be copied; left out of the instance", src->name_.c_str());
      // Gives back the handle reserved for the copy that will not be made.
      reg.Release(cs);
      continue;
    }
    Component* c = sc->clone_(*sc);
    reg.Bind(cs, c);
    c->slot_ = cs;
    c->gen_ = reg.Gen(cs);
    c->instanceId_ = gNextInstanceId++;
    c->hooks_ = sc->hooks_;
    c->clone_ = sc->clone_;
    c->owner_ = go;
    c->transform_ = &go->transform_;
    go->components_.push_back(c);
  }
  return go;
}

GameObject* World::Instantiate(GameObject* source, vec3 position, quat rotation, GameObject* parent) {
  if (!source) return nullptr;
  // Place it before the lifecycle runs: build inactive, pose, then restore the flag.
  const bool wasActive = source->activeSelf_;
  // The copy takes over this flag, so its whole tree is built inactive and no hook runs before the
  // source gets its own flag back.
  source->activeSelf_ = false;
  GameObject* go = Instantiate(source, parent);
  source->activeSelf_ = wasActive;
  if (!go) return nullptr;
  go->transform_.SetPositionAndRotation(position, rotation);
  // The hooks run here, with the final pose in place. A copy of an inactive source stays inactive.
  if (wasActive) SetActive(go, true);
  return go;
}

// --- lookup ----------------------------------------------------------------------------

GameObject* World::Find(std::string_view name) const {
  // Goes through the objects one by one and returns the first active match, so its cost grows with
  // the size of the world; the tag lookups below use an index.
  for (GameObject* go : objects_)
    if (go && go->activeInHierarchy_ && !go->destroyed_ && go->name_ == name) return go;
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) return nullptr;
  // No null check is needed, as Free takes an object out of this index before deleting it.
  for (GameObject* go : it->second)
    if (go->activeInHierarchy_ && !go->destroyed_) return go;
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  FindGameObjectsWithTag(tag, out);
  return out;
}

void World::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  // Replaces what the caller's vector held, also when nothing matches, so one vector can be reused
  // without allocating each time.
  out.clear();
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) return;
  for (GameObject* go : it->second)
    if (go->activeInHierarchy_ && !go->destroyed_) out.push_back(go);
}

// --- scenes ----------------------------------------------------------------------------

void World::RegisterScene(std::string name, std::function<void(World&)> build) {
  scenes_[std::move(name)] = std::move(build);
}

void World::LoadScene(std::string name) {
  // Checked at once, so an unknown name leaves an earlier request standing. Of several valid
  // requests in one frame, the last one wins.
  if (!scenes_.count(name)) {
    LogError("no scene named '%s'", name.c_str());
    return;
  }
  pendingScene_ = std::move(name);
}

void World::LoadSceneNow(const std::string& name) {
  auto it = scenes_.find(name);
  if (it == scenes_.end()) {
    LogError("no scene named '%s'", name.c_str());
    return;
  }
  std::vector<Ref<GameObject>> doomed;
  // Gathered first because destroying runs hooks, which may add to the list being walked.
  // Templates are roots in it too, so they go unless marked to survive.
  for (GameObject* go : objects_)
    if (go && !go->destroyed_ && !go->transform_.parent_ && !go->surviveLoads_) doomed.emplace_back(go);
  for (auto& r : doomed)
    if (GameObject* go = r.Get()) DestroyImmediate(go);
  // Set before the build, so the new scene's hooks already see its name; listeners are told once
  // everything is built.
  activeScene_ = name;
  auto build = it->second;  // the builder may register scenes itself
  build(*this);
  SceneLoaded.Raise(activeScene_);
}

}  // namespace eng
