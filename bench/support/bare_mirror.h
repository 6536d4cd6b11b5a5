#pragma once
// For benchmarks: a plain Bullet world beside the engine's, holding copies of the same
// bodies and colliders (shapes, poses, masses, flags, filters, solver settings). Every
// physics step it takes the engine bodies' poses and moves as game code left them and
// steps itself with Bullet alone, timing only that. The two times side by side say what
// the engine adds to a step (its sync, write-back and contact pass) for the very world
// the game builds.
//
//   auto& mirror = world.GetSystem<eng::BareMirror>();
//   ... play ...
//   mirror.Stats().seconds / mirror.Stats().steps   vs   physics.Stats()
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace eng {

class BareMirror final : public System {
 public:
  explicit BareMirror(World& world);
  ~BareMirror() override;

  // Just before the engine's own step: the game's moves of this step are known.
  int Order() const override { return -101; }
  void PhysicsStep(float step) override;

  const PhysicsWorld::StepStats& Stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }
  size_t Rebuilds() const { return rebuilds_; }

 private:
  struct Copy;
  void Rebuild();

  PhysicsWorld& physics_;
  std::unique_ptr<Copy> copy_;
  uint64_t seenLayout_ = ~uint64_t(0);
  PhysicsWorld::StepStats stats_;
  size_t rebuilds_ = 0;
};

}  // namespace eng
