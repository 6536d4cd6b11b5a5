#pragma once
// Keeps the gold spark (child 0 of the player) at the height of the animated model,
// so it rises and falls with a jump.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class sparkUpdate : public eng::Component {
 public:
  void OnFrame() override;

 private:
  eng::Ref<eng::GameObject> mesh;  // the model part whose height is followed
};
