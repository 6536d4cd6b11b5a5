#pragma once
// The physics world: one per World, made on first use with world.GetSystem<PhysicsWorld>().
// Each fixed step: components' physics hooks run first, then this steps the simulation by
// exactly the step length (one substep), writes the bodies' poses back to their
// transforms and delivers OnContactEnter / OnTriggerEnter, once per pair of colliders
// when they start touching and again only after they have separated. Calls go to the
// components on each collider's own object.
//
// Queries see every collider of active objects (triggers too unless asked not to) as the
// scene stands at the moment of the call. A ray or sphere that starts inside a collider
// does not report that collider.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/physics/rigid_body.h"

namespace eng {

namespace physics_detail {
struct Bullet;
struct Glue;
}

class PhysicsWorld final : public System, private TransformWatcher {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  // The current world's physics.
  static PhysicsWorld& Current() { return World::Current().GetSystem<PhysicsWorld>(); }

  int Order() const override { return -100; }
  void PhysicsStep(float step) override;

  vec3 Gravity() const { return gravity_; }
  void SetGravity(vec3 g);

  // Which layers (GameObject::Layer, 0 to 31) meet. Colliders of two layers that do not
  // meet are never paired: no contacts, no trigger calls, no cost in the step. Queries
  // see every layer all the same. Set it up before the colliders join the world;
  // pairs that exist already stay until they part.
  void SetLayerCollision(int layerA, int layerB, bool collide);
  bool LayersCollide(int layerA, int layerB) const;
  // Solver passes per step (Bullet's default is 10).
  void SetSolverIterations(int iterations);
  int SolverIterations() const;

  // First hit within maxDistance (kInfinity for no limit). `ignore`: a body whose
  // colliders the ray passes through (the one casting it, say), skipped before any test.
  bool Raycast(vec3 origin, vec3 direction, float maxDistance, RaycastHit& hit,
               QueryTriggers triggers = QueryTriggers::Include, const RigidBody* ignore = nullptr);
  // Every collider hit, nearest first. The second form reuses `out` (no allocation once warm).
  std::vector<RaycastHit> RaycastAll(vec3 origin, vec3 direction, float maxDistance,
                                     QueryTriggers triggers = QueryTriggers::Include);
  void RaycastAll(vec3 origin, vec3 direction, float maxDistance, std::vector<RaycastHit>& out,
                  QueryTriggers triggers = QueryTriggers::Include);
  // First collider met by a sphere swept from origin along direction.
  bool SphereCast(float radius, vec3 origin, vec3 direction, float maxDistance, RaycastHit& hit,
                  QueryTriggers triggers = QueryTriggers::Include);

  // Brings the simulation up to date with the scene (done before every step and query):
  // only what moved since the last step or query is looked at.
  void SyncTransforms() { Sync(false); }

  // Counts for tests and benchmarks.
  size_t BodyCount() const { return bodies_.size(); }
  // Bodies the simulation moves this step; the rest sleep until touched or moved.
  size_t AwakeBodyCount() const;
  // Broadphase pairs: what the narrow phase looks at each step.
  size_t BroadphasePairCount() const;
  // Time spent in PhysicsStep since the last reset (benchmarks), and with TimeQueries
  // on, in the queries too: the whole physics phase against Bullet's own part of it.
  struct StepStats {
    uint64_t steps = 0;
    double seconds = 0;
    double bulletSeconds = 0;  // of which inside Bullet's own stepSimulation
    uint64_t queries = 0;      // rays and sphere casts (counted always)
    double querySeconds = 0;
    double queryBulletSeconds = 0;  // of which inside Bullet's rayTest and convexSweepTest
    // Bodies and static colliders brought up to date with their objects outside a step:
    // what moved since the last step or query, not everything.
    uint64_t synced = 0;
  };
  const StepStats& Stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }
  // Two clock reads around each query and its Bullet part: off unless measuring.
  void TimeQueries(bool on) { timeQueries_ = on; }
  // Changes whenever a collision object joins, leaves or is rebuilt.
  uint64_t Layout() const;
  size_t ColliderObjectCount() const { return objects_.size(); }
  size_t TouchingPairs() const { return pairs_.size(); }

 private:
  friend class Collider;
  friend class RigidBody;
  friend struct physics_detail::Glue;

  struct PairState {
    uint64_t key;
    uint32_t stamp;
    bool trigger;
  };
  struct Event {
    Ref<Collider> a, b;
    bool trigger;
    vec3 point, normal;  // normal from b toward a
    float separation;
  };

  // Registration, from the components' enable/disable hooks.
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void ColliderChanged(Collider* c);
  void AddBody(RigidBody* b);
  void RemoveBody(RigidBody* b);
  void BodyChanged(RigidBody* b);

  void Sync(bool forStep);
  void TransformMoved(Transform& t) override;
  // Sorts what moved into the bodies and static colliders it touches, in list order.
  void TakeMoved();
  // What is watched on one transform: the body and the colliders it carries.
  struct Watched {
    Transform* transform = nullptr;
    RigidBody* body = nullptr;
    Collider* colliders[3] = {};
    uint8_t count = 0;
    bool more = false;  // more colliders than fit: their object is searched
  };
  void Watch(Transform& t, RigidBody* b, Collider* c);
  void Unwatch(Transform& t, RigidBody* b, Collider* c);
  void TakeUnit(RigidBody* b, Collider* c);
  void ProcessPending();
  RigidBody* FindOwner(Collider* c) const;
  void Detach(Collider* c);
  void Rebuild(RigidBody* b);
  void BuildShape(Collider* c);
  void MakeStatic(Collider* c);
  void DropObject(Collider* c);
  void SyncBody(RigidBody* b, bool forStep);
  void SyncStatic(Collider* c);
  void PlaceRiders(RigidBody* b, bool bounds);
  void WriteBack();
  void CollectContacts();
  void Deliver();
  void DeliverSide(const Ref<Collider>& self, const Ref<Collider>& other, const Event& e, float sign);
  float LimitFor(vec3 origin, float maxDistance) const;

  World& world_;
  std::unique_ptr<physics_detail::Bullet> bt_;
  vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::vector<RigidBody*> bodies_;
  std::vector<Collider*> objects_;  // colliders with their own collision object
  std::vector<Ref<Collider>> pendingColliders_;
  std::vector<Ref<RigidBody>> pendingBodies_;
  // Touching pairs by key, sorted: a flat list that keeps its room, so contacts that
  // start and end allocate nothing once it has grown.
  std::vector<PairState> pairs_;
  std::vector<Event> events_;
  std::vector<Ref<Component>> scratch_;
  std::vector<Collider*> claim_;
  StepStats stats_;
  uint32_t layerMasks_[32];
  // Transforms of bodies and colliders that moved since the last sync, and what they
  // touch: kept lists, so a sync allocates nothing once they have grown.
  std::vector<Transform*> moved_;
  std::vector<Watched> watched_;  // by the transform's watch tag
  std::vector<uint32_t> freeWatched_;
  std::vector<RigidBody*> movedBodies_;
  std::vector<Collider*> movedStatics_;
  uint32_t stamp_ = 0;
  uint32_t nextId_ = 0;
  bool delivering_ = false;
  bool timeQueries_ = false;
};

}  // namespace eng
