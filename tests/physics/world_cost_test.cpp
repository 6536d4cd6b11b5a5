// What keeps the world cheap without changing what the game sees: layers that never
// meet, sleeping bodies and what wakes them, and casts that pass through a body.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics.h"

using namespace eng;

namespace {

constexpr float kStep = 0.02f;

struct Seen : Component {
  std::vector<std::string> contacts, triggers;
  void OnContactEnter(const Contact& c) override { contacts.push_back(c.gameObject->Name()); }
  void OnTriggerEnter(Collider& other) override { triggers.push_back(other.gameObject()->Name()); }
};

class WorldCostTest : public ::testing::Test {
 protected:
  World world;
  PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
  void SetUp() override { physics.SetGravity({0, -40, 0}); }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world.Frame(kStep);
  }
  GameObject* Box(const std::string& name, vec3 pos, vec3 size, int layer, bool body, bool trigger = false) {
    GameObject* go = world.CreateObject(name);
    go->SetLayer(layer);
    go->transform().SetPosition(pos);
    go->AddComponent<BoxCollider>(size)->SetTrigger(trigger);
    go->AddComponent<Seen>();
    if (body) go->AddComponent<RigidBody>();
    return go;
  }
  static Seen& S(GameObject* go) { return *go->GetComponent<Seen>(); }
};

}  // namespace

TEST_F(WorldCostTest, LayersThatNeverMeetAreNeverPairedButQueriesSeeThem) {
  physics.SetLayerCollision(9, 10, false);
  EXPECT_FALSE(physics.LayersCollide(10, 9));
  EXPECT_TRUE(physics.LayersCollide(9, 9));
  Box("floor", {0, -0.5f, 0}, {40, 1, 40}, 8, false);
  GameObject* car = Box("car", {0, 0.5f, 0}, {2, 1, 4}, 9, true);
  GameObject* coin = Box("coin", {0, 0.5f, 0}, {1, 1, 1}, 10, false, true);  // right inside the car
  GameObject* player = Box("player", {6, 0.5f, 0}, {1, 1, 1}, 0, true);
  GameObject* coin2 = Box("coin2", {6, 0.5f, 0}, {1, 1, 1}, 10, false, true);
  Step(5);
  EXPECT_EQ(S(car).contacts, std::vector<std::string>{"floor"});
  EXPECT_TRUE(S(car).triggers.empty());
  EXPECT_TRUE(S(coin).triggers.empty());
  EXPECT_EQ(S(player).triggers, std::vector<std::string>{"coin2"});  // layer 0 meets everything
  (void)coin2;
  // A ray sees the coin all the same.
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 0.5f, -5}, kForward, 10, hit, QueryTriggers::Include, car->GetComponent<RigidBody>()));
  EXPECT_EQ(hit.gameObject(), coin);
  physics.SetLayerCollision(40, 1, false);  // out of range: refused, nothing changes
  EXPECT_FALSE(physics.LayersCollide(40, 1));
}

TEST_F(WorldCostTest, ABodyAtRestSleepsAndWhateverGameCodeDoesWakesIt) {
  Box("floor", {0, -0.5f, 0}, {200, 1, 200}, 0, false);
  struct Case {
    const char* what;
    bool floating;  // held in the air with gravity off
    bool moves;     // what woke it also sets it moving
    std::function<void(GameObject*)> wake;
  };
  const Case cases[] = {
      {"velocity", false, true, [](GameObject* g) { g->GetComponent<RigidBody>()->SetVelocity({0, 0, 5}); }},
      {"force", false, true, [](GameObject* g) { g->GetComponent<RigidBody>()->AddForce({0, 0, 500}); }},
      {"move", false, true,
       [](GameObject* g) { g->GetComponent<RigidBody>()->MovePosition(g->transform().Position() + vec3(0, 0, 2)); }},
      {"teleport", false, true,
       [](GameObject* g) { g->transform().SetPosition(g->transform().Position() + vec3(0, 3, 0)); }},
      {"gravity on", true, true, [](GameObject* g) { g->GetComponent<RigidBody>()->SetUseGravity(true); }},
      {"constraints", false, false,
       [](GameObject* g) { g->GetComponent<RigidBody>()->SetConstraints(Constraints::FreezeRotation); }},
  };
  float x = -60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* box = Box(c.what, {x += 20, c.floating ? 3.0f : 0.5f, 0}, {1, 1, 1}, 0, true);
    RigidBody* rb = box->GetComponent<RigidBody>();
    if (c.floating) rb->SetUseGravity(false);
    Step(50);
    EXPECT_FALSE(rb->IsSleeping());  // one second at rest is not enough
    Step(150);
    ASSERT_TRUE(rb->IsSleeping());
    const vec3 before = box->transform().Position();
    c.wake(box);
    Step(3);
    EXPECT_FALSE(rb->IsSleeping());
    if (c.moves) {
      EXPECT_GT(glm::length(box->transform().Position() - before), 0.01f);
    }
  }
}

TEST_F(WorldCostTest, ASleeperIsWokenByWhatRunsIntoItAndReportsTheContact) {
  Box("floor", {0, -0.5f, 0}, {200, 1, 200}, 0, false);
  GameObject* parked = Box("parked", {0, 0.5f, 10}, {2, 1, 4}, 0, true);
  Step(150);
  ASSERT_TRUE(parked->GetComponent<RigidBody>()->IsSleeping());
  const size_t awake = physics.AwakeBodyCount();
  GameObject* driver = Box("driver", {0, 0.5f, 0}, {2, 1, 4}, 0, true);
  EXPECT_EQ(physics.AwakeBodyCount(), awake);  // not in the world until the next step
  for (int i = 0; i < 60 && S(parked).contacts.size() < 2; ++i) {
    RigidBody* rb = driver->GetComponent<RigidBody>();
    rb->MovePosition(rb->Position() + vec3(0, 0, 10 * kStep));
    Step();
  }
  EXPECT_EQ(S(parked).contacts, (std::vector<std::string>{"floor", "driver"}));
  EXPECT_FALSE(parked->GetComponent<RigidBody>()->IsSleeping());
}

TEST_F(WorldCostTest, AnAnimatedPartWakesItsSleepingBody) {
  GameObject* runner = world.CreateObject("runner");
  auto* rb = runner->AddComponent<RigidBody>();
  rb->SetUseGravity(false);
  GameObject* part = world.CreateObject("part", runner);
  part->AddComponent<BoxCollider>(vec3(1));
  part->AddComponent<Seen>();
  GameObject* pickup = Box("pickup", {0, 4, 0}, {1, 1, 1}, 0, false, true);
  Step(150);
  ASSERT_TRUE(rb->IsSleeping());
  for (int i = 1; i <= 8; ++i) {  // a jump lifts the part into the pick-up
    part->transform().SetLocalPosition({0, 0.5f * float(i), 0});
    Step();
  }
  EXPECT_EQ(S(part).triggers, std::vector<std::string>{"pickup"});
  (void)pickup;
}

TEST_F(WorldCostTest, CastsPassThroughTheBodyTheyAreToldToAndWhatTheyStartIn) {
  GameObject* self = Box("self", {0, 0, 0}, {2, 2, 4}, 0, true);
  GameObject* other = Box("other", {0, 0, 6}, {2, 2, 2}, 0, true);
  self->GetComponent<RigidBody>()->SetUseGravity(false);
  other->GetComponent<RigidBody>()->SetUseGravity(false);
  RaycastHit hit;
  // From inside its own box: the box is not seen, with or without being told.
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, kForward, 10, hit));
  EXPECT_EQ(hit.gameObject(), other);
  // From behind: the body it is told to ignore lets the ray through to the next one.
  ASSERT_TRUE(physics.Raycast({0, 0, -5}, kForward, 20, hit, QueryTriggers::Include, self->GetComponent<RigidBody>()));
  EXPECT_EQ(hit.gameObject(), other);
  ASSERT_TRUE(physics.Raycast({0, 0, -5}, kForward, 20, hit));
  EXPECT_EQ(hit.gameObject(), self);
  // A sphere starting in its own box sees the next one only.
  ASSERT_TRUE(physics.SphereCast(0.5f, {0, 0, 0}, kForward, 10, hit));
  EXPECT_EQ(hit.gameObject(), other);
}

TEST_F(WorldCostTest, SolverPassesAreASettingOfTheWorld) {
  physics.SetSolverIterations(4);
  EXPECT_EQ(physics.SolverIterations(), 4);
  physics.SetSolverIterations(0);
  EXPECT_EQ(physics.SolverIterations(), 1);
}

// A query brings up to date only what moved since the last step or query, and still
// sees every move: of a static collider, of a body, of a parent carrying a collider.
TEST_F(WorldCostTest, AQueryBringsUpToDateOnlyWhatMoved) {
  std::vector<GameObject*> posts;
  for (int i = 0; i < 100; ++i) posts.push_back(Box("post" + std::to_string(i), {float(i) * 3, 0.5f, 40}, {1, 1, 1}, 0, false));
  GameObject* holder = world.CreateObject("holder");
  GameObject* sign = Box("sign", {0, 0.5f, 60}, {1, 1, 1}, 0, false);
  sign->transform().SetParent(&holder->transform());
  GameObject* crate = Box("crate", {0, 0.5f, 80}, {1, 1, 1}, 0, true);
  crate->GetComponent<RigidBody>()->SetUseGravity(false);
  Step();
  RaycastHit hit;
  physics.Raycast({-50, 0.5f, 0}, kForward, 1, hit);  // whatever the set-up left
  struct Case {
    const char* what;
    std::function<void()> move;
    vec3 rayFrom;  // a ray along +z from here meets the moved object at its new place
    GameObject* expect;
  };
  const Case cases[] = {
      {"a static collider", [&] { posts[42]->transform().SetPosition({-20, 0.5f, 10}); }, {-20, 0.5f, 0}, posts[42]},
      {"a body", [&] { crate->transform().SetPosition({-30, 0.5f, 10}); }, {-30, 0.5f, 0}, crate},
      {"the parent of a collider", [&] { holder->transform().SetPosition({-40, 0, -50}); }, {-40, 0.5f, 0}, sign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t before = physics.Stats().synced;
    c.move();
    ASSERT_TRUE(physics.Raycast(c.rayFrom, kForward, 30, hit));
    EXPECT_EQ(hit.gameObject(), c.expect);
    EXPECT_EQ(physics.Stats().synced - before, 1u) << "only the moved one is looked at";
    // Nothing moved since: the next query looks at nothing.
    ASSERT_TRUE(physics.Raycast(c.rayFrom, kForward, 30, hit));
    EXPECT_EQ(physics.Stats().synced - before, 1u);
  }
}

// An object that moved and then left the world before any query is forgotten: the
// next query neither touches it nor sees it.
TEST_F(WorldCostTest, AnObjectThatMovedAndLeftBeforeTheNextQueryIsForgotten) {
  struct Case {
    const char* what;
    std::function<void(GameObject*)> leave;
    bool gone;  // the object itself is destroyed
  };
  const Case cases[] = {
      {"destroyed", [&](GameObject* g) { world.Destroy(g); }, true},
      {"switched off", [](GameObject* g) { g->SetActive(false); }, false},
      {"collider removed", [&](GameObject* g) { world.Destroy(g->GetComponent<BoxCollider>()); }, false},
  };
  for (const Case& c : cases) {
    for (bool body : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (body ? ", a body" : ", static"));
      GameObject* box = Box("box", {0, 0.5f, 10}, {1, 1, 1}, 0, body);
      GameObject* other = Box("other", {5, 0.5f, 10}, {1, 1, 1}, 0, false);
      Step();
      box->transform().SetPosition({0, 0.5f, 12});
      other->transform().SetPosition({5, 0.5f, 12});
      c.leave(box);
      Step();  // the end of the frame frees what was destroyed
      RaycastHit hit;
      EXPECT_FALSE(physics.Raycast({0, 0.5f, 0}, kForward, 30, hit)) << "hit " << hit.gameObject()->Name();
      ASSERT_TRUE(physics.Raycast({5, 0.5f, 0}, kForward, 30, hit));
      EXPECT_NEAR(hit.distance, 11.5f, 1e-3f);
      world.Destroy(other);
      if (!c.gone) world.Destroy(box);
      Step();
    }
  }
}
