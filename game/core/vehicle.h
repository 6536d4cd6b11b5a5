#pragma once
// A vehicle as the player sees it when they meet.
#include "engine/core/component.h"

namespace core {

class Vehicle : public eng::Component {
 public:
  // Out of the game: swept away by an exploder.
  virtual bool Dead() const = 0;
  // Run over by the player: flattened.
  virtual void Squeeze() = 0;
  // Thrown off the road by the boosted player; raises core::VehicleHurtled.
  virtual void Hurtle() = 0;
  // Swept up by an exploder: out of the game, and off the road `removeAfter` seconds on.
  virtual void SweptAway(float removeAfter) = 0;
};

}  // namespace core
