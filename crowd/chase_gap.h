#pragma once
// How close the crowd is: the nearest keeper still after the player (on its feet, on
// the road, not stepping off for a nitro) and how far behind it runs along the road.
// The danger cue, the camera's look at the catch and the trace read it.
#include <vector>

#include "engine/core/game_object.h"

namespace eng {
class Camera;
class World;
}
class PlayerController;

struct ChaseGap {
  eng::GameObject* keeper = nullptr;  // null: no keeper is chasing
  float gap = 0;                      // units along the road behind the player
  float rowX = 0;                     // of the nearest row (within 2 units of `gap`), the x nearest the player's
};

// On its feet, on the road, not stepping off for a nitro, and behind the player.
bool IsChasing(const eng::GameObject& keeper, const PlayerController& player);

// `scratch` is the caller's, so a search every frame allocates nothing.
ChaseGap NearestChaser(const eng::World& world, const PlayerController& player,
                       std::vector<eng::GameObject*>& scratch);

// 0 while the nearest keeper is `far` or more behind, rising to 1 at the catch distance.
float DangerLevel(float gap, float far);

// A keeper's chest, 2.5 units up: seen when it projects inside the camera's picture.
inline constexpr float kKeeperChestHeight = 2.5f;
bool KeeperInView(const eng::Camera& camera, const eng::GameObject& keeper);
