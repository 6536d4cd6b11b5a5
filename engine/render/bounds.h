/*
 * Stores a box as centre and half size, and goes through the corner form only to grow. Touching
 * faces count as overlapping.
 */
#pragma once
// Axis-aligned box: centre and half extents.
#include <algorithm>
#include <cmath>

#include "engine/math/math.h"

namespace eng {

struct Bounds {
  vec3 center{0.0f};
  vec3 extents{0.0f};  // half size

  static Bounds FromMinMax(vec3 mn, vec3 mx) { return Bounds{(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
  vec3 Min() const { return center - extents; }
  vec3 Max() const { return center + extents; }
  vec3 Size() const { return extents * 2.0f; }
  // A default box is a point at the origin, so growing one always takes in the origin; start from
  // the first real point instead.
  void Encapsulate(vec3 p) {
    const vec3 mn = glm::min(Min(), p), mx = glm::max(Max(), p);
    *this = FromMinMax(mn, mx);
  }
  void Encapsulate(const Bounds& b) {
    *this = FromMinMax(glm::min(Min(), b.Min()), glm::max(Max(), b.Max()));
  }
  bool Contains(vec3 p) const {
    const vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
  bool Intersects(const Bounds& b) const {
    const vec3 d = glm::abs(b.center - center), e = extents + b.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
  }
  // Box around this box after an affine transform.
  Bounds Transformed(const mat4& m) const {
    const vec3 c = vec3(m * vec4(center, 1.0f));
    const mat3 r(m);
    mat3 a;
    for (int c = 0; c < 3; ++c) a[c] = glm::abs(r[c]);  // element-wise: rotation and scale alike
    // Sums each axis's absolute reach: a unit half size turned 45 degrees about Y becomes about
    // (1.41, 1, 1.41).
    const vec3 e = a * extents;
    return Bounds{c, e};
  }
};

}  // namespace eng
