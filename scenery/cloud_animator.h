#pragma once
// Makes the clouds: an endless rhythm of one cloud, then a wait of 15 or 30 units of
// drift, started before the first frame. The three other operations are kept for
// the scene to bind; nothing in the game calls them.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/routine/routine.h"

namespace eng {
class GameObject;
}

class CloudAnimator : public eng::Component {
 public:
  eng::Ref<eng::GameObject> CloudPrefab;  // carries a Cloud

  void OnStart() override;

  // Forever: a cloud of random size, speed in [5, 20] and drop in [-8, 0], then a
  // wait of 15 / speed or 30 / speed seconds.
  eng::Routine CloudSpawn();
  // Clears the row and fills it anew from start_x to end_x with 5 to 10 clouds.
  void random_produce_clouds();
  // Every frame, eases the animator's world x to 90 over 0.01 s.
  eng::Routine Ready2();
  // One cloud from world x 110 across to -110 in 10 s, then gone.
  eng::Routine SpawnAndDestroy();

 private:
  float start_x = -90.0f;
  float end_x = 90.0f;
  float ref_x = 0.0f;
};
