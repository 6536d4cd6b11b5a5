#pragma once
// Runs `dress` drawing from the daily road's stream of `segment` while the daily road
// runs, from the game's own generator otherwise. Negative segments key the set-up.
#include <cstdint>
#include <utility>

#include "engine/math/random.h"
#include "game/daily_road.h"

template <class F>
void DrawnForSegment(int64_t segment, F&& dress) {
  if (!DailyRoad::Active()) {
    std::forward<F>(dress)();
    return;
  }
  eng::RandomStream stream(DailyRoad::SegmentSeed(DailyRoad::Day(), segment));
  eng::Random::StreamScope scope(stream);
  std::forward<F>(dress)();
}
