#pragma once
// The road's look: the roadside trees and rocks, the land texture and three tints.
// A data record kept with the content (made once per run), not a scene object.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace eng {
class Texture;
}

struct SeasonAsset {
  std::string name;
  // Trees and rocks, each standing on its own patch of dirt. Templates are scene
  // objects and are remade with every scene, so the scene builder fills this per load.
  std::vector<eng::Ref<eng::GameObject>> LandElements;
  std::shared_ptr<eng::Texture> LandTexture;
  eng::vec4 BarrierColor{1.0f};
  eng::vec4 RoadColor1{1.0f};
  eng::vec4 RoadColor2{1.0f};
};
