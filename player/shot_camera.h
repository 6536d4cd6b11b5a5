#pragma once
// The camera of the death picture (tagged "Camera"): a child of the game camera that
// draws only when asked (its Camera stays disabled) and keeps the game camera's lens
// (field of view, clipping, clearing), so the picture shows what the player saw,
// zoom included.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Camera;
}

class ShotCamera : public eng::Component {
 public:
  eng::Ref<eng::Camera> source;  // the game camera
  eng::Ref<eng::Camera> shot;    // this object's camera

  void OnStart() override { Match(); }
  void OnLateFrame() override { Match(); }
  void Match();
};
