/*
 * Keeps a second Bullet world in step with the engine's and times its stepping alone. PhysicsStep
 * first compares the engine's layout number with the one last seen; on a change Rebuild discards
 * the copy and recreates every object, and otherwise the existing pairs just have their poses
 * carried over. The copies borrow the engine's shapes and the pairs point at its objects, so a
 * pair list holds only for the layout it was built from. Rebuilding happens before the clock
 * starts, while carrying poses over counts as part of the step.
 */
#include "bench/support/bare_mirror.h"

#include <chrono>

#include "engine/physics/bullet_glue.h"

namespace eng {
using namespace physics_detail;

// Member order matters: bt is declared first and so destroyed last, after the objects it refers
// to. The destructor unlinks each object from the world before the owning vectors free it.
struct BareMirror::Copy {
  Bullet bt;
  // Engine object -> its copy, in the engine's object order.
  struct Pair {
    const btCollisionObject* from;
    // Owned by objects or bodies below, depending on its kind.
    btCollisionObject* to;
    RigidBody* body;  // the engine body, for its pending moves
    const Collider* fixed;  // a static collider: copied again only when it was moved
    // The transform version last copied for a fixed collider; 0 and unused for the rest.
    uint32_t version;
  };
  std::vector<Pair> pairs;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  ~Copy() {
    for (const Pair& p : pairs) {
      if (auto* rb = btRigidBody::upcast(p.to)) bt.world.removeRigidBody(rb);
      else bt.world.removeCollisionObject(p.to);
    }
  }
};

BareMirror::BareMirror(World& world) : physics_(world.GetSystem<PhysicsWorld>()) {}
// Defaulted here because Copy is a complete type only in this file, and unique_ptr needs that to
// delete it.
BareMirror::~BareMirror() = default;

void BareMirror::Rebuild() {
  ++rebuilds_;
  copy_.reset();
  copy_ = std::make_unique<Copy>();
  Bullet& src = *physics_.bt_;
  Bullet& dst = copy_->bt;
  dst.filter.layerMasks = physics_.layerMasks_;
  // Set before any object is added, so pairs found during insertion already pass through the
  // filter.
  dst.broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&dst.filter);
  // Bullet then refreshes bounding boxes for active objects only, which is why PhysicsStep updates
  // the box of a moved collision object itself.
  dst.world.setForceUpdateAllAabbs(false);
  dst.world.setGravity(src.world.getGravity());
  dst.world.getSolverInfo() = src.world.getSolverInfo();
  const btCollisionObjectArray& objs = src.world.getCollisionObjectArray();
  for (int i = 0; i < objs.size(); ++i) {
    const btCollisionObject* o = objs[i];
    const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    const int group = proxy ? proxy->m_collisionFilterGroup : 0;
    const int mask = proxy ? proxy->m_collisionFilterMask : 0;
    RigidBody* engineBody = o->getUserIndex() == kBodyObject ? static_cast<RigidBody*>(o->getUserPointer()) : nullptr;
    btCollisionObject* made = nullptr;
    if (const btRigidBody* rb = btRigidBody::upcast(o)) {
      const float invMass = rb->getInvMass();
      // Bullet stores inverses, with 0 standing for an immovable body or a locked axis. An inverse
      // mass of 0.5 gives 2, and 0 stays 0 instead of dividing by zero; inertia is treated the
      // same way per axis.
      const float mass = invMass > 0 ? 1.0f / invMass : 0.0f;
      btVector3 inertia(0, 0, 0);
      const btVector3 invI = rb->getInvInertiaDiagLocal();
      for (int k = 0; k < 3; ++k) inertia[k] = invI[k] > 0 ? 1.0f / invI[k] : 0.0f;
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, const_cast<btCollisionShape*>(rb->getCollisionShape()),
                                                    inertia);
      info.m_startWorldTransform = rb->getWorldTransform();
      auto body = std::make_unique<btRigidBody>(info);
      // Flags go on before the body is added, since Bullet sorts static bodies from the others at
      // that moment.
      body->setCollisionFlags(rb->getCollisionFlags());
      body->setFlags(rb->getFlags());
      body->setLinearFactor(rb->getLinearFactor());
      body->setAngularFactor(rb->getAngularFactor());
      body->setLinearVelocity(rb->getLinearVelocity());
      body->setAngularVelocity(rb->getAngularVelocity());
      body->setDamping(rb->getLinearDamping(), rb->getAngularDamping());
      body->setUserIndex(rb->getUserIndex());
      body->setUserIndex2(rb->getUserIndex2());
      body->setUserPointer(rb->getUserPointer());
      dst.world.addRigidBody(body.get(), group, mask);
      // Adding a body can overwrite its gravity with the world's and put a static one to sleep, so
      // gravity and activation state are restored afterwards.
      body->setGravity(rb->getGravity());
      body->forceActivationState(rb->getActivationState());
      made = body.get();
      copy_->bodies.push_back(std::move(body));
    } else {
      auto obj = std::make_unique<btCollisionObject>();
      obj->setCollisionShape(const_cast<btCollisionShape*>(o->getCollisionShape()));
      obj->setCollisionFlags(o->getCollisionFlags());
      obj->setWorldTransform(o->getWorldTransform());
      obj->setUserIndex(o->getUserIndex());
      obj->setUserIndex2(o->getUserIndex2());
      obj->setUserPointer(o->getUserPointer());
      dst.world.addCollisionObject(obj.get(), group, mask);
      obj->forceActivationState(o->getActivationState());
      made = obj.get();
      copy_->objects.push_back(std::move(obj));
    }
    const Collider* fixed = nullptr;
    if (o->getUserIndex() == kColliderObject) {
      const auto* c = static_cast<const Collider*>(o->getUserPointer());
      if (!c->AttachedRigidBody()) fixed = c;
    }
    copy_->pairs.push_back({o, made, engineBody, fixed, fixed ? fixed->transform().Version() : 0u});
  }
  // Settle the pairs before anything is timed.
  dst.world.performDiscreteCollisionDetection();
}

void BareMirror::PhysicsStep(float step) {
  // A rebuild reads the engine's current poses, so the pass below then has little left to move.
  if (physics_.Layout() != seenLayout_ || !copy_) {
    Rebuild();
    seenLayout_ = physics_.Layout();
  }
  const auto t0 = std::chrono::steady_clock::now();
  // What a plain Bullet game does each step: put the bodies it drives where they go.
  for (Copy::Pair& p : copy_->pairs) {
    if (p.fixed) {
      if (p.fixed->transform().Version() == p.version) continue;
      p.version = p.fixed->transform().Version();
    }
    const RigidBody* b = p.body;
    btTransform pose = p.from->getWorldTransform();
    if (b && (b->hasMovePos_ || b->hasMoveRot_)) {
      // Bullet's pose sits at the centre of mass, while moves are given for the body's origin, so
      // the offset is taken off and put back. With com_ (0, 1, 0), no rotation and a move to y =
      // 5, the pose ends at y = 6. A missing position or rotation keeps its current value.
      const btTransform frame = pose * btTransform(btQuaternion::getIdentity(), Bt(-b->com_));
      const btVector3 at = b->hasMovePos_ ? Bt(b->movePos_) : frame.getOrigin();
      const btQuaternion rot = b->hasMoveRot_ ? Bt(b->moveRot_) : frame.getRotation();
      pose = btTransform(rot, at) * btTransform(btQuaternion::getIdentity(), Bt(b->com_));
    }
    // Unchanged objects are left alone, so a sleeping copy is not woken for nothing.
    if (!(pose == p.to->getWorldTransform())) {
      p.to->setWorldTransform(pose);
      if (auto* rb = btRigidBody::upcast(p.to)) {
        rb->setInterpolationWorldTransform(pose);
        // The forced form wakes static and kinematic bodies too, which the plain call would skip.
        rb->activate(true);
      } else {
        copy_->bt.world.updateSingleAabb(p.to);
      }
    }
  }
  // Zero substeps makes Bullet advance by exactly this step at once, with no accumulator or
  // leftover time.
  copy_->bt.world.stepSimulation(step, 0, step);
  ++stats_.steps;
  stats_.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace eng
