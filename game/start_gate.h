#pragma once
// The gate the animal breaks out of: made with the road, gone in the first frame with
// more than two seconds of play counted (never while the game waits to start).
#include "engine/core/game_object.h"

namespace eng {
class World;
}

class StartGate {
 public:
  void Open(eng::World& world, eng::GameObject* prefab);
  void Frame(eng::World& world, float gameTimer);
  eng::GameObject* Get() const { return ZooGateInstance.Get(); }

 private:
  eng::Ref<eng::GameObject> ZooGateInstance;
};
