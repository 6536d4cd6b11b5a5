#pragma once
// A river that crosses under the road on some segments only: one in each run of `every`, placed by
// the segment's place along the road (never by the game's random draws), and chosen
// again whenever the road moves the segment ahead.
#include "engine/core/component.h"
#include "engine/core/object.h"

class RiverCrossing : public eng::Component {
 public:
  int every = 5;
  float segmentLength = 20.0f;
  eng::Ref<eng::GameObject> water;  // shown or hidden

  // Does the segment centred at `z` carry the river?
  bool CarriesRiver(float z) const;

  void OnStart() override;
  void OnLateFrame() override;

 private:
  void Decide();
  float lastZ_ = 0.0f;
  bool decided_ = false;
};
