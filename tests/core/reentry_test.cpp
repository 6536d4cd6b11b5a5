// Hooks, routines and delayed calls that make, destroy or switch things while the
// engine is walking its lists. Run under the sanitizers, these show use-after-free.
#include <gtest/gtest.h>

#include "engine/core/world.h"

using namespace eng;

namespace {

struct Counter : Component {
  int frames = 0;
  void OnFrame() override { ++frames; }
};

struct Wrecker : Component {
  Ref<GameObject> victim;
  bool self = false;
  int spawn = 0;
  void OnFrame() override {
    if (GameObject* v = victim.Get()) GetWorld().DestroyImmediate(v);
    for (int i = 0; i < spawn; ++i) GetWorld().CreateObject("spawned")->AddComponent<Counter>();
    spawn = 0;
    if (self) GetWorld().DestroyImmediate(gameObject());
  }
};

struct Mourner : Component {
  void OnDestroy() override {
    // Made while its parent goes: goes with it.
    GetWorld().CreateObject("late child", gameObject())->AddComponent<Counter>();
  }
};

int gAfterSelfDestruction = 0;

struct SelfDestructor : Component {
  Routine Run() {
    co_await NextFrame{};
    World& w = GetWorld();
    w.DestroyImmediate(gameObject());
    // The component is gone; the routine may go on with what it holds itself.
    ++gAfterSelfDestruction;
    co_await NextFrame{};
    ++gAfterSelfDestruction;  // never: it ended at the wait above
    (void)w;
  }
  void Boom() { GetWorld().DestroyImmediate(gameObject()); }
};

}  // namespace

TEST(Reentry, DestroyingOthersAndItselfDuringTheFrameHooks) {
  World w;
  GameObject* a = w.CreateObject("a");
  auto* wreck = a->AddComponent<Wrecker>();
  GameObject* b = w.CreateObject("b");
  b->AddComponent<Counter>();
  GameObject* c = w.CreateObject("c");
  auto* cc = c->AddComponent<Counter>();
  w.Frame(0.01);
  wreck->victim = b;
  wreck->self = true;
  w.Frame(0.01);
  EXPECT_EQ(w.Find("a"), nullptr);
  EXPECT_EQ(w.Find("b"), nullptr);
  EXPECT_EQ(cc->frames, 2) << "the rest of the list still ran";
}

TEST(Reentry, ObjectsMadeDuringTheFrameHooksStartNextFrame) {
  World w;
  auto* wreck = w.CreateObject("a")->AddComponent<Wrecker>();
  w.Frame(0.01);
  wreck->spawn = 3000;  // grows the hook lists while they are walked
  w.Frame(0.01);
  auto made = w.FindObjectsOfType<Counter>();
  ASSERT_EQ(made.size(), 3000u);
  for (Counter* k : made) EXPECT_EQ(k->frames, 0);
  w.Frame(0.01);
  for (Counter* k : made) EXPECT_EQ(k->frames, 1);
}

TEST(Reentry, ChildrenMadeByDestroyedHooksGoToo) {
  World w;
  GameObject* p = w.CreateObject("p");
  p->AddComponent<Mourner>();
  w.CreateObject("k", p)->AddComponent<Mourner>();
  w.DestroyImmediate(p);
  EXPECT_EQ(w.FindObjectOfType<Counter>(true), nullptr);
  EXPECT_EQ(w.ObjectCount(), 0u);
}

namespace {
// Takes its parent (or, for a lone component, its own object) down with it.
struct Avenger : Component {
  bool onDisable = false;
  void Strike() {
    GameObject* go = gameObject();
    Transform* p = transform().Parent();
    GetWorld().DestroyImmediate(p ? p->gameObject() : go);
  }
  void OnDisable() override {
    if (onDisable) Strike();
  }
  void OnDestroy() override {
    if (!onDisable) Strike();
  }
};
}  // namespace

TEST(Reentry, DestroyedHooksThatDestroyWhatHoldsThem) {
  for (bool fromDisable : {false, true}) {
    SCOPED_TRACE(fromDisable ? "from the disabled hook" : "from the destroyed hook");
    World w;
    GameObject* p = w.CreateObject("p");
    GameObject* k = w.CreateObject("k", p);
    k->AddComponent<Avenger>()->onDisable = fromDisable;
    w.DestroyImmediate(k);  // the child's hook destroys the parent, and so the child
    EXPECT_EQ(w.ObjectCount(), 0u);

    GameObject* lone = w.CreateObject("lone");
    lone->AddComponent<Counter>();
    auto* a = lone->AddComponent<Avenger>();
    a->onDisable = fromDisable;
    w.DestroyImmediate(a);  // the component's hook destroys its own object
    EXPECT_EQ(w.ObjectCount(), 0u);
  }
}

namespace {
struct Flipper : Component {
  int enables = 0, disables = 0;
  bool offOnEnable = false, onOnDisable = false;
  void OnEnable() override {
    ++enables;
    if (offOnEnable) {
      offOnEnable = false;
      gameObject()->SetActive(false);
    }
  }
  void OnDisable() override {
    ++disables;
    if (onOnDisable) {
      onOnDisable = false;
      gameObject()->SetActive(true);
    }
  }
};
}  // namespace

TEST(Reentry, ActivationFlippedFromInsideItsOwnHooks) {
  World w;
  GameObject* p = w.CreateObject("p");
  p->SetActive(false);
  auto* f = p->AddComponent<Flipper>();
  auto* kid = w.CreateObject("k", p)->AddComponent<Flipper>();
  f->offOnEnable = true;
  p->SetActive(true);  // switches itself off again at once
  EXPECT_FALSE(p->ActiveSelf());
  EXPECT_FALSE(p->ActiveInHierarchy());
  EXPECT_FALSE(kid->IsActiveAndEnabled());
  EXPECT_EQ(f->enables, 1);
  EXPECT_EQ(f->disables, 1);
  EXPECT_EQ(kid->enables, 0) << "the child never saw its parent active";

  p->SetActive(true);
  f->onOnDisable = true;
  p->SetActive(false);  // switches itself back on from its disabled hook
  EXPECT_TRUE(p->ActiveInHierarchy());
  EXPECT_TRUE(f->IsActiveAndEnabled());
  EXPECT_TRUE(kid->IsActiveAndEnabled());
  EXPECT_EQ(f->enables, f->disables + 1);
  EXPECT_EQ(kid->enables, kid->disables + 1);
}

TEST(Reentry, RoutineAndDelayedCallDestroyingTheirOwnObject) {
  World w;
  auto* s = w.CreateObject("s")->AddComponent<SelfDestructor>();
  s->StartRoutine(s->Run());
  auto* t = w.CreateObject("t")->AddComponent<SelfDestructor>();
  t->Invoke(&SelfDestructor::Boom, 0.0f);
  t->Invoke(&SelfDestructor::Boom, 0.0f);  // the second never runs: its owner is gone
  w.Frame(0.01);
  w.Frame(0.01);
  EXPECT_EQ(w.ObjectCount(), 0u);
  EXPECT_EQ(w.Routines().RunningCount(), 0u);
  EXPECT_EQ(w.Routines().DelayedCount(), 0u);
  w.Frame(0.01);
  EXPECT_EQ(gAfterSelfDestruction, 1);
}

TEST(Reentry, SceneLoadFromAHookDuringAFrame) {
  World w;
  struct Loader : Component {
    void OnFrame() override { GetWorld().LoadScene("next"); }
  };
  int builds = 0;
  w.RegisterScene("next", [&](World& world) {
    ++builds;
    world.CreateObject("fresh");
  });
  w.CreateObject("old")->AddComponent<Loader>();
  w.Frame(0.01);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(w.Find("old"), nullptr);
  EXPECT_NE(w.Find("fresh"), nullptr);
  EXPECT_EQ(w.ActiveSceneName(), "next");
}

namespace {
struct LateSystem : System {
  int frames = 0;
  void Frame(float) override { ++frames; }
};
// Makes other systems from inside its own phase, ordered before and after itself.
struct MakerSystem : System {
  World* world = nullptr;
  explicit MakerSystem(World& w) : world(&w) {}
  void Frame(float) override {
    for (int i = 0; i < 3; ++i) world->GetSystem<LateSystem>();
  }
};
}  // namespace

TEST(Reentry, SystemsMadeDuringAPhaseRunFromTheNextPhase) {
  World w;
  w.GetSystem<MakerSystem>();
  w.Frame(0.01);  // the list being walked grows: no crash, no double call
  auto* late = w.FindSystem<LateSystem>();
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->frames, 0);
  w.Frame(0.01);
  EXPECT_EQ(late->frames, 1);
}
