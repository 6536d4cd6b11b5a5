#pragma once
// Small static helpers shared by the player, the traffic and the crowd.
#include "engine/math/math.h"

namespace Extensions {

struct QuaternionUtil {
  // Four independent draws in [0, 460] (x, y, z, then w), not normalised: the end of
  // a two-second rotation tween that sends a thrown object tumbling.
  static eng::quat GetRandomQuaternion();
};

struct Vector3Util {
  static eng::vec3 DuplicateVector3(eng::vec3 v) { return v; }
};

}  // namespace Extensions
