/*
 * Passes contacts and triggers from a model part to the player two levels up, looking the player
 * up on each event and dropping the event if the chain is broken.
 */
#include "player/mesh_collide_script.h"

#include "engine/core/game_object.h"
#include "player/player_controller.h"

PlayerController* MeshCollideScript::Player() const {
  eng::Transform* parent = transform().Parent();
  eng::Transform* player = parent ? parent->Parent() : nullptr;
  return player ? player->gameObject()->GetComponent<PlayerController>() : nullptr;
}

void MeshCollideScript::OnContactEnter(const eng::Contact& contact) {
  if (PlayerController* p = Player()) p->OnContactEnter(contact);
}

void MeshCollideScript::OnTriggerEnter(eng::Collider& other) {
  if (PlayerController* p = Player()) p->OnTriggerEnter(other);
}
