#pragma once
// The keepers who chase the animal: a zoo keeper in uniform and cap, a vet in a white
// coat and a ranger with a wide hat. Voxel people facing +Z, tagged "Char", each with
// a trigger collider, a rigid body held on the road until it is thrown, the chase
// controller and an animator: "run" by default; bool "Dance" (arms up, swaying), bool
// "Catch" (arms out, lunging) and trigger "Restart" (a shake-off hop back into the run).
//
//   std::vector<eng::Ref<eng::GameObject>> keepers = BuildCrowdContent(world);
//   gameManager->CharPrefabs = keepers;
#include <vector>

#include "content/tuning_table.h"
#include "game/keeper_formation.h"
#include "engine/core/object.h"

namespace eng {
class World;
class GameObject;
}  // namespace eng
class CharController;

// The "crowd" section of the tuning: the keepers' throw, set on every template.
void RegisterCrowdTuning();
const TuningTable<CharController>& CrowdTuning();
// The keepers' start formation the section gives (its "formation" rows).
std::vector<KeeperRow> KeeperFormation();
// The keeper templates for this scene (meshes are made once per run).
std::vector<eng::Ref<eng::GameObject>> BuildCrowdContent(eng::World& world);
