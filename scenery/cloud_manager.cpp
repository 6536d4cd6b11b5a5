/*
 * Follows the camera's height and depth with world x held at 0.
 */
#include "scenery/cloud_manager.h"

#include "engine/core/game_object.h"

void CloudManager::OnPhysicsStep() {
  const eng::GameObject* cam = Camera.Get();
  if (!cam) return;
  const eng::vec3 c = cam->transform().Position();
  transform().SetPosition(eng::vec3(0, c.y, c.z - kBehindCamera));
}
