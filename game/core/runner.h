#pragma once
// The player as the other things on the road see it: where it runs, whether a boost
// is on, whether a keeper holds it, and the few things a keeper does to it.
#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {
class ParticleEmitter;
}

namespace core {

class Runner : public eng::Component {
 public:
  virtual bool Boosting() const = 0;
  virtual bool Caught() const = 0;
  virtual void SetCaught(bool caught) = 0;
  // Announces the death (core::PlayerDied): true for a tanker crash, false for a catch.
  virtual void Die(bool IsTanker) = 0;
  // Remembers the lane-snapped position a continue puts the player back at.
  virtual void SetOldPos() = 0;
  virtual eng::vec3 oldPos() const = 0;
  // The streaks kept ahead of the player; shown only in a boost.
  virtual eng::ParticleEmitter* Streaks() const = 0;
};

}  // namespace core
