// Tweens: end values, easing, time, snapping, stopping, dying with the target.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>

#include "engine/app/log.h"
#include "engine/tween/tween.h"

#include "tests/support/alloc_counter.h"

using namespace eng;

namespace {

// Checks the easing curves as plain functions, then runs real tweens in a World whose time moves
// only when a test steps it. A test starts tweens on the fixture's target or its own objects,
// steps some frames, and reads the result from a transform or from a variable the setter captured.
// The count of running tweens, kept by the world's tween system, shows whether finished or stopped
// ones were dropped. Time scale and log sink live outside the world, so the tests that change them
// also set them back.
constexpr double kFrame = 1.0 / 60;

struct TweenTest : ::testing::Test {
  // Members initialise in declaration order: go needs w and t needs go, so these three lines must
  // stay in this order.
  World w;
  GameObject* go = w.CreateObject("target");
  Transform& t = go->transform();
  void Frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) w.Frame(dt);
  }
  size_t Running() { return w.GetSystem<TweenSystem>().RunningCount(); }
};

}  // namespace

// --- easing ------------------------------------------------------------------------

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Walks the enum by number, so a curve declared after InOutBounce would not be covered.
  for (int e = int(Ease::Linear); e <= int(Ease::InOutBounce); ++e) {
    // Exact on purpose: the plain exponential 2^(10t - 10) gives about 0.001 at t = 0, so the ends
    // can't be left to the formulas.
    EXPECT_EQ(Evaluate(Ease(e), 0.0f), 0.0f) << e;
    EXPECT_EQ(Evaluate(Ease(e), 1.0f), 1.0f) << e;
    EXPECT_EQ(Evaluate(Ease(e), -3.0f), 0.0f) << "clamped " << e;
    EXPECT_EQ(Evaluate(Ease(e), 7.0f), 1.0f) << "clamped " << e;
    // No jump just inside either end (circ curves are steepest there).
    EXPECT_NEAR(Evaluate(Ease(e), 1e-4f), 0.0f, 0.02f) << e;
    // InCirc needs most of this tolerance: 1 - sqrt(1 - t * t) is about 0.986 here, 0.014 short of
    // the end.
    EXPECT_NEAR(Evaluate(Ease(e), 1 - 1e-4f), 1.0f, 0.02f) << e;
  }
}

TEST(Easing, ShapesAtAFewPoints) {
  // The values follow from the usual formulas: OutQuint at 0.5 is 1 - 0.5^5 = 0.96875, InCirc at
  // 0.6 is 1 - sqrt(1 - 0.36) = 0.2, and OutBounce first touches the end at 1/2.75.
  struct Case {
    Ease e;
    float t, v;
  } cases[] = {
      {Ease::Linear, 0.25f, 0.25f},     {Ease::InQuad, 0.5f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f},  {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},   {Ease::InQuart, 0.5f, 0.0625f},    {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InSine, 0.5f, 0.2928932f}, {Ease::OutSine, 0.5f, 0.7071068f}, {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::InCirc, 0.6f, 0.2f},       {Ease::OutBounce, 1 / 2.75f, 1.0f}, {Ease::InOutCubic, 0.5f, 0.5f},
  };
  for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.e, c.t), c.v, 1e-5) << int(c.e) << " at " << c.t;
  // Back dips below the start, elastic swings past the end.
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);
  float peak = 0;
  for (float x = 0; x < 1; x += 0.01f) peak = std::max(peak, Evaluate(Ease::OutElastic, x));
  EXPECT_GT(peak, 1.0f);
}

TEST(Easing, InIsOutMirroredAndInOutMeetsInTheMiddle) {
  // Each row must keep the order in, out, in-out, because the loop below picks the curves by
  // index.
  const std::array<std::array<Ease, 3>, 10> families{{
      {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
      {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
      {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
      {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
      {Ease::InSine, Ease::OutSine, Ease::InOutSine},
      {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
      {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
      {Ease::InBack, Ease::OutBack, Ease::InOutBack},
      {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
      {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
  }};
  for (const auto& f : families) {
    // The mirror rule is in(x) = 1 - out(1 - x). For quad at 0.3: in gives 0.09, out(0.7) gives
    // 0.91, and 1 - 0.91 is 0.09 again.
    for (float x : {0.1f, 0.3f, 0.45f, 0.7f, 0.9f})
      EXPECT_NEAR(Evaluate(f[0], x), 1 - Evaluate(f[1], 1 - x), 1e-4) << int(f[0]) << " at " << x;
    EXPECT_NEAR(Evaluate(f[2], 0.5f), 0.5f, 1e-4) << int(f[2]);
  }
}

// --- running tweens -------------------------------------------------------------------

TEST_F(TweenTest, EveryKindEndsExactlyOnItsValue) {
  GameObject* kid = w.CreateObject("kid", go);
  t.SetPosition({1, 1, 1});
  t.SetLocalScale(vec3(2));
  float f = 0;
  vec2 size(0);
  vec4 colour(0);
  const quat turn = AngleAxis(77, vec3(1, 2, 3));
  GameObject* root = w.CreateObject("root");
  Tween::MoveTo(root->transform(), {3.3f, -2.7f, 9.1f}, 0.5f);
  // The kid's parent turns for 0.25 s and changes its x scale for 0.4 s meanwhile. Both are at
  // rest before the kid ends at 0.5 s, so nothing drags it off its world target afterwards.
  Tween::MoveTo(kid->transform(), {-1, 2, 5}, 0.5f);
  Tween::RotateLocal(t, turn, 0.25f);
  Tween::ScaleX(t, 0.3f, 0.4f);
  Tween::Float(go, 0.1f, 2.0f, 0.4f, [&](float v) { f = v; });
  Tween::Vec2(go, vec2(0), vec2(850, 680), 0.4f, [&](vec2 v) { size = v; }).SetEase(Ease::OutBounce);
  Tween::Colour(go, vec4(0), vec4(0.2f, 0.4f, 0.6f, 1), 0.3f, [&](vec4 v) { colour = v; }).SetEase(Ease::InOutBack);
  // 40 frames are 0.67 s, past the longest tween.
  Frames(40);
  EXPECT_EQ(Running(), 0u);
  EXPECT_EQ(root->transform().Position(), vec3(3.3f, -2.7f, 9.1f));
  // Under a scaled and turned parent the world value is as exact as floats allow.
  EXPECT_LT(glm::length(kid->transform().Position() - vec3(-1, 2, 5)), 1e-5f);
  // Compared exactly: start + (end - start) * 1 may be off in the last digit, so the final step
  // has to give the end value itself.
  EXPECT_EQ(f, 2.0f);
  EXPECT_EQ(size, vec2(850, 680));
  EXPECT_EQ(colour, vec4(0.2f, 0.4f, 0.6f, 1));
  EXPECT_EQ(t.LocalScale(), vec3(0.3f, 2, 2));
  EXPECT_NEAR(Angle(t.LocalRotation(), turn), 0, 1e-3);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndProgressFollowsIt) {
  float v = -1;
  Tween::Float(go, 0, 10, 1.0f, [&](float x) { v = x; });
  Frames(30);
  EXPECT_NEAR(v, 7.5f, 1e-3);  // out-quad at half time
  // The first tween still has half a second left and writes v too, reaching about 9.4 by the
  // check. Reading 2.5 relies on the later tween's setter running after it in each frame.
  Tween::Float(go, 0, 10, 1.0f, [&](float x) { v = x; }).SetEase(Ease::Linear);
  Frames(15);
  EXPECT_NEAR(v, 2.5f, 1e-3);
}

TEST_F(TweenTest, MadeDuringAFrameItEndsItsSecondsLater) {
  struct Starter : Component {
    float value = 0;
    int frames = 0, doneAt = -1;
    void OnFrame() override {
      // The completion in frame 11 reads 11 because OnFrame has already raised the counter in that
      // frame. Had the tween counted the frame it was made in, it would end one frame earlier.
      if (++frames == 1)
        Tween::Float(gameObject(), 0, 1, 0.1f, [this](float v) { value = v; }).OnComplete([this] { doneAt = frames; });
    }
  };
  auto* s = go->AddComponent<Starter>();
  Frames(20, 0.01);
  EXPECT_EQ(s->doneAt, 11);  // made in frame 1, ten frames of 0.01 s later
  EXPECT_EQ(s->value, 1.0f);
}

TEST_F(TweenTest, GameTimeFreezesAtScaleZeroRealTimeRuns) {
  float game = 0, real = 0;
  Tween::Float(go, 0, 1, 0.5f, [&](float v) { game = v; }).SetEase(Ease::Linear);
  Tween::Float(go, 0, 1, 0.5f, [&](float v) { real = v; }).SetRealTime();
  Time::SetTimeScale(0);
  // A full second of unscaled time, twice what the real-time tween needs, while the game-time one
  // gets none.
  Frames(60);
  EXPECT_EQ(game, 0.0f);
  EXPECT_EQ(real, 1.0f);
  // Lets the game-time tween move on, and restores a setting that is not part of this test's
  // world.
  Time::SetTimeScale(1);
  Frames(15);
  EXPECT_NEAR(game, 0.5f, 1e-3);
}

TEST_F(TweenTest, SnappingGivesWholeNumbersHalvesToEven) {
  std::vector<float> seen;
  Tween::Float(go, 0, 7, 0.5f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear).SetSnapping();
  Frames(40);
  ASSERT_FALSE(seen.empty());
  for (float v : seen) EXPECT_EQ(v, std::floor(v)) << v;
  EXPECT_EQ(seen.back(), 7.0f);
  // Linear progress only rises, so the rounded values may repeat but must not step back.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

  t.SetPosition({0, 0, 0});
  Tween::MoveX(t, 5.0f, 1.0f).SetEase(Ease::Linear).SetSnapping();
  // 1/64 is exact in binary, so 32 frames sum to 0.5 without error and x is a true tie. Rounding
  // halves up would give 3; steps of 1/60 could land on either side of the tie.
  Frames(32, 1.0 / 64);  // 2.5 exactly
  EXPECT_EQ(t.Position().x, 2.0f);
}

TEST_F(TweenTest, StopLeavesTheValueAndSkipsTheCompletion) {
  float v = 0;
  bool done = false;
  TweenHandle h = Tween::Float(go, 0, 1, 1.0f, [&](float x) { v = x; }).OnComplete([&] { done = true; });
  Frames(10);
  EXPECT_TRUE(h.IsRunning());
  const float at = v;
  h.Stop();
  EXPECT_FALSE(h.IsRunning());
  // Runs well past the tween's one second, so a completion that was merely postponed would show
  // up.
  Frames(100);
  EXPECT_EQ(v, at);
  EXPECT_FALSE(done);
  h.Stop();  // a stale handle is harmless
  h.SetEase(Ease::Linear).SetDelay(1);
  TweenHandle none;
  none.Stop();
  EXPECT_FALSE(none.IsRunning());

  // Every tween of one object at once; others keep going.
  GameObject* other = w.CreateObject("other");
  Tween::MoveX(t, 3, 1);
  Tween::ScaleTo(t, 2.0f, 1);
  TweenHandle kept = Tween::MoveX(other->transform(), 3, 1);
  // Tweens started through a Transform belong to its game object, so the move and the scale both
  // go and one of the three is left.
  w.GetSystem<TweenSystem>().StopAll(go);
  EXPECT_EQ(Running(), 1u);
  EXPECT_TRUE(kept.IsRunning());
}

TEST_F(TweenTest, DiesWithItsTargetMidTween) {
  struct Holder : Component {
    float value = 0;
  };
  GameObject* owner = w.CreateObject("owner");
  auto* holder = owner->AddComponent<Holder>();
  bool done = false;
  // The setter writes into the owner's component: it must never run once that is gone.
  TweenHandle a = Tween::Float(owner, 0, 1, 1.0f, [holder](float v) { holder->value = v; })
                      .OnComplete([&] { done = true; });
  GameObject* mover = w.CreateObject("mover");
  TweenHandle b = Tween::MoveTo(mover->transform(), vec3(10), 1.0f);
  Frames(10);
  w.Destroy(owner);
  // The two ways to destroy differ in when they are checked: b must be stopped at once, before
  // another frame runs, while a is looked at only after more frames.
  w.DestroyImmediate(mover);
  EXPECT_FALSE(b.IsRunning());
  Frames(100);
  EXPECT_FALSE(a.IsRunning());
  EXPECT_FALSE(done);
  EXPECT_EQ(Running(), 0u);
}

TEST_F(TweenTest, OneAxisMovesAndScalesLeaveTheOtherAxesAlone) {
  struct Forward : Component {
    void OnFrame() override {
      vec3 p = transform().Position();
      p.z += 1;
      transform().SetPosition(p);
    }
  };
  GameObject* parent = w.CreateObject("parent");
  parent->transform().SetPosition({100, 0, 0});
  GameObject* car = w.CreateObject("car", parent);
  car->AddComponent<Forward>();
  car->transform().SetLocalPosition({0, 3, 0});
  // Forward changes z in the same frames, so the tween may write only x. Writing back a whole
  // position stored at the start would undo that motion.
  Tween::MoveX(car->transform(), 4.0f, 0.25f);  // world X, under a moved parent
  Tween::ScaleY(car->transform(), 0.2f, 0.25f);
  Frames(30);
  const vec3 p = car->transform().Position();
  EXPECT_EQ(p.x, 4.0f);
  EXPECT_NEAR(p.y, 3.0f, 1e-5);
  EXPECT_NEAR(p.z, 30.0f, 1e-4) << "the forward motion kept going";
  EXPECT_EQ(car->transform().LocalScale(), vec3(1, 0.2f, 1));

  // The tween lasts about 6 of the 10 frames; Forward would push z on from -5 in the rest.
  car->GetComponent<Forward>()->SetEnabled(false);
  Tween::MoveLocalZ(car->transform(), -5.0f, 0.1f);
  Frames(10);
  // World x stayed at 4 under a parent at 100, which is -96 locally.
  EXPECT_NEAR(car->transform().LocalPosition().x, -96.0f, 1e-4);
  EXPECT_EQ(car->transform().LocalPosition().z, -5.0f);
}

TEST_F(TweenTest, DelayedTransformTweenStartsFromWhereItIsThen) {
  t.SetPosition({0, 0, 0});
  TweenHandle h = Tween::MoveY(t, 10.0f, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
  Frames(15);
  EXPECT_EQ(t.Position().y, 0.0f);
  t.SetPosition({0, 6, 0});  // moved while it waits
  // The first 15 frames use up the delay, the next 15 are half the tween. A start value taken at
  // creation would give 5 instead of 8.
  Frames(15 + 15);
  EXPECT_NEAR(t.Position().y, 8.0f, 1e-3);  // half way from 6 to 10
  EXPECT_TRUE(h.IsRunning());
  Frames(20);
  EXPECT_EQ(t.Position().y, 10.0f);
}

TEST_F(TweenTest, CompletionAndSettersMayStartAndStopTweens) {
  int chained = 0;
  float v = 0;
  // Declared before the tween because the setter captures the variable by reference and so sees
  // the handle assigned to it afterwards.
  TweenHandle self;
  self = Tween::Float(go, 0, 1, 1.0f, [&](float x) {
    v = x;
    if (x > 0.3f) self.Stop();  // stops itself from inside its setter
  });
  // A completion call that starts the next tween, several times over.
  std::function<void()> again = [&] {
    // The count rises before the test, so completions 1 to 4 each start another tween and the
    // fifth ends the chain. The lambdas refer to again itself, which must outlive them.
    if (++chained < 5) Tween::Float(go, 0, 1, 0.05f, [](float) {}).OnComplete([&] { again(); });
  };
  Tween::Float(go, 0, 1, 0.05f, [](float) {}).OnComplete([&] { again(); });
  Frames(60);
  EXPECT_FALSE(self.IsRunning());
  // Out-quad first passes 0.3 in frame 10, with 1 - (1 - 10/60)^2 = 0.306, and nothing is written
  // after that.
  EXPECT_GT(v, 0.3f);
  EXPECT_LT(v, 0.5f);
  EXPECT_EQ(chained, 5);
  EXPECT_EQ(Running(), 0u);
}

TEST_F(TweenTest, RotationTargetsAreNormalisedOrIgnored) {
  // Four unrelated numbers, as a thrown object's tumble uses.
  const quat raw(400.0f, 120.0f, 33.0f, 250.0f);
  Tween::RotateTo(t, raw, 0.2f);
  Frames(20);
  EXPECT_NEAR(Angle(t.Rotation(), glm::normalize(raw)), 0, 1e-3);
  EXPECT_NEAR(glm::length(t.Rotation()), 1.0f, 1e-5);

  const quat before = t.Rotation();
  // A zero quaternion has no direction and normalising it would divide by zero, so the rotation
  // must stay as it was.
  Tween::RotateTo(t, quat(0, 0, 0, 0), 0.2f);
  Frames(20);
  EXPECT_NEAR(Angle(t.Rotation(), before), 0, 1e-3);
}

TEST_F(TweenTest, RefusedWithoutAnOwnerOrASetter) {
  std::string logged;
  SetLogSink([&](LogLevel, const std::string& m) { logged += m; });
  TweenHandle a = Tween::Float(nullptr, 0, 1, 1, [](float) {});
  TweenHandle b = Tween::Float(go, 0, 1, 1, nullptr);
  // The sink holds a reference to the local string, so it has to be removed before the test
  // returns.
  SetLogSink({});
  EXPECT_FALSE(a.IsRunning());
  EXPECT_FALSE(b.IsRunning());
  EXPECT_NE(logged.find("tween not started"), std::string::npos);
  EXPECT_EQ(Running(), 0u);
}

TEST_F(TweenTest, ZeroOrBadDurationJumpsToTheEnd) {
  float v = 0;
  Tween::Float(go, 0, 3, 0.0f, [&](float x) { v = x; });
  Frames(1);
  EXPECT_EQ(v, 3.0f);
  // Comparisons with NaN are false, so a plain "elapsed >= duration" would never end this tween.
  // The target is 4 so that the 3 from before can't pass for it.
  Tween::Float(go, 0, 4, std::nanf(""), [&](float x) { v = x; });
  Frames(1);
  EXPECT_EQ(v, 4.0f);
}

TEST_F(TweenTest, LargeCapturesStillWork) {
  std::array<float, 32> big{};
  float out = 0;
  // Copies 128 bytes into the setter, more than a small inline buffer usually holds. The array is
  // zeroed, so adding its last element leaves the end value at 1.
  Tween::Float(go, 0, 1, 0.1f, [big, &out](float v) { out = v + big[31]; });
  Frames(10);
  EXPECT_EQ(out, 1.0f);
}

// --- allocation ------------------------------------------------------------------------

TEST_F(TweenTest, RunningAndRestartingTweensMakeNoHeapAllocation) {
  struct Sink : Component {
    float f = 0;
    vec4 c{0};
  };
  std::vector<Sink*> sinks;
  for (int i = 0; i < 100; ++i) sinks.push_back(w.CreateObject("s")->AddComponent<Sink>());
  // Four tweens for each of 100 sinks, the 400 counted below. They cover transform and setter
  // tweens, a completion, and both clocks.
  auto startAll = [&] {
    for (Sink* s : sinks) {
      Tween::MoveTo(s->transform(), vec3(1, 2, 3), 0.5f);
      Tween::ScaleY(s->transform(), 2.0f, 0.5f).SetEase(Ease::OutBounce);
      Tween::Float(s->gameObject(), 0, 1, 0.5f, [s](float v) { s->f = v; }).OnComplete([s] { s->f += 1; });
      Tween::Colour(s->gameObject(), vec4(0), vec4(1), 0.5f, [s](vec4 v) { s->c = v; }).SetRealTime();
    }
  };
  startAll();
  Frames(40);  // grow the pool once
  ASSERT_EQ(Running(), 0u);

  // Taken before startAll, so starting the second round is measured as well as running it.
  const long before = gAllocs.load();
  startAll();
  Frames(20);
  EXPECT_EQ(Running(), 400u);
  Frames(20);
  EXPECT_EQ(gAllocs.load() - before, 0);
  EXPECT_EQ(Running(), 0u);
  // The setter writes the final 1 before the completion adds 1. The second round overwrites the
  // first round's 2, so the sum does not grow to 3.
  EXPECT_EQ(sinks[0]->f, 2.0f);
}
