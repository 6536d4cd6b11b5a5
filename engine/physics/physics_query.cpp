// Ray and sphere casts.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/physics_world.h"

namespace eng {
using namespace physics_detail;

namespace {

// Within this of a collider's surface, a cast's origin counts as inside it.
constexpr float kInsideSlack = 1e-4f;

// Overriding needsCollision replaces Bullet's own group and mask test, so both callbacks call this
// first. The filter must pass both ways: the object's group in the cast's mask, and the cast's
// group in the object's mask.
bool BaseFilter(const btBroadphaseProxy* proxy, int group, int mask) {
  return (proxy->m_collisionFilterGroup & mask) != 0 && (group & proxy->m_collisionFilterMask) != 0;
}

// For a compound, Bullet puts the child's index in m_triangleIndex; a plain shape comes without
// info and gives -1, the same "whole shape" value StartsInside passes to ColliderAt.
int ChildIndex(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// A cast never reports a collider it starts in (or, for a sphere, overlaps at the
// start). Where an object is a single collider that is known before Bullet runs its
// test: a look-ahead ray from inside the caster's own box, or a sphere cast from inside
// its own trigger, costs nothing then.
bool StartsInside(const btCollisionObject* co, const btVector3& from, float radius) {
  // The cast may start inside one child and still hit another, so a compound is never dropped
  // whole; addSingleResult repeats the test for each child.
  if (co->getCollisionShape()->isCompound()) return false;
  const Collider* c = Glue::ColliderAt(co, -1);
  // Distance is negative inside, so a ray (radius 0) is caught within or right at the surface. A
  // sphere of radius 1 whose centre is 0.9 from the surface is caught too, as 0.9 <= 1.0001.
  return c && Glue::Distance(c, from) <= radius + kInsideSlack;
}

// Serves both ray queries: with `all` null it keeps the nearest hit in `best`, otherwise it
// appends each accepted hit to the caller's vector and leaves `best` empty.
struct RayHits : btCollisionWorld::RayResultCallback {
  RayHits(const btVector3& from, const btVector3& to, float length, bool ignoreTriggers, std::vector<RaycastHit>* all)
      : from(from), to(to), length(length), ignoreTriggers(ignoreTriggers), all(all) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!BaseFilter(proxy, m_collisionFilterGroup, m_collisionFilterMask)) return false;
    const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (ignore && Glue::Describe(co).body == ignore) return false;
    return Glue::Visible(co, ignoreTriggers) && !StartsInside(co, from, 0.0f);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    Collider* c = Glue::ColliderAt(r.m_collisionObject, ChildIndex(r.m_localShapeInfo));
    // Returning the fraction unchanged rejects the hit without shortening the ray, so colliders
    // behind this one can still be found.
    if (!Glue::Reportable(c, ignoreTriggers)) return m_closestHitFraction;
    if (ignore && c->AttachedRigidBody() == ignore) return m_closestHitFraction;
    // A ray that starts inside a collider does not see it, not even on the way out.
    if (Glue::Distance(c, from) <= kInsideSlack) return m_closestHitFraction;
    // Bullet may give the normal in the object's own frame; only the rotation is applied, since a
    // direction has no position.
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    RaycastHit h;
    h.collider = c;
    // The fraction runs from 0 to 1 over the whole ray: 0.25 of a 40 unit ray is a distance of 10.
    h.distance = r.m_hitFraction * length;
    h.point = Vec(from.lerp(to, r.m_hitFraction));
    // A normal of almost no length is passed on as it is, because normalising it would divide by
    // nearly zero.
    h.normal = Vec(n.fuzzyZero() ? n : n.normalized());
    if (all) {
      all->push_back(h);
      // m_closestHitFraction stays at its start value here; lowering it would lose the hits
      // farther along.
      return m_closestHitFraction;
    }
    // Bullet reports hits in no distance order, so each is compared with the best so far; on a tie
    // the later one wins.
    if (r.m_hitFraction <= m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      best = h;
    }
    return m_closestHitFraction;
  }

  btVector3 from, to;
  float length;
  bool ignoreTriggers;
  std::vector<RaycastHit>* all;
  // Set by Raycast after construction; null leaves nobody out.
  const RigidBody* ignore = nullptr;
  RaycastHit best;
};

struct SweepHit : btCollisionWorld::ConvexResultCallback {
  SweepHit(const btVector3& from, float radius, float length, bool ignoreTriggers)
      : from(from), radius(radius), length(length), ignoreTriggers(ignoreTriggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!BaseFilter(proxy, m_collisionFilterGroup, m_collisionFilterMask)) return false;
    const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return Glue::Visible(co, ignoreTriggers) && !StartsInside(co, from, radius);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    Collider* c = Glue::ColliderAt(r.m_hitCollisionObject, ChildIndex(r.m_localShapeInfo));
    if (!Glue::Reportable(c, ignoreTriggers)) return m_closestHitFraction;
    // Colliders the sphere already overlaps where it starts are not hits.
    if (Glue::Distance(c, from) <= radius + kInsideSlack) return m_closestHitFraction;
    // Checked before anything is written, so a farther hit cannot overwrite `best`. An equal one
    // replaces it.
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_closestHitFraction = r.m_hitFraction;
    best.collider = c;
    // How far the sphere's centre travels, not how far away the touched point is: with radius 1
    // and a wall 5 ahead, the distance is 4.
    best.distance = r.m_hitFraction * length;
    // Despite its name, m_hitPointLocal is in world space for a convex sweep, so it needs no
    // transform.
    best.point = Vec(r.m_hitPointLocal);
    best.normal = Vec(n.fuzzyZero() ? n : n.normalized());
    return m_closestHitFraction;
  }

  btVector3 from;
  float radius, length;
  bool ignoreTriggers;
  RaycastHit best;
};

// Normalises `dir` in place, so distances are world units whatever length the caller passed. The
// negated comparisons also turn away NaN; an infinite maxDistance passes and is cut down later by
// LimitFor.
bool Direction(vec3 origin, vec3& dir, float maxDistance) {
  if (!Finite(origin) || !Finite(dir) || !(maxDistance > 0.0f)) return false;
  const float len = glm::length(dir);
  if (!(len > 1e-12f)) return false;
  dir /= len;
  return true;
}

}  // namespace

// An unlimited cast stops where the scene ends.
namespace {

// Times a query and the Bullet call inside it, when asked to.
class QueryClock {
 public:
  // The query is counted even with timing off. Callers create the clock after checking their
  // input, so refused casts are not counted.
  QueryClock(bool on, PhysicsWorld::StepStats& stats) : on_(on), stats_(stats) {
    ++stats_.queries;
    if (on_) start_ = std::chrono::steady_clock::now();
  }
  // Done in the destructor so that early returns are timed as well.
  ~QueryClock() {
    if (on_) stats_.querySeconds += Since(start_);
  }
  void BulletBegins() {
    if (on_) bullet_ = std::chrono::steady_clock::now();
  }
  void BulletEnds() {
    if (on_) stats_.queryBulletSeconds += Since(bullet_);
  }

 private:
  static double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  }
  bool on_;
  PhysicsWorld::StepStats& stats_;
  std::chrono::steady_clock::time_point start_, bullet_;
};

}  // namespace

// Replaces an infinite distance by one that reaches past the farthest corner of the broadphase's
// bounds, since Bullet needs a finite end point. With bounds from (0,0,0) to (3,4,0) and the
// origin at zero, the farthest corner is 5 away and the result is 6.
float PhysicsWorld::LimitFor(vec3 origin, float maxDistance) const {
  if (std::isfinite(maxDistance)) return maxDistance;
  btVector3 lo, hi;
  bt_->broadphase.getBroadphaseAabb(lo, hi);
  // Inverted bounds enclose nothing; the callers take 0 as "no hit".
  if (lo.x() > hi.x()) return 0.0f;
  float far = 0.0f;
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i choose high or low per axis: i = 5 gives high x, low y, high z.
    const vec3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
    far = std::max(far, glm::length(corner - origin));
  }
  return far + 1.0f;
}

bool PhysicsWorld::Raycast(vec3 origin, vec3 direction, float maxDistance, RaycastHit& hit, QueryTriggers triggers,
                           const RigidBody* ignore) {
  if (!Direction(origin, direction, maxDistance)) return false;
  QueryClock clock(timeQueries_, stats_);
  // Must come before LimitFor, which reads the broadphase's bounds, and before the ray test.
  Sync(false);
  const float length = LimitFor(origin, maxDistance);
  if (length <= 0.0f) return false;
  const btVector3 from = Bt(origin), to = Bt(origin + direction * length);
  RayHits cb(from, to, length, triggers == QueryTriggers::Ignore, nullptr);
  cb.ignore = ignore;
  clock.BulletBegins();
  bt_->world.rayTest(from, to, cb);
  clock.BulletEnds();
  // On a miss the caller's `hit` is left untouched.
  if (!cb.best.collider) return false;
  hit = cb.best;
  return true;
}

void PhysicsWorld::RaycastAll(vec3 origin, vec3 direction, float maxDistance, std::vector<RaycastHit>& out,
                              QueryTriggers triggers) {
  // Cleared before the input check, so a refused cast gives an empty list and not the previous
  // results.
  out.clear();
  if (!Direction(origin, direction, maxDistance)) return;
  QueryClock clock(timeQueries_, stats_);
  Sync(false);
  const float length = LimitFor(origin, maxDistance);
  if (length <= 0.0f) return;
  const btVector3 from = Bt(origin), to = Bt(origin + direction * length);
  RayHits cb(from, to, length, triggers == QueryTriggers::Ignore, &out);
  clock.BulletBegins();
  bt_->world.rayTest(from, to, cb);
  clock.BulletEnds();
  // Nearest first, equal distances in the order found. An insertion sort: a ray meets
  // few things, and std::stable_sort would take a scratch buffer from the heap.
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && out[j].distance < out[j - 1].distance; --j) std::swap(out[j], out[j - 1]);
}

// Builds a new vector on each call; frequent callers can reuse one through the overload above.
std::vector<RaycastHit> PhysicsWorld::RaycastAll(vec3 origin, vec3 direction, float maxDistance, QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  RaycastAll(origin, direction, maxDistance, out, triggers);
  return out;
}

bool PhysicsWorld::SphereCast(float radius, vec3 origin, vec3 direction, float maxDistance, RaycastHit& hit,
                              QueryTriggers triggers) {
  // A zero, negative or NaN radius becomes a plain ray. This comes before the clock, so the query
  // is counted once.
  if (!(radius > 0.0f)) return Raycast(origin, direction, maxDistance, hit, triggers);
  if (!Direction(origin, direction, maxDistance) || !std::isfinite(radius)) return false;
  QueryClock clock(timeQueries_, stats_);
  Sync(false);
  const float length = LimitFor(origin, maxDistance);
  if (length <= 0.0f) return false;
  btSphereShape sphere(radius);
  // Both ends share the identity rotation, making the sweep a pure translation of the sphere's
  // centre.
  const btTransform from(btQuaternion::getIdentity(), Bt(origin));
  const btTransform to(btQuaternion::getIdentity(), Bt(origin + direction * length));
  SweepHit cb(from.getOrigin(), radius, length, triggers == QueryTriggers::Ignore);
  clock.BulletBegins();
  bt_->world.convexSweepTest(&sphere, from, to, cb);
  clock.BulletEnds();
  if (!cb.best.collider) return false;
  hit = cb.best;
  return true;
}

}  // namespace eng
