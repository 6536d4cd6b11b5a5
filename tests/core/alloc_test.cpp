// Steady frames must not touch the heap: this program counts every operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/world.h"

#include "tests/support/alloc_counter.h"

using namespace eng;

namespace {

// Every hook, every kind of wait, a delayed call that renews itself and an event.
struct Busy : Component {
  static inline Event<int> tick;
  int frames = 0, steps = 0, late = 0, waits = 0, calls = 0, heard = 0;
  void OnCreate() override { tick.Subscribe(this, &Busy::Hear); }
  void OnDestroy() override { tick.UnsubscribeAll(this); }
  void OnStart() override {
    StartRoutine(Frames());
    StartRoutine(Game());
    StartRoutine(Real());
    StartRoutine(Steps());
    StartRoutine(Until());
    StartRoutine(Nested());
    Invoke(&Busy::Call, 0.05f);
  }
  void OnFrame() override {
    ++frames;
    tick.Raise(1);
    // Lookups by a tag too long for the short-string buffer.
    if (GetWorld().FindWithTag("a tag longer than sixteen") != gameObject()) ++heard;
  }
  void OnPhysicsStep() override { ++steps; }
  void OnLateFrame() override { ++late; }
  void Hear(int v) { heard += v; }
  void Call() {
    ++calls;
    Invoke(&Busy::Call, 0.05f);
  }
  Routine Frames() {
    for (;;) {
      ++waits;
      co_await NextFrame{};
    }
  }
  Routine Game() {
    for (;;) co_await WaitSeconds{0.1f};
  }
  Routine Real() {
    for (;;) co_await WaitRealSeconds{0.1f};
  }
  Routine Steps() {
    for (;;) co_await NextPhysicsStep{};
  }
  Routine Until() {
    for (;;) co_await WaitUntil([this] { return frames % 3 == 0; });
  }
  Routine Two() {
    co_await NextFrame{};
    co_await WaitSeconds{0.03f};
  }
  Routine Nested() {
    for (;;) co_await Two();
  }
  Routine Short() { co_await NextFrame{}; }
};

struct AllocTest : ::testing::Test {
  World w;
  VirtualClock clock{60};
  std::vector<Busy*> busy;
  void SetUp() override {
    for (int i = 0; i < 50; ++i) {
      GameObject* go = w.CreateObject("busy");
      go->SetTag("a tag longer than sixteen");
      busy.push_back(go->AddComponent<Busy>());
      w.CreateObject("child", go)->AddComponent<Busy>();
    }
    w.RunFrames(30, clock);  // let every pool and list reach its working size
  }
};

}  // namespace

TEST_F(AllocTest, SteadyFramesMakeNoHeapAllocation) {
  const long before = gAllocs.load();
  w.RunFrames(120, clock);
  EXPECT_EQ(gAllocs.load() - before, 0);
  // The frames really did the work.
  EXPECT_GT(busy[0]->waits, 100);
  EXPECT_GT(busy[0]->calls, 20);
  EXPECT_GT(busy[0]->steps, 80);
  EXPECT_GT(busy[0]->heard, 100 * 100);
  EXPECT_EQ(w.Routines().RunningCount(), 100u * 6);
  // And the counter does see a frame that makes something.
  const long quiet = gAllocs.load();
  w.CreateObject("new")->AddComponent<Busy>();
  w.RunFrames(1, clock);
  EXPECT_GT(gAllocs.load() - quiet, 0);
}

TEST_F(AllocTest, SteadyFramesAtTimeScaleZeroMakeNoHeapAllocation) {
  Time::SetTimeScale(0);
  const long before = gAllocs.load();
  w.RunFrames(60, clock);
  EXPECT_EQ(gAllocs.load() - before, 0);
  Time::SetTimeScale(1);
}

TEST_F(AllocTest, StartingRoutinesReusesPooledFrames) {
  for (Busy* b : busy) b->StartRoutine(b->Short());
  w.RunFrames(2, clock);
  const long before = gAllocs.load();
  for (int round = 0; round < 10; ++round) {
    for (Busy* b : busy) b->StartRoutine(b->Short());
    w.RunFrames(2, clock);
  }
  EXPECT_EQ(gAllocs.load() - before, 0);
}
