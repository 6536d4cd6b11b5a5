#pragma once
// The game camera: a smoothed follow at the offset the scene gives it, a sideways
// swing on lane changes, the zoom and pitch correction after a death, and a shake.
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/routine/routine.h"

namespace eng {
class Camera;
}
enum class GameState : int32_t;  // game/game_manager.h

class CameraController : public eng::Component {
 public:
  eng::Ref<eng::GameObject> playerTransform;  // the player's object; its transform is followed

 private:
  eng::vec3 velocity{0.0f};
  eng::vec3 originalDistance{0.0f};

 public:
  float smoothTime = 0;  // the tuning's (as zoomInFov)
  float shakeDuration = 0.1f;
  float shakeAmount = 0.2f;
  float decreaseFactor = 0.3f;
  eng::vec3 originalPos{0.0f};

 private:
  float currentShakeDuration = 0;

 public:
  eng::Ref<eng::Camera> mainCam;

 private:
  eng::vec3 defaultPlayerInViewport{0.0f};
  eng::vec3 defaultEulerAngles{0.0f};
  float defaultFOV = 60;

 public:
  float zoomInFov = 0;
  // Added to the follow's target while playing: the chase leans the camera toward the
  // keepers closing in, so they stay in the picture.
  eng::vec3 lean{0.0f};
  // A squash's jolt: the camera dips and lurches this far, and the follow takes it back.
  eng::vec3 kickOffset{0, -0.6f, 0.9f};

  CameraController() = default;
  CameraController(const CameraController&) = default;

  void OnStart() override;
  void OnDestroy() override;
  void OnPhysicsStep() override;

  void OnGameStateChanged(GameState gameState, GameState oldGameState);
  void OnPlayerDie(bool IsTanker);
  void MoveLeft();
  void MoveRight();
  void FixPosition();
  void ShakeCamera();
  // The short jolt of a squash; none under reduced motion.
  void Kick();

  // Read-outs for tests and the trace.
  eng::vec3 OriginalDistance() const { return originalDistance; }
  float DefaultFOV() const { return defaultFOV; }
  eng::vec3 DefaultEulerAngles() const { return defaultEulerAngles; }

 private:
  // Set while subscribed to the death and state events; a copy starts unsubscribed.
  struct Flag {
    bool on = false;
    Flag() = default;
    Flag(const Flag&) {}
    Flag& operator=(const Flag&) { return *this; }
  } subscribed_;
  eng::Routine ZoomIn();
  eng::Routine Shake();
  eng::Routine TurnLeft();
  eng::Routine TurnRight();
  eng::Routine Swing(float direction);
};
