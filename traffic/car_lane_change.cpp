// Lane changes: the decision when something is ahead, the sideways slide and the
// swing of the nose that go with it.
#include "engine/core/game_object.h"
#include "engine/math/random.h"
#include "engine/physics/physics_world.h"
#include "engine/time/time.h"
#include "game/core/lanes.h"
#include "game/core/locator.h"
#include "game/core/runner.h"
#include "traffic/car_controller.h"

using eng::vec3;

namespace {

constexpr float kProbeHeight = 0.5f;
constexpr float kLaneShift = core::kLaneWidth;
constexpr float kYaw = 15.0f;
constexpr float kOuterLane = core::kOuterLane;

bool PlayerHasNitro() {
  core::GameFlow* gm = core::Locator::Game();
  core::Runner* p = gm ? gm->Player() : nullptr;
  return p && p->Boosting();
}

// Without a game the chance is 0, which rules out turning into an occupied lane.
float CrashFrequency() {
  core::GameFlow* gm = core::Locator::Game();
  return gm ? gm->CrashChance() : 0.0f;
}

// `self`: the vehicle probing, whose own box the side probes start in.
bool Hits(vec3 origin, vec3 direction, float length, const eng::RigidBody* self) {
  eng::RaycastHit hit;
  return eng::PhysicsWorld::Current().Raycast(origin, direction, length, hit, eng::QueryTriggers::Include, self);
}

}  // namespace

// Runs from the physics step when the look-ahead ray hits and no change is under way. Each early
// return leaves the vehicle in its lane, and the next step may try again.
void CarController::CheckAndTurn() {
  const vec3 o = transform().Position() + vec3(0, kProbeHeight, 0);
  // Rounding absorbs small drift, so an x of 1.9998 still compares as 2 with the outer lane.
  const float lane = float(eng::RoundToInt(transform().Position().x));
  const eng::RigidBody* self = rigid.Get();
  const bool rightBlocked = Hits(o, eng::kRight, kLaneShift, self);
  const bool leftBlocked = Hits(o, -eng::kRight, kLaneShift, self);
  float side;  // +1 right (+X), -1 left
  // From an outer lane the only way is inward, so only that side's probe matters.
  if (lane == -kOuterLane) {
    if (rightBlocked) return;
    side = 1;
  } else if (lane == kOuterLane) {
    if (leftBlocked) return;
    side = -1;
  } else if (rightBlocked && leftBlocked) {
    return;
  } else if (rightBlocked) {
    side = -1;
  } else if (leftBlocked) {
    side = 1;
  } else {
    side = eng::Random::Value() <= 0.5f ? 1.0f : -1.0f;
  }
  if (PlayerHasNitro()) return;

  // The side probes see only what is level with the vehicle; these two look along the target lane,
  // ahead and behind, for rayDistance each.
  const vec3 target = o + vec3(side * kLaneShift, 0, 0);
  const bool occupied =
      Hits(target, eng::kForward, rayDistance, self) || Hits(target, -eng::kForward, rayDistance, self);
  // An occupied lane is still taken with about the crash chance: at 0.3 the random value must
  // exceed 0.7.
  if (occupied && !(CrashFrequency() > 1.0f - eng::Random::Value())) return;

  LaneChangeStarted.Raise(*this, int(side));
  StartRoutine(Turn(side * kLaneShift));
  StartRoutine(Rotate(-side * kYaw));
}

// The first routine of a change opens it; the other, started right after, joins it.
uint32_t CarController::JoinLaneChange() {
  // If change 4's swing is still finishing when Turn opens change 5, its EndLaneChange(4) no
  // longer matches and leaves isTurning set.
  if (!isTurning) ++laneChange_;
  isTurning = true;
  return laneChange_;
}

void CarController::EndLaneChange(uint32_t change) {
  if (change == laneChange_) isTurning = false;
}

eng::Routine CarController::Turn(float x) {
  const uint32_t change = JoinLaneChange();
  const float startX = transform().Position().x;
  const float endX = startX + x;
  float t = 0;
  for (;;) {
    // Tested before the step, so the pass that reaches turnTime still writes endX exactly and the
    // routine ends a frame later. With stopTurn the vehicle stays between lanes.
    if (t >= turnTime || stopTurn) {
      EndLaneChange(change);
      co_return;
    }
    // The frame's step, also on the first pass inside the physics step that started it.
    t += eng::Time::FrameDeltaTime();
    // The position is read afresh and only x replaced, so the forward drive of the physics step is
    // kept.
    vec3 p = transform().Position();
    p.x = eng::LerpUnclamped(startX, endX, eng::Clamp01(t / turnTime));
    transform().SetPosition(p);
    co_await eng::NextFrame{};
  }
}

eng::Routine CarController::Rotate(float angle) {
  const uint32_t change = JoinLaneChange();
  const eng::quat from = transform().Rotation();
  // The two minus signs cancel: a move to +X passes -15 and turns the nose 15 degrees toward +X.
  const eng::quat to = eng::AngleAxis(-angle, eng::kUp);
  const float half = turnTime / 2;
  float t = 0;
  while (t < half && !stopTurn) {
    t += eng::Time::FrameDeltaTime();
    transform().SetRotation(eng::Nlerp(from, to, eng::Clamp01(t / half)));
    co_await eng::NextFrame{};
  }
  // The second half swings back to the starting rotation. Each half rounds up to whole frames, so
  // the swing can outlast the slide.
  float r = 0;
  for (;;) {
    if (r >= half || stopTurn) {
      EndLaneChange(change);
      co_return;
    }
    r += eng::Time::FrameDeltaTime();
    transform().SetRotation(eng::Nlerp(to, from, eng::Clamp01(r / half)));
    co_await eng::NextFrame{};
  }
}
