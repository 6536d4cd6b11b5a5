#pragma once
// The keepers' start formation behind the player (the controller's keeperFormation,
// from the tuning: three rows, fourteen keepers as shipped). It is laid once at start
// with new keepers, and again from the reserve after a nitro or a continue.
#include "engine/core/game_object.h"
#include "engine/math/math.h"

class GameManager;

class CrowdFormation {
 public:
  // New keepers in the formation, at initialDistanceFromChar behind the player.
  void InitialSpawnChars(GameManager& gm);
  // The reserve, topped up or cut to one formation, at spawnDistanceGamePlay behind.
  void NitroSpawnChars(GameManager& gm);

 private:
  static void PlaceFollower(const GameManager& gm, eng::GameObject* follower, eng::vec3 at);
};
