// Rotations, rounding, smoothing and the random generator.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math.h"
#include "engine/math/random.h"

using namespace eng;

namespace {
void ExpectNear(vec3 a, vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(EulerAngles, AppliedZThenXThenY) {
  // X before Y: forward turns down about X, then the turn about Y leaves it there.
  ExpectNear(Euler(90, 90, 0) * kForward, vec3(0, -1, 0));
  // Z before X: right turns up about Z, then about X onto forward.
  ExpectNear(Euler(90, 0, 90) * kRight, vec3(0, 0, 1));
  // Same as composing the single turns.
  const quat q = AngleAxis(30, kUp) * AngleAxis(20, kRight) * AngleAxis(10, kForward);
  EXPECT_NEAR(Angle(Euler(20, 30, 10), q), 0, 1e-3);
}

TEST(EulerAngles, RoundTripReadsBackInZeroTo360) {
  struct Case {
    vec3 in, out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},         {{10, 20, 30}, {10, 20, 30}},     {{-30, 400, 10}, {330, 40, 10}},
      {{45, -90, 180}, {45, 270, 180}}, {{-89, 359, 1}, {271, 359, 1}}, {{0, 720.5f, -0.5f}, {0, 0.5f, 359.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    ExpectNear(EulerAngles(Euler(c.in)), c.out, 2e-3f);
  }
}

TEST(EulerAngles, AnyRotationReadsBackToItself) {
  Random::Seed(7);
  for (int i = 0; i < 500; ++i) {
    const vec3 d(Random::Range(-720.0f, 720.0f), Random::Range(-720.0f, 720.0f), Random::Range(-720.0f, 720.0f));
    const quat q = Euler(d);
    const vec3 e = EulerAngles(q);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(e[k], 0.0f);
      EXPECT_LT(e[k], 360.0f);
    }
    EXPECT_NEAR(Angle(Euler(e), q), 0, 0.05) << d.x << "," << d.y << "," << d.z;
  }
  // Straight up or down (gimbal lock) still gives the same rotation.
  for (float x : {90.0f, -90.0f, 270.0f})
    EXPECT_NEAR(Angle(Euler(EulerAngles(Euler(x, 30, 20))), Euler(x, 30, 20)), 0, 0.05);
}

TEST(Rotations, AxisLerpsAndLook) {
  ExpectNear(AngleAxis(90, vec3(0, 5, 0)) * kForward, kRight);
  const quat a = kIdentityQuat, b = AngleAxis(90, kUp);
  EXPECT_NEAR(Angle(Slerp(a, b, 0.5f), AngleAxis(45, kUp)), 0, 1e-3);
  EXPECT_NEAR(Angle(Nlerp(a, b, 0.5f), AngleAxis(45, kUp)), 0, 1e-3);
  EXPECT_NEAR(Angle(Slerp(a, b, 2.0f), b), 0, 1e-3) << "t is clamped";
  ExpectNear(LookRotation(kRight) * kForward, kRight);
  ExpectNear(LookRotation(vec3(0, 1, 0)) * kForward, vec3(0, 1, 0));  // looking straight up
  EXPECT_NEAR(Angle(LookRotation(vec3(0)), kIdentityQuat), 0, 1e-6);
}

TEST(Rounding, HalvesGoToTheEvenInteger) {
  struct Case {
    float in;
    int out;
  } cases[] = {{2.5f, 2},  {3.5f, 4},  {-7.5f, -8}, {-2.5f, -2}, {0.5f, 0},   {1.5f, 2},
               {-0.5f, 0}, {2.4f, 2},  {2.6f, 3},   {-2.6f, -3}, {4.0f, 4},   {1000000.5f, 1000000}};
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
    EXPECT_EQ(Round(c.in), float(c.out)) << c.in;
  }
  // Nothing representable as an int: saturate rather than overflow.
  EXPECT_EQ(RoundToInt(1e20f), INT32_MAX);
  EXPECT_EQ(RoundToInt(-1e20f), INT32_MIN);
  EXPECT_EQ(RoundToInt(std::nanf("")), 0);
}

TEST(Scalars, RepeatClampLerpAndAngles) {
  struct Case {
    float t, len, out;
  } cases[] = {{370, 360, 10}, {-10, 360, 350}, {720, 360, 0}, {-1e-8f, 360, 0}, {2.5f, 1, 0.5f}};
  for (const Case& c : cases) {
    const float r = Repeat(c.t, c.len);
    EXPECT_NEAR(r, c.out, 1e-4) << c.t;
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, c.len) << c.t;
  }
  EXPECT_EQ(Clamp(5.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(Clamp(-5, 0, 3), 0);
  EXPECT_EQ(Lerp(0.0f, 10.0f, 1.5f), 10.0f);
  EXPECT_EQ(InverseLerp(2, 4, 3), 0.5f);
  EXPECT_EQ(InverseLerp(2, 2, 3), 0.0f);
  EXPECT_NEAR(DeltaAngle(350, 10), 20, 1e-4);
  EXPECT_NEAR(DeltaAngle(10, 350), -20, 1e-4);
}

TEST(SmoothDamp, ConvergesWithoutOvershoot) {
  struct Case {
    float from, to, v0, smoothTime;
  } cases[] = {{0, 10, 0, 0.3f}, {10, -5, 0, 0.1f}, {0, 1, 50, 0.5f}, {0, 1, -3, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " v0 " << c.v0);
    float x = c.from, v = c.v0;
    const float dir = c.to > c.from ? 1.0f : -1.0f;
    for (int i = 0; i < 300; ++i) {
      x = SmoothDamp(x, c.to, v, c.smoothTime, 1.0f / 60);
      EXPECT_LE((x - c.to) * dir, 1e-5f) << "overshot at step " << i;
    }
    EXPECT_NEAR(x, c.to, 1e-3);
  }
  // A vector follows the same rule along its path.
  vec3 p(0), vel(0);
  const vec3 target(3, -4, 12);
  for (int i = 0; i < 300; ++i) {
    p = SmoothDamp(p, target, vel, 0.25f, 1.0f / 60);
    EXPECT_GE(glm::dot(target - p, target), -1e-4f);
  }
  ExpectNear(p, target, 1e-3f);
  // No time passing moves nothing.
  float x = 1, v = 0;
  EXPECT_EQ(SmoothDamp(x, 5, v, 0.3f, 0), 1.0f);
}

TEST(RandomDraws, SameSeedSameSequence) {
  Random::Seed(42);
  const float a = Random::Value();
  const int b = Random::Range(0, 1000);
  Random::Seed(42);
  EXPECT_EQ(Random::Value(), a);
  EXPECT_EQ(Random::Range(0, 1000), b);
}

TEST(RandomDraws, IntegersExcludeTheUpperBound) {
  Random::Seed(1);
  int counts[5] = {};
  for (int i = 0; i < 50000; ++i) {
    const int v = Random::Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    ++counts[v + 2];
  }
  for (int c : counts) EXPECT_NEAR(c, 10000, 600);  // about 6 sigma
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 2), 5);
  for (int i = 0; i < 1000; ++i) {
    const int v = Random::Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(v, INT32_MAX);
  }
}

TEST(RandomDraws, FloatsIncludeBothEnds) {
  Random::Seed(2024);
  // Each end has a chance of one in 2^24 + 1 per draw: a few tens of millions of
  // draws see both, and the fixed seed keeps the outcome the same on every run.
  bool low = false, high = false;
  double sum = 0;
  int n = 0;
  for (; n < (1 << 28) && !(low && high); ++n) {
    const float v = Random::Range(-1.0f, 3.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 3.0f);
    low |= v == -1.0f;
    high |= v == 3.0f;
    sum += v;
  }
  EXPECT_TRUE(low);
  EXPECT_TRUE(high);
  EXPECT_NEAR(sum / n, 1.0, 0.01);
  EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

TEST(RandomDraws, PointsInsideTheUnitSphere) {
  Random::Seed(3);
  vec3 sum(0);
  int outer = 0;
  for (int i = 0; i < 20000; ++i) {
    const vec3 p = Random::InsideUnitSphere();
    ASSERT_LE(glm::length(p), 1.0f + 1e-6f);
    sum += p;
    outer += glm::length(p) > 0.9f;
  }
  ExpectNear(sum / 20000.0f, vec3(0), 0.02f);
  // A uniform ball keeps 27.1% of its volume beyond radius 0.9.
  EXPECT_NEAR(outer / 20000.0, 0.271, 0.02);
}
