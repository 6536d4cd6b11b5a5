#pragma once
// One of the keepers chasing the animal. Placed in a row behind the player, it runs
// at the player's speed plus a boost while it is far behind, keeps the speed it saw
// when it came near, holds a gap behind the keeper in front, and catches the player
// once it is within 8 units along Z. A vehicle throws it into the air; it is removed
// 4 s later and a fresh keeper takes its place 2 s after the hit. While the player's
// nitro runs the crowd freezes and, 2 s in, steps off the road into the game
// controller's reserve, from which the formation is rebuilt when the boost ends.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/math.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"

namespace eng {
class Animator;
class Collider;
class RigidBody;
struct Contact;
}  // namespace eng
namespace core {
class Runner;
}

enum class CharMode : int32_t { Coming = 0, Following = 1 };

class CharController : public eng::Component {
 public:
  // Fixed parts of the chase.
  static constexpr float kCatchDistance = 8;
  static constexpr float kLookAheadRadius = 1, kLookAheadHeight = 1.5f;
  static constexpr float kApproachOffset = 30, kApproachTime = 4;
  static constexpr eng::vec3 kCaughtPose{0, 3.5f, -0.2f};
  static constexpr float kCaughtPoseTime = 0.9f;
  static constexpr float kThrowDelay = 0.1f;
  static constexpr float kRemovalDelay = 4, kReplacementDelay = 2, kNitroWithdrawDelay = 2;
  static constexpr float kRestartHold = 0.4f;
  static constexpr float kFallOutDepth = -100;

  // --- fields, in declaration order ---
  CharMode charMode = CharMode::Coming;

 private:
  eng::vec3 localPos{0.0f};
  eng::vec3 targetPos{0.0f};

 public:
  eng::TweenHandle DoLocalZ;

 private:
  eng::Ref<core::Runner> playerController;

 public:
  float SpeedBoost = 0;
  // A vehicle throws a keeper up, tipped throwAngle degrees backwards, at throwSpeed.
  float throwAngle = 0, throwSpeed = 0;

 private:
  float RaycastCheckDistance = 0;
  eng::Ref<eng::RigidBody> rigid;
  bool IsDead = false;
  bool WasDistant = false;
  float charX = 0;

 public:
  bool Test = false;

 private:
  float velocityZ = 0;
  bool NitroFuncExecuted = false;
  bool Catcher = false;

 public:
  CharController() = default;
  // A copy (a template made into a follower) starts with no tween and no look-ups.
  CharController(const CharController& o);

  // --- operations ---
  // Places the follower at `localTransform` and makes it chase again; returns its object.
  eng::GameObject* ModeSetter(eng::vec3 localTransform, float speedBoost, float charCheckDistance);
  void ModeSetter(CharMode mode);
  void ResetChar();
  eng::Routine RestartChar();
  eng::Routine FlyChar();
  eng::Routine NitroFunc();
  eng::Routine SpawnNew();
  void DestroyFollower();
  void CatchCharAttempt();

  // Read-outs for the trace and tests.
  bool Dead() const { return IsDead; }
  bool IsCatcher() const { return Catcher; }
  bool Distant() const { return WasDistant; }
  bool Withdrawing() const { return NitroFuncExecuted; }
  float VelocityZ() const { return velocityZ; }
  float CharX() const { return charX; }
  eng::vec3 LocalPos() const { return localPos; }
  float CheckDistance() const { return RaycastCheckDistance; }

  // --- engine hooks ---
  void OnCreate() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnContactEnter(const eng::Contact& contact) override;
  void OnTriggerEnter(eng::Collider& other) override;

 private:
  void HitBy(eng::GameObject& other);
  eng::Animator* Anim() const;
  eng::Ref<eng::RigidBody> playerBody_;
  eng::Ref<eng::Animator> anim_;
  // What a vehicle hit undid, put back when a thrown keeper is placed again (from the
  // reserve, after a boost): its body's constraints and its turn.
  bool thrown_ = false;
  uint32_t runConstraints_ = 0;
  eng::quat runRotation_{1, 0, 0, 0};
};
