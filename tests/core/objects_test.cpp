// Scene objects: handles, ids, destruction, lifecycle, templates, lookup, scenes.
#include <gtest/gtest.h>

#include <set>

#include "engine/app/log.h"
#include "engine/core/world.h"
#include "tests/core/journal.h"

using namespace eng;
using testing_core::JournalScope;
using testing_core::kShortFrame;
using testing_core::Life;
using testing_core::Rec;

namespace {

// Has no hooks and no data, so tests use it where only a component's presence, identity or owner
// matters.
struct Plain : Component {};

// Holds one handle to an object, one to a component through the base type and one to its own type,
// so copying can be checked for each kind of reference.
struct Linker : Component {
  Ref<GameObject> object;
  Ref<Component> component;
  Ref<Linker> peer;
};

}  // namespace

// --- handles and ids -------------------------------------------------------------

TEST(Handles, ReadNullOnceDestroyedAndNeverMatchANewThing) {
  World w;
  GameObject* a = w.CreateObject("a");
  Plain* c = a->AddComponent<Plain>();
  Ref<GameObject> ra = a;
  Ref<Plain> rc = c;
  EXPECT_EQ(ra.Get(), a);
  EXPECT_EQ(rc.Get(), c);

  // From here a and c dangle. Only the handles may be read, and destroying the object must also
  // null the handle to its component.
  w.DestroyImmediate(a);
  EXPECT_EQ(ra.Get(), nullptr);
  EXPECT_EQ(rc.Get(), nullptr);
  EXPECT_FALSE(ra);

  // The freed slot is taken again, but old handles stay null.
  GameObject* b = w.CreateObject("b");
  // The component is added too, so that component storage as well as object storage is offered for
  // reuse before rc is read again.
  b->AddComponent<Plain>();
  EXPECT_EQ(ra.Get(), nullptr);
  EXPECT_EQ(rc.Get(), nullptr);
  EXPECT_NE(Ref<GameObject>(b), ra);
}

// The set outlives both worlds, so an id counter that restarted with the second World would repeat
// an id and make insert return false in .second. Each world adds 11 ids: one template, five copies
// and their five components.
TEST(Handles, InstanceIdsAreUniqueAcrossTheRunAndStableForTemplates) {
  std::set<int64_t> seen;
  int64_t templateId = 0;
  for (int world = 0; world < 2; ++world) {
    World w;
    GameObject* t = w.CreateTemplate("t");
    t->AddComponent<Plain>();
    templateId = t->InstanceId();
    EXPECT_TRUE(seen.insert(t->InstanceId()).second);
    for (int i = 0; i < 5; ++i) {
      GameObject* go = w.Instantiate(t);
      EXPECT_TRUE(seen.insert(go->InstanceId()).second);
      EXPECT_TRUE(seen.insert(go->Components()[0]->InstanceId()).second);
      // Destroying the copy before the next one is made invites reuse of its storage; the next
      // copy must still get a new id.
      w.DestroyImmediate(go);
    }
    EXPECT_EQ(t->InstanceId(), templateId);
  }
}

// --- destruction ------------------------------------------------------------------

TEST(Destruction, DeferredActsUntilTheEndOfTheFrame) {
  World w;
  JournalScope js;
  GameObject* go = w.CreateObject("a");
  go->AddComponent<Rec>();
  // Uses up the create, enable and start entries. Take returns what was logged since the last Take
  // and empties the journal, so the next one shows the frame of the destruction alone.
  w.Frame(kShortFrame);
  js.Take();

  Ref<GameObject> r = go;
  // Destroy only marks the object. The handle stays set and go may still be used until the next
  // Frame ends.
  w.Destroy(go);
  EXPECT_TRUE(r);
  EXPECT_TRUE(go->IsDestroying());
  w.Frame(kShortFrame);
  // Still runs its hooks in the frame it was destroyed in, then goes.
  EXPECT_EQ(js.Take(), "a.phys a.frame a.late a.disable a.destroy");
  EXPECT_FALSE(r);
  w.Frame(kShortFrame);
  EXPECT_EQ(js.Take(), "");
}

// The hooks go through the tree in two passes, parents first: every disable runs before the first
// destroy. So p's destroy hook runs when k and g are already disabled but not yet destroyed.
TEST(Destruction, ImmediateRunsHooksAtOnceAndTakesTheChildren) {
  World w;
  JournalScope js;
  GameObject* p = w.CreateObject("p");
  p->AddComponent<Life>();
  GameObject* k = w.CreateObject("k", p);
  k->AddComponent<Life>();
  GameObject* g = w.CreateObject("g", k);
  g->AddComponent<Life>();
  js.Take();
  Ref<GameObject> rk = k, rg = g;

  w.DestroyImmediate(p);
  EXPECT_EQ(js.Take(), "p.disable k.disable g.disable p.destroy k.destroy g.destroy");
  EXPECT_FALSE(rk);
  EXPECT_FALSE(rg);
}

TEST(Destruction, DestroyingAChildDetachesItFromItsParent) {
  World w;
  GameObject* p = w.CreateObject("p");
  GameObject* k = w.CreateObject("k", p);
  w.CreateObject("l", p);
  // The marked child still counts as a child until the frame ends, so the count stays 2 and then
  // drops to 1, with "l" moving from index 1 to index 0.
  w.Destroy(k);
  EXPECT_EQ(p->transform().ChildCount(), 2);
  w.Frame(kShortFrame);
  ASSERT_EQ(p->transform().ChildCount(), 1);
  EXPECT_EQ(p->transform().GetChild(0)->gameObject()->Name(), "l");
}

// Destroying one component follows the same deferred path as destroying an object: it gets its
// hooks for the rest of that frame, then disable and destroy. The object and its other component
// stay.
TEST(Destruction, ADestroyedComponentGetsNoMoreHooks) {
  World w;
  JournalScope js;
  GameObject* go = w.CreateObject("a");
  Rec* c = go->AddComponent<Rec>();
  go->AddComponent<Plain>();
  w.Frame(kShortFrame);
  js.Take();

  w.Destroy(c);
  w.Frame(kShortFrame);
  EXPECT_EQ(js.Take(), "a.phys a.frame a.late a.disable a.destroy");
  EXPECT_EQ(go->GetComponent<Rec>(), nullptr);
  EXPECT_NE(go->GetComponent<Plain>(), nullptr);
  w.Frame(kShortFrame);
  w.Frame(kShortFrame);
  EXPECT_EQ(js.Take(), "");
}

// Destroy hooks pair with create hooks. The copy takes over the template's inactive flag, so it
// was never created in the lifecycle sense and goes silently. The template goes silently as well.
TEST(Destruction, DestroyedBeforeCreationGetsNoDestroyedHook) {
  World w;
  JournalScope js;
  GameObject* t = w.CreateTemplate("t");
  t->SetActive(false);
  t->AddComponent<Life>();
  GameObject* go = w.Instantiate(t);
  w.DestroyImmediate(go);
  w.DestroyImmediate(t);
  EXPECT_EQ(js.Take(), "");
}

TEST(Destruction, DestroyTwiceAndDestroyNullAreHarmless) {
  World w;
  GameObject* go = w.CreateObject("a");
  w.Destroy(go);
  w.Destroy(go);
  // Destroy accepts objects and components alike, so the cast says which kind of null pointer is
  // meant.
  w.Destroy(static_cast<GameObject*>(nullptr));
  w.DestroyImmediate(static_cast<GameObject*>(nullptr));
  // The object was passed to Destroy twice, and the end of this frame must remove it just once.
  w.Frame(kShortFrame);
  EXPECT_EQ(w.Find("a"), nullptr);
}

// --- lifecycle --------------------------------------------------------------------

TEST(Lifecycle, InactiveInstanceThroughActivationDeactivationAndDestruction) {
  World w;
  JournalScope js;
  GameObject* t = w.CreateTemplate("T");
  // Copies take over this flag, which is why the instance below starts inactive and logs nothing
  // until SetActive(true).
  t->SetActive(false);
  t->AddComponent<Rec>();
  // An object created under a template joins that template, so its Rec stays silent and is copied
  // along with the parent.
  GameObject* tc = w.CreateObject("C", t);
  tc->AddComponent<Rec>();
  EXPECT_EQ(js.Take(), "") << "templates take no part in the lifecycle";

  GameObject* go = w.Instantiate(t);
  w.Frame(kShortFrame);
  EXPECT_EQ(js.Take(), "") << "an inactive copy waits for its activation";

  // Activation runs inside the call and finishes each object before its child: T gets create and
  // enable, then C. Start is left to the next frame, where both starts come before the first
  // physics step.
  go->SetActive(true);
  EXPECT_EQ(js.Take(), "T.create T.enable C.create C.enable");
  w.Frame(kShortFrame);
  EXPECT_EQ(js.Take(), "T.start C.start T.phys C.phys T.frame C.frame T.late C.late");

  // Disable hooks also run inside SetActive, not at the end of the frame, so the following frame
  // has nothing to log.
  go->SetActive(false);
  EXPECT_EQ(js.Take(), "T.disable C.disable");
  w.Frame(kShortFrame);
  EXPECT_EQ(js.Take(), "");

  go->SetActive(true);
  EXPECT_EQ(js.Take(), "T.enable C.enable") << "created and started only once";
  w.Frame(kShortFrame);
  EXPECT_EQ(js.Take(), "T.phys C.phys T.frame C.frame T.late C.late");

  // The instance is active here, so it gets one more full round of frame hooks. Then come both
  // disables and after them both destroys, parent first each time.
  w.Destroy(go);
  w.Frame(kShortFrame);
  EXPECT_EQ(js.Take(), "T.phys C.phys T.frame C.frame T.late C.late T.disable C.disable T.destroy C.destroy");
}

TEST(Lifecycle, ComponentEnabledAndDisabledOnItsOwn) {
  World w;
  JournalScope js;
  GameObject* go = w.CreateObject("a");
  // A second object that stays enabled shows that switching off one component leaves the rest of
  // the world running.
  GameObject* other = w.CreateObject("b");
  Rec* a = go->AddComponent<Rec>();
  other->AddComponent<Rec>();
  w.Frame(kShortFrame);
  js.Take();

  a->SetEnabled(false);
  EXPECT_EQ(js.Take(), "a.disable");
  EXPECT_FALSE(a->IsActiveAndEnabled());
  w.Frame(kShortFrame);
  EXPECT_EQ(js.Take(), "b.phys b.frame b.late");
  a->SetEnabled(true);
  EXPECT_EQ(js.Take(), "a.enable");
  a->SetEnabled(true);
  EXPECT_EQ(js.Take(), "") << "enabling an enabled component does nothing";

  // A disabled component on an inactive object: activation enables only the rest.
  go->SetActive(false);
  // The component is already inactive through its object, so this changes only its own flag. That
  // flag must survive the reactivation below, which therefore logs nothing.
  a->SetEnabled(false);
  js.Take();
  go->SetActive(true);
  EXPECT_EQ(js.Take(), "");
  a->SetEnabled(true);
  EXPECT_EQ(js.Take(), "a.enable");
}

// Create depends only on the object being active, while enable and start also need the component's
// own flag. The copy takes that flag from the template, so it logs create at once and nothing more
// in two frames.
TEST(Lifecycle, CreatedWhileDisabledStartsOnlyOnceEnabled) {
  World w;
  JournalScope js;
  GameObject* t = w.CreateTemplate("a");
  t->AddComponent<Rec>()->SetEnabled(false);
  GameObject* go = w.Instantiate(t);
  EXPECT_EQ(js.Take(), "a.create");
  w.Frame(kShortFrame);
  w.Frame(kShortFrame);
  EXPECT_EQ(js.Take(), "");
  // Enable runs inside this call; start waits for the next frame and still comes before that
  // frame's physics step.
  go->GetComponent<Rec>()->SetEnabled(true);
  EXPECT_EQ(js.Take(), "a.enable");
  w.Frame(kShortFrame);
  EXPECT_EQ(js.Take(), "a.start a.phys a.frame a.late");
}

// A frame long enough for several physics steps runs them as a batch before the frame hook. Start
// has to come once, ahead of the whole batch, or the first step would work on a component that has
// not been set up.
TEST(Lifecycle, StartRunsBeforeTheFirstPhysicsStep) {
  World w;
  JournalScope js;
  w.CreateObject("a")->AddComponent<Rec>();
  js.Take();
  w.Frame(0.045);  // two physics steps
  EXPECT_EQ(js.Take(), "a.start a.phys a.phys a.frame a.late");
}

// An object is active in the hierarchy only if its own flag and those of its ancestors are set.
// Hooks follow that combined state, while ActiveSelf reports the object's own flag alone.
TEST(Lifecycle, ParentDeactivationReachesChildrenAndKeepsTheirOwnFlag) {
  World w;
  JournalScope js;
  GameObject* p = w.CreateObject("p");
  GameObject* k = w.CreateObject("k", p);
  k->AddComponent<Life>();
  js.Take();
  p->SetActive(false);
  EXPECT_TRUE(k->ActiveSelf());
  EXPECT_FALSE(k->ActiveInHierarchy());
  EXPECT_EQ(js.Take(), "k.disable");
  // No Take follows this call, so the empty journal checked below covers both steps: clearing the
  // flag of a child that is already inactive, and then activating the parent.
  k->SetActive(false);
  p->SetActive(true);
  EXPECT_EQ(js.Take(), "") << "the child's own flag still holds it back";
  k->SetActive(true);
  EXPECT_EQ(js.Take(), "k.enable");
}

// The object has already lived through a frame, so start must be tracked per component and not per
// object. Create and enable run inside AddComponent.
TEST(Lifecycle, ComponentAddedToAnActiveObjectStartsNextFrame) {
  World w;
  JournalScope js;
  GameObject* go = w.CreateObject("a");
  w.Frame(kShortFrame);
  go->AddComponent<Rec>();
  EXPECT_EQ(js.Take(), "a.create a.enable");
  w.Frame(kShortFrame);
  EXPECT_EQ(js.Take(), "a.start a.phys a.frame a.late");
}

// --- templates and instancing -----------------------------------------------------

TEST(Templates, DeepCopyWithComponentsNamesTagsAndPose) {
  World w;
  GameObject* t = w.CreateTemplate("car");
  t->SetTag("Car");
  t->SetLayer(3);
  t->transform().SetLocalPosition({1, 2, 3});
  t->AddComponent<Plain>();
  GameObject* wheel = w.CreateObject("wheel", t);
  // A local offset from the car. In the copy, whose root stands at (1, 2, 3), the wheel's world
  // position becomes (1, 2 - 1, 3) = (1, 1, 3).
  wheel->transform().SetLocalPosition({0, -1, 0});
  wheel->AddComponent<Plain>();
  // The wheel was made with CreateObject, not CreateTemplate; it is a template because its parent
  // is one.
  EXPECT_TRUE(wheel->IsTemplate());

  GameObject* go = w.Instantiate(t);
  EXPECT_FALSE(go->IsTemplate());
  EXPECT_EQ(go->Name(), "car");
  EXPECT_EQ(go->Tag(), "Car");
  EXPECT_EQ(go->Layer(), 3);
  EXPECT_EQ(go->transform().Position(), vec3(1, 2, 3));
  ASSERT_EQ(go->transform().ChildCount(), 1);
  GameObject* w2 = go->transform().GetChild(0)->gameObject();
  EXPECT_NE(w2, wheel);
  EXPECT_EQ(w2->Name(), "wheel");
  EXPECT_EQ(w2->transform().Position(), vec3(1, 1, 3));
  EXPECT_NE(go->GetComponent<Plain>(), t->GetComponent<Plain>());
  // The back pointers must lead to the copies. One carried over from the source would make a
  // copied component act on the template.
  EXPECT_EQ(go->GetComponent<Plain>()->gameObject(), go);
  EXPECT_EQ(w2->GetComponent<Plain>()->gameObject(), w2);
  EXPECT_EQ(t->transform().ChildCount(), 1) << "the template is left as it was";
}

// References to things inside the copied tree must lead to their counterparts in the copy;
// references to things outside keep their target.
TEST(Templates, ReferencesInsideAreRemappedAndOutsideKept) {
  World w;
  GameObject* outside = w.CreateObject("outside");
  Plain* outsideComp = outside->AddComponent<Plain>();

  GameObject* t = w.CreateTemplate("t");
  GameObject* child = w.CreateObject("child", t);
  Linker* root = t->AddComponent<Linker>();
  Linker* inner = child->AddComponent<Linker>();
  root->object = child;
  root->component = inner;
  root->peer = inner;
  inner->object = outside;
  inner->component = outsideComp;
  // root and inner point at each other, so whichever is copied first refers to something not
  // copied yet. Remapping has to work in both directions.
  inner->peer = root;

  GameObject* go = w.Instantiate(t);
  GameObject* goChild = go->transform().GetChild(0)->gameObject();
  Linker* r = go->GetComponent<Linker>();
  Linker* i = goChild->GetComponent<Linker>();
  EXPECT_EQ(r->object.Get(), goChild);
  EXPECT_EQ(r->component.Get(), i);
  EXPECT_EQ(r->peer.Get(), i);
  EXPECT_EQ(i->peer.Get(), r);
  EXPECT_EQ(i->object.Get(), outside);
  EXPECT_EQ(i->component.Get(), outsideComp);
  // The template's own references are untouched.
  EXPECT_EQ(root->peer.Get(), inner);
}

TEST(Templates, InstanceAtAPoseUnderAParent) {
  World w;
  GameObject* holder = w.CreateObject("holder");
  holder->transform().SetPosition({10, 0, 0});
  GameObject* t = w.CreateTemplate("t");
  t->transform().SetLocalPosition({5, 5, 5});
  const quat yaw = AngleAxis(90, kUp);

  // Given only a parent, the copy keeps the template's local position: (5, 5, 5) under a holder at
  // x = 10, which is (15, 5, 5) in the world.
  GameObject* own = w.Instantiate(t, holder);
  EXPECT_EQ(own->transform().Parent(), &holder->transform());
  EXPECT_EQ(own->transform().LocalPosition(), vec3(5, 5, 5));

  // A pose passed in is in world space and replaces the template's own. Under this holder, world
  // (1, 2, 3) means a local position of (-9, 2, 3).
  GameObject* posed = w.Instantiate(t, vec3(1, 2, 3), yaw, holder);
  EXPECT_EQ(posed->transform().Parent(), &holder->transform());
  const vec3 p = posed->transform().Position();
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  EXPECT_NEAR(p.z, 3, 1e-5);
  EXPECT_NEAR(Angle(posed->transform().Rotation(), yaw), 0, 1e-3);
}

// The copy is placed inside the tree it is made from, so it must hold what the source held
// beforehand. Counting itself among the children to copy would never end.
TEST(Templates, CopyUnderItselfOrItsOwnChild) {
  World w;
  GameObject* a = w.CreateObject("a");
  a->AddComponent<Plain>();
  GameObject* b = w.CreateObject("b", a);
  b->AddComponent<Linker>()->object = a;

  GameObject* inA = w.Instantiate(a, a);
  ASSERT_EQ(a->transform().ChildCount(), 2);
  EXPECT_EQ(a->transform().GetChild(1)->gameObject(), inA);
  ASSERT_EQ(inA->transform().ChildCount(), 1) << "the copy holds what the source held before";
  GameObject* inB = inA->transform().GetChild(0)->gameObject();
  EXPECT_EQ(inB->Name(), "b");
  EXPECT_EQ(inB->transform().ChildCount(), 0);
  // The source b refers to a, which is part of what was copied, so the copied handle must lead to
  // the new root inA.
  EXPECT_EQ(inB->GetComponent<Linker>()->object.Get(), inA);

  // Under its own child: a copy of a (holding b and the first copy) goes under b.
  GameObject* underB = w.Instantiate(a, b);
  // By now a holds b and inA. Copying it gives underB two children: a b without children, since
  // the source b was empty at that moment, and a copy of inA with its one child.
  EXPECT_EQ(b->transform().ChildCount(), 1);
  ASSERT_EQ(underB->transform().ChildCount(), 2);
  EXPECT_EQ(underB->transform().GetChild(0)->ChildCount(), 0);
  EXPECT_EQ(underB->transform().GetChild(1)->ChildCount(), 1);
  // Only a and copies of a carry a Plain: a, inA, underB and the copy of inA inside underB, which
  // makes four.
  EXPECT_EQ(w.FindObjectsOfType<Plain>().size(), 4u);
}

// Records the world position found when the create hook runs. The starting value of -1 differs
// from the pose used in the test, so a hook that did not run would show.
struct PoseAtCreate : Component {
  vec3 seen{-1};
  void OnCreate() override { seen = transform().Position(); }
};

// Setting the pose after the hooks would let OnCreate read the template's position. The last two
// checks make sure that placing the copy first leaves the active flags of both copy and template
// set.
TEST(Templates, PosedInstanceIsPlacedBeforeItsHooksRun) {
  World w;
  GameObject* t = w.CreateTemplate("t");
  t->AddComponent<PoseAtCreate>();
  GameObject* go = w.Instantiate(t, vec3(7, 8, 9), kIdentityQuat);
  EXPECT_EQ(go->GetComponent<PoseAtCreate>()->seen, vec3(7, 8, 9));
  EXPECT_TRUE(go->ActiveSelf());
  EXPECT_TRUE(t->ActiveSelf());
}

// An active copy under an inactive parent is held back like an inactive one. Even its create hook
// waits, and runs inside the call that activates the parent.
TEST(Templates, InstanceUnderAnInactiveParentWaits) {
  World w;
  JournalScope js;
  GameObject* holder = w.CreateObject("holder");
  holder->SetActive(false);
  GameObject* t = w.CreateTemplate("t");
  t->AddComponent<Life>();
  GameObject* go = w.Instantiate(t, holder);
  EXPECT_TRUE(go->ActiveSelf());
  EXPECT_FALSE(go->ActiveInHierarchy());
  EXPECT_EQ(js.Take(), "");
  holder->SetActive(true);
  EXPECT_EQ(js.Take(), "t.create t.enable");
}

// --- lookup -----------------------------------------------------------------------

struct Marker : Component {
  // Tells several Markers apart, so the lookup tests can check which one was found and in what
  // order.
  int n = 0;
};

TEST(Lookup, ByTagNameAndTypeSeeActiveSceneObjectsOnly) {
  World w;
  GameObject* t = w.CreateTemplate("coin");
  t->SetTag("Gold");
  t->AddComponent<Marker>();
  EXPECT_EQ(w.Find("coin"), nullptr);
  EXPECT_EQ(w.FindWithTag("Gold"), nullptr);
  EXPECT_EQ(w.FindObjectOfType<Marker>(), nullptr);
  // Passing true widens the search to inactive objects, but that does not extend to templates.
  EXPECT_EQ(w.FindObjectOfType<Marker>(true), nullptr) << "templates are never found";

  GameObject* a = w.Instantiate(t);
  GameObject* b = w.Instantiate(t);
  GameObject* off = w.Instantiate(t);
  off->SetActive(false);
  // Several objects share this name and tag. The single lookups return the earliest active one,
  // and the list below keeps the order of creation.
  EXPECT_EQ(w.Find("coin"), a);
  EXPECT_EQ(w.FindWithTag("Gold"), a);
  EXPECT_EQ(w.FindGameObjectsWithTag("Gold"), (std::vector<GameObject*>{a, b}));
  EXPECT_EQ(w.FindObjectOfType<Marker>(), a->GetComponent<Marker>());
  EXPECT_EQ(w.FindObjectsOfType<Marker>().size(), 2u);
  EXPECT_EQ(w.FindObjectsOfType<Marker>(true).size(), 3u);

  // Lookup by tag must follow a change at once: a leaves "Gold", so b becomes the first match.
  a->SetTag("Spent");
  EXPECT_EQ(w.FindWithTag("Gold"), b);
  EXPECT_EQ(w.FindWithTag("Spent"), a);
  w.DestroyImmediate(b);
  // The third copy still carries "Gold" but is inactive, and a is now "Spent", so destroying b
  // leaves no match.
  EXPECT_TRUE(w.FindGameObjectsWithTag("Gold").empty());
  EXPECT_EQ(w.FindWithTag("nothing"), nullptr);
}

TEST(Lookup, ComponentsOnAnObjectAndItsChildren) {
  World w;
  GameObject* root = w.CreateObject("root");
  GameObject* a = w.CreateObject("a", root);
  GameObject* b = w.CreateObject("b", a);
  GameObject* off = w.CreateObject("off", root);
  root->AddComponent<Marker>()->n = 1;
  a->AddComponent<Marker>()->n = 2;
  a->AddComponent<Marker>()->n = 3;
  b->AddComponent<Marker>()->n = 4;
  off->AddComponent<Marker>()->n = 5;
  off->SetActive(false);

  EXPECT_EQ(a->GetComponents<Marker>().size(), 2u);
  // The search upwards begins at the object itself, so b finds its own Marker with 4 and not one
  // of its parent's.
  EXPECT_EQ(b->GetComponentInParent<Marker>()->n, 4);
  EXPECT_EQ(b->GetComponentInParent<Plain>(), nullptr);
  std::vector<int> ns;
  // The order is fixed: parents before children, and components on one object in the order they
  // were added. The inactive branch with 5 is left out unless true is passed.
  for (Marker* m : root->GetComponentsInChildren<Marker>()) ns.push_back(m->n);
  EXPECT_EQ(ns, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 5u);
  // The starting object gets no exception: its own component is skipped while it is inactive,
  // unless inactive ones are asked for.
  EXPECT_EQ(off->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(off->GetComponentInChildren<Marker>(true)->n, 5);
  // The path is relative to root and names one child per step; if a step has no match, the result
  // is null.
  EXPECT_EQ(root->transform().Find("a/b")->gameObject(), b);
  EXPECT_EQ(root->transform().Find("a/x"), nullptr);
}

// --- scenes -----------------------------------------------------------------------

TEST(Scenes, LoadAtTheEndOfTheFrameKeepsOnlySurvivors) {
  World w;
  JournalScope js;
  int builds = 0;
  // The builder runs again on each load, so builds counts the loads that really took place.
  w.RegisterScene("game", [&](World& world) {
    ++builds;
    world.CreateObject("level")->AddComponent<Life>();
  });
  w.LoadSceneNow("game");
  GameObject* service = w.CreateObject("service");
  service->AddComponent<Life>();
  GameObject* child = w.CreateObject("child", service);
  w.DontDestroyOnLoad(child);  // keeps the whole tree it stands in
  EXPECT_EQ(w.ActiveSceneName(), "game");
  std::string loaded;
  w.SceneLoaded.Subscribe([&](const std::string& n) { loaded = n; });
  js.Take();

  Ref<GameObject> oldLevel = w.Find("level");
  // Loading the scene that is already active is a real reload and is not skipped. The call only
  // records the request.
  w.LoadScene("game");
  EXPECT_TRUE(oldLevel) << "nothing happens before the end of the frame";
  EXPECT_EQ(builds, 1);
  // The frame first starts both components, since they were added before it. At its end the old
  // level is disabled and destroyed, and then the builder makes the new one, whose start is left
  // to the next frame.
  w.Frame(kShortFrame);
  EXPECT_FALSE(oldLevel);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(loaded, "game");
  ASSERT_NE(w.Find("level"), nullptr);
  EXPECT_EQ(w.Find("service"), service);
  EXPECT_EQ(w.Find("child"), child);
  // The service never saw a disable; the old level went and a new one came.
  EXPECT_EQ(js.Take(), "level.start service.start level.disable level.destroy level.create level.enable");
}

// A frame that ends in a scene load draws nothing (its picture would be of the scene
// about to go); the frames before and after it draw as usual.
struct RenderCount : System {
  int renders = 0;
  void Render() override { ++renders; }
};

// The render count must stand still for exactly the loading frame, going 1, 1, 2, and
// DrewLastFrame has to agree after each of them.
TEST(Scenes, TheFrameThatLoadsASceneDrawsNothing) {
  World w;
  w.RegisterScene("game", [](World& world) { world.CreateObject("level"); });
  w.LoadSceneNow("game");
  // Asking for the system is what adds it to the world, so this must come before the first counted
  // frame. It outlives the scene load, which keeps rc valid.
  RenderCount& rc = w.GetSystem<RenderCount>();
  w.Frame(kShortFrame);
  EXPECT_EQ(rc.renders, 1);
  EXPECT_TRUE(w.DrewLastFrame());
  w.LoadScene("game");
  w.Frame(kShortFrame);
  EXPECT_EQ(rc.renders, 1);
  EXPECT_FALSE(w.DrewLastFrame());
  w.Frame(kShortFrame);
  EXPECT_EQ(rc.renders, 2);
  EXPECT_TRUE(w.DrewLastFrame());
  w.LoadScene("nowhere");  // unknown: nothing is pending, the frame draws
  w.Frame(kShortFrame);
  EXPECT_EQ(rc.renders, 3);
}

// A scene owns the templates made while it is active, whether by its builder or later by other
// code. DontDestroyOnLoad exempts a template just as it does an ordinary object.
TEST(Scenes, TemplatesBelongToTheSceneUnlessKept) {
  World w;
  w.RegisterScene("game", [](World& world) { world.CreateTemplate("made by the scene"); });
  w.LoadSceneNow("game");
  Ref<GameObject> sceneTemplate = w.CreateTemplate("scene's");
  Ref<GameObject> kept = w.CreateTemplate("kept");
  w.DontDestroyOnLoad(kept);
  const size_t before = w.ObjectCount();
  w.LoadSceneNow("game");
  EXPECT_FALSE(sceneTemplate);
  EXPECT_TRUE(kept);
  // Before the reload there are the builder's template, sceneTemplate and kept. The reload drops
  // the first two and the builder adds one again, so the total falls by exactly one.
  EXPECT_EQ(w.ObjectCount(), before - 1) << "reloads do not pile up templates";
}

TEST(Scenes, UnknownSceneIsReportedAndChangesNothing) {
  World w;
  std::string logged;
  // The sink is shared by the whole process and captures a local string by reference. It has to be
  // reset before this test returns, or later messages would write to a destroyed string.
  SetLogSink([&](LogLevel, const std::string& m) { logged += m; });
  w.RegisterScene("menu", [](World& world) { world.CreateObject("menu"); });
  w.LoadSceneNow("menu");
  w.LoadScene("nowhere");
  // A request is carried out at the end of a frame, so only a full frame can show that the unknown
  // name left nothing pending.
  w.Frame(kShortFrame);
  SetLogSink({});
  // Looks only for the scene's name, so the wording of the message can change freely.
  EXPECT_NE(logged.find("nowhere"), std::string::npos);
  EXPECT_EQ(w.ActiveSceneName(), "menu");
  EXPECT_NE(w.Find("menu"), nullptr);
}
