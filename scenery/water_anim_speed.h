#pragma once
// Sets how fast the water's own animation plays: the state of the animation's default
// clip runs at `speedMultiplier`, every frame.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Animator;
}

class WaterAnimSpeed : public eng::Component {
 public:
  float speedMultiplier = 1.0f;

  void OnStart() override;
  void OnFrame() override;
  const std::string& AnimState() const { return animState; }

 private:
  std::string animState;   // the default clip's name
  std::string stateName_;  // the state that plays it
  eng::Ref<eng::Animator> anim_;
};
