#pragma once
// One drifting cloud: slides along its own -X and removes itself once it has left the
// view, past local x -108.
#include "engine/core/component.h"

class Cloud : public eng::Component {
 public:
  // Below this local x a cloud is gone; exactly at it, it stays.
  static constexpr float kRemoveBelowX = -108.0f;
  // The scale a small cloud takes; a big one keeps its template's.
  static constexpr float kSmallScale = 100.0f;

  // A small cloud (IsBig false) shrinks to the small scale; every cloud drops by
  // `adder` (0 to -8) and drifts at `speed` units a second. Returns its object.
  eng::GameObject* SetParams(bool IsBig, float speed, float adder);
  float Speed() const { return speed; }

  void OnFrame() override;

 private:
  float speed = 0.0f;
};
