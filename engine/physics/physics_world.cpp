#include "engine/physics/physics_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/app/log.h"
#include "engine/core/game_object.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/bullet_memory.h"

namespace eng {
using namespace physics_detail;

namespace {

// A pair starts touching below this separation and stays touching for as long as
// Bullet keeps any contact point for it (up to its breaking distance): a resting
// body that jitters by a hair does not enter again and again.
constexpr float kTouch = 1e-3f;
constexpr float kMinSize = 1e-4f;

constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kAll = btBroadphaseProxy::AllFilter;

int LayerBits(const Collider* c) {
  const int layer = c->gameObject()->Layer();
  return layer >= 0 && layer < 32 ? layer : 0;
}

// Bullet's defaults for a game world: no gyroscopic term (tumbling props need no
// precession), and a dynamic body may sleep once at rest (anything game code does to it
// wakes it). Kinematic bodies are moved by game code alone, so they never sleep.
void Prepare(btRigidBody& rb, bool kinematic) {
  rb.setFlags(rb.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  rb.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  rb.setDeactivationTime(0);
}

uint64_t PairKey(uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a); }

// Pose of an object without its scale: the frame bodies and shapes live in.
btTransform ObjectPose(const Transform& t) {
  vec3 p = t.Position();
  if (!Finite(p)) p = vec3(0.0f);
  return Bt(Unit(t.Rotation()), p);
}

vec3 AbsScale(const Transform& t) {
  const vec3 s = glm::abs(t.LossyScale());
  return Finite(s) ? s : vec3(1.0f);
}

}  // namespace

// --- glue ------------------------------------------------------------------------------

namespace physics_detail {

Glue::Side Glue::Describe(const btCollisionObject* co) {
  if (co->getUserIndex() == kBodyObject) {
    auto* b = static_cast<RigidBody*>(co->getUserPointer());
    return {b, !b->kinematic_, b->allTrigger_};
  }
  auto* c = static_cast<Collider*>(co->getUserPointer());
  return {c->body_, false, c->isTrigger_};
}

Collider* Glue::ColliderAt(const btCollisionObject* co, int childIndex) {
  if (!co) return nullptr;
  if (co->getUserIndex() == kColliderObject) return static_cast<Collider*>(co->getUserPointer());
  if (co->getUserIndex() != kBodyObject) return nullptr;
  auto* b = static_cast<RigidBody*>(co->getUserPointer());
  if (b->shape_.empty()) return nullptr;
  if (b->compound_ && co->getCollisionShape() == b->compound_.get())
    return childIndex >= 0 && size_t(childIndex) < b->shape_.size() ? b->shape_[size_t(childIndex)] : nullptr;
  return b->shape_[0];
}

bool Glue::Reportable(const Collider* c, bool ignoreTriggers) {
  if (!c || !c->world_) return false;
  if (ignoreTriggers && c->isTrigger_) return false;
  return !c->gameObject()->IsDestroying();
}

bool Glue::Visible(const btCollisionObject* co, bool ignoreTriggers) {
  if (co->getUserIndex() == kBodyObject) {
    auto* b = static_cast<RigidBody*>(co->getUserPointer());
    if (b->shape_.empty() || (ignoreTriggers && b->allTrigger_)) return false;
    // Child colliders may live on objects other than the body's; they are checked per hit.
    return true;
  }
  if (co->getUserIndex() == kColliderObject) return Reportable(static_cast<const Collider*>(co->getUserPointer()), ignoreTriggers);
  return false;
}

btTransform Glue::ShapePose(const Collider* c) {
  if (c->object_) return c->object_->getWorldTransform();
  if (RigidBody* b = c->shapeOf_) {
    const btTransform& w = b->body_->getWorldTransform();
    if (c->childIndex_ >= 0 && b->compound_) return w * b->compound_->getChildTransform(c->childIndex_);
    return w;
  }
  return btTransform::getIdentity();
}

float Glue::Distance(const Collider* c, const btVector3& world) {
  const vec3 p = Vec(ShapePose(c).invXform(world));
  switch (c->shape_) {
    case Collider::Shape::Box: {
      const vec3 q = glm::abs(p) - c->halfExtents_;
      const float outside = glm::length(glm::max(q, vec3(0.0f)));
      return outside + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
    }
    case Collider::Shape::Sphere:
      return glm::length(p) - c->radius_;
    case Collider::Shape::Capsule: {
      vec3 q = p;
      q[c->axis_] -= Clamp(q[c->axis_], -c->halfHeight_, c->halfHeight_);
      return glm::length(q) - c->radius_;
    }
  }
  return 1.0f;
}

float Glue::Volume(const Collider* c) {
  switch (c->shape_) {
    case Collider::Shape::Box:
      return 8.0f * c->halfExtents_.x * c->halfExtents_.y * c->halfExtents_.z;
    case Collider::Shape::Sphere:
      return 4.0f / 3.0f * kPi * c->radius_ * c->radius_ * c->radius_;
    case Collider::Shape::Capsule:
      return kPi * c->radius_ * c->radius_ * (2.0f * c->halfHeight_ + 4.0f / 3.0f * c->radius_);
  }
  return 0.0f;
}

// Pairs where nothing can happen never reach the narrow phase: two bodies' own
// parts, and two non-dynamic things of which neither is a trigger.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  if (layerMasks && !(layerMasks[o0->getUserIndex2() & 31] & (1u << (o1->getUserIndex2() & 31)))) return false;
  const auto a = Glue::Describe(o0);
  const auto b = Glue::Describe(o1);
  if (a.body && a.body == b.body) return false;
  if (a.dynamic || b.dynamic) return true;
  return (a.trigger || b.trigger) && (a.body || b.body);
}

}  // namespace physics_detail

Transform& Contact::transform() const { return gameObject->transform(); }
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform& RaycastHit::transform() const { return collider->transform(); }
RigidBody* RaycastHit::body() const { return collider ? collider->AttachedRigidBody() : nullptr; }

// --- world -----------------------------------------------------------------------------

// Bullet's memory goes through the engine's allocator from its first block on.
PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), bt_((InstallBulletMemory(), std::make_unique<Bullet>())) {
  for (uint32_t& m : layerMasks_) m = ~0u;
  bt_->filter.layerMasks = layerMasks_;
  bt_->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&bt_->filter);
  // Static colliders are moved by hand (with their bounds); only moving things need
  // their bounds refreshed every step.
  bt_->world.setForceUpdateAllAabbs(false);
  bt_->world.setGravity(Bt(gravity_));
  pairs_.reserve(1024);
  events_.reserve(64);
  moved_.reserve(512);
  movedBodies_.reserve(512);
  movedStatics_.reserve(512);
}

PhysicsWorld::~PhysicsWorld() {
  // Normally empty: the world destroys its objects before its systems.
  for (RigidBody* b : bodies_) {
    if (b->inWorld_) bt_->world.removeRigidBody(b->body_.get());
    b->body_->setCollisionShape(&bt_->empty);
    b->compound_.reset();
    b->inWorld_ = false;
    if (b->world_ == this) Unwatch(b->transform(), b, nullptr);
    b->world_ = nullptr;
    b->listIndex_ = -1;
    for (Collider* c : b->colliders_) {
      c->body_ = c->shapeOf_ = nullptr;
      if (c->world_ == this) Unwatch(c->transform(), nullptr, c);
      c->world_ = nullptr;
    }
    b->colliders_.clear();
    b->shape_.clear();
  }
  for (Collider* c : objects_) {
    bt_->world.removeCollisionObject(c->object_.get());
    c->object_.reset();
    c->listIndex_ = -1;
  }
  // The transforms outlive this world: none may keep telling it of moves.
  auto drop = [this](Collider* c) {
    if (c->world_ == this) Unwatch(c->transform(), nullptr, c);
    c->world_ = nullptr;
  };
  for (auto& r : pendingColliders_)
    if (Collider* c = r.Get()) drop(c);
  for (Collider* c : objects_) drop(c);
}

void PhysicsWorld::SetGravity(vec3 g) {
  if (!Finite(g)) {
    LogError("physics: gravity (%g, %g, %g) ignored, it is not a finite vector", g.x, g.y, g.z);
    return;
  }
  gravity_ = g;
  bt_->world.setGravity(Bt(g));
  for (RigidBody* b : bodies_) {
    b->ApplyGravityFlag();
    b->Wake();
  }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    LogError("physics: layers %d and %d: layers run from 0 to 31", a, b);
    return;
  }
  if (collide) {
    layerMasks_[a] |= 1u << b;
    layerMasks_[b] |= 1u << a;
  } else {
    layerMasks_[a] &= ~(1u << b);
    layerMasks_[b] &= ~(1u << a);
  }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (layerMasks_[a] >> b) & 1u;
}

void PhysicsWorld::SetSolverIterations(int iterations) {
  bt_->world.getSolverInfo().m_numIterations = std::max(1, iterations);
}

int PhysicsWorld::SolverIterations() const { return bt_->world.getSolverInfo().m_numIterations; }

size_t PhysicsWorld::AwakeBodyCount() const {
  size_t n = 0;
  for (const RigidBody* b : bodies_) n += b->inWorld_ && b->body_->isActive() ? 1 : 0;
  return n;
}

uint64_t PhysicsWorld::Layout() const {
  // Bullet gives every object a fresh broadphase proxy when it is added again.
  const btCollisionObjectArray& objs = bt_->world.getCollisionObjectArray();
  uint64_t h = uint64_t(objs.size());
  for (int i = 0; i < objs.size(); ++i) {
    const btCollisionObject* o = objs[i];
    h = h * 1099511628211ull ^ uint64_t(reinterpret_cast<uintptr_t>(o));
    h = h * 1099511628211ull ^ uint64_t(reinterpret_cast<uintptr_t>(o->getCollisionShape()));
    h = h * 1099511628211ull ^ uint64_t(o->getCollisionFlags());
  }
  return h;
}

size_t PhysicsWorld::BroadphasePairCount() const {
  return size_t(bt_->broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
}

// --- registration ----------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* c) {
  if (c->world_ != this) Watch(c->transform(), nullptr, c);
  c->world_ = this;
  c->id_ = ++nextId_;
  c->body_ = c->shapeOf_ = nullptr;
  c->pending_ = false;
  ColliderChanged(c);
}

void PhysicsWorld::ColliderChanged(Collider* c) {
  if (c->world_ != this || c->pending_) return;
  c->pending_ = true;
  pendingColliders_.emplace_back(c);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
  if (c->world_ == this) Unwatch(c->transform(), nullptr, c);
  Detach(c);
  c->pending_ = false;
  c->world_ = nullptr;
  c->id_ = 0;
}

void PhysicsWorld::AddBody(RigidBody* b) {
  if (b->world_ != this) Watch(b->transform(), b, nullptr);
  b->world_ = this;
  if (!b->body_) {
    btRigidBody::btRigidBodyConstructionInfo info(b->kinematic_ ? 0.0f : b->mass_, nullptr, &bt_->empty,
                                                  Bt(b->mass_ * b->unitInertia_));
    b->body_ = std::make_unique<btRigidBody>(info);
    b->body_->setUserIndex(kBodyObject);
    b->body_->setUserPointer(b);
  }
  btRigidBody& rb = *b->body_;
  Prepare(rb, b->kinematic_);
  rb.setCenterOfMassTransform(ObjectPose(b->transform()));
  rb.clearForces();
  b->ApplyFactors();
  rb.setLinearVelocity(Bt(b->velocity_) * rb.getLinearFactor());
  rb.setAngularVelocity(Bt(b->angularVelocity_) * rb.getAngularFactor());
  b->ApplyGravityFlag();
  b->listIndex_ = int32_t(bodies_.size());
  bodies_.push_back(b);
  b->rebuild_ = true;
  pendingBodies_.emplace_back(b);
}

void PhysicsWorld::BodyChanged(RigidBody* b) {
  if (b->world_ != this) return;
  b->rebuild_ = true;
  pendingBodies_.emplace_back(b);
}

void PhysicsWorld::RemoveBody(RigidBody* b) {
  if (b->world_ == this) Unwatch(b->transform(), b, nullptr);
  if (b->inWorld_) bt_->world.removeRigidBody(b->body_.get());
  b->inWorld_ = false;
  b->body_->setCollisionShape(&bt_->empty);
  b->compound_.reset();
  // Its colliders look for a new owner at the next sync: an ancestor's body, or static.
  for (Collider* c : b->colliders_) {
    DropObject(c);
    c->body_ = c->shapeOf_ = nullptr;
    c->childIndex_ = -1;
    ColliderChanged(c);
  }
  b->colliders_.clear();
  b->shape_.clear();
  Glue::SwapRemove(bodies_, b, b->listIndex_);
  b->velocity_ = b->angularVelocity_ = vec3(0.0f);
  b->hasMovePos_ = b->hasMoveRot_ = false;
  b->world_ = nullptr;
}

// Takes a collider away from wherever it is. A body losing part of its shape leaves the
// simulation until its rebuild, so that the collider's shape can be freed at once.
void PhysicsWorld::Detach(Collider* c) {
  if (RigidBody* b = c->body_) {
    if (c->shapeOf_) {
      if (b->inWorld_) bt_->world.removeRigidBody(b->body_.get());
      b->inWorld_ = false;
      b->body_->setCollisionShape(&bt_->empty);
      b->compound_.reset();
      for (Collider* o : b->shape_) o->shapeOf_ = nullptr, o->childIndex_ = -1;
      b->shape_.clear();
    }
    auto& v = b->colliders_;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    b->rebuild_ = true;
    pendingBodies_.emplace_back(b);
  }
  DropObject(c);
  c->body_ = c->shapeOf_ = nullptr;
  c->childIndex_ = -1;
}

void PhysicsWorld::DropObject(Collider* c) {
  if (!c->object_) return;
  bt_->world.removeCollisionObject(c->object_.get());
  Glue::SwapRemove(objects_, c, c->listIndex_);
  c->object_.reset();
}

RigidBody* PhysicsWorld::FindOwner(Collider* c) const {
  for (const Transform* t = &c->transform(); t; t = t->Parent())
    for (Component* comp : t->gameObject()->Components())
      if (auto* rb = dynamic_cast<RigidBody*>(comp); rb && rb->world_ == this) return rb;
  return nullptr;
}

void PhysicsWorld::ProcessPending() {
  if (pendingBodies_.empty() && pendingColliders_.empty()) return;
  // A body that appeared claims the colliders below it; one that changed is rebuilt.
  for (size_t i = 0; i < pendingBodies_.size(); ++i) {
    RigidBody* b = pendingBodies_[i].Get();
    if (!b || b->world_ != this) continue;
    if (b->rebuild_ && !b->inWorld_ && b->colliders_.empty())
    {
      // Kept: a body that comes back from a pool allocates nothing here.
      b->gameObject()->GetComponentsInChildren(claim_);
      for (Collider* c : claim_) ColliderChanged(c);
    }
  }
  for (size_t i = 0; i < pendingColliders_.size(); ++i) {
    Collider* c = pendingColliders_[i].Get();
    if (!c || c->world_ != this || !c->pending_) continue;
    c->pending_ = false;
    RigidBody* owner = FindOwner(c);
    Detach(c);
    if (owner) {
      c->body_ = owner;
      owner->colliders_.push_back(c);
      owner->rebuild_ = true;
      pendingBodies_.emplace_back(owner);
    } else {
      MakeStatic(c);
    }
  }
  pendingColliders_.clear();
  for (size_t i = 0; i < pendingBodies_.size(); ++i) {
    RigidBody* b = pendingBodies_[i].Get();
    if (b && b->world_ == this && b->rebuild_) Rebuild(b);
  }
  pendingBodies_.clear();
}

void PhysicsWorld::BuildShape(Collider* c) {
  const vec3 s = AbsScale(c->transform());
  btCollisionShape* shape = nullptr;
  switch (c->shape_) {
    case Collider::Shape::Box: {
      const vec3 he = glm::max(glm::abs(static_cast<BoxCollider*>(c)->size_) * s * 0.5f, vec3(kMinSize));
      auto* box = new btBoxShape(Bt(he));
      // Bullet rounds box edges by its margin; keep it small against thin boxes.
      box->setMargin(std::min(0.04f, 0.2f * std::min(he.x, std::min(he.y, he.z))));
      shape = box;
      c->halfExtents_ = he;
      break;
    }
    case Collider::Shape::Sphere: {
      const float r = std::max(std::abs(static_cast<SphereCollider*>(c)->r_) * std::max(s.x, std::max(s.y, s.z)), kMinSize);
      shape = new btSphereShape(r);
      c->radius_ = r;
      break;
    }
    case Collider::Shape::Capsule: {
      auto* cap = static_cast<CapsuleCollider*>(c);
      const int a = cap->dir_;
      const float r = std::max(std::abs(cap->r_) * std::max(s[(a + 1) % 3], s[(a + 2) % 3]), kMinSize);
      const float h = std::max(std::abs(cap->h_) * s[a], 2.0f * r);
      const float cyl = h - 2.0f * r;
      if (a == 0) shape = new btCapsuleShapeX(r, cyl);
      else if (a == 2) shape = new btCapsuleShapeZ(r, cyl);
      else shape = new btCapsuleShape(r, cyl);
      c->radius_ = r;
      c->halfHeight_ = cyl * 0.5f;
      c->axis_ = a;
      break;
    }
  }
  c->btShape_.reset(shape);
  c->seenScale_ = c->transform().LossyScale();
  c->seenParent_ = c->transform().Parent();
  c->seenVersion_ = c->transform().Version();
}

void PhysicsWorld::MakeStatic(Collider* c) {
  BuildShape(c);
  const vec3 s = AbsScale(c->transform());
  c->localPos_ = c->center_ * s;
  c->localRot_ = quat(1.0f, 0.0f, 0.0f, 0.0f);
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(c->btShape_.get());
  obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                         (c->isTrigger_ ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
  obj->setUserIndex(kColliderObject);
  obj->setUserPointer(c);
  obj->setWorldTransform(ObjectPose(c->transform()) * Bt(c->localRot_, c->localPos_));
  obj->forceActivationState(ISLAND_SLEEPING);
  obj->setUserIndex2(LayerBits(c));
  bt_->world.addCollisionObject(obj.get(), kStaticGroup, kAll ^ kStaticGroup);
  c->object_ = std::move(obj);
  c->listIndex_ = int32_t(objects_.size());
  objects_.push_back(c);
}

// Gathers a body's colliders into its shape. Solid colliders make the shape; trigger
// colliders ride along as objects of their own, because Bullet can only switch contact
// response per object. A body with nothing but triggers is itself a trigger.
void PhysicsWorld::Rebuild(RigidBody* b) {
  btRigidBody& rb = *b->body_;
  if (b->inWorld_) bt_->world.removeRigidBody(&rb);
  b->inWorld_ = false;
  rb.setCollisionShape(&bt_->empty);
  b->compound_.reset();
  for (Collider* c : b->colliders_) {
    DropObject(c);
    c->shapeOf_ = nullptr;
    c->childIndex_ = -1;
  }
  b->shape_.clear();

  Transform& t = b->transform();
  const btTransform pose = ObjectPose(t);
  const btTransform inv = pose.inverse();
  size_t solids = 0;
  for (Collider* c : b->colliders_) {
    BuildShape(c);
    const vec3 s = AbsScale(c->transform());
    if (&c->transform() == &t) {
      c->localPos_ = c->center_ * s;
      c->localRot_ = quat(1.0f, 0.0f, 0.0f, 0.0f);
    } else {
      const btTransform rel = inv * ObjectPose(c->transform());
      c->localRot_ = Quat(rel.getRotation());
      c->localPos_ = Vec(rel.getOrigin()) + c->localRot_ * (c->center_ * s);
    }
    if (!c->isTrigger_) ++solids;
  }
  b->allTrigger_ = solids == 0 && !b->colliders_.empty();
  for (Collider* c : b->colliders_)
    if (solids == 0 || !c->isTrigger_) b->shape_.push_back(c);

  if (!b->customCom_) {
    vec3 sum(0.0f);
    float weight = 0.0f;
    for (Collider* c : b->shape_) {
      const float v = std::max(Glue::Volume(c), 1e-9f);
      sum += c->localPos_ * v;
      weight += v;
    }
    b->com_ = weight > 0.0f ? sum / weight : vec3(0.0f);
  }

  btCollisionShape* shape = &bt_->empty;
  btVector3 inertia(1.0f, 1.0f, 1.0f);
  if (b->shape_.size() == 1 && &b->shape_[0]->transform() == &t && glm::length(b->shape_[0]->localPos_ - b->com_) < 1e-6f) {
    Collider* c = b->shape_[0];
    shape = c->btShape_.get();
    c->shapeOf_ = b;
    shape->calculateLocalInertia(1.0f, inertia);
  } else if (!b->shape_.empty()) {
    b->compound_ = std::make_unique<btCompoundShape>(true, int(b->shape_.size()));
    for (size_t i = 0; i < b->shape_.size(); ++i) {
      Collider* c = b->shape_[i];
      b->compound_->addChildShape(Bt(c->localRot_, c->localPos_ - b->com_), c->btShape_.get());
      c->shapeOf_ = b;
      c->childIndex_ = int32_t(i);
    }
    shape = b->compound_.get();
    shape->calculateLocalInertia(1.0f, inertia);
  }
  b->unitInertia_ = Vec(inertia);
  rb.setCollisionShape(shape);

  int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                                         btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (b->kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b->shape_.empty() || b->allTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  rb.setCollisionFlags(flags);
  const float m = b->kinematic_ ? 0.0f : b->mass_;
  rb.setMassProps(m, Bt(b->unitInertia_ * m));
  rb.setCenterOfMassTransform(pose * btTransform(btQuaternion::getIdentity(), Bt(b->com_)));
  rb.updateInertiaTensor();
  b->ApplyFactors();
  b->ApplyGravityFlag();
  // A body with no collider still moves, but meets nothing.
  rb.setUserIndex2(b->gameObject()->Layer() & 31);
  bt_->world.addRigidBody(&rb, b->kinematic_ ? kKinematicGroup : kDynamicGroup, b->shape_.empty() ? 0 : kAll);
  Prepare(rb, b->kinematic_);  // after adding: Bullet parks kinematic bodies it is given
  b->inWorld_ = true;

  for (Collider* c : b->colliders_) {
    if (c->shapeOf_) continue;
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c->btShape_.get());
    obj->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    obj->setUserIndex(kColliderObject);
    obj->setUserPointer(c);
    obj->setWorldTransform(pose * Bt(c->localRot_, c->localPos_));
    obj->setActivationState(DISABLE_DEACTIVATION);
    obj->setUserIndex2(LayerBits(c));
    bt_->world.addCollisionObject(obj.get(), kKinematicGroup, kAll);
    c->object_ = std::move(obj);
    c->listIndex_ = int32_t(objects_.size());
    objects_.push_back(c);
  }
  b->seenVersion_ = t.Version();
  b->seenScale_ = t.LossyScale();
  b->rebuild_ = false;
}

// --- keeping up with the scene ---------------------------------------------------------

static btTransform BodyFrame(const RigidBody* b, const btRigidBody& rb) {
  return rb.getWorldTransform() * btTransform(btQuaternion::getIdentity(), Bt(-b->CenterOfMass()));
}

// Riders never sleep and a body that moves is awake, so the step itself refreshes their
// bounds; outside a step (queries, write-back) they are refreshed here.
void PhysicsWorld::PlaceRiders(RigidBody* b, bool bounds) {
  const btTransform frame = BodyFrame(b, *b->body_);
  for (Collider* c : b->colliders_) {
    if (!c->object_) continue;
    c->object_->setWorldTransform(frame * Bt(c->localRot_, c->localPos_));
    if (bounds) bt_->world.updateSingleAabb(c->object_.get());
  }
}

void Glue::ClampSpin(RigidBody* b) {
  btRigidBody& rb = *b->body_;
  const btScalar w = rb.getAngularVelocity().length();
  if (w > b->maxAngularVelocity_ && w > 0) rb.setAngularVelocity(rb.getAngularVelocity() * (b->maxAngularVelocity_ / w));
}

void PhysicsWorld::SyncBody(RigidBody* b, bool forStep) {
  if (!b->inWorld_) return;
  btRigidBody& rb = *b->body_;
  Transform& t = b->transform();
  bool riders = false;
  if (t.Version() != b->seenVersion_) {
    if (t.LossyScale() != b->seenScale_) {
      Rebuild(b);
    } else {
      // Moved by game code: the body goes there and keeps its velocity.
      const btTransform to = ObjectPose(t) * btTransform(btQuaternion::getIdentity(), Bt(b->com_));
      rb.setWorldTransform(to);
      rb.setInterpolationWorldTransform(to);
      rb.activate(true);
      if (!forStep) bt_->world.updateSingleAabb(&rb);
      b->seenVersion_ = t.Version();
      riders = true;
    }
  }
  // Colliders on descendants follow their own transforms (an animated part).
  bool aabb = false;
  for (size_t i = 0; i < b->colliders_.size(); ++i) {
    Collider* c = b->colliders_[i];
    Transform& ct = c->transform();
    if (&ct == &t || ct.Version() == c->seenVersion_) continue;
    if (ct.Parent() != c->seenParent_) {
      ColliderChanged(c);  // may belong elsewhere now; settled at the next sync
      c->seenVersion_ = ct.Version();
      continue;
    }
    if (ct.LossyScale() != c->seenScale_) {
      Rebuild(b);
      break;
    }
    const btTransform rel = ObjectPose(t).inverse() * ObjectPose(ct);
    const vec3 s = AbsScale(ct);
    c->localRot_ = Quat(rel.getRotation());
    c->localPos_ = Vec(rel.getOrigin()) + c->localRot_ * (c->center_ * s);
    c->seenVersion_ = ct.Version();
    if (c->shapeOf_ && b->compound_ && c->childIndex_ >= 0) {
      b->compound_->updateChildTransform(c->childIndex_, Bt(c->localRot_, c->localPos_ - b->com_), true);
      rb.activate(true);  // an animated part moves the body's shape: it must not sleep through it
      aabb = true;
    } else if (c->object_) {
      riders = true;
    }
  }
  if (forStep && (b->hasMovePos_ || b->hasMoveRot_)) {
    const btTransform now = BodyFrame(b, rb);
    const btVector3 p = b->hasMovePos_ ? Bt(b->movePos_) : now.getOrigin();
    const btQuaternion q = b->hasMoveRot_ ? Bt(b->moveRot_) : now.getRotation();
    const btTransform to = btTransform(q, p) * btTransform(btQuaternion::getIdentity(), Bt(b->com_));
    // A kinematic body sweeps there during the step (Bullet takes its velocity from the
    // move); a dynamic one is placed there.
    rb.setWorldTransform(to);
    if (!b->kinematic_) rb.setInterpolationWorldTransform(to);
    rb.activate(true);
    aabb = riders = true;
  }
  if (aabb && !forStep) bt_->world.updateSingleAabb(&rb);
  if (riders) PlaceRiders(b, !forStep);
  if (forStep) {
    Glue::ClampSpin(b);
    b->stepVelocity_ = Vec(rb.getLinearVelocity());
  }
}

void PhysicsWorld::SyncStatic(Collider* c) {
  Transform& t = c->transform();
  if (t.Version() == c->seenVersion_) return;
  if (t.Parent() != c->seenParent_) ColliderChanged(c);  // maybe under a body now
  btCollisionObject* obj = c->object_.get();
  if (t.LossyScale() != c->seenScale_) {
    bt_->world.removeCollisionObject(obj);
    BuildShape(c);
    obj->setCollisionShape(c->btShape_.get());
    c->localPos_ = c->center_ * AbsScale(t);
    obj->setWorldTransform(ObjectPose(t) * Bt(c->localRot_, c->localPos_));
    bt_->world.addCollisionObject(obj, kStaticGroup, kAll ^ kStaticGroup);
    return;
  }
  obj->setWorldTransform(ObjectPose(t) * Bt(c->localRot_, c->localPos_));
  bt_->world.updateSingleAabb(obj);
  c->seenVersion_ = t.Version();
  c->seenParent_ = t.Parent();
}

void PhysicsWorld::TransformMoved(Transform& t) { moved_.push_back(&t); }

void PhysicsWorld::Watch(Transform& t, RigidBody* b, Collider* c) {
  uint32_t tag;
  if (t.Watches() == 0) {
    if (freeWatched_.empty()) {
      tag = uint32_t(watched_.size());
      watched_.emplace_back();
    } else {
      tag = freeWatched_.back();
      freeWatched_.pop_back();
    }
    watched_[tag] = Watched{};
    watched_[tag].transform = &t;
  } else {
    tag = t.WatchTag();
  }
  t.Watch(this, tag);
  Watched& w = watched_[tag];
  if (b) w.body = b;
  if (c) {
    if (w.count < std::size(w.colliders)) w.colliders[w.count++] = c;
    else w.more = true;
  }
}

void PhysicsWorld::Unwatch(Transform& t, RigidBody* b, Collider* c) {
  if (t.Watches() == 0) return;
  const uint32_t tag = t.WatchTag();
  Watched& w = watched_[tag];
  if (b && w.body == b) w.body = nullptr;
  if (c) {
    for (uint8_t i = 0; i < w.count; ++i)
      if (w.colliders[i] == c) {
        w.colliders[i] = w.colliders[--w.count];
        break;
      }
  }
  if (t.Watches() > 1) {
    t.Unwatch(this);
    return;
  }
  if (t.WatchTold()) {
    auto it = std::find(moved_.begin(), moved_.end(), &t);
    if (it != moved_.end()) {
      *it = moved_.back();
      moved_.pop_back();
    }
  }
  t.Unwatch(this);
  w = Watched{};
  freeWatched_.push_back(tag);
}

void PhysicsWorld::TakeUnit(RigidBody* b, Collider* c) {
  if (b && b->world_ == this && b->listIndex_ >= 0) movedBodies_.push_back(b);
  if (!c || c->world_ != this) return;
  if (c->body_) movedBodies_.push_back(c->body_);
  else if (c->object_ && c->listIndex_ >= 0) movedStatics_.push_back(c);
}

void PhysicsWorld::TakeMoved() {
  movedBodies_.clear();
  movedStatics_.clear();
  for (Transform* t : moved_) {
    t->Rearm();
    const Watched& w = watched_[t->WatchTag()];
    if (w.more) {
      for (Component* comp : t->gameObject()->Components()) {
        if (auto* c = dynamic_cast<Collider*>(comp)) TakeUnit(nullptr, c);
        else if (auto* b = dynamic_cast<RigidBody*>(comp)) TakeUnit(b, nullptr);
      }
      continue;
    }
    TakeUnit(w.body, nullptr);
    for (uint8_t i = 0; i < w.count; ++i) TakeUnit(nullptr, w.colliders[i]);
  }
  moved_.clear();
  // The order of a whole walk: Bullet's broadphase tree, and so everything after it,
  // depends on the order bounds are updated in.
  auto byList = [](const auto* a, const auto* b) { return a->listIndex_ < b->listIndex_; };
  std::sort(movedBodies_.begin(), movedBodies_.end(), byList);
  movedBodies_.erase(std::unique(movedBodies_.begin(), movedBodies_.end()), movedBodies_.end());
  std::sort(movedStatics_.begin(), movedStatics_.end(), byList);
  movedStatics_.erase(std::unique(movedStatics_.begin(), movedStatics_.end()), movedStatics_.end());
}

void PhysicsWorld::Sync(bool forStep) {
  // Queries come often (a look-ahead ray per vehicle per step, a keeper's cast after each
  // of its moves): only what moved since the last step or query is brought up to date.
  if (!forStep && pendingColliders_.empty() && pendingBodies_.empty() && moved_.empty()) return;
  ProcessPending();
  TakeMoved();
  if (forStep) {
    // Every body steps: moves asked for, spin limits, the velocity the step began with.
    for (size_t i = 0; i < bodies_.size(); ++i) SyncBody(bodies_[i], true);
  } else {
    for (RigidBody* b : movedBodies_) SyncBody(b, false);
    stats_.synced += movedBodies_.size() + movedStatics_.size();
  }
  for (Collider* c : movedStatics_)
    if (!c->body_ && c->listIndex_ >= 0) SyncStatic(c);
  // Syncing may have queued colliders that changed owner.
  if (!pendingColliders_.empty() || !pendingBodies_.empty()) ProcessPending();
}

// --- the step --------------------------------------------------------------------------

void PhysicsWorld::PhysicsStep(float step) {
  if (delivering_) return;
  const auto t0 = std::chrono::steady_clock::now();
  Sync(true);
  // One substep of exactly the fixed step: the same scene always steps the same way.
  const auto t1 = std::chrono::steady_clock::now();
  bt_->world.stepSimulation(step, 0, step);
  stats_.bulletSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
  WriteBack();
  CollectContacts();
  Deliver();
  ++stats_.steps;
  stats_.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void PhysicsWorld::WriteBack() {
  for (RigidBody* b : bodies_) {
    if (!b->inWorld_) continue;
    // A sleeping body has not moved: its transform already says where it is.
    if (b->body_->getActivationState() == ISLAND_SLEEPING && !b->hasMovePos_ && !b->hasMoveRot_) continue;
    if (!b->kinematic_ || b->hasMovePos_ || b->hasMoveRot_) {
      const btTransform frame = BodyFrame(b, *b->body_);
      const vec3 p = Vec(frame.getOrigin());
      // Bullet drops a body whose bounds overflow from the simulation; that is a blow-up too.
      if (!Finite(p) || b->body_->getActivationState() == DISABLE_SIMULATION) {
        // A blown-up simulation must not leak into the scene: back to where it was, at rest.
        LogError("physics: '%s' left the simulation's range; put back at rest", b->Name().c_str());
        b->body_->setCenterOfMassTransform(ObjectPose(b->transform()) *
                                           btTransform(btQuaternion::getIdentity(), Bt(b->com_)));
        b->body_->setLinearVelocity(btVector3(0, 0, 0));
        b->body_->setAngularVelocity(btVector3(0, 0, 0));
        b->body_->forceActivationState(b->kinematic_ ? DISABLE_DEACTIVATION : ACTIVE_TAG);  // Bullet may have parked it
        bt_->world.updateSingleAabb(b->body_.get());
      } else {
        b->transform().SetPositionAndRotation(p, Unit(Quat(frame.getRotation())));
      }
    }
    b->hasMovePos_ = b->hasMoveRot_ = false;
    Glue::ClampSpin(b);
  }
  // Writing a body moves its children too: take every version afterwards.
  for (RigidBody* b : bodies_) {
    if (!b->inWorld_) continue;
    b->seenVersion_ = b->transform().Version();
    bool riders = false;
    for (Collider* c : b->colliders_) {
      c->seenVersion_ = c->transform().Version();
      riders |= c->object_ != nullptr;
    }
    if (riders) PlaceRiders(b, true);
  }
  // Nothing else moved since the sync before the step: what the writing logged is done.
  for (Transform* t : moved_) t->Rearm();
  moved_.clear();
}

void PhysicsWorld::CollectContacts() {
  ++stamp_;
  events_.clear();
  btDispatcher& d = bt_->dispatcher;
  const int n = d.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    // Points of one manifold nearly always belong to one pair of colliders; group
    // consecutive points by pair and keep the deepest.
    int j = 0;
    while (j < np) {
      const btManifoldPoint& first = m->getContactPoint(j);
      Collider* a = Glue::ColliderAt(o0, first.m_index0);
      Collider* b = Glue::ColliderAt(o1, first.m_index1);
      int deepest = j;
      int k = j + 1;
      for (; k < np; ++k) {
        const btManifoldPoint& p = m->getContactPoint(k);
        if (Glue::ColliderAt(o0, p.m_index0) != a || Glue::ColliderAt(o1, p.m_index1) != b) break;
        if (p.getDistance() < m->getContactPoint(deepest).getDistance()) deepest = k;
      }
      j = k;
      if (!a || !b || a == b) continue;
      const btManifoldPoint& p = m->getContactPoint(deepest);
      const bool trigger = a->isTrigger_ || b->isTrigger_;
      const uint64_t key = PairKey(a->id_, b->id_);
      auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                                 [](const PairState& s, uint64_t k) { return s.key < k; });
      if (it != pairs_.end() && it->key == key) {
        if (it->stamp == stamp_ || (it->trigger == trigger)) {
          it->stamp = stamp_;
          continue;
        }
        // Became a trigger (or solid) while touching: that is a new kind of touch.
        if (p.getDistance() >= kTouch) {
          it->stamp = stamp_;
          continue;
        }
        *it = {key, stamp_, trigger};
      } else {
        if (p.getDistance() >= kTouch) continue;
        pairs_.insert(it, PairState{key, stamp_, trigger});
      }
      const vec3 mid = Vec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
      events_.push_back(Event{Ref<Collider>(a), Ref<Collider>(b), trigger, mid, Vec(p.m_normalWorldOnB), p.getDistance()});
    }
  }
  // Pairs not seen this step have separated.
  pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), [this](const PairState& s) { return s.stamp != stamp_; }),
               pairs_.end());
}

static bool Live(const Collider* c) { return c->IsActiveAndEnabled() && !c->gameObject()->IsDestroying(); }

void PhysicsWorld::Deliver() {
  delivering_ = true;
  for (size_t i = 0; i < events_.size(); ++i) {
    const Event e = events_[i];
    DeliverSide(e.a, e.b, e, 1.0f);
    DeliverSide(e.b, e.a, e, -1.0f);
  }
  events_.clear();
  delivering_ = false;
}

void PhysicsWorld::DeliverSide(const Ref<Collider>& self, const Ref<Collider>& other, const Event& e, float sign) {
  Collider* s = self.Get();
  Collider* o = other.Get();
  if (!s || !o || !Live(s)) return;
  scratch_.clear();
  for (Component* c : s->gameObject()->Components()) scratch_.emplace_back(c);
  for (size_t k = 0; k < scratch_.size(); ++k) {
    Component* c = scratch_[k].Get();
    s = self.Get();
    o = other.Get();
    // A callback may have destroyed or switched off either side.
    if (!s || !o || !Live(s)) break;
    if (!c || !c->IsActiveAndEnabled()) continue;
    if (e.trigger) {
      c->OnTriggerEnter(*o);
    } else {
      Contact ct;
      ct.collider = o;
      ct.gameObject = o->gameObject();
      ct.body = o->AttachedRigidBody();
      ct.thisCollider = s;
      ct.point = e.point;
      ct.normal = e.normal * sign;
      ct.separation = e.separation;
      const auto impact = [](const RigidBody* b) {
        // A kinematic body's velocity comes from its move during the step.
        return !b ? vec3(0.0f) : b->kinematic_ ? b->Velocity() : b->stepVelocity_;
      };
      const vec3 mine = impact(s->AttachedRigidBody());
      const vec3 theirs = impact(ct.body);
      ct.relativeVelocity = mine - theirs;
      c->OnContactEnter(ct);
    }
  }
  scratch_.clear();
}

}  // namespace eng
