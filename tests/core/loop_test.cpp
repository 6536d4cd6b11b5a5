// The frame loop and time, routines, delayed calls and events.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/app/log.h"
#include "engine/core/world.h"
#include "tests/core/journal.h"

using namespace eng;
using testing_core::Journal;
using testing_core::JournalScope;

namespace {

// Counts how often each hook runs, so a test can compare steps with frames. `stepDelta` keeps what
// Time::DeltaTime() gave in the latest step.
struct StepCounter : Component {
  int steps = 0, frames = 0;
  float stepDelta = 0;
  void OnPhysicsStep() override {
    ++steps;
    // Has to be read here: the same call gives the frame's length once the step is over.
    stepDelta = Time::DeltaTime();
  }
  void OnFrame() override { ++frames; }
};

// Records every phase a frame goes through, in order.
struct PhaseSystem : System {
  // The test must set this before the first World::Frame, since the hooks use it without a null
  // check.
  Journal* j = nullptr;
  void PhysicsStep(float) override { j->Add("sys.phys"); }
  void Frame(float) override { j->Add("sys.frame"); }
  void LateFrame() override { j->Add("sys.late"); }
  void Render() override { j->Add("sys.render"); }
  void EndFrame() override { j->Add("sys.end"); }
};

// The component side of the phase record. It writes plain names where PhaseSystem writes "sys."
// ones, so the shared journal shows which of the two ran first in each phase.
struct PhaseProbe : Component {
  Journal* j = nullptr;
  void OnPhysicsStep() override { j->Add("phys"); }
  void OnFrame() override { j->Add("frame"); }
  void OnLateFrame() override { j->Add("late"); }
  void OnDestroy() override { j->Add("destroy"); }
  void Called() { j->Add("invoke"); }
  Routine OnStep() {
    co_await NextPhysicsStep{};
    j->Add("routine.phys");
  }
  Routine OnNextFrame() {
    co_await NextFrame{};
    j->Add("routine.frame");
  }
};

}  // namespace

// --- frame loop and time --------------------------------------------------------

TEST(FrameLoop, PhasesRunInTheirOrder) {
  World w;
  Journal j;
  w.GetSystem<PhaseSystem>().j = &j;
  GameObject* go = w.CreateObject("probe");
  auto* p = go->AddComponent<PhaseProbe>();
  p->j = &j;
  // 0.001 s is less than one 0.02 s step, so the start-up frame leaves no "phys" line. The 0.02 s
  // frame below then holds exactly one step.
  w.Frame(0.001);  // start it; no step yet
  j.Take();

  // Both routines run to their first wait here and log nothing yet. Their lines appear where the
  // coming frame resumes them.
  p->StartRoutine(p->OnStep());
  p->StartRoutine(p->OnNextFrame());
  p->Invoke(&PhaseProbe::Called, 0.0f);
  // Destruction is deferred: the object still goes through the whole coming frame, and "destroy"
  // is logged only after rendering, just before "sys.end".
  w.Destroy(go);
  w.Frame(0.02);
  EXPECT_EQ(j.Take(),
            "phys sys.phys routine.phys frame routine.frame invoke sys.frame late sys.late sys.render destroy "
            "sys.end");
}

// Frames of 1/60 s are shorter than a step, so some run none: the first leaves 0.0167 s in the
// accumulator, the second brings it to 0.0333 s and runs one step. Over 60 frames that makes 1 /
// 0.02 = 50 steps.
TEST(FrameLoop, FixedStepsThroughAnAccumulator) {
  World w;
  auto* c = w.CreateObject("a")->AddComponent<StepCounter>();
  VirtualClock clock(60);
  w.RunFrames(60, clock);
  EXPECT_EQ(c->frames, 60);
  EXPECT_EQ(c->steps, 50);  // one second of 0.02 s steps
  EXPECT_FLOAT_EQ(c->stepDelta, 0.02f) << "inside a step the delta is the step";
  EXPECT_EQ(Time::FrameCount(), 60u);
  EXPECT_EQ(Time::PhysicsStepCount(), 50u);
  EXPECT_NEAR(Time::GameTime(), 1.0, 1e-5);
  EXPECT_NEAR(Time::RealTime(), 1.0, 1e-9);
  // Back outside the steps, the delta is the frame's length again and not 0.02.
  EXPECT_NEAR(Time::DeltaTime(), 1.0f / 60, 1e-7);
}

TEST(FrameLoop, LongFrameIsCappedAndNotCaughtUpLater) {
  World w;
  auto* c = w.CreateObject("a")->AddComponent<StepCounter>();
  w.Frame(0.001);
  w.Frame(0.3);  // fifteen steps' worth
  EXPECT_EQ(c->steps, Time::MaxStepsPerFrame());
  // Steps over the cap are dropped. Were they kept as a backlog, the next short frame would run
  // several steps instead of one at most.
  const int before = c->steps;
  w.Frame(1.0 / 60);
  EXPECT_LE(c->steps - before, 1);

  // A stall longer than the longest frame does not fast-forward game time.
  const double game = Time::GameTime(), real = Time::RealTime();
  w.Frame(5.0);
  EXPECT_NEAR(Time::GameTime() - game, Time::MaxDeltaTime(), 1e-6);
  EXPECT_NEAR(Time::RealTime() - real, 5.0, 1e-9);
  EXPECT_NEAR(Time::RealDeltaTime(), 5.0f, 1e-6);
}

TEST(FrameLoop, TimeScaleScalesGameTimeOnly) {
  World w;
  auto* c = w.CreateObject("a")->AddComponent<StepCounter>();
  // Each frame is 0.02 s, so 100 frames are 2 s of real time.
  VirtualClock clock(50);
  Time::SetTimeScale(0);
  w.RunFrames(100, clock);
  EXPECT_EQ(c->steps, 0) << "time scale 0 runs no physics step";
  EXPECT_EQ(c->frames, 100);
  EXPECT_EQ(Time::GameTime(), 0.0);
  EXPECT_EQ(Time::DeltaTime(), 0.0f);
  EXPECT_NEAR(Time::RealTime(), 2.0, 1e-9);

  Time::SetTimeScale(2);
  // 50 frames add 1 s of real time and, at double speed, 2 s of game time, which is 100 steps or
  // two per frame.
  w.RunFrames(50, clock);
  EXPECT_NEAR(Time::GameTime(), 2.0, 1e-5);
  EXPECT_NEAR(Time::RealTime(), 3.0, 1e-9);
  EXPECT_EQ(c->steps, 100);

  Time::SetTimeScale(-1);
  EXPECT_EQ(Time::TimeScale(), 0.0f) << "negative scales read as 0";
}

// A NaN added to a running clock would make every later sum NaN, so such a length must be dropped
// before it is added. The frame itself still runs and is counted.
TEST(FrameLoop, BadFrameLengthsCountAsZero) {
  World w;
  w.Frame(-1.0);
  w.Frame(std::nan(""));
  EXPECT_EQ(Time::GameTime(), 0.0);
  EXPECT_EQ(Time::RealTime(), 0.0);
  EXPECT_EQ(Time::FrameCount(), 2u);
}

// --- routines ---------------------------------------------------------------------

namespace {

// `ticks` counts passes through a loop and `stage` marks how far a routine has come, so a test can
// tell where it is waiting.
struct Runner : Component {
  int ticks = 0;
  int stage = 0;
  bool flag = false;
  RoutineHandle self;

  Routine EveryFrame() {
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  }
  Routine GameSeconds(float s) {
    co_await WaitSeconds{s};
    stage = 1;
  }
  Routine RealSeconds(float s) {
    co_await WaitRealSeconds{s};
    stage = 1;
  }
  // Writes -1 if it is resumed outside a step, which keeps a wrong resume point apart from no
  // resume at all (0).
  Routine Step() {
    co_await NextPhysicsStep{};
    stage = Time::InPhysicsStep() ? 1 : -1;
  }
  Routine Until() {
    co_await WaitUntil([this] { return flag; });
    stage = 1;
  }
  Routine Inner() {
    stage = 1;
    co_await NextFrame{};
    stage = 2;
    co_await NextFrame{};
    stage = 3;
  }
  // Inner's end resumes this routine in the same frame, so stage 3 is overwritten by 4 before a
  // test can see it.
  Routine Outer() {
    co_await Inner();
    stage = 4;
    co_await NextFrame{};
    stage = 5;
  }
  // The stop comes from inside the running body, which carries on to its next co_await and is not
  // resumed after that. `self` is assigned only when StartRoutine returns, after the first pass
  // has run, so the stop must wait for a later pass.
  Routine StopsItself() {
    for (;;) {
      ++ticks;
      if (ticks == 3) StopRoutine(self);
      co_await NextFrame{};
    }
  }
};

// `w` must stay the first member: `go` and `r` are built from it, and members are initialised in
// the order they are declared.
struct RoutineTest : ::testing::Test {
  World w;
  GameObject* go = w.CreateObject("runner");
  Runner* r = go->AddComponent<Runner>();
  void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) w.Frame(dt);
  }
};

}  // namespace

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenOncePerFrame) {
  RoutineHandle h = r->StartRoutine(r->EveryFrame());
  EXPECT_EQ(r->ticks, 1);
  EXPECT_TRUE(r->IsRunning(h));
  Frames(3);
  EXPECT_EQ(r->ticks, 4);
}

TEST_F(RoutineTest, GameSecondsFreezeAtTimeScaleZeroRealSecondsDoNot) {
  // A second component, because both routines report through `stage`.
  Runner* real = w.CreateObject("real")->AddComponent<Runner>();
  r->StartRoutine(r->GameSeconds(0.5f));
  real->StartRoutine(real->RealSeconds(0.5f));
  Time::SetTimeScale(0);
  // One second of real time passes, twice the wait, while game time stands still.
  Frames(60);
  EXPECT_EQ(r->stage, 0);
  EXPECT_EQ(real->stage, 1);
  Time::SetTimeScale(1);
  // 29 frames are 0.483 s, just short of the wait, and two more make 0.517 s. Frame 30 falls right
  // on 0.5 s, where rounding could go either way, so it is not checked alone.
  Frames(29);
  EXPECT_EQ(r->stage, 0);
  Frames(2);
  EXPECT_EQ(r->stage, 1);
}

TEST_F(RoutineTest, NextPhysicsStepResumesInsideTheStep) {
  r->StartRoutine(r->Step());
  // Two frames of 0.01 s make one step: the first runs none, so the routine must still be waiting
  // after it.
  Frames(1, 0.01);
  EXPECT_EQ(r->stage, 0);
  Frames(1, 0.01);
  EXPECT_EQ(r->stage, 1);
}

TEST_F(RoutineTest, UntilAConditionHolds) {
  r->StartRoutine(r->Until());
  Frames(5);
  EXPECT_EQ(r->stage, 0);
  r->flag = true;
  Frames(1);
  EXPECT_EQ(r->stage, 1);
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndInsideTheCaller) {
  RoutineHandle h = r->StartRoutine(r->Outer());
  EXPECT_EQ(r->stage, 1);
  Frames(1);
  EXPECT_EQ(r->stage, 2);
  Frames(1);
  EXPECT_EQ(r->stage, 4);
  EXPECT_TRUE(r->IsRunning(h));
  Frames(1);
  EXPECT_EQ(r->stage, 5);
  EXPECT_FALSE(r->IsRunning(h));
  EXPECT_EQ(w.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, StopByHandleAndFromInsideItself) {
  RoutineHandle h = r->StartRoutine(r->EveryFrame());
  Frames(2);
  r->StopRoutine(h);
  // StopRoutine also clears the handle passed to it.
  EXPECT_FALSE(h);
  Frames(3);
  // One tick at the start and one in each of the two frames before the stop.
  EXPECT_EQ(r->ticks, 3);

  r->ticks = 0;
  r->self = r->StartRoutine(r->StopsItself());
  Frames(10);
  EXPECT_EQ(r->ticks, 3);
  EXPECT_EQ(w.Routines().RunningCount(), 0u);

  RoutineHandle stale;
  r->StopRoutine(stale);  // a null handle is fine
}

TEST_F(RoutineTest, StoppedByDeactivationAndDestructionNotByDisabling) {
  r->StartRoutine(r->EveryFrame());
  r->SetEnabled(false);
  Frames(2);
  // One tick at the start plus two frames while disabled.
  EXPECT_EQ(r->ticks, 3) << "a disabled component's routines go on";
  r->SetEnabled(true);

  go->SetActive(false);
  Frames(2);
  go->SetActive(true);
  Frames(2);
  EXPECT_EQ(r->ticks, 3) << "deactivation stopped it for good";

  r->StartRoutine(r->EveryFrame());
  EXPECT_EQ(r->ticks, 4);
  w.Destroy(go);
  Frames(1);  // still acts in the frame it was destroyed in
  EXPECT_EQ(w.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, NotStartedOnAnInactiveObject) {
  go->SetActive(false);
  // Drops whatever is logged during the refused start, and is replaced right after so that later
  // messages are not lost.
  SetLogSink([](LogLevel, const std::string&) {});
  RoutineHandle h = r->StartRoutine(r->EveryFrame());
  SetLogSink({});
  EXPECT_FALSE(h);
  // Not even the part before the first wait has run: making the Routine does not start its body,
  // StartRoutine does.
  EXPECT_EQ(r->ticks, 0);
  EXPECT_EQ(w.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, ParentDeactivationStopsAChildsRoutines) {
  GameObject* kid = w.CreateObject("kid", go);
  Runner* k = kid->AddComponent<Runner>();
  k->StartRoutine(k->EveryFrame());
  // No frame runs between the two calls, so the child's routine must end at the deactivation
  // itself. Its only tick is the one from the start.
  go->SetActive(false);
  go->SetActive(true);
  Frames(3);
  EXPECT_EQ(k->ticks, 1);
}

// --- delayed calls ---------------------------------------------------------------

namespace {
// Each method appends its own letter, so one string shows both the order and the number of calls.
struct Caller : Component {
  std::string calls;
  void A() { calls += "a"; }
  void B() { calls += "b"; }
  void Again() {
    calls += "x";
    Invoke(&Caller::Again, 0.1f);
  }
};
}  // namespace

TEST(DelayedCalls, FireAfterGameSecondsInDueOrder) {
  World w;
  auto* c = w.CreateObject("c")->AddComponent<Caller>();
  // Scheduled in the reverse of their due order, so "ab" can't come from the order of the Invoke
  // calls.
  c->Invoke(&Caller::B, 0.2f);
  c->Invoke(&Caller::A, 0.1f);
  EXPECT_TRUE(c->IsInvoking(&Caller::A));
  w.Frame(0.05);
  EXPECT_EQ(c->calls, "");
  w.Frame(0.3);  // both due in this frame: the earlier first
  EXPECT_EQ(c->calls, "ab");
  EXPECT_FALSE(c->IsInvoking(&Caller::A));
}

// Unlike routines, which deactivation ends, a delayed call stays queued and fires on time.
TEST(DelayedCalls, GoOnWhileTheObjectIsInactive) {
  World w;
  auto* c = w.CreateObject("c")->AddComponent<Caller>();
  c->Invoke(&Caller::A, 0.1f);
  c->gameObject()->SetActive(false);
  w.Frame(0.2);
  EXPECT_EQ(c->calls, "a");
}

TEST(DelayedCalls, FreezeAtTimeScaleZero) {
  World w;
  auto* c = w.CreateObject("c")->AddComponent<Caller>();
  c->Invoke(&Caller::A, 0.1f);
  Time::SetTimeScale(0);
  // 1.5 s of real time, fifteen times the delay, and none of it counts.
  for (int i = 0; i < 30; ++i) w.Frame(0.05);
  EXPECT_EQ(c->calls, "");
  Time::SetTimeScale(1);
  w.Frame(0.15);
  EXPECT_EQ(c->calls, "a");
}

TEST(DelayedCalls, CancelledByNameAndWithTheirOwner) {
  World w;
  auto* c = w.CreateObject("c")->AddComponent<Caller>();
  c->Invoke(&Caller::A, 0.1f);
  c->Invoke(&Caller::B, 0.1f);
  c->CancelInvoke(&Caller::A);
  w.Frame(0.2);
  EXPECT_EQ(c->calls, "b");

  c->Invoke(&Caller::Again, 0.0f);
  // Each 0.2 s frame is as long as two 0.1 s delays yet adds a single "x": a call renewed while it
  // fires waits for a later frame.
  w.Frame(0.2);
  w.Frame(0.2);
  EXPECT_EQ(c->calls, "bxx") << "a call that schedules itself fires once per due time";
  c->CancelInvoke();
  w.Frame(0.2);
  EXPECT_EQ(c->calls, "bxx");

  auto* d = w.CreateObject("d")->AddComponent<Caller>();
  d->Invoke(&Caller::A, 0.1f);
  w.DestroyImmediate(d->gameObject());
  w.Frame(0.2);  // must not call into the freed component
  EXPECT_EQ(w.Routines().DelayedCount(), 0u);
}

// --- events -----------------------------------------------------------------------

namespace {
struct Listener {
  int hits = 0;
  void On(int v) { hits += v; }
};
}  // namespace

TEST(Events, ARaiseUsesTheListAsItStoodWhenItBegan) {
  Event<int> e;
  std::string log;
  // The first listener captures this by reference, so it must be declared before that listener and
  // filled in before the raise.
  EventToken second = 0;
  EventToken first = e.Subscribe([&](int) {
    log += "1";
    e.Unsubscribe(second);                          // still called in this raise
    e.Subscribe([&](int) { log += "3"; });          // only in later raises
  });
  second = e.Subscribe([&](int) { log += "2"; });
  e.Raise(0);
  EXPECT_EQ(log, "12");
  // Without this the next raise would log "1" again and add yet another listener.
  e.Unsubscribe(first);
  log.clear();
  e.Raise(0);
  EXPECT_EQ(log, "3");
}

TEST(Events, MemberListenersAreRemovedByInstanceAndMethod) {
  Event<int> e;
  Listener a, b;
  e.Subscribe(&a, &Listener::On);
  e.Subscribe(&b, &Listener::On);
  e.Raise(2);
  e.Unsubscribe(&a, &Listener::On);
  e.Raise(3);
  // Only the raise of 2 reached `a`; `b` heard 2 + 3.
  EXPECT_EQ(a.hits, 2);
  EXPECT_EQ(b.hits, 5);
  e.UnsubscribeAll(&b);
  EXPECT_EQ(e.ListenerCount(), 0u);
  e.Raise(1);  // no listeners: nothing happens
  EXPECT_EQ(b.hits, 5);
}

// A subscription ends with its object: going out of scope, reset, moved over (the
// old one ends, the moved one lives on) and inside a raise (later raises only).
TEST(Events, ASubscriptionEndsWhenItsObjectGoes) {
  Event<int> e;
  int hits = 0;
  {
    Subscription s = e.Listen([&](int v) { hits += v; });
    e.Raise(1);
    EXPECT_EQ(e.ListenerCount(), 1u);
  }
  e.Raise(10);
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(e.ListenerCount(), 0u);

  // The different amounts tell which listener was called: 1 + 1000 = 1001 after the move, where a
  // surviving first listener would make 1101.
  Subscription a = e.Listen([&](int) { hits += 100; });
  Subscription b = e.Listen([&](int) { hits += 1000; });
  a = std::move(b);  // the first listener ends; the second now belongs to `a`
  // The moved-from object is empty, so its destructor can't end the listener that `a` now holds.
  EXPECT_FALSE(b);
  e.Raise(0);
  EXPECT_EQ(hits, 1001);
  std::vector<Subscription> held;
  held.push_back(std::move(a));
  // The listener captures the vector and not an element, because this push_back may move the
  // elements to new storage.
  held.push_back(e.Listen([&](int) {
    hits += 5;
    held.front().Reset();  // ends the other listener, which still hears this raise
  }));
  e.Raise(0);
  EXPECT_EQ(hits, 1001 + 1000 + 5);
  // Only the second listener is left, adding 5. Its Reset now meets an already ended subscription
  // and changes nothing.
  e.Raise(0);
  EXPECT_EQ(hits, 1001 + 1000 + 5 + 5);
  held.clear();
  EXPECT_EQ(e.ListenerCount(), 0u);
}
