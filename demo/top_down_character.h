#pragma once
// A character walking on a flat, top-down picture: the arrow keys, WASD or a pad's
// stick push its 2-D body (a rigid body held in the XY plane) every physics step,
// and it sorts its sprite by height every frame as it goes.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class RigidBody;
}

class TopDownCharacter : public eng::Component {
 public:
  float minMoveValue = 0.1f;
  float moveSpeed = 6.0f;
  int pixelsPerUnit = 32;
  float sortOrderOffset = 1.0f;

  // A 2-D body: held in the XY plane, upright, and no gravity pulling it down the picture.
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  int SortIndex() const { return sortIndex; }

 private:
  int sortIndex = 0;
  float speed = 0.0f;
  eng::Ref<eng::RigidBody> body_;
};
