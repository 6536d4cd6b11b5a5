#pragma once
// The engine's one random generator (xoshiro128**), seedable for repeatable runs.
#include <cstdint>

#include "engine/math/math.h"

namespace eng {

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
};

}  // namespace eng
