#include "scenery/river_crossing.h"

#include <cmath>
#include <cstdint>

#include "engine/core/game_object.h"

bool RiverCrossing::CarriesRiver(float z) const {
  if (every <= 1) return true;
  const int64_t index = std::llround(double(z) / double(segmentLength > 0 ? segmentLength : 1.0f));
  if (index < 3) return false;  // the start stays dry land
  // One segment in each run of `every`, at a place of its own in each run.
  const int64_t block = index / every;
  uint32_t h = uint32_t(block) * 2654435761u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return index % every == int64_t(h % uint32_t(every));
}

void RiverCrossing::OnStart() { Decide(); }

void RiverCrossing::OnLateFrame() {
  if (!decided_ || transform().Position().z != lastZ_) Decide();
}

void RiverCrossing::Decide() {
  lastZ_ = transform().Position().z;
  decided_ = true;
  if (eng::GameObject* w = water.Get()) {
    const bool show = CarriesRiver(lastZ_);
    if (w->ActiveSelf() != show) w->SetActive(show);
  }
}
