// Core costs: hook dispatch, routine resumption, instancing.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/world.h"

using namespace eng;

namespace {

// Measures how long the world takes to call component hooks, to resume waiting routines and to
// copy a template. Each benchmark builds its own world; the hook and routine ones then run one
// untimed frame, so first-frame start-up stays out of the result, and time whole frames, dividing
// by the calls or resumes made. The instancing ones copy a 20-object template and never run a
// frame, so they show the cost of copying, with or without destruction.
struct Ticker : Component {
  int n = 0;
  void OnFrame() override { ++n; }
  void OnPhysicsStep() override { ++n; }
  void OnLateFrame() override { ++n; }
};

// Per-frame hooks of 10,000 objects with 3 components each (frame, physics step and
// late hooks, one physics step per frame).
void BM_HookDispatch(benchmark::State& state) {
  World w;
  for (int i = 0; i < 10000; ++i) {
    GameObject* go = w.CreateObject("o");
    for (int k = 0; k < 3; ++k) go->AddComponent<Ticker>();
  }
  w.Frame(0.02);
  uint64_t calls = 0;
  for (auto _ : state) {
    // 10,000 objects with 3 components and 3 hooks each should give 90,000 calls per frame, which
    // calls_per_frame lets a reader check.
    w.Frame(0.02);
    calls += w.HookCalls();
  }
  state.counters["calls_per_frame"] = double(w.HookCalls());
  // Rate and invert together turn calls per second into seconds per call.
  state.counters["per_call"] = benchmark::Counter(double(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HookDispatch)->Unit(benchmark::kMicrosecond);

struct Waiter : Component {
  int n = 0;
  bool go = false;
  Routine EveryFrame() {
    for (;;) {
      ++n;
      co_await NextFrame{};
    }
  }
  Routine GameSeconds() {
    for (;;) {
      ++n;
      // A wait of zero is over by the next frame, so this loop also resumes once per frame but
      // goes through the timed wait.
      co_await WaitSeconds{0.0f};
    }
  }
  Routine Until() {
    for (;;) {
      ++n;
      // Nothing here sets go, so the condition holds at each check and the routine wakes every
      // frame.
      co_await WaitUntil([this] { return !go; });
    }
  }
};

// One frame resumes every one of 10,000 waiting routines once.
void BM_RoutineResume(benchmark::State& state) {
  World w;
  const int kind = int(state.range(0));
  for (int i = 0; i < 10000; ++i) {
    auto* c = w.CreateObject("o")->AddComponent<Waiter>();
    if (kind == 0) c->StartRoutine(c->EveryFrame());
    else if (kind == 1) c->StartRoutine(c->GameSeconds());
    else c->StartRoutine(c->Until());
  }
  w.Frame(0.001);
  int64_t resumes = 0;
  for (auto _ : state) {
    w.Frame(0.001);
    // Assumed, not counted: it holds only while each routine resumes exactly once per frame.
    resumes += 10000;
  }
  state.SetLabel(kind == 0 ? "next frame" : kind == 1 ? "game seconds" : "until");
  state.counters["per_resume"] =
      benchmark::Counter(double(resumes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

struct PartA : Component {
  Ref<GameObject> root;
  float speed = 3;
  void OnFrame() override {}
};
struct PartB : Component {
  Ref<PartA> a;
  int lane = 2;
};
struct PartC : Component {
  // Typed as the base class but pointed at a PartA, so copying also has to remap a reference held
  // through a base type.
  Ref<Component> other;
  vec3 offset{1, 2, 3};
  void OnLateFrame() override {}
};

// A 20-object template (a root, four limbs of four pieces and a tail) with three
// components each, references pointing inside it.
GameObject* MakeTemplate(World& w) {
  GameObject* root = w.CreateTemplate("vehicle");
  root->SetTag("Car");
  std::vector<GameObject*> all{root};
  for (int limb = 0; limb < 4; ++limb) {
    GameObject* parent = root;
    for (int k = 0; k < 4; ++k) {
      // The new piece becomes the next parent, so each limb is a chain four deep, not four
      // siblings.
      parent = w.CreateObject("piece", parent);
      parent->transform().SetLocalPosition({float(limb), float(k), 0});
      all.push_back(parent);
    }
  }
  // Three tail objects bring the total to 1 + 16 + 3 = 20.
  for (int k = 0; k < 3; ++k) all.push_back(w.CreateObject("tail", root));
  for (GameObject* go : all) {
    auto* a = go->AddComponent<PartA>();
    a->root = root;
    go->AddComponent<PartB>()->a = a;
    go->AddComponent<PartC>()->other = a;
  }
  return root;
}

void BM_Instantiate(benchmark::State& state) {
  World w;
  GameObject* t = MakeTemplate(w);
  std::vector<GameObject*> made;
  // Room for a full batch up front, so the vector never grows inside the timed loop.
  made.reserve(512);
  for (auto _ : state) {
    made.push_back(w.Instantiate(t, vec3(0, 0, 10), kIdentityQuat));
    if (made.size() == 512) {
      // Copies are cleared in batches of 512 with the clock stopped, which bounds memory and keeps
      // destruction out of the figure.
      state.PauseTiming();
      for (GameObject* go : made) w.DestroyImmediate(go);
      made.clear();
      state.ResumeTiming();
    }
  }
  state.counters["objects"] = 20;
}
BENCHMARK(BM_Instantiate)->Unit(benchmark::kMicrosecond);

// Instancing and destroying in one go, as a pool-less spawner would.
void BM_InstantiateAndDestroy(benchmark::State& state) {
  World w;
  GameObject* t = MakeTemplate(w);
  for (auto _ : state) w.DestroyImmediate(w.Instantiate(t));
}
BENCHMARK(BM_InstantiateAndDestroy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
