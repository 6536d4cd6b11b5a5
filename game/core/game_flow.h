#pragma once
// The game flow as the things on the road see it: the state, the numbers of the game
// they share, the player, and where vehicles and keepers are kept. The game
// controller is it; core::Locator::Game() finds the running one.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/core/game_state.h"

namespace core {

class Runner;

class GameFlow : public eng::Component {
 public:
  virtual ::GameState GameState() const = 0;
  bool IsPlaying() const { return GameState() == ::GameState::Playing; }
  // Seconds of the player's lane change; vehicles take a multiple of it.
  virtual float TurnTime() const = 0;
  virtual bool CameraAlwaysFollowsPlayer() const = 0;
  // The chance that a vehicle changes into an occupied lane.
  virtual float CrashChance() const = 0;
  virtual Runner* Player() const = 0;
  // Where a vehicle off the road waits to be placed again.
  virtual eng::GameObject* InactiveVehicles() const = 0;
  // The vehicles' speed follows the player's slowest speed.
  virtual void SetCarSpeed(float minCharSpeed) = 0;

  // The keepers: the distance under which they stop sprinting, where a replacement
  // comes on behind the player, the templates, the object they are made under, and
  // the reserve the crowd steps into during a boost.
  virtual float KeeperNearDistance() const = 0;
  virtual float KeeperSpawnDistance() const = 0;
  virtual float KeeperSpawnSpacing() const = 0;
  virtual const std::vector<eng::Ref<eng::GameObject>>& KeeperTemplates() const = 0;
  virtual eng::GameObject* KeeperHolder() = 0;
  virtual std::vector<eng::Ref<eng::GameObject>>& NitroReserve() = 0;
  // The boost is over: the crowd comes back in formation.
  virtual void NitroSpawnChars() = 0;
};

}  // namespace core
