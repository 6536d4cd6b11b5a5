#pragma once
// One coin of a gold pattern: its lane and its height.

struct CoinPlace {
  int place = 0;            // "Set this to 0 for left most, 4 for right most."
  float up_distance = 0;    // "The distance from the ground for that coin."

  // Local x of a coin place: the five lanes from -8 to 8; anything else is the middle.
  static float LaneX(int place) {
    constexpr float kXs[5] = {-8.0f, -4.0f, 0.0f, 4.0f, 8.0f};
    return place >= 0 && place < 5 ? kXs[place] : 0.0f;
  }
};
