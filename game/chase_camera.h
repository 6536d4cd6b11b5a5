#pragma once
// Keeps the chase in the picture: as the nearest keepers close in (the danger rises
// from 0 to 1) the game camera leans sideways toward the one of their row nearest the
// animal's lane, reaching `leanShare` of the way a third of the way in and never more
// than `maxLean` (the animal stays in the picture), so a keeper running a lane or three
// away is seen before it catches; it also backs off and rises by up to `pullBack`, so a
// row still well behind is above the picture's lower edge. Nothing changes while no
// keeper is near.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/math.h"

class CameraController;
class PlayerController;

class ChaseCamera : public eng::Component {
 public:
  eng::Ref<CameraController> camera;
  eng::Ref<PlayerController> player;
  // The tuning's "camera" section sets these.
  float far = 0;          // the danger cue's reach: keepers nearer than this count
  float leanShare = 0;
  float maxLean = 0;
  eng::vec3 pullBack{0.0f};  // at full lean, the camera also backs off and rises by this

  void OnPhysicsStep() override;

 private:
  std::vector<eng::GameObject*> scratch_;
};
