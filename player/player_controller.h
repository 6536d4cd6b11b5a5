#pragma once
// The player: forward motion and the speed ramp, the five lanes, lane changes and
// jumps, swipe and key reading, the speed side of the nitro, and death.
//
// The body is pushed along +Z at `currentSpeed` every physics step; X only ever
// changes through the lane-change routines. A jump is an animation of the model
// (child 1), whose colliders rise with it; no physics jump.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/physics/contact.h"
#include "engine/physics/rigid_body.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "game/core/events.h"
#include "game/core/runner.h"

namespace eng {
class Animator;
class ParticleEmitter;
class MotionBlur;
class Collider;
struct Contact;
}  // namespace eng

class CameraController;

class PlayerController : public core::Runner {
 public:
  // Raised once per death: true for a tanker crash, false for a catch.
  static inline eng::Event<bool>& PlayerDied = core::PlayerDied;
  // Raised for every pick-up taken while playing, with its tag: "Gold", "Nitro" or
  // "Exploder" (for the trace).
  static inline eng::Event<const char*>& PickedUp = core::PickedUp;
  // Raised when a squashed car or bus takes speed off, with the speed lost (the burst,
  // the camera's jolt and the HUD's sign listen).
  static inline eng::Event<float>& SlowedDown = core::SlowedDown;

  // --- fields, in declaration order ---
  eng::Ref<CameraController> cameraController;
  eng::Ref<eng::ParticleEmitter> particle;  // kept 30 units ahead of the player
  float currentSpeed = 0;
  float maxAngularVelocity = 0;
  float minSpeed = 0;
  float maxSpeed = 0;
  float timeToReachMaxSpeed = 1;  // > 0: the tuning's; 1 only keeps a bare controller's ramp finite
 private:
  eng::Ref<eng::RigidBody> rigid;
  eng::vec3 mouseDownPosition{0.0f}, mouseUpPosition{0.0f};

 public:
  bool finishTurn = false;

 private:
  float xDistance = 0, yDistance = 0;
  float gamePassingTime = 0;

 public:
  float nitroTimeInit = 0;
  float nitroCoefficient = 1;  // never 0: the tuning's; 1 only keeps a bare controller's speeds finite
  // The knocks: the speed a squashed car or bus takes off; the throw a tanker gives
  // (degrees back from straight up, picked between the two, and its speed); the
  // exploder's sweep (how far ahead and behind, how fast everything goes up).
  float carHitSpeedLoss = 0;
  float throwMinAngle = 0, throwMaxAngle = 0, throwSpeed = 0;
  float sweepReach = 0, sweepLift = 0;

 private:
  float NitroTime = 0;
  float nitroMin = 0, nitroMax = 0;

 public:
  bool HasNitro = false;

 private:
  eng::Ref<eng::GameObject> Char;
  eng::Ref<eng::Animator> anim;
  eng::Ref<eng::Animator> spark;
  std::array<int, 5> transformXs{-8, -4, 0, 4, 8};

 public:
  bool IsCatched = false;

  // Lane-snapped position saved for a continue; constraints saved before a tanker
  // crash frees the body.
  eng::vec3 oldPos() const override { return oldPos_; }
  eng::Constraints oldConstraints() const { return oldConstraints_; }

 private:
  eng::vec3 oldPos_{0.0f};
  eng::Constraints oldConstraints_ = eng::Constraints::None;
  eng::vec2 touch_begin_pos{0.0f}, touch_end_pos{0.0f};
  bool moved = false, cameFromBegin = false;

 public:
  PlayerController() = default;
  PlayerController(const PlayerController&) = default;

  // --- engine hooks ---
  void OnCreate() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  // Solid contacts with vehicles and trigger contacts with pick-ups, also those of the
  // model's colliders (handed on by MeshCollideScript).
  void OnContactEnter(const eng::Contact& contact) override;
  void OnTriggerEnter(eng::Collider& other) override;

  // --- operations ---
  void OnGameStateChanged(GameState newState, GameState oldState);
  // Replaces the character model with the selected one and redoes the set-up.
  void CharReset();
  eng::Routine GameStartRoutine();
  eng::Routine Jump();
  void SetOldPos() override;
  // Raises PlayerDied when anyone listens; nothing else.
  void Die(bool IsTanker) override;
  void NitroHandler();
  void NitroUpdate();
  // Tumbles the thrown body; run 0.08 s after a tanker crash.
  void RotatePlayer();

  // Read-outs for the trace, tests and the HUD.
  float GamePassingTime() const { return gamePassingTime; }
  float NitroTimeLeft() const { return NitroTime; }
  eng::GameObject* CharModel() const { return Char.Get(); }
  eng::Animator* Anim() const;
  // Gold won from vehicles hurtled in this boost, banked when it ends.
  int BoostGold() const { return boostGold_; }

  // --- as the road sees it ---
  bool Boosting() const override { return HasNitro; }
  bool Caught() const override { return IsCatched; }
  void SetCaught(bool caught) override { IsCatched = caught; }
  eng::ParticleEmitter* Streaks() const override;

 private:
  friend struct PlayerControllerTestAccess;
  void SetUp();
  void SpeedSetter();
  eng::Routine TurnLeft();
  eng::Routine TurnRight();
  eng::Routine Turn(int direction);
  void HandleMouseInput();
  void HandleTouchInput();
  void HandleKeyInput();
  void SwipeDecision();
  void StartTurnLeft();
  void StartTurnRight();
  void StartJump();
  void DestroyAllCars();
  void CrashIntoTanker(eng::GameObject& tanker);
  void SlowDown();
  void OnVehicleHurtled(const eng::GameObject& vehicle, core::VehicleKind kind, int gold);
  // The camera's blur, looked up again whenever the scene changed it.
  eng::MotionBlur* Blur();
  eng::Ref<eng::MotionBlur> blur_;
  int boostGold_ = 0;
  eng::EventToken hurtled_ = 0;
  eng::TweenHandle animSpeed_;
  eng::TweenHandle tumble_;  // the tumble after a tanker crash
  std::vector<eng::RaycastHit> sweepHits_;  // reused by DestroyAllCars
};
