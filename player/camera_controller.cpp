#include "player/camera_controller.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/time/time.h"
#include "game/core/events.h"
#include "game/core/locator.h"
#include "player/player_controller.h"
#include "game/core/motion_preference.h"

using namespace eng;

void CameraController::OnStart() {
  mainCam = gameObject()->GetComponent<Camera>();
  if (mainCam) defaultFOV = mainCam->fieldOfView;
  if (playerTransform && mainCam) defaultPlayerInViewport = mainCam->WorldToViewportPoint(playerTransform->transform().Position());
  defaultEulerAngles = transform().LocalEulerAngles();
  if (playerTransform) originalDistance = transform().Position() - playerTransform->transform().Position();
  PlayerController::PlayerDied.Subscribe(this, &CameraController::OnPlayerDie);
  core::StateChanged.Subscribe(this, &CameraController::OnGameStateChanged);
  subscribed_.on = true;
}

void CameraController::OnDestroy() {
  if (!subscribed_.on) return;
  PlayerController::PlayerDied.Unsubscribe(this, &CameraController::OnPlayerDie);
  core::StateChanged.Unsubscribe(this, &CameraController::OnGameStateChanged);
  subscribed_.on = false;
}

void CameraController::OnPhysicsStep() {
  core::GameFlow* gm = core::Locator::Game();
  const bool playing = gm && gm->IsPlaying();
  if (!playing && gm && !gm->CameraAlwaysFollowsPlayer()) return;
  if (!playerTransform) return;
  const vec3 target = playerTransform->transform().Position() + originalDistance + (playing ? lean : vec3(0.0f));
  const float smooth = playing ? smoothTime : 0.5f;
  transform().SetPosition(SmoothDamp(transform().Position(), target, velocity, smooth, Time::DeltaTime()));
}

void CameraController::OnGameStateChanged(GameState gameState, GameState) {
  if (gameState != GameState::Playing) return;
  if (mainCam) mainCam->fieldOfView = defaultFOV;
  transform().SetLocalEulerAngles(defaultEulerAngles);
}

void CameraController::OnPlayerDie(bool) { StartRoutine(ZoomIn()); }

void CameraController::MoveLeft() { StartRoutine(TurnLeft()); }
void CameraController::MoveRight() { StartRoutine(TurnRight()); }

void CameraController::FixPosition() {
  if (playerTransform) transform().SetPosition(playerTransform->transform().Position() + originalDistance);
}

void CameraController::ShakeCamera() { StartRoutine(Shake()); }

void CameraController::Kick() {
  if (MotionPreference::Reduced()) return;  // the player asked for a steady picture
  transform().SetPosition(transform().Position() + kickOffset);
}

// The camera swings opposite to the player's lane change: the player's left is +X,
// the camera's left is -X. Decided on the camera's own X, so it may swing even when
// the player's change is refused at an outer lane; the follow brings it back.
Routine CameraController::TurnLeft() { return Swing(-1); }
Routine CameraController::TurnRight() { return Swing(+1); }

Routine CameraController::Swing(float direction) {
  // Leaning to keep the keepers in the picture: the follow alone moves the camera, a
  // swing would throw them out of it.
  if (std::abs(lean.x) > 0.5f) co_return;
  const float startX = float(RoundToInt(transform().Position().x));
  const float endX = startX + 4 * direction;
  if (direction < 0 ? endX < -8 : endX > 8) co_return;  // only the edge it moves toward
  float t = 0;
  for (;;) {
    core::GameFlow* gm = core::Locator::Game();
    if (!gm || !gm->IsPlaying()) co_return;
    const float turnTime = gm->TurnTime();
    if (t >= turnTime) co_return;
    // A physics step's worth each 1/30 s of game time: the swing trails the player's
    // lane change a little, as it was tuned at 30 fps, at any frame rate.
    t += Time::PhysicsStep() * Time::FrameSteps(30);
    vec3 p = transform().Position();
    p.x = startX + (endX - startX) * std::min(t / turnTime, 1.0f);
    transform().SetPosition(p);
    co_await NextFrame{};
  }
}

Routine CameraController::ZoomIn() {
  if (!mainCam) co_return;
  float cameraFOV = mainCam->fieldOfView;
  while (cameraFOV > zoomInFov) {
    co_await NextFrame{};
    cameraFOV -= 2 * Time::FrameSteps(30);  // 60 degrees a second
    if (Camera* cam = mainCam.Get()) cam->fieldOfView = cameraFOV;
  }
  for (;;) {
    if (core::Playing()) co_return;
    co_await NextFrame{};
    // Play may have resumed during the wait; its restored view must stay as it is.
    if (core::Playing()) co_return;
    Camera* cam = mainCam.Get();
    if (!cam || !playerTransform) continue;
    const float vy = cam->WorldToViewportPoint(playerTransform->transform().Position()).y;
    vec3 e = transform().LocalEulerAngles();
    // Four fifths of the way to the aim each 1/30 s, whatever the frame rate.
    e.x += (defaultPlayerInViewport.y - vy) * (1.0f - std::pow(0.2f, Time::FrameSteps(30)));
    transform().SetLocalEulerAngles(e);
  }
}

Routine CameraController::Shake() {
  if (MotionPreference::Reduced()) co_return;  // the player asked for a steady picture
  originalPos = transform().Position();
  currentShakeDuration = shakeDuration;
  while (currentShakeDuration > 0) {
    originalPos = transform().Position();
    transform().SetPosition(originalPos + Random::InsideUnitSphere() * shakeAmount);
    currentShakeDuration -= Time::DeltaTime() * decreaseFactor;
    co_await NextFrame{};
  }
  transform().SetPosition(originalPos);
}
