/*
 * Builds a quaternion from four independent random numbers without normalising it.
 */
#include "game/core/extensions.h"

#include "engine/math/random.h"

namespace Extensions {

eng::quat QuaternionUtil::GetRandomQuaternion() {
  const float x = eng::Random::Range(0.0f, 460.0f);
  const float y = eng::Random::Range(0.0f, 460.0f);
  const float z = eng::Random::Range(0.0f, 460.0f);
  const float w = eng::Random::Range(0.0f, 460.0f);
  // The constructor takes w first although it is drawn last; separate locals fix the order of the
  // draws, which argument evaluation would not.
  return eng::quat(w, x, y, z);
}

}  // namespace Extensions
