#pragma once
// The player's side of the game scene: the player object (body, spark, model made
// from the selected character), the camera behind it tagged "MainCamera", and the
// roster's character templates (voxel animals with their run cycle and jumps).
//
//   RegisterPlayerTuning();                 // before the tuning file is read
//   PlayerScene p = BuildPlayerScene(world); // while building the game scene
//   characterManager->characters = CharacterTemplates(world);
#include <vector>

#include "content/tuning_table.h"
#include "engine/core/object.h"

namespace eng {
class World;
class GameObject;
class Camera;
}  // namespace eng
class ChaseCamera;
class BenderCamera;
class PlayerController;
class CameraController;

// Declares the tuning sections "player" and "camera" with their keys and rules.
void RegisterPlayerTuning();
// The "player" section and the player's fields it sets.
const TuningTable<PlayerController>& PlayerTuning();
// The "camera" section: the camera's, its follow's, its chase's and its bend's fields.
void RegisterCameraTuning();
const TuningTable<eng::Camera>& CameraTuning();
const TuningTable<CameraController>& FollowTuning();
const TuningTable<ChaseCamera>& ChaseTuning();
const TuningTable<BenderCamera>& BendTuning();

struct PlayerScene {
  eng::GameObject* player = nullptr;
  PlayerController* controller = nullptr;
  eng::GameObject* camera = nullptr;
  CameraController* cameraController = nullptr;
};

// Makes the player in the middle lane at the origin, facing +Z, and the camera
// behind and above it, with the values of the tuning sections.
PlayerScene BuildPlayerScene(eng::World& world);

// The character templates in roster order, made once per world and kept through
// scene loads.
std::vector<eng::Ref<eng::GameObject>> CharacterTemplates(eng::World& world);
