#pragma once
// Keeps the chase in the picture: as the nearest keepers close in (the danger rises
// from 0 to 1) the game camera leans sideways toward their row, reaching `leanShare` of
// the way from the animal's x to theirs half way in, so a keeper running a lane or three away is
// seen before it catches. Nothing changes while no keeper is near.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

class CameraController;
class PlayerController;

class ChaseCamera : public eng::Component {
 public:
  eng::Ref<CameraController> camera;
  eng::Ref<PlayerController> player;
  float far = 22;         // the danger cue's reach: keepers nearer than this count
  float leanShare = 0.8f;

  void OnPhysicsStep() override;

 private:
  std::vector<eng::GameObject*> scratch_;
};
