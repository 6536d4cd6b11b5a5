/*
 * Measures how closely the keepers press the player, taking world Z as the direction of the road.
 * One pass over the objects tagged "Char" finds the smallest gap and a second picks an x from that
 * row, both through the same chase test. The gap can then be graded from 0 to 1.
 */
#include "crowd/chase_gap.h"

#include <algorithm>
#include <cmath>

#include "crowd/char_controller.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "player/player_controller.h"

bool IsChasing(const eng::GameObject& keeper, const PlayerController& player) {
  const CharController* c = keeper.GetComponent<CharController>();
  return c && !c->Dead() && !c->Withdrawing() && keeper.transform().Position().z <= player.transform().Position().z;
}

ChaseGap NearestChaser(const eng::World& world, const PlayerController& player, std::vector<eng::GameObject*>& scratch) {
  ChaseGap out;
  const float playerZ = player.transform().Position().z;
  world.FindGameObjectsWithTag("Char", scratch);
  for (eng::GameObject* go : scratch) {
    if (!IsChasing(*go, player)) continue;
    const float gap = playerZ - go->transform().Position().z;
    // The null test lets the first chaser in whatever its gap; on a tie the one found first stays.
    if (!out.keeper || gap < out.gap) {
      out.keeper = go;
      out.gap = gap;
    }
  }
  if (!out.keeper) return out;
  // The row's member the camera needs to lean least for.
  const float playerX = player.transform().Position().x;
  out.rowX = out.keeper->transform().Position().x;
  // A second pass, because the row is measured from the smallest gap, known only now. With gaps
  // 10, 11.5 and 12 the first two count; 12 is a full 2 units back and does not.
  for (eng::GameObject* go : scratch) {
    const float x = go->transform().Position().x;
    if (IsChasing(*go, player) && playerZ - go->transform().Position().z - out.gap < 2 &&
        std::abs(x - playerX) < std::abs(out.rowX - playerX))
      out.rowX = x;
  }
  return out;
}

float DangerLevel(float gap, float far) {
  const float near = CharController::kCatchDistance;
  // Avoids dividing by a zero or negative span. Otherwise far = 24 and gap = 16 give (24 - 16) /
  // (24 - 8) = 0.5.
  if (far <= near) return gap <= near ? 1.0f : 0.0f;
  return std::clamp((far - gap) / (far - near), 0.0f, 1.0f);
}

bool KeeperInView(const eng::Camera& camera, const eng::GameObject& keeper) {
  const eng::vec3 v = camera.WorldToViewportPoint(keeper.transform().Position() + eng::vec3(0, kKeeperChestHeight, 0));
  return v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}
