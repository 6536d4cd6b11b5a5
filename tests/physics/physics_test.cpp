/*
 * Drives the physics world through the public object API and checks what game code can observe:
 * contact and trigger calls, poses, velocities and query hits. Scene owns a World with gravity of
 * -40 and builds boxes in it, and the PhysicsTest fixture hands that to its tests; tests that loop
 * over a table of cases build a new World per case, so nothing leaks from one case to the next.
 * Control runs through World::Frame with a fixed time step, after which the tests read transforms
 * and bodies back or look at what each Recorder wrote down. Expected numbers are mostly worked out
 * by hand from speed, step count and box sizes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics.h"

using namespace eng;

namespace {

// Seconds per frame. Under the usual gravity of 40 a falling body gains 40 * 0.02 = 0.8 of speed
// each step, and a speed of 10 covers 0.2 units.
constexpr float kStep = 0.02f;

// Writes down every contact and trigger call its object receives.
struct Recorder : Component {
  // Names of the other objects in order of arrival. Repeats are kept, so comparing with a one-name
  // list also proves that no second enter came.
  std::vector<std::string> contacts, triggers;
  // Overwritten by each contact, so it describes the newest one only.
  Contact last;
  // Optional hooks, left empty by default. They run after the name has been stored, so a hook may
  // change or destroy its own object and the record is already complete.
  std::function<void(Recorder&, const Contact&)> onContact;
  std::function<void(Recorder&, Collider&)> onTrigger;
  void OnContactEnter(const Contact& c) override {
    contacts.push_back(c.gameObject->Name());
    last = c;
    if (onContact) onContact(*this, c);
  }
  void OnTriggerEnter(Collider& other) override {
    triggers.push_back(other.gameObject()->Name());
    if (onTrigger) onTrigger(*this, other);
  }
};

// A world with gravity as the game sets it, and quick ways to fill it.
struct Scene {
  // Binding the reference here relies on world being declared before physics, since members are
  // built in order of declaration.
  Scene() : physics(world.GetSystem<PhysicsWorld>()) { physics.SetGravity({0, -40, 0}); }

  // One frame of exactly one physics step.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world.Frame(kStep);
  }

  // A box with no body of its own, which the simulation treats as fixed. The Recorder is added to
  // everything made here, so Rec() works on floors and coins as well.
  GameObject* Static(const std::string& name, vec3 pos, vec3 size, bool trigger = false) {
    GameObject* go = world.CreateObject(name);
    go->transform().SetPosition(pos);
    go->AddComponent<BoxCollider>(size)->SetTrigger(trigger);
    go->AddComponent<Recorder>();
    return go;
  }

  // Built on Static, so the collider is there before the body is added;
  // BodyAddedAfterItsCollidersTakesThemOver covers the same order with steps in between.
  GameObject* Body(const std::string& name, vec3 pos, vec3 size = vec3(1), float mass = 1) {
    GameObject* go = Static(name, pos, size);
    go->AddComponent<RigidBody>()->SetMass(mass);
    return go;
  }

  // Both helpers dereference the lookup at once, so the object must carry the component. Objects
  // made directly with CreateObject have neither until a test adds them.
  static Recorder& Rec(GameObject* go) { return *go->GetComponent<Recorder>(); }
  static RigidBody& Rb(GameObject* go) { return *go->GetComponent<RigidBody>(); }

  // Must stay above physics, which refers to a system living inside it.
  World world;
  PhysicsWorld& physics;
};

// The test framework builds a new fixture for each test, so every TEST_F starts with an empty
// world and the default gravity, even after another test has changed it.
class PhysicsTest : public ::testing::Test, protected Scene {};

// --- contacts ------------------------------------------------------------------------------

struct EnterCase {
  // One meeting of objects a and b. bHasBody decides more than the body: without one, b becomes a
  // 20 by 20 floor and gravity is switched on so that a falls to it.
  const char* name;
  vec3 aPos, aVel;
  bool aKinematic;
  vec3 bPos, bVel;
  bool bHasBody;
};

// Runs each pair for 60 frames, long enough to meet and stay or drift, then separates them and
// brings them together again. Exactly one enter per side is expected for each meeting.
TEST(Physics, ContactEnterOncePerPairUntilSeparated) {
  const EnterCase cases[] = {
      {"falls onto static floor", {0, 2, 0}, {0, 0, 0}, false, {0, 0, 0}, {0, 0, 0}, false},
      {"two bodies meet head on", {-3, 10, 0}, {10, 0, 0}, false, {3, 10, 0}, {-10, 0, 0}, true},
      {"kinematic sweeps into a body", {-3, 10, 0}, {10, 0, 0}, true, {0, 10, 0}, {0, 0, 0}, true},
  };
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    auto& ph = w.GetSystem<PhysicsWorld>();
    ph.SetGravity(vec3(0));
    GameObject* a = w.CreateObject("a");
    a->transform().SetPosition(c.aPos);
    a->AddComponent<BoxCollider>();
    auto* ra = a->AddComponent<Recorder>();
    auto* ba = a->AddComponent<RigidBody>();
    ba->SetKinematic(c.aKinematic);
    ba->SetUseGravity(false);
    GameObject* b = w.CreateObject("b");
    b->transform().SetPosition(c.bPos);
    b->AddComponent<BoxCollider>(c.bHasBody ? vec3(1) : vec3(20, 1, 20));
    auto* rbb = b->AddComponent<Recorder>();
    RigidBody* bb = c.bHasBody ? b->AddComponent<RigidBody>() : nullptr;
    if (bb) bb->SetUseGravity(false);
    // Only the floor case needs gravity; the other two meet through their own motion at y 10 and
    // would drop away from each other's path with it.
    if (!c.bHasBody) {
      ph.SetGravity({0, -40, 0});
      ba->SetUseGravity(true);
    }
    for (int i = 0; i < 60; ++i) {
      // The kinematic body is carried rather than given a velocity: 15 moves of 0.2 take it from x
      // -3 to x 0, right into b, and then it is told to stay.
      if (c.aKinematic) ba->MovePosition(ba->Position() + vec3(0.2f, 0, 0) * (i < 15 ? 1.0f : 0.0f));
      else if (i == 0) ba->SetVelocity(c.aVel);
      if (bb && i == 0) bb->SetVelocity(c.bVel);
      w.Frame(kStep);
    }
    ASSERT_EQ(ra->contacts, std::vector<std::string>{"b"});
    ASSERT_EQ(rbb->contacts, std::vector<std::string>{"a"});
    // The normal a receives points from b toward a.
    EXPECT_GT(glm::dot(ra->last.normal, a->transform().Position() - b->transform().Position()), 0.0f);
    EXPECT_EQ(ra->last.collider, b->GetComponent<Collider>());
    // For the floor case bb is null, so this also checks that a collider without a body is
    // reported with a null body.
    EXPECT_EQ(ra->last.body, bb);
    EXPECT_EQ(ra->last.thisCollider, a->GetComponent<Collider>());
    // The normal points toward a, so a negative product means a was approaching b. Below -1 shows
    // that the speed is the one from before the impact, not the one left after it.
    if (!c.aKinematic) {
      EXPECT_LT(glm::dot(ra->last.relativeVelocity, ra->last.normal), -1.0f) << "closing in as they met";
    }

    // Pulled well apart, then put back: a second enter.
    const vec3 keep = b->transform().Position();
    // The pair has to be seen apart by the simulation before it can enter again, hence frames are
    // run here before b returns.
    b->transform().SetPosition(keep + vec3(0, 100, 0));
    w.Frame(kStep);
    w.Frame(kStep);
    if (bb) bb->SetVelocity(vec3(0));
    ba->SetKinematic(false);
    // Both boxes are 1 high, so centres 1.2 apart leave a gap of 0.2. The second meeting is thus a
    // real fall and not an overlap from the start.
    a->transform().SetPosition(keep + vec3(0, 1.2f, 0));
    ba->SetUseGravity(true);
    ph.SetGravity({0, -40, 0});
    b->transform().SetPosition(keep);
    // Holds b in place so that a lands on it instead of knocking it away.
    if (bb) bb->SetKinematic(true);
    for (int i = 0; i < 30; ++i) w.Frame(kStep);
    // The list still holds the first meeting, so two entries mean one new enter.
    EXPECT_EQ(ra->contacts.size(), 2u);
    EXPECT_EQ(rbb->contacts.size(), 2u);
    EXPECT_TRUE(ra->triggers.empty());
  }
}

// With gravity off the runner keeps the coin's height and goes straight through it: 100 steps at
// speed 10 are 20 units, and the coin sits at z 5. Both the final speed and the final place would
// show any push.
TEST_F(PhysicsTest, TriggerEnterReachesBothSidesAndPushesNothing) {
  GameObject* coin = Static("coin", {0, 1, 5}, vec3(1), true);
  GameObject* runner = Body("runner", {0, 1, 0});
  Rb(runner).SetUseGravity(false);
  Rb(runner).SetVelocity({0, 0, 10});
  Step(100);
  EXPECT_EQ(Rec(runner).triggers, std::vector<std::string>{"coin"});
  EXPECT_EQ(Rec(coin).triggers, std::vector<std::string>{"runner"});
  EXPECT_TRUE(Rec(runner).contacts.empty());
  EXPECT_TRUE(Rec(coin).contacts.empty());
  EXPECT_NEAR(Rb(runner).Velocity().z, 10.0f, 1e-4f);
  EXPECT_NEAR(runner->transform().Position().z, 20.0f, 1e-3f);
}

TEST_F(PhysicsTest, ColliderTurnedTriggerInCallbackPassesThroughFromNextStep) {
  Static("floor", {0, -0.5f, 0}, {20, 1, 20});
  GameObject* car = Body("car", {0, 3, 0});
  float yAtContact = 0;
  int triggersAfter = 0;
  // Runs inside the landing step. The change to a trigger must not cut the collider off from its
  // body, nor cancel the step that is being worked on.
  Rec(car).onContact = [&](Recorder& r, const Contact&) {
    r.gameObject()->GetComponent<Collider>()->SetTrigger(true);
    // Still solid for what is left of this step.
    EXPECT_FALSE(r.gameObject()->GetComponent<Collider>()->AttachedRigidBody() == nullptr);
    yAtContact = r.transform().Position().y;
  };
  Rec(car).onTrigger = [&](Recorder&, Collider&) { ++triggersAfter; };
  // The 2.5 unit drop takes about 0.35 of these 1.6 seconds, which leaves ample time to sink far
  // below -5 once the floor no longer holds the car.
  Step(80);
  ASSERT_EQ(Rec(car).contacts.size(), 1u);
  EXPECT_GT(yAtContact, 0.0f);
  EXPECT_LT(car->transform().Position().y, -5.0f) << "a trigger body falls through the floor";
  EXPECT_EQ(triggersAfter, 1) << "touching as a trigger is a new, single enter";
}

// One body on the player, colliders two levels below it. Calls must reach the object that owns the
// touching collider, not the one that owns the body, and moving a child's transform must move its
// shape.
TEST_F(PhysicsTest, ChildCollidersFollowAnimatedChildAndReportToIt) {
  GameObject* wall = Static("wall", {0, 0, 6}, {20, 20, 1});
  GameObject* player = world.CreateObject("player");
  auto* body = player->AddComponent<RigidBody>();
  body->SetUseGravity(false);
  body->SetKinematic(true);
  auto* parentRec = player->AddComponent<Recorder>();
  GameObject* model = world.CreateObject("model", player);
  // A second part, first in the body's shape, that never touches anything.
  GameObject* hand = world.CreateObject("hand", model);
  // Out of the way of both the pick-up and the wall. Because it is a separate part of the same
  // body, its empty records show that touches are not credited to the wrong collider.
  hand->transform().SetLocalPosition({-5, 0, -3});
  hand->AddComponent<BoxCollider>(vec3(1));
  auto* handRec = hand->AddComponent<Recorder>();
  GameObject* part = world.CreateObject("part", model);
  part->AddComponent<SphereCollider>(0.5f);
  auto* partRec = part->AddComponent<Recorder>();
  GameObject* pickup = Static("pickup", {0, 3, 0}, vec3(1), true);
  Step();
  EXPECT_EQ(part->GetComponent<Collider>()->AttachedRigidBody(), body);

  // An animation lifts the part into the pick-up, then swings it into the wall.
  for (int i = 1; i <= 10; ++i) {
    // Rises by 0.3 a step to y 3, the centre of the pick-up.
    part->transform().SetLocalPosition({0, 0.3f * float(i), 0});
    Step();
  }
  vec3 lo, hi;
  part->GetComponent<Collider>()->Bounds(lo, hi);
  // The middle of the bounds is the sphere's centre, so the shape has followed the transform and
  // not stayed where it was first added.
  EXPECT_NEAR((lo.y + hi.y) * 0.5f, 3.0f, 1e-4f);
  EXPECT_EQ(partRec->triggers, std::vector<std::string>{"pickup"});
  EXPECT_TRUE(parentRec->triggers.empty());
  EXPECT_EQ(Rec(pickup).triggers, std::vector<std::string>{"part"});
  RaycastHit hit;
  // The pick-up surrounds the part and its near face is at the same z of -0.5, so triggers are
  // left out to make the part the only possible answer.
  ASSERT_TRUE(physics.Raycast({0, 3, -10}, {0, 0, 1}, 20, hit, QueryTriggers::Ignore));
  EXPECT_EQ(hit.gameObject(), part);
  ASSERT_TRUE(physics.SphereCast(0.25f, {-5, 0, -10}, {0, 0, 1}, 20, hit));
  EXPECT_EQ(hit.gameObject(), hand);
  // From z -10 to the hand's centre at -3 is 7; taking off half the box, 0.5, and the cast
  // sphere's radius, 0.25, leaves 6.25.
  EXPECT_NEAR(hit.distance, 10 - 3 - 0.5f - 0.25f, 1e-2f);

  // A kinematic body's child against a static wall reports nothing solid; make it dynamic.
  body->SetKinematic(false);
  for (int i = 1; i <= 10; ++i) {
    // The wall's near face is at z 5.5. At step 8 the sphere's front is at 4.8 + 0.5 = 5.3, still
    // short of it; step 9 puts it at 5.9 and makes the contact.
    part->transform().SetLocalPosition({0, 3, 0.6f * float(i)});
    Step();
  }
  EXPECT_EQ(partRec->contacts, std::vector<std::string>{"wall"});
  EXPECT_TRUE(parentRec->contacts.empty());
  EXPECT_EQ(Rec(wall).contacts, std::vector<std::string>{"part"});
  EXPECT_TRUE(handRec->contacts.empty());
  EXPECT_TRUE(handRec->triggers.empty());
}

// Two recorders sit on one object, and the first destroys that object in its call. The second must
// then stay silent, both for the deferred and for the immediate way of destroying.
TEST(Physics, DestroyedInCallbackGetsNoFurtherCalls) {
  struct Case {
    const char* name;
    bool immediate;
  };
  for (const Case& c : {Case{"deferred", false}, Case{"immediate", true}}) {
    SCOPED_TRACE(c.name);
    World w;
    w.GetSystem<PhysicsWorld>().SetGravity({0, -40, 0});
    GameObject* floor = w.CreateObject("floor");
    floor->AddComponent<BoxCollider>(vec3(20, 1, 20));
    GameObject* other = w.CreateObject("other");
    other->transform().SetPosition({4, 0.5f, 0});
    other->AddComponent<BoxCollider>(vec3(1));
    // Two boxes land on the floor and on "other" in the same step.
    GameObject* car = w.CreateObject("car");
    car->transform().SetPosition({0, 1.6f, 0});
    car->AddComponent<BoxCollider>(vec3(1));
    car->AddComponent<BoxCollider>(vec3(1), vec3(4, 1, 0));
    car->AddComponent<RigidBody>();
    int calls = 0;
    auto* first = car->AddComponent<Recorder>();
    auto* second = car->AddComponent<Recorder>();
    // The hook destroys the object whose callback is still running, so whoever delivers contacts
    // has to cope with the recorders and the body vanishing under it.
    first->onContact = [&](Recorder& r, const Contact&) {
      ++calls;
      if (c.immediate) w.DestroyImmediate(r.gameObject());
      else w.Destroy(r.gameObject());
    };
    second->onContact = [&](Recorder&, const Contact&) { ++calls; };
    for (int i = 0; i < 40; ++i) w.Frame(kStep);
    EXPECT_EQ(calls, 1);
    // Destroying the object has to take its body out of the simulation too; the floor and the
    // other box never had one.
    EXPECT_EQ(w.GetSystem<PhysicsWorld>().BodyCount(), 0u);
  }
}

// The magnet is a sphere of radius 1.5 around y 0.5, so it reaches up to 2.0. The coin's underside
// is at 1.7 and the player's top at 1.0: the magnet touches the coin and the player's own box does
// not.
TEST_F(PhysicsTest, TriggerOnABodyRidesAlongAndPushesNothing) {
  GameObject* floor = Static("floor", {0, -0.5f, 0}, {20, 1, 200});
  GameObject* coin = Static("coin", {0, 2.2f, 10}, vec3(1), true);
  GameObject* player = Body("player", {0, 0.5f, 0});
  Rb(player).SetConstraints(Constraints::FreezeRotation | Constraints::FreezePositionY);
  GameObject* magnet = world.CreateObject("magnet", player);
  magnet->AddComponent<SphereCollider>(1.5f)->SetTrigger(true);
  auto* magnetRec = magnet->AddComponent<Recorder>();
  for (int i = 0; i < 100; ++i) {
    // Set anew before each step, so that rubbing on the floor cannot add up to a shortfall in the
    // final z.
    Rb(player).SetVelocity({0, 0, 10});
    Step();
  }
  EXPECT_NEAR(player->transform().Position().z, 20.0f, 1e-3f) << "the coin did not slow it";
  // The magnet reaches below the floor's surface from the start, so the floor comes first and the
  // coin later. The player's name is absent: a body's own colliders do not report each other.
  EXPECT_EQ(magnetRec->triggers, (std::vector<std::string>{"floor", "coin"}));
  EXPECT_EQ(Rec(coin).triggers, std::vector<std::string>{"magnet"});
  EXPECT_EQ(Rec(player).contacts, std::vector<std::string>{"floor"});
  EXPECT_EQ(Rec(floor).triggers, std::vector<std::string>{"magnet"});
  vec3 lo, hi;
  magnet->GetComponent<Collider>()->Bounds(lo, hi);
  EXPECT_NEAR(lo.z + 1.5f, 20.0f, 1e-3f);
}

TEST_F(PhysicsTest, ScaleChangesReshapeColliders) {
  // A squeeze flattens a car's Y scale; its collider shrinks with it.
  GameObject* car = Body("car", {0, 0, 0}, vec3(2, 1, 4));
  Rb(car).SetUseGravity(false);
  GameObject* sign = Static("sign", {10, 0, 0}, vec3(1));
  car->transform().SetLocalScale({100, 100, 80});
  // Size is multiplied by scale: 0.02 * 100 = 2 wide, 0.015 * 100 = 1.5 high and 0.05 * 80 = 4
  // long.
  car->GetComponent<BoxCollider>()->SetSize({0.02f, 0.015f, 0.05f});
  sign->transform().SetLocalScale({2, 2, 2});
  Step();
  vec3 lo, hi;
  car->GetComponent<Collider>()->Bounds(lo, hi);
  EXPECT_NEAR(hi.y - lo.y, 1.5f, 0.05f);
  EXPECT_NEAR(hi.z - lo.z, 4.0f, 0.05f);
  // Only Y changes, so the height becomes 0.015 * 20 = 0.3. The top is then at 0.15, under the ray
  // cast at y 0.5, which would have hit the car at its former height.
  car->transform().SetLocalScale({100, 20, 80});
  Step();
  car->GetComponent<Collider>()->Bounds(lo, hi);
  EXPECT_NEAR(hi.y - lo.y, 0.3f, 0.05f);
  RaycastHit hit;
  EXPECT_FALSE(physics.Raycast({0, 0.5f, -10}, {0, 0, 1}, 20, hit)) << "the flat car is below the ray";
  ASSERT_TRUE(physics.Raycast({10, 5, 0}, {0, -1, 0}, 10, hit));
  // The sign is 1 * 2 = 2 high around y 0, so its top is at 1 and a ray from y 5 travels 4. A
  // collider without a body must follow its scale as well.
  EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
}

TEST_F(PhysicsTest, StaticColliderMovedUnderABodyJoinsIt) {
  GameObject* cart = Body("cart", {0, 20, 0});
  Rb(cart).SetUseGravity(false);
  GameObject* crate = Static("crate", {0, 5, 0}, vec3(1));
  Step();
  ASSERT_EQ(crate->GetComponent<Collider>()->AttachedRigidBody(), nullptr);
  // Changing the parent alone must make the cart's body adopt the crate's collider; no component
  // is added or removed.
  crate->transform().SetParent(&cart->transform());
  crate->transform().SetLocalPosition({2, 0, 0});
  Step(2);
  EXPECT_EQ(crate->GetComponent<Collider>()->AttachedRigidBody(), &Rb(cart));
  Rb(cart).SetVelocity({0, 0, 5});
  Step(10);
  // Equal z shows that the crate rides along, and the next check that the cart really moved: 5 *
  // 10 * 0.02 = 1 unit.
  EXPECT_NEAR(crate->transform().Position().z, cart->transform().Position().z, 1e-4f);
  EXPECT_GT(cart->transform().Position().z, 0.9f);
  RaycastHit hit;
  // The cart spans only x -0.5 to 0.5 and the crate is at x 2, so a hit here proves that the
  // collision shape moved along with the transform.
  ASSERT_TRUE(physics.Raycast(crate->transform().Position() + vec3(0, 5, 0), {0, -1, 0}, 10, hit));
  EXPECT_EQ(hit.gameObject(), crate);
}

TEST_F(PhysicsTest, LosingAChildColliderKeepsTheBodyGoing) {
  // A character swap: the old model goes at the end of the frame, the new one comes in.
  Static("floor", {0, -0.5f, 0}, {20, 1, 200});
  GameObject* player = world.CreateObject("player");
  player->transform().SetPosition({0, 0.5f, 0});
  auto* rb = player->AddComponent<RigidBody>();
  rb->SetConstraints(Constraints::FreezeRotation);
  GameObject* oldModel = world.CreateObject("old", player);
  oldModel->AddComponent<BoxCollider>(vec3(1));
  Step(5);
  // Takes effect at the end of the frame, so for one step both models hang on the player. The body
  // must not lose its support or restart when the first collider goes.
  world.Destroy(oldModel);
  GameObject* newModel = world.CreateObject("new", player);
  newModel->AddComponent<BoxCollider>(vec3(1));
  auto* rec = newModel->AddComponent<Recorder>();
  for (int i = 0; i < 20; ++i) {
    // The vertical speed is passed through unchanged, leaving gravity and the floor to decide the
    // height; writing 0 here would hide a fall.
    rb->SetVelocity({0, rb->Velocity().y, 5});
    Step();
  }
  EXPECT_NEAR(player->transform().Position().y, 0.5f, 0.05f) << "still standing on the floor";
  EXPECT_NEAR(player->transform().Position().z, 20 * 5 * kStep, 0.15f) << "less a little friction";
  EXPECT_EQ(rec->contacts, std::vector<std::string>{"floor"});
}

// --- motion ----------------------------------------------------------------------------

TEST_F(PhysicsTest, AllFrozenButZMovesOnlyAlongZ) {
  Static("ramp", {0, -1, 5}, {20, 1, 2});
  GameObject* go = Body("box", {1, 0.5f, 0});
  RigidBody& rb = Rb(go);
  // Clears a single bit from the full mask, which leaves Z as the one free direction.
  rb.SetConstraints(Constraints::FreezeAll & ~Constraints::FreezePositionZ);
  const quat rot0 = go->transform().Rotation();
  rb.SetVelocity({3, 5, 7});
  rb.SetAngularVelocity({1, 2, 3});
  rb.AddForce({50, 50, 0}, ForceMode::Impulse);
  rb.AddTorque({5, 5, 5}, ForceMode::Impulse);
  Step(50);
  const vec3 p = go->transform().Position();
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.y, 0.5f);
  EXPECT_NEAR(p.z, 7.0f * 50 * kStep, 1e-3f);
  EXPECT_NEAR(Angle(go->transform().Rotation(), rot0), 0.0f, 1e-3f);

  // Released: it falls again.
  rb.SetConstraints(Constraints::None);
  // By now the box is at z 7 and the ramp ends at z 6, so nothing below it stops the fall.
  Step(10);
  EXPECT_LT(go->transform().Position().y, 0.0f);
}

struct PushCase {
  const char* name;
  ForceMode mode;
  vec3 amount;
  float mass;
};

// The worked amounts: an impulse of 200 on mass 2 gives 100; an acceleration of 100 / 0.02 = 5000
// over one step gives 100 whatever the mass; a force of 10000 on mass 2 is 5000 for one step,
// again 100.
TEST(Physics, ForceModesGiveTheExpectedLiftUnderGravity) {
  // Each case is worth a change of velocity of (0, 100, 0) in the first step.
  const PushCase cases[] = {
      {"velocity change", ForceMode::VelocityChange, {0, 100, 0}, 2},
      {"impulse", ForceMode::Impulse, {0, 200, 0}, 2},
      {"acceleration for one step", ForceMode::Acceleration, {0, 100 / kStep, 0}, 3},
      {"force for one step", ForceMode::Force, {0, 2 * 100 / kStep, 0}, 2},
  };
  for (const PushCase& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.GetSystem<PhysicsWorld>().SetGravity({0, -40, 0});
    GameObject* go = w.CreateObject("thrown");
    go->AddComponent<SphereCollider>(0.5f);
    auto* rb = go->AddComponent<RigidBody>();
    rb->SetMass(c.mass);
    w.Frame(kStep);  // in the simulation, at rest, gravity already pulling
    const float y0 = go->transform().Position().y;
    const float v0 = rb->Velocity().y;
    rb->AddForce(c.amount, c.mode);
    const int n = 25;
    for (int i = 0; i < n; ++i) w.Frame(kStep);
    // Semi-implicit Euler: v_k = v0 + 100 - 40 k dt, y += v_k dt.
    float y = y0, v = v0 + 100;
    // Works out the expected path in the same order as the engine, speed first and then position.
    // Starting from v0 of -0.8 the speed ends at 79.2 and the rise is about 44.4, which is why 40
    // is a fitting lower bound below.
    for (int k = 1; k <= n; ++k) {
      v -= 40 * kStep;
      y += v * kStep;
    }
    EXPECT_NEAR(rb->Velocity().y, v, 1e-2f);
    EXPECT_NEAR(go->transform().Position().y, y, 1e-2f);
    EXPECT_GT(go->transform().Position().y, y0 + 40.0f);
  }
}

// A routine that pushes its own object's body, which must be present because the lookup is
// dereferenced unchecked.
struct Pusher : Component {
  RoutineHandle h;
  Routine PushTwice() {
    for (int i = 0; i < 2; ++i) {
      // Waiting before each push places exactly one push in each of two steps. A force counts for
      // one step only, so it has to be added again to go on.
      co_await NextPhysicsStep{};
      GetComponent()->AddForce({0, 0, 50}, ForceMode::Force);
      GetComponent()->AddTorque({0, 10, 0}, ForceMode::Force);
    }
  }
  RigidBody* GetComponent() { return gameObject()->GetComponent<RigidBody>(); }
};

TEST_F(PhysicsTest, ContinuousForceForTwoSteps) {
  physics.SetGravity(vec3(0));
  GameObject* go = Body("car", {0, 0, 0}, vec3(1), 2);
  auto* p = go->AddComponent<Pusher>();
  // Raised so that the spin limit cannot clip the torque and blur the comparison of the spin later
  // on.
  Rb(go).SetMaxAngularVelocity(100);
  Step();
  p->h = p->StartRoutine(p->PushTwice());
  // Three steps more than the routine uses. Speed must be 50 / 2 * 0.02 = 0.5 per push, 1.0 in
  // all, and the further steps must add nothing.
  Step(5);
  // 50 / 2 * dt per step, for two steps only.
  EXPECT_NEAR(Rb(go).Velocity().z, 2 * 25 * kStep, 1e-5f);
  EXPECT_GT(Rb(go).AngularVelocity().y, 0.0f);
  // Kept to show that the spin neither grows nor fades once the torque has stopped.
  const float w = Rb(go).AngularVelocity().y;
  Step(5);
  EXPECT_NEAR(Rb(go).Velocity().z, 2 * 25 * kStep, 1e-5f);
  EXPECT_NEAR(Rb(go).AngularVelocity().y, w, 1e-5f);
}

TEST_F(PhysicsTest, MaxAngularVelocityLimitsSpin) {
  physics.SetGravity(vec3(0));
  GameObject* go = Body("spinner", {0, 0, 0});
  Rb(go).SetMaxAngularVelocity(25);
  // Asks for a spin of 1000 at once, forty times the limit, and must be cut to 25 in length.
  Rb(go).AddTorque({0, 1000, 0}, ForceMode::VelocityChange);
  Step(3);
  EXPECT_NEAR(glm::length(Rb(go).AngularVelocity()), 25.0f, 1e-3f);
}

TEST_F(PhysicsTest, TransformWrittenByGameCodeIsTakenAtTheNextStep) {
  // A lane change writes x every frame while the body runs forward on its velocity.
  GameObject* go = Body("player", {0, 1, 0});
  Rb(go).SetUseGravity(false);
  for (int i = 1; i <= 10; ++i) {
    Rb(go).SetVelocity({0, 0, 10});
    // The position is read back first, so the write changes x and keeps the z the simulation has
    // reached. Writing z from a stale copy would undo the forward motion.
    vec3 p = go->transform().Position();
    p.x = 0.4f * float(i);
    go->transform().SetPosition(p);
    Step();
  }
  EXPECT_NEAR(go->transform().Position().x, 4.0f, 1e-5f);
  EXPECT_NEAR(go->transform().Position().z, 10 * 10 * kStep, 1e-4f);
  EXPECT_NEAR(Rb(go).Velocity().z, 10.0f, 1e-5f);
}

// The same drive for both kinds of body: 100 moves of 0.2 are 20 units, with a box in the way at z
// 5.
TEST(Physics, MovePositionDrivesBodiesAndStillReportsContacts) {
  struct Case {
    const char* name;
    bool kinematic;
  };
  for (const Case& c : {Case{"dynamic", false}, Case{"kinematic", true}}) {
    SCOPED_TRACE(c.name);
    World w;
    w.GetSystem<PhysicsWorld>().SetGravity({0, -40, 0});
    GameObject* road = w.CreateObject("road");
    road->transform().SetPosition({0, -0.5f, 0});
    road->AddComponent<BoxCollider>(vec3(10, 1, 100));
    GameObject* car = w.CreateObject("car");
    car->transform().SetPosition({0, 0.5f, 0});
    car->AddComponent<BoxCollider>(vec3(1));
    auto* rb = car->AddComponent<RigidBody>();
    rb->SetKinematic(c.kinematic);
    // Keeps the shoving from turning the car. It does not block MoveRotation, as the yaw at the
    // end shows.
    rb->SetConstraints(Constraints::FreezeRotation);
    GameObject* box = w.CreateObject("box");
    box->transform().SetPosition({0, 0.5f, 5});
    box->AddComponent<BoxCollider>(vec3(1));
    box->AddComponent<RigidBody>();
    auto* rec = car->AddComponent<Recorder>();
    for (int i = 0; i < 100; ++i) {
      rb->MovePosition(rb->Position() + vec3(0, 0, 10 * kStep));
      w.Frame(kStep);
    }
    // A kinematic car goes exactly where it is moved; a dynamic one is held back a little
    // by what it shoves.
    EXPECT_NEAR(car->transform().Position().z, 10 * 100 * kStep, c.kinematic ? 1e-3f : 2.5f);
    ASSERT_GE(rec->contacts.size(), 1u);
    // The car stays against the box or meets it while shoving, and this must count as one touch.
    // The road may add entries of its own, so only the box is counted.
    EXPECT_EQ(std::count(rec->contacts.begin(), rec->contacts.end(), "box"), 1);
    EXPECT_GT(box->transform().Position().z, 5.0f) << "the car shoved the box";
    // A lane-change yaw, as a move for the next step.
    const quat yaw = Euler(0, -15, 0);
    // Stored for the coming step: the transform still shows the old heading until the frame has
    // run.
    rb->MoveRotation(yaw);
    EXPECT_GT(Angle(car->transform().Rotation(), yaw), 1.0f) << "not before the step";
    w.Frame(kStep);
    EXPECT_NEAR(Angle(car->transform().Rotation(), yaw), 0.0f, 0.05f);
  }
}

TEST_F(PhysicsTest, GravitySwitchesAtRunTime) {
  GameObject* go = Body("player", {0, 10, 0});
  Rb(go).SetUseGravity(false);
  Step(10);
  EXPECT_FLOAT_EQ(go->transform().Position().y, 10.0f);
  Rb(go).SetUseGravity(true);
  Step(10);
  // 10 steps are 0.2 seconds, so the fall is 0.5 * 40 * 0.04 = 0.8; a tenth is allowed for, which
  // demands 0.72.
  EXPECT_LT(go->transform().Position().y, 10.0f - 0.5f * 40 * 0.2f * 0.2f * 0.9f);
}

// --- queries ---------------------------------------------------------------------------

TEST_F(PhysicsTest, RaycastFirstHitAndAllHitsInOrder) {
  // Created out of order on purpose of distance: far comes before near, so the order of hits
  // cannot simply be the order of creation.
  Static("far", {0, 1, 30}, vec3(2));
  Static("near", {0, 1, 10}, vec3(2));
  Static("coin", {0, 1, 5}, vec3(1), true);
  GameObject* mid = Body("mid", {0, 1, 20}, vec3(2));
  Rb(mid).SetUseGravity(false);
  Static("aside", {5, 1, 15}, vec3(2));

  RaycastHit hit;
  // No step has run yet, so queries must already know objects that were only just created.
  // Triggers are included unless the caller says otherwise, which makes the coin the first hit, at
  // 5 - 0.5 = 4.5.
  ASSERT_TRUE(physics.Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.gameObject()->Name(), "coin");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  ASSERT_TRUE(physics.Raycast({0, 1, 0}, {0, 0, 1}, 100, hit, QueryTriggers::Ignore));
  EXPECT_EQ(hit.gameObject()->Name(), "near");
  EXPECT_FALSE(physics.Raycast({0, 1, 0}, {0, 0, 1}, 4.0f, hit)) << "out of reach";

  struct Case {
    QueryTriggers triggers;
    float length;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {QueryTriggers::Include, 100, {"coin", "near", "mid", "far"}},
      {QueryTriggers::Ignore, 100, {"near", "mid", "far"}},
      {QueryTriggers::Include, 20, {"coin", "near", "mid"}},
      {QueryTriggers::Include, kInfinity, {"coin", "near", "mid", "far"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    float last = -1;
    // The direction is 2 long, yet lengths are in world units. With length 20, mid's face at 19 is
    // reached and far's at 29 is not; a reach stretched to 40 by the direction would wrongly
    // include far.
    for (const RaycastHit& h : physics.RaycastAll({0, 1, 0}, {0, 0, 2}, c.length, c.triggers)) {
      names.push_back(h.gameObject()->Name());
      EXPECT_GT(h.distance, last);
      last = h.distance;
    }
    EXPECT_EQ(names, c.names);
  }
  // Index 2 is mid, after coin and near; a hit on a collider with a body must name that body.
  EXPECT_EQ(physics.RaycastAll({0, 1, 0}, {0, 0, 1}, 100).at(2).body(), &Rb(mid));
}

TEST_F(PhysicsTest, RayStartingInsideAColliderDoesNotReportIt) {
  Static("box", {0, 0, 0}, vec3(4));
  GameObject* ball = world.CreateObject("ball");
  ball->transform().SetPosition({0, 0, 10});
  ball->AddComponent<SphereCollider>(2.0f);
  GameObject* pill = world.CreateObject("pill");
  pill->transform().SetPosition({0, 0, 20});
  // Radius 1, height 6, axis 1. The case starting at y 1.5 is inside only because the capsule
  // stands along Y; lying down it would reach just 1 up.
  pill->AddComponent<CapsuleCollider>(1.0f, 6.0f, 1);
  struct Case {
    const char* name;
    vec3 origin, dir;
    const char* first;  // nullptr: nothing
  };
  const Case cases[] = {
      {"inside the box, toward the ball", {0, 0, 1}, {0, 0, 1}, "ball"},
      {"inside the box, away from all", {0, 0, 1}, {0, 0, -1}, nullptr},
      {"inside the ball", {0, 0, 10}, {0, 0, 1}, "pill"},
      {"inside the capsule", {0, 1.5f, 20}, {0, 0, -1}, "ball"},
      {"outside, toward the box", {0, 0, -5}, {0, 0, 1}, "box"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    const bool got = physics.Raycast(c.origin, c.dir, 100, hit);
    // A null name marks the ray that must find nothing, so there is no hit to look at.
    if (!c.first) {
      EXPECT_FALSE(got);
      continue;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.gameObject()->Name(), c.first);
  }
  // The query for all hits has to leave out the collider it starts in, just as the one for the
  // first hit does.
  for (const RaycastHit& h : physics.RaycastAll({0, 0, 1}, {0, 0, 1}, 100)) EXPECT_NE(h.gameObject()->Name(), "box");
}

// The cast sphere has radius 1 and the capsule 0.5, so they touch while their axes are less than
// 1.5 apart: x 1.4 hits and x 1.6 misses. Head on, the distance is 10 - 0.5 - 1 = 8.5, which a
// length of 8 does not reach. A cast that starts overlapping reports no hit.
TEST_F(PhysicsTest, SphereCastHitsACapsule) {
  GameObject* follower = world.CreateObject("follower");
  follower->transform().SetPosition({0, 1, 10});
  follower->AddComponent<CapsuleCollider>(0.5f, 2.0f, 1);
  auto* rb = follower->AddComponent<RigidBody>();
  rb->SetUseGravity(false);
  struct Case {
    const char* name;
    vec3 origin;
    float length;
    bool hits;
    float distance;
  };
  const Case cases[] = {
      {"straight on", {0, 1.5f, 0}, 20, true, 10 - 0.5f - 1.0f},
      {"unlimited", {0, 1.5f, 0}, kInfinity, true, 10 - 0.5f - 1.0f},
      {"grazes the cap from the side", {1.4f, 1.0f, 0}, 20, true, -1},
      {"too short", {0, 1.5f, 0}, 8, false, 0},
      {"passes beside", {1.6f, 1.0f, 0}, 20, false, 0},
      {"starts overlapping it", {0, 1.0f, 10.5f}, 20, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    const bool got = physics.SphereCast(1.0f, c.origin, {0, 0, 1}, c.length, hit);
    ASSERT_EQ(got, c.hits);
    if (!got) continue;
    EXPECT_EQ(hit.collider, follower->GetComponent<Collider>());
    EXPECT_EQ(hit.body(), rb);
    // The grazing case carries -1, meaning that its distance is not checked; its hit and normal
    // still are.
    if (c.distance >= 0) {
      EXPECT_NEAR(hit.distance, c.distance, 1e-2f);
    }
    EXPECT_LT(hit.normal.z, 0.0f);
  }
}

// The car stands in front of a second box. Once it is taken out of play, each query must go
// through to that box, both straight away and after a frame.
TEST(Physics, QueriesIgnoreInactiveAndDestroyedObjects) {
  struct Case {
    const char* name;
    std::function<void(World&, GameObject*)> act;
    bool seenAfterFrame;
  };
  const Case cases[] = {
      {"deactivated", [](World&, GameObject* go) { go->SetActive(false); }, false},
      {"collider disabled", [](World&, GameObject* go) { go->GetComponent<Collider>()->SetEnabled(false); }, false},
      {"destroyed at end of frame", [](World& w, GameObject* go) { w.Destroy(go); }, false},
      {"destroyed at once", [](World& w, GameObject* go) { w.DestroyImmediate(go); }, false},
      {"parent deactivated", [](World&, GameObject* go) { go->transform().Parent()->gameObject()->SetActive(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    auto& ph = w.GetSystem<PhysicsWorld>();
    GameObject* holder = w.CreateObject("holder");
    GameObject* car = w.CreateObject("car", holder);
    car->transform().SetPosition({0, 1, 10});
    car->AddComponent<BoxCollider>(vec3(2));
    car->AddComponent<RigidBody>()->SetUseGravity(false);
    GameObject* back = w.CreateObject("back");
    back->transform().SetPosition({0, 1, 30});
    back->AddComponent<BoxCollider>(vec3(2));
    // Brings the car into the simulation first, so that the cases test its removal and not an
    // object that was never added.
    w.Frame(kStep);
    RaycastHit hit;
    ASSERT_TRUE(ph.Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
    ASSERT_EQ(hit.gameObject(), car);
    // After this the car's pointer may be dangling, so the loop below speaks only of the box
    // behind it.
    c.act(w, car);
    // At once, and after the frame has ended.
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(ph.Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
      EXPECT_EQ(hit.gameObject()->Name(), "back");
      EXPECT_EQ(ph.RaycastAll({0, 1, 0}, {0, 0, 1}, 100).size(), 1u);
      ASSERT_TRUE(ph.SphereCast(0.5f, {0, 1, 0}, {0, 0, 1}, 100, hit));
      EXPECT_EQ(hit.gameObject()->Name(), "back");
      w.Frame(kStep);
    }
  }
}

TEST_F(PhysicsTest, QueriesSeeObjectsMovedThisFrame) {
  GameObject* pattern = world.CreateObject("pattern");
  GameObject* coin = world.CreateObject("coin", pattern);
  coin->AddComponent<SphereCollider>(0.5f)->SetTrigger(true);
  Step();
  // Moves the parent only, and no step follows. The ray must still find the child at its new
  // place, so queries have to take up changed transforms themselves.
  pattern->transform().SetPosition({8, 1.5f, 50});
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({8, 0, 50}, {0, 1, 0}, 3, hit));
  EXPECT_EQ(hit.gameObject(), coin);
}

// --- lifecycle -------------------------------------------------------------------------

TEST_F(PhysicsTest, TemplatesTakeNoPartAndInstancesSimulateOnTheirOwn) {
  Static("floor", {0, -0.5f, 0}, {40, 1, 40});
  GameObject* tpl = world.CreateTemplate("car");
  // The box is centred 0.5 above the object's origin, so an instance at rest on the floor has its
  // origin at y 0.
  tpl->AddComponent<BoxCollider>(vec3(1), vec3(0, 0.5f, 0));
  auto* trb = tpl->AddComponent<RigidBody>();
  trb->SetMass(3);
  trb->SetConstraints(Constraints::FreezeRotation);
  tpl->AddComponent<Recorder>();
  Step();
  // A template keeps its body and collider as data to copy, and none of it may be simulated even
  // after a step.
  EXPECT_EQ(physics.BodyCount(), 0u);
  GameObject* a = world.Instantiate(tpl, {-5, 2, 0}, kIdentityQuat);
  GameObject* b = world.Instantiate(tpl, {5, 6, 0}, kIdentityQuat);
  Rb(a).SetVelocity({0, 0, 3});
  // The longer drop, 6 units, takes about 0.55 of these 1.2 seconds, so both instances have
  // settled.
  Step(60);
  EXPECT_EQ(physics.BodyCount(), 2u);
  EXPECT_FLOAT_EQ(Rb(b).Mass(), 3.0f);
  EXPECT_EQ(Rb(b).GetConstraints(), Constraints::FreezeRotation);
  EXPECT_NEAR(a->transform().Position().y, 0.0f, 0.05f);
  EXPECT_NEAR(b->transform().Position().y, 0.0f, 0.05f);
  EXPECT_GT(a->transform().Position().z, 0.5f);
  // Only a was given a speed. If instances shared any state, b would have moved along z as well.
  EXPECT_NEAR(b->transform().Position().z, 0.0f, 1e-3f);
  EXPECT_EQ(Rec(a).contacts, std::vector<std::string>{"floor"});
  EXPECT_EQ(Rec(b).contacts, std::vector<std::string>{"floor"});
  EXPECT_EQ(tpl->transform().Position(), vec3(0));
}

TEST_F(PhysicsTest, PooledBodyComesBackCleanAtItsNewPlace) {
  GameObject* floor = Static("floor", {0, -0.5f, 0}, {40, 1, 200});
  GameObject* car = Body("car", {0, 0.5f, 0});
  Rb(car).SetVelocity({0, 0, 5});
  Step(10);
  ASSERT_EQ(Rec(car).contacts.size(), 1u);
  car->SetActive(false);
  // Moved while inactive, as a pool does; the body must start from this place when it is switched
  // on, not from where it was switched off.
  car->transform().SetPosition({0, 0.5f, 80});
  Step();
  car->SetActive(true);
  Step(10);
  // With its old speed of 5 it would have gone about 1 unit further in these 10 steps.
  EXPECT_NEAR(car->transform().Position().z, 80.0f, 1e-2f) << "velocity does not survive the pool";
  EXPECT_EQ(Rec(car).contacts.size(), 2u) << "back in the scene, a new touch";
  EXPECT_EQ(Rec(floor).contacts.size(), 2u);
}

TEST_F(PhysicsTest, BodyAddedAfterItsCollidersTakesThemOver) {
  GameObject* go = world.CreateObject("late");
  go->transform().SetPosition({0, 10, 0});
  go->AddComponent<BoxCollider>();
  GameObject* child = world.CreateObject("wheel", go);
  child->transform().SetLocalPosition({1, 0, 0});
  child->AddComponent<SphereCollider>(0.5f);
  Step();
  EXPECT_EQ(go->GetComponent<Collider>()->AttachedRigidBody(), nullptr);
  // Until now both colliders were static. The new body has to take over the one on its own object
  // and the one on the child.
  auto* rb = go->AddComponent<RigidBody>();
  Step(5);
  EXPECT_EQ(go->GetComponent<Collider>()->AttachedRigidBody(), rb);
  EXPECT_EQ(child->GetComponent<Collider>()->AttachedRigidBody(), rb);
  EXPECT_LT(go->transform().Position().y, 10.0f);
  EXPECT_NEAR(child->transform().Position().y, go->transform().Position().y, 1e-4f);
  // Centre of mass between the two, nearer the heavier box.
  EXPECT_GT(rb->CenterOfMass().x, 0.0f);
  // By volume the box weighs 1 and the sphere about 0.52, which puts the centre near 0.52 / 1.52 =
  // 0.34, short of the midpoint at 0.5.
  EXPECT_LT(rb->CenterOfMass().x, 0.5f);
  // The body goes; its colliders become static where they are.
  world.DestroyImmediate(rb);
  const float y = go->transform().Position().y;
  Step(5);
  EXPECT_FLOAT_EQ(go->transform().Position().y, y);
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({1, y + 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(hit.gameObject(), child);
}

// Feeds not-a-number, infinite, negative and zero values to the setters and the queries. Queries
// must report no hit, and the body must keep a finite position and go on falling as if the calls
// had not been made.
TEST_F(PhysicsTest, BadInputIsRefusedWithoutHarm) {
  GameObject* go = Body("box", {0, 5, 0});
  const float nan = std::nanf("");
  Rb(go).SetVelocity({nan, 0, 0});
  Rb(go).AddForce({0, kInfinity, 0}, ForceMode::Impulse);
  Rb(go).MovePosition({nan, nan, nan});
  Rb(go).SetMass(-3);
  go->GetComponent<BoxCollider>()->SetSize({0, 0, 0});
  // A quaternion of length zero stands for no rotation at all and cannot be normalised, so it must
  // not reach the simulation as it is.
  go->transform().SetRotation(quat(0, 0, 0, 0));
  RaycastHit hit;
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 0}, 10, hit));
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 1, 0}, nan, hit));
  EXPECT_FALSE(physics.SphereCast(1, {nan, 0, 0}, {0, 1, 0}, 10, hit));
  Step(5);
  const vec3 p = go->transform().Position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_LT(p.y, 5.0f);

  // Finite pieces that overflow together: the body is put back instead of leaking inf.
  Rb(go).SetVelocity({0, 3e38f, 0});
  // Each value is under the largest float, about 3.4e38, and passes a check on its own; only their
  // sum of 6e38 becomes infinite, so it has to be caught during the step.
  Rb(go).AddForce({0, 3e38f, 0}, ForceMode::VelocityChange);
  Step(2);
  const vec3 q = go->transform().Position();
  EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
  EXPECT_TRUE(std::isfinite(Rb(go).Velocity().y));
  Rb(go).SetVelocity({0, 0, 5});
  Step(10);
  // Speed 5 over 10 steps is 1 unit; half of it is enough to show that the body is not stuck.
  EXPECT_GT(go->transform().Position().z, q.z + 0.5f) << "and it still simulates";
}

// --- determinism -----------------------------------------------------------------------

std::vector<vec3> RunScene() {
  World w;
  w.GetSystem<PhysicsWorld>().SetGravity({0, -40, 0});
  GameObject* road = w.CreateObject("road");
  road->transform().SetPosition({0, -0.5f, 50});
  road->AddComponent<BoxCollider>(vec3(20, 1, 120));
  std::vector<GameObject*> movers;
  for (int i = 0; i < 12; ++i) {
    GameObject* go = w.CreateObject("car");
    // Spreads the cars over five lanes, three heights and steps of 3 in z. Car 7, for example,
    // starts at x 2 * 4 - 8 = 0, y 1.6 and z 21.
    go->transform().SetPosition({float(i % 5) * 4 - 8, 0.6f + float(i % 3), float(i) * 3});
    go->transform().SetRotation(Euler(0, float(i) * 7, 0));
    go->AddComponent<BoxCollider>(vec3(2, 1, 3));
    auto* rb = go->AddComponent<RigidBody>();
    // Sideways speeds of -1, 0 and 1 and forward speeds from 5 to 8 make cars cross and catch up,
    // so that the result depends on many contacts and on the order they are solved in.
    rb->SetVelocity({float(i % 3) - 1, 0, 5 + float(i % 4)});
    movers.push_back(go);
  }
  GameObject* ball = w.CreateObject("ball");
  ball->transform().SetPosition({0, 8, 10});
  ball->AddComponent<SphereCollider>(1.0f);
  ball->AddComponent<RigidBody>()->SetVelocity({0, 0, 20});
  movers.push_back(ball);
  for (int f = 0; f < 200; ++f) w.Frame(kStep);
  std::vector<vec3> out;
  for (GameObject* go : movers) {
    out.push_back(go->transform().Position());
    out.push_back(EulerAngles(go->transform().Rotation()));
  }
  return out;
}

// Compares with plain equality and no tolerance, because the smallest difference in order or
// rounding would grow over 200 frames of collisions.
TEST(PhysicsDeterminism, SameSceneSteppedTwiceGivesIdenticalPoses) {
  const std::vector<vec3> a = RunScene();
  const std::vector<vec3> b = RunScene();
  // Must hold before the loop, which indexes both lists with one counter.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    // The printed index tells what differs: even is a position and odd the angles of mover i / 2,
    // so 24 is the ball's position.
    EXPECT_EQ(a[i].x, b[i].x) << i;
    EXPECT_EQ(a[i].y, b[i].y) << i;
    EXPECT_EQ(a[i].z, b[i].z) << i;
  }
}

}  // namespace
