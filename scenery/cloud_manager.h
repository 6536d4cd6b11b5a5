#pragma once
// Keeps the cloud layer at a fixed place from the camera: (0, camera y, camera z - 125),
// every physics step.
#include "engine/core/component.h"
#include "engine/core/object.h"

class CloudManager : public eng::Component {
 public:
  static constexpr float kBehindCamera = 125.0f;
  eng::Ref<eng::GameObject> Camera;  // the scene's camera object

  void OnPhysicsStep() override;
};
