#pragma once
// A road scene made only from procedural meshes: five lanes, land strips, trees,
// rocks, lamps, vehicles, coins and clouds, with light, fog, sky and bend. The
// renderer's benchmark and screenshots use it, and it stands in on screen until
// real content is loaded.
#include "engine/core/world.h"

namespace eng {

class Camera;

struct SampleSceneOptions {
  int renderers = 600;        // total mesh renderers (about; the road comes first)
  float bendStrength = 0.0012f;
  bool fog = true;
  uint32_t seed = 7;
};

// Builds into `world`; returns the camera.
Camera* BuildSampleScene(World& world, const SampleSceneOptions& options = {});

}  // namespace eng
