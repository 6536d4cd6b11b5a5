#pragma once
// The five lanes of the road, 4 units apart around the middle (X), and the swipe a
// finger must make to change lane or jump.
#include <array>

namespace core {

inline constexpr std::array<int, 5> kLaneXs{-8, -4, 0, 4, 8};
inline constexpr float kLaneWidth = 4.0f;
// Both outer lanes lie this far from the middle; only they have parked cars, and a
// vehicle there can only move inward.
inline constexpr float kOuterLane = 8.0f;

// A swipe counts once it is longer than a twelfth of the screen's width, in whole
// pixels; the same length across and up, so a phone held upright needs no longer
// swipe upward.
int SwipeThreshold();

}  // namespace core
