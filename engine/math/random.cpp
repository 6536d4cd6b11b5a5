#include "engine/math/random.h"

namespace eng {
namespace {
uint32_t gEngine[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x85A308D3u};
uint32_t* gS = gEngine;  // the state draws come from: the engine's, or a scope's stream
inline uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// Unbiased integer in [0, n) (Lemire's method).
uint32_t Below(uint32_t n) {
  uint64_t m = uint64_t(Random::NextU32()) * n;
  uint32_t l = uint32_t(m);
  if (l < n) {
    const uint32_t t = -n % n;
    while (l < t) {
      m = uint64_t(Random::NextU32()) * n;
      l = uint32_t(m);
    }
  }
  return uint32_t(m >> 32);
}

void SeedState(uint32_t* s, uint64_t seed) {
  uint64_t x = seed;
  const uint64_t a = SplitMix(x), b = SplitMix(x);
  s[0] = uint32_t(a);
  s[1] = uint32_t(a >> 32);
  s[2] = uint32_t(b);
  s[3] = uint32_t(b >> 32);
  if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
}
}  // namespace

void Random::Seed(uint64_t seed) { SeedState(gEngine, seed); }
void RandomStream::Seed(uint64_t seed) { SeedState(s_, seed); }

Random::StreamScope::StreamScope(RandomStream& stream) : previous_(gS) { gS = stream.s_; }
Random::StreamScope::~StreamScope() { gS = previous_; }


uint32_t Random::NextU32() {
  const uint32_t result = Rotl(gS[1] * 5, 7) * 9;
  const uint32_t t = gS[1] << 9;
  gS[2] ^= gS[0];
  gS[3] ^= gS[1];
  gS[1] ^= gS[2];
  gS[0] ^= gS[3];
  gS[2] ^= t;
  gS[3] = Rotl(gS[3], 11);
  return result;
}

float Random::Value() {
  // 2^24 + 1 equally likely steps from 0 to 1 inclusive.
  return float(Below((1u << 24) + 1u)) / float(1u << 24);
}

float Random::Range(float a, float b) {
  // Hit both ends exactly and never step past them by a rounding.
  const float v = Value();
  if (v == 0.0f) return a;
  if (v == 1.0f) return b;
  const float r = a + (b - a) * v;
  return a <= b ? Clamp(r, a, b) : Clamp(r, b, a);
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  // In 64 bits: the span of a full int range does not fit an int.
  return int(int64_t(a) + int64_t(Below(uint32_t(int64_t(b) - a))));
}

vec3 Random::InsideUnitSphere() {
  for (;;) {
    const vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace eng
