#pragma once
// The ghost of the day's best try: a see-through copy of the animal that runs the
// recorded track beside the player, touching nothing (its colliders are taken off),
// jumping where the recorded run jumped. It goes once its track ends (the run it
// shows ended there).
#include <memory>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/ghost_track.h"

namespace eng {
class Animator;
}

class GhostRunner : public eng::Component {
 public:
  // How much of the animal shows through.
  static constexpr float kAlpha = 0.4f;

  // Makes the ghost: a child of `holder` copied from `model`, stripped of what touches
  // the world. Null when there is nothing to copy.
  static GhostRunner* Make(eng::World& world, eng::GameObject* model, std::shared_ptr<const GhostTrack> track);

  std::shared_ptr<const GhostTrack> track;

  // Puts the ghost where the track was `t` seconds into play.
  void Follow(float t, bool playing);
  bool Finished() const { return finished_; }

  GhostRunner() = default;
  GhostRunner(const GhostRunner&) = default;

 private:
  eng::Ref<eng::Animator> anim_;
  eng::Ref<eng::GameObject> model_;
  bool jumping_ = false, started_ = false, finished_ = false;
};
