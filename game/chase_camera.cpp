#include "game/chase_camera.h"

#include <algorithm>

#include "crowd/chase_gap.h"
#include "engine/core/world.h"
#include "game/game_manager.h"
#include "player/camera_controller.h"
#include "player/player_controller.h"

// Before the camera's own physics step reads the lean (both on the camera, this one
// added after it, so the follow uses last step's lean: a step's lag does not show).
void ChaseCamera::OnPhysicsStep() {
  CameraController* cc = camera.Get();
  PlayerController* p = player.Get();
  if (!cc) return;
  GameManager* gm = GameManager::Instance();
  cc->lean = eng::vec3(0.0f);
  if (!p || !gm || gm->GameState() != GameState::Playing) return;
  const ChaseGap near = NearestChaser(GetWorld(), *p, scratch_);
  if (!near.keeper) return;
  // Full lean a third of the way in: a row still far behind is already beside the camera.
  const float level = std::min(1.0f, 3 * DangerLevel(near.gap, far));
  const float lean = (near.rowX - p->transform().Position().x) * leanShare * level;
  cc->lean = pullBack * level;
  cc->lean.x = std::clamp(lean, -maxLean, maxLean);
}
