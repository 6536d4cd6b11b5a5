#pragma once
// The engine's one random generator (xoshiro128**), seedable for repeatable runs.
#include <cstdint>

#include "engine/math/math.h"

namespace eng {

// A generator of its own, for draws that must not take from (or give to) the engine's
// one stream: the same seed gives the same numbers whatever else was drawn.
class RandomStream {
 public:
  explicit RandomStream(uint64_t seed = 0) { Seed(seed); }
  void Seed(uint64_t seed);

 private:
  friend class Random;
  uint32_t s_[4];
};

class Random {
 public:
  static void Seed(uint64_t seed);
  // Uniform float in [a, b], both ends included.
  static float Range(float a, float b);
  // Uniform integer in [a, b): the upper bound is excluded; returns a when b <= a.
  static int Range(int a, int b);
  // Uniform float in [0, 1], both ends included.
  static float Value();
  // Uniform point inside the unit sphere (radius 1).
  static vec3 InsideUnitSphere();
  static uint32_t NextU32();

  // While one lives, every draw above comes from `stream` instead of the engine's own
  // generator, which stands still (placement code keeps its calls and gets a stream
  // of its own). Scopes nest; the innermost wins.
  class StreamScope {
   public:
    explicit StreamScope(RandomStream& stream);
    ~StreamScope();
    StreamScope(const StreamScope&) = delete;
    StreamScope& operator=(const StreamScope&) = delete;

   private:
    uint32_t* previous_;
  };
};

}  // namespace eng
