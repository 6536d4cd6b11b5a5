#pragma once
// The road and its roadside: the segment template and the first segment, trees and
// rocks on their dirt patches for each season look, the two lamps and the zoo gate.
//
// A segment is 20 units long with its origin at its middle. Children, in order:
//   0 "Road"         the asphalt slab (its render bounds give the segment length)
//   "Center", "MidLeft", "MidRight", "LastLeft", "LastRight"   road markings
//   "LeftLand", "RightLand"   the land strips (tags of the same names)
//   "LeftBarrier", "RightBarrier"   the barriers and lamp sites (tags of the same names)
//   "Lane0" ... "Lane9"  lane anchors tagged "Path": x = -8, -4, 0, 4, 8 at z = -5 and +5
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/season_asset.h"

namespace eng {
class World;
class GameObject;
}  // namespace eng

inline constexpr float kRoadSegmentLength = 20.0f;

// "summer" and "snowy".
const std::vector<std::string>& SeasonNames();
// The season look by name (colours and land texture), with its land-element
// templates made for this scene. Unknown names fall back to summer.
const SeasonAsset& BuildSeason(eng::World& world, const std::string& name);

struct RoadContent {
  eng::GameObject* firstPath = nullptr;  // in the scene at the origin
  eng::GameObject* pathPrefab = nullptr;  // template
  eng::GameObject* leftLampPrefab = nullptr;
  eng::GameObject* rightLampPrefab = nullptr;
  eng::GameObject* zooGatePrefab = nullptr;
};

RoadContent BuildRoadContent(eng::World& world);
