#pragma once
// On each collider of the character model: its contacts are the player's. The player
// sits two levels up (model part -> model -> player).
#include "engine/core/component.h"

class PlayerController;

class MeshCollideScript : public eng::Component {
 public:
  void OnContactEnter(const eng::Contact& contact) override;
  void OnTriggerEnter(eng::Collider& other) override;

 private:
  PlayerController* Player() const;
};
