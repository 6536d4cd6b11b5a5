#pragma once
// Easing curves: progress t in [0, 1] to eased progress, 0 at 0 and 1 at 1. Back and
// elastic curves leave [0, 1] on the way.
#include <cstdint>

namespace eng {

enum class Ease : uint8_t {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// What a tween uses unless told otherwise: quick start, gentle arrival.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// t is clamped to [0, 1].
float Evaluate(Ease ease, float t);

}  // namespace eng
