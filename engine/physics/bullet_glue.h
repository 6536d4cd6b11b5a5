#pragma once
// Inside the physics module only: the Bullet objects of one PhysicsWorld and the
// conversions between the engine's maths and Bullet's.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/math.h"

namespace eng {
class Collider;
class RigidBody;
class PhysicsWorld;

namespace physics_detail {

inline btVector3 Bt(vec3 v) { return btVector3(v.x, v.y, v.z); }
inline vec3 Vec(const btVector3& v) { return vec3(v.x(), v.y(), v.z()); }
inline btQuaternion Bt(quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline quat Quat(const btQuaternion& q) { return quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform Bt(quat r, vec3 p) { return btTransform(Bt(r), Bt(p)); }

inline bool Finite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Game code may hand in unnormalised or broken rotations; Bullet needs unit ones.
inline quat Unit(quat q) {
  const float n = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
  if (!(n > 1e-12f) || !std::isfinite(n)) return quat(1.0f, 0.0f, 0.0f, 0.0f);
  return q * (1.0f / std::sqrt(n));
}

// userIndex of a collision object tells a body from a collider's own object.
enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

// Keeps pairs that can never report anything out of the narrow phase, and pairs of
// layers that do not meet. Each collision object carries its layer in userIndex2.
struct PairFilter : btOverlapFilterCallback {
  const uint32_t* layerMasks = nullptr;  // per layer, the layers it meets
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// The solver with its working lists sized for a busy road from the start, so the first
// crowded moments do not grow them.
struct Solver : btSequentialImpulseConstraintSolver {
  Solver() {
    constexpr int kBodies = 256, kContacts = 512;
    m_tmpSolverBodyPool.reserve(kBodies);
    m_tmpSolverContactConstraintPool.reserve(kContacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * kContacts);
    m_orderTmpConstraintPool.reserve(kContacts);
    m_orderFrictionConstraintPool.reserve(2 * kContacts);
  }
};

// Bullet's pools of contact manifolds and pair algorithms, made whole (every page
// written) at start-up. Its defaults, 4,096 of each, held 4 MB; the busiest road has
// about 40 pairs in contact, and past a pool Bullet takes blocks from the allocator.
inline btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

// Declared in dependency order: the world goes first on the way out.
struct Bullet {
  PairFilter filter;
  btEmptyShape empty;
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  Solver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

// Access to the components' internals for the module's free code.
struct Glue {
  struct Side {
    RigidBody* body;
    bool dynamic, trigger;
  };
  static Side Describe(const btCollisionObject* co);
  // The collider a collision object (and compound child index) stands for, or null.
  static Collider* ColliderAt(const btCollisionObject* co, int childIndex);
  // Whether a query may see this object at all.
  static bool Visible(const btCollisionObject* co, bool ignoreTriggers);
  // Whether a query may report this collider (triggers, objects being destroyed).
  static bool Reportable(const Collider* c, bool ignoreTriggers);
  // World pose of the collider's shape centre.
  static btTransform ShapePose(const Collider* c);
  // Distance from a world point to the collider's surface (negative inside).
  static float Distance(const Collider* c, const btVector3& p);
  static float Volume(const Collider* c);
  static void ClampSpin(RigidBody* b);
  template <class T>
  static void SwapRemove(std::vector<T*>& v, T* item, int32_t& index) {
    if (index < 0 || size_t(index) >= v.size() || v[size_t(index)] != item) return;
    T* last = v.back();
    v[size_t(index)] = last;
    last->listIndex_ = index;
    v.pop_back();
    index = -1;
  }
};

}  // namespace physics_detail
}  // namespace eng
