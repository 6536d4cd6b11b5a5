// The game's typical physics load, through the engine and on bare Bullet side by side:
// a static road of 11 segments, 60 vehicles (boxes) driven by MovePosition, 15 capsule
// followers moved through their transforms, 300 static coin triggers and the player's
// body, stepped 1,000 times. The engine run includes its transform write-back and the
// contact pass with its callbacks; the bare run steps the same bodies with the same
// world settings and nothing else.
//
// The ...Tuned variants build the world cheap, as the game does, on both sides alike:
// what can never meet is never paired (vehicles and coins, followers and coins, followers
// and the road: layers in the engine, groups and masks on bare Bullet), four solver
// passes, no gyroscopic term, and look-ahead rays that skip the vehicle casting them.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics.h"

using namespace eng;

namespace {

// Builds the same traffic scene twice, once from engine components and once from plain Bullet
// bodies, and times 1,000 steps of each. The position helpers and sizes below feed both builders,
// so a change to them keeps the two alike, while masses, constraints, filters and ray shapes are
// written out on each side and must be changed in pairs. EngineRun and BareRun time one side
// alone; SideBySide runs both in every iteration and reports their ratio. World building and
// teardown stay outside the measured time in all three.
constexpr int kSteps = 1000;
// Used both as the frame time and in the distance moved per step, so the engine side relies on one
// physics step per frame.
constexpr float kStep = 0.02f;
constexpr int kSegments = 11, kVehicles = 60, kFollowers = 15, kCoins = 300;
// In 1,000 steps the player covers 20 * 0.02 * 1000 = 400 units. The road runs from z = -20 to
// 420, so it stays under the player to the end.
constexpr float kSegmentLength = 40, kVehicleSpeed = 10, kPlayerSpeed = 20;
const vec3 kVehicleSize(2, 1.5f, 4);
const vec3 kRoadSize(24, 1, kSegmentLength);

// A road box is 1 high, so a centre at -0.5 puts its surface at y = 0; the other heights build on
// that.
vec3 RoadPos(int i) { return {0, -0.5f, float(i) * kSegmentLength}; }
// Five lanes 4 apart, rows 27 apart, and a stagger of 0, 5 or 10 within a row. Vehicle 7 is in
// lane 2, row 1, stagger 1: x = 0, z = 20 + 27 + 5 = 52. A height of 0.75 is half the vehicle, so
// it rests on the road.
vec3 VehiclePos(int i) { return {float(i % 5) * 4 - 8, 0.75f, 20 + float(i / 5) * 27 + float(i % 3) * 5}; }
// Rows go back from z = -8, so the followers start behind the player at z = 0.
vec3 FollowerPos(int i) { return {float(i % 5) * 4 - 8, 1.0f, -8 - float(i / 5) * 4}; }
vec3 CoinPos(int i) { return {float(i % 5) * 4 - 8, 1.5f, 10 + float(i / 5) * 7}; }

// --- engine ----------------------------------------------------------------------------

struct Counts {
  // Held by the caller and reached by pointer, so the counts add up over the worlds of all
  // iterations.
  long contacts = 0, triggers = 0;
};

struct Driver : Component {
  float speed = kVehicleSpeed;
  bool lookAhead = false;
  Counts* counts = nullptr;
  RigidBody* rb = nullptr;
  void OnStart() override { rb = gameObject()->GetComponent<RigidBody>(); }
  void OnPhysicsStep() override {
    // 10 * 0.02 = 0.2 units forward each step, the same as the bare side adds by hand.
    rb->MovePosition(rb->Position() + vec3(0, 0, speed * kStep));
    if (lookAhead) {
      RaycastHit hit;
      // The hit is not used; this keeps the compiler from dropping the ray cast.
      benchmark::DoNotOptimize(
          PhysicsWorld::Current().Raycast(rb->Position() + vec3(0, 0.5f, 0), kForward, 10, hit));
    }
  }
  void OnContactEnter(const Contact&) override { ++counts->contacts; }
  void OnTriggerEnter(Collider&) override { ++counts->triggers; }
};

struct Follower : Component {
  // Moves the transform and not the body, so the engine has to carry the change over to physics,
  // which is part of the cost being measured.
  void OnPhysicsStep() override { transform().Translate(vec3(0, 0, kPlayerSpeed * kStep)); }
};

struct Runner : Component {
  RigidBody* rb = nullptr;
  Counts* counts = nullptr;
  void OnStart() override { rb = gameObject()->GetComponent<RigidBody>(); }
  // Set again each step, so contacts with slower vehicles cannot hold the player back for long.
  void OnPhysicsStep() override { rb->SetVelocity(vec3(0, 0, kPlayerSpeed)); }
};

struct Part : Component {
  Counts* counts = nullptr;
  void OnContactEnter(const Contact&) override { ++counts->contacts; }
  void OnTriggerEnter(Collider&) override { ++counts->triggers; }
};

constexpr int kRoadLayer = 8, kVehicleLayer = 9, kCoinLayer = 10, kFollowerLayer = 11;

void BuildEngineScene(World& w, Counts& counts, bool lookAhead, bool tuned = false) {
  PhysicsWorld& physics = w.GetSystem<PhysicsWorld>();
  physics.SetGravity({0, -40, 0});
  // The layer pairs, solver passes and masks must match the tuned branches of Bare, or the two
  // sides no longer do the same work.
  if (tuned) {
    physics.SetLayerCollision(kVehicleLayer, kCoinLayer, false);
    physics.SetLayerCollision(kFollowerLayer, kCoinLayer, false);
    physics.SetLayerCollision(kFollowerLayer, kRoadLayer, false);
    physics.SetSolverIterations(4);
  }
  // Untuned runs leave every object on its default layer, so the layer numbers have no effect
  // there.
  const auto layer = [&](GameObject* go, int l) {
    if (tuned) go->SetLayer(l);
  };
  for (int i = 0; i < kSegments; ++i) {
    GameObject* seg = w.CreateObject("segment");
    layer(seg, kRoadLayer);
    seg->transform().SetPosition(RoadPos(i));
    // No RigidBody is added, so the segment is a static collider; the coins below are made the
    // same way.
    seg->AddComponent<BoxCollider>(kRoadSize);
  }
  for (int i = 0; i < kVehicles; ++i) {
    GameObject* car = w.CreateObject("car");
    layer(car, kVehicleLayer);
    car->transform().SetPosition(VehiclePos(i));
    car->AddComponent<BoxCollider>(kVehicleSize);
    auto* rb = car->AddComponent<RigidBody>();
    rb->SetConstraints(Constraints::FreezeRotation);
    auto* d = car->AddComponent<Driver>();
    d->counts = &counts;
    d->lookAhead = lookAhead;
  }
  for (int i = 0; i < kFollowers; ++i) {
    GameObject* f = w.CreateObject("follower");
    layer(f, kFollowerLayer);
    f->transform().SetPosition(FollowerPos(i));
    f->AddComponent<CapsuleCollider>(0.5f, 2.0f);
    f->AddComponent<RigidBody>()->SetConstraints(Constraints::FreezeRotation);
    f->AddComponent<Follower>();
  }
  for (int i = 0; i < kCoins; ++i) {
    GameObject* coin = w.CreateObject("coin");
    layer(coin, kCoinLayer);
    coin->transform().SetPosition(CoinPos(i));
    coin->AddComponent<SphereCollider>(0.5f)->SetTrigger(true);
  }
  GameObject* player = w.CreateObject("player");
  player->transform().SetPosition({0, 0, 0});
  auto* rb = player->AddComponent<RigidBody>();
  // X and Y are frozen, so gravity cannot pull the player down and only its forward speed moves
  // it. The bare side does this with a linear factor of (0, 0, 1).
  rb->SetConstraints(Constraints::FreezePositionX | Constraints::FreezePositionY | Constraints::FreezeRotation);
  player->AddComponent<Runner>()->counts = &counts;
  GameObject* model = w.CreateObject("model", player);
  GameObject* part = w.CreateObject("part", model);
  // The collider sits two levels below the body. A box 2 high centred at y = 1 has its feet on the
  // road and reaches the coins at 1.5.
  part->transform().SetLocalPosition({0, 1, 0});
  part->AddComponent<BoxCollider>(vec3(1, 2, 1));
  part->AddComponent<Part>()->counts = &counts;
}

void EngineRun(benchmark::State& state, bool lookAhead) {
  Counts counts;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<World>();
    BuildEngineScene(*w, counts, lookAhead);
    w->Frame(0);  // starts and registers everything
    // Brings physics up to date with the placed transforms before the clock starts, so the first
    // timed step does not pay for it.
    w->GetSystem<PhysicsWorld>().SyncTransforms();
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) w->Frame(kStep);
    // Stopped before the reset, so tearing down several hundred objects is not charged to the
    // steps.
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  // Steps per second, inverted, reads as seconds per step; the thousand base sets the unit
  // prefixes.
  state.counters["per_step"] = benchmark::Counter(double(kSteps) * double(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                 benchmark::Counter::OneK::kIs1000);
  // The counts run over all iterations, so dividing gives the figure for one run of 1,000 steps.
  state.counters["contacts"] = double(counts.contacts) / double(state.iterations());
  state.counters["triggers"] = double(counts.triggers) / double(state.iterations());
}

// --- bare Bullet -----------------------------------------------------------------------

struct Bare {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // The world keeps pointers to the four objects above, so they must be declared before it: they
  // are then built first and destroyed after it.
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  // Bullet boxes take half sizes, hence the division; the engine's collider is given the full
  // size.
  btBoxShape road{btVector3(kRoadSize.x / 2, kRoadSize.y / 2, kRoadSize.z / 2)};
  btBoxShape vehicle{btVector3(kVehicleSize.x / 2, kVehicleSize.y / 2, kVehicleSize.z / 2)};
  // Bullet's capsule height leaves out the round ends: 1.0 plus two radii of 0.5 is the engine
  // capsule's full height of 2.0.
  btCapsuleShape capsule{0.5f, 1.0f};
  btSphereShape coin{0.5f};
  btBoxShape part{btVector3(0.5f, 1, 0.5f)};
  btCompoundShape playerShape{true, 1};
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> vehicles, followers;
  std::unique_ptr<btRigidBody> player;

  static btTransform At(vec3 p) { return btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)); }

  // Groups of the tuned world, beside Bullet's own static bit.
  static constexpr int kRoadG = 64, kVehicleG = 128, kCoinG = 256, kFollowerG = 512, kPlayerG = 1024;
  // Set in the constructor's initializer list, before any body is added, because AddStatic and
  // AddBody choose filters and flags by it.
  bool tuned = false;

  // A ray that skips the body casting it and, like the game's, sees every group.
  struct SkipSelf : btCollisionWorld::ClosestRayResultCallback {
    SkipSelf(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self(self) {
      // A ray starts out in Bullet's default group, which the tuned masks of road, vehicles,
      // followers and coins do not contain. Bullet wants both sides to accept each other, so
      // without this the ray would pass through all of them.
      m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      // The ray begins inside the caster's own box, so the caster is ruled out first; the base
      // check still applies the group and mask.
      return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* self;
  };

  void AddStatic(btCollisionShape* s, vec3 p, bool trigger, int group, int mask) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(s);
    // Placed before being added, since Bullet works out the broadphase box from the transform at
    // that moment.
    o->setWorldTransform(At(p));
    // Without contact response a coin still reports overlaps but pushes nothing.
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    // Asleep from the start: with forced box updates turned off in the constructor, Bullet skips
    // sleeping objects when it refreshes bounding boxes each step.
    o->forceActivationState(ISLAND_SLEEPING);
    // The static bit is kept beside the group. In the untuned world the mask is everything except
    // static, so road and coins are never paired with each other.
    if (tuned) world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter | group, mask);
    else
      world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    statics.push_back(std::move(o));
  }

  std::unique_ptr<btRigidBody> AddBody(btCollisionShape* s, vec3 p, int group, int mask) {
    btVector3 inertia;
    s->calculateLocalInertia(1, inertia);
    // Mass 1 and no motion state, so Bullet neither reads nor writes a transform elsewhere and the
    // position is set by hand below.
    auto b = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, s, inertia));
    b->setWorldTransform(At(p));
    b->setInterpolationWorldTransform(At(p));
    // Never put to sleep, so every moving body costs the same in the last step as in the first.
    b->setActivationState(DISABLE_DEACTIVATION);
    // No rotation, as FreezeRotation does on the engine side.
    b->setAngularFactor(0);
    if (tuned) {
      // Bullet turns this gyroscopic term on by default; bodies that cannot turn have no use for
      // it.
      b->setFlags(b->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
      world.addRigidBody(b.get(), group, mask);
    } else {
      world.addRigidBody(b.get());
    }
    return b;
  }

  explicit Bare(bool tuned = false) : tuned(tuned) {
    world.setForceUpdateAllAabbs(false);
    world.setGravity(btVector3(0, -40, 0));
    // Bullet's default is ten passes; four matches the engine's tuned setting.
    if (tuned) world.getSolverInfo().m_numIterations = 4;
    const int all = btBroadphaseProxy::AllFilter;
    for (int i = 0; i < kSegments; ++i) AddStatic(&road, RoadPos(i), false, kRoadG, kVehicleG | kPlayerG);
    for (int i = 0; i < kVehicles; ++i)
      vehicles.push_back(AddBody(&vehicle, VehiclePos(i), kVehicleG, kRoadG | kVehicleG | kFollowerG | kPlayerG));
    for (int i = 0; i < kFollowers; ++i)
      followers.push_back(AddBody(&capsule, FollowerPos(i), kFollowerG, kVehicleG | kFollowerG | kPlayerG));
    // Coins accept the player alone. A pair needs both masks to agree, so the vehicle and follower
    // masks leave coins out as well.
    for (int i = 0; i < kCoins; ++i) AddStatic(&coin, CoinPos(i), true, kCoinG, kPlayerG);
    playerShape.addChildShape(At({0, 1, 0}), &part);
    player = AddBody(&playerShape, {0, 0, 0}, kPlayerG, all);
    // Movement along z only, which also cancels gravity for the player.
    player->setLinearFactor(btVector3(0, 0, 1));
  }

  // Does by hand what Driver, Follower and Runner do in their physics hooks, then advances the
  // world once.
  void Step(bool lookAhead) {
    for (auto& v : vehicles) {
      btTransform t = v->getWorldTransform();
      t.getOrigin() += btVector3(0, 0, kVehicleSpeed * kStep);
      v->setWorldTransform(t);
      // The interpolation transform is set along with the real one so that the two do not disagree
      // after the jump.
      v->setInterpolationWorldTransform(t);
      // Rays find candidates through the broadphase, so the box must follow the vehicle now;
      // otherwise rays cast later in this loop would look for it at its old place.
      world.updateSingleAabb(v.get());
      if (lookAhead) {
        const btVector3 from = t.getOrigin() + btVector3(0, 0.5f, 0);
        const btVector3 to = from + btVector3(0, 0, 10);
        if (tuned) {
          SkipSelf cb(from, to, v.get());
          world.rayTest(from, to, cb);
          benchmark::DoNotOptimize(cb.hasHit());
        } else {
          btCollisionWorld::ClosestRayResultCallback cb(from, to);
          world.rayTest(from, to, cb);
          benchmark::DoNotOptimize(cb.hasHit());
        }
      }
    }
    for (auto& f : followers) {
      btTransform t = f->getWorldTransform();
      t.getOrigin() += btVector3(0, 0, kPlayerSpeed * kStep);
      f->setWorldTransform(t);
      f->setInterpolationWorldTransform(t);
      world.updateSingleAabb(f.get());
    }
    player->setLinearVelocity(btVector3(0, 0, kPlayerSpeed));
    // With zero substeps Bullet advances once by exactly the time given, with no accumulator that
    // could skip or double a step.
    world.stepSimulation(kStep, 0, kStep);
  }
};

void BareRun(benchmark::State& state, bool lookAhead) {
  for (auto _ : state) {
    state.PauseTiming();
    auto bare = std::make_unique<Bare>();
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) bare->Step(lookAhead);
    state.PauseTiming();
    bare.reset();
    state.ResumeTiming();
  }
  state.counters["per_step"] = benchmark::Counter(double(kSteps) * double(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                 benchmark::Counter::OneK::kIs1000);
}

// Both runs in turn inside every iteration, so that a busy machine slows both alike;
// reports each one's time per step and their ratio.
void SideBySide(benchmark::State& state, bool lookAhead, bool tuned = false) {
  using Clock = std::chrono::steady_clock;
  double engine = 0, bare = 0;
  Counts counts;
  for (auto _ : state) {
    auto w = std::make_unique<World>();
    BuildEngineScene(*w, counts, lookAhead, tuned);
    // The same untimed start-up as in EngineRun: a frame of zero length, then the transform sync.
    w->Frame(0);
    w->GetSystem<PhysicsWorld>().SyncTransforms();
    auto t0 = Clock::now();
    for (int i = 0; i < kSteps; ++i) w->Frame(kStep);
    auto t1 = Clock::now();
    // The engine world is gone before the bare one is built, so the two never share memory or
    // cache during a timed loop.
    w.reset();
    auto b = std::make_unique<Bare>(tuned);
    auto t2 = Clock::now();
    for (int i = 0; i < kSteps; ++i) b->Step(lookAhead);
    auto t3 = Clock::now();
    b.reset();
    engine += std::chrono::duration<double, std::micro>(t1 - t0).count();
    bare += std::chrono::duration<double, std::micro>(t3 - t2).count();
    // Only the two stepping loops are reported, in seconds. The benchmarks using this function
    // must be registered with UseManualTime, or this value is ignored and building the worlds is
    // counted.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0 + t3 - t2).count());
  }
  const double steps = double(kSteps) * double(state.iterations());
  state.counters["engine_us_per_step"] = engine / steps;
  state.counters["bare_us_per_step"] = bare / steps;
  // Above 1 the engine is the slower side: 300 us against 200 us per step gives 1.5.
  state.counters["ratio"] = engine / bare;
}

void BM_SideBySide(benchmark::State& s) { SideBySide(s, false); }
void BM_SideBySideWithLookAheadRays(benchmark::State& s) { SideBySide(s, true); }
void BM_SideBySideTuned(benchmark::State& s) { SideBySide(s, false, true); }
void BM_SideBySideTunedWithLookAheadRays(benchmark::State& s) { SideBySide(s, true, true); }
void BM_Engine1000Steps(benchmark::State& s) { EngineRun(s, false); }
void BM_BareBullet1000Steps(benchmark::State& s) { BareRun(s, false); }
void BM_EngineWithLookAheadRays(benchmark::State& s) { EngineRun(s, true); }
void BM_BareBulletWithLookAheadRays(benchmark::State& s) { BareRun(s, true); }

}  // namespace

// The minimum time is measured against the manually reported time, so the run lasts longer than 4
// s on the wall clock.
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(4.0);
BENCHMARK(BM_SideBySideTuned)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(4.0);
BENCHMARK(BM_SideBySideTunedWithLookAheadRays)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(4.0);
BENCHMARK(BM_SideBySideWithLookAheadRays)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(4.0);
BENCHMARK(BM_Engine1000Steps)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareBullet1000Steps)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EngineWithLookAheadRays)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareBulletWithLookAheadRays)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
