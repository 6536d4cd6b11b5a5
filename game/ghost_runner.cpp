/*
 * Builds a translucent copy of a model and moves it along a recorded track. Make prepares a root
 * object with the copy under it and puts the component on the root. Follow then takes the play
 * time and sets the root's position and the animator's flags from the track. Once play time passes
 * the track's end, the ghost is hidden and further calls return at once.
 */
#include "game/ghost_runner.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "player/mesh_collide_script.h"

GhostRunner* GhostRunner::Make(eng::World& world, eng::GameObject* model, std::shared_ptr<const GhostTrack> track) {
  if (!model || !track || track->samples.empty()) return nullptr;
  // Built under an inactive root, so the copy's colliders never reach the physics
  // world before they are taken off.
  eng::GameObject* root = world.CreateObject("DailyGhost");
  root->SetActive(false);
  eng::GameObject* copy = world.Instantiate(model, root);
  if (!copy) {
    // The root already exists in the world here, so a failed copy must take it away again.
    world.DestroyImmediate(root);
    return nullptr;
  }
  copy->transform().SetLocalPosition(model->transform().LocalPosition());
  copy->transform().SetLocalRotation(model->transform().LocalRotation());
  for (auto* c : copy->GetComponentsInChildren<eng::Collider>(true)) world.DestroyImmediate(c);
  for (auto* c : copy->GetComponentsInChildren<eng::RigidBody>(true)) world.DestroyImmediate(c);
  for (auto* c : copy->GetComponentsInChildren<MeshCollideScript>(true)) world.DestroyImmediate(c);
  for (auto* r : copy->GetComponentsInChildren<eng::MeshRenderer>(true)) {
    for (int i = 0; i < int(r->Materials().size()); ++i)
      if (eng::MaterialPtr m = r->GetMaterialCopy(i)) m->color.a = kAlpha;
  }
  // The component sits on the root: Follow moves the root, and the copy keeps the local offset set
  // above.
  auto* g = root->AddComponent<GhostRunner>();
  g->track = std::move(track);
  g->model_ = copy;
  g->anim_ = copy->GetComponent<eng::Animator>();
  root->transform().SetPosition(g->track->PositionAt(0));
  root->SetActive(true);
  return g;
}

void GhostRunner::Follow(float t, bool playing) {
  if (!track || finished_) return;
  // With 31 samples the duration is 3.0 seconds, so 3.0 still shows the last sample and anything
  // later ends the ghost.
  if (playing && t > track->Duration()) {
    finished_ = true;
    gameObject()->SetActive(false);
    return;
  }
  transform().SetPosition(track->PositionAt(t));
  eng::Animator* a = anim_.Get();
  if (!a) return;
  if (playing && !started_) {
    a->SetBool("GameStart", true);
    started_ = true;
  }
  const bool jumping = playing && track->JumpingAt(t);
  // The animator is told only when the state changes, not on each call.
  if (jumping != jumping_) a->SetBool("jump", jumping);
  jumping_ = jumping;
}
