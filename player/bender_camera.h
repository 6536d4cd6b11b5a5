#pragma once
// Widens a camera's culling volume vertically, so that geometry the world bend pulls
// into view from above or below is not dropped first. Drawing keeps the normal
// projection: the override lasts for the culling of one frame only.
#include "engine/core/component.h"
#include "engine/event/event.h"

namespace eng {
class Camera;
}

class BenderCamera : public eng::Component {
 public:
  float extraCullHeight = 0;  // the tuning's
  eng::Ref<eng::Camera> _camera;

  BenderCamera() = default;
  BenderCamera(const BenderCamera& o) : eng::Component(o), extraCullHeight(o.extraCullHeight), _camera(o._camera) {}

  void OnStart() override;
  void OnDestroy() override;
  // Called before `cam` culls the scene.
  void OnPreCull(eng::Camera& cam);

 private:
  eng::EventToken preCull_ = 0;
};
