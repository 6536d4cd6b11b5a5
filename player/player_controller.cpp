#include "player/player_controller.h"

#include "engine/anim/animator.h"
#include "engine/app/application.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/effects.h"
#include "engine/time/time.h"
#include "game/core/character_record.h"
#include "game/core/events.h"
#include "game/core/lanes.h"
#include "game/core/locator.h"
#include "player/camera_controller.h"

using namespace eng;

namespace {
// A lane change in a scene without a game flow (a test of the player alone).
constexpr float kTurnTimeWithoutFlow = 0.15f;
}  // namespace

eng::Animator* PlayerController::Anim() const { return anim.Get(); }

void PlayerController::OnCreate() {
  if (Transform* c = transform().GetChild(0)) spark = c->gameObject()->GetComponent<Animator>();
  sweepHits_.reserve(64);  // the exploder's sweep then allocates nothing
  hurtled_ = core::VehicleHurtled.Subscribe(this, &PlayerController::OnVehicleHurtled);
}

void PlayerController::OnDestroy() {
  if (hurtled_) core::VehicleHurtled.Unsubscribe(hurtled_);
  hurtled_ = 0;
}

eng::ParticleEmitter* PlayerController::Streaks() const { return particle.Get(); }

void PlayerController::OnEnable() { core::StateChanged.Subscribe(this, &PlayerController::OnGameStateChanged); }

void PlayerController::OnDisable() {
  core::StateChanged.Unsubscribe(this, &PlayerController::OnGameStateChanged);
}

void PlayerController::OnStart() { SetUp(); }

void PlayerController::SetUp() {
  gamePassingTime = 0;
  core::CharacterService* roster = core::Locator::Characters();
  if (GameObject* tpl = roster ? roster->SelectedTemplate() : nullptr) {
    GameObject* model = GetWorld().Instantiate(tpl, gameObject());
    Char = model;
    anim = model->GetComponent<Animator>();
    // The model plays; the roster's record stays on the template.
    if (auto* record = model->GetComponent<core::CharacterRecord>()) GetWorld().Destroy(record);
  }
  finishTurn = true;
  currentSpeed = minSpeed;
  if (core::GameFlow* gm = core::Locator::Game()) gm->SetCarSpeed(minSpeed);
  rigid = gameObject()->GetComponent<RigidBody>();
  if (ParticleEmitter* fx = particle.Get()) fx->gameObject()->SetActive(false);
  if (RigidBody* rb = rigid.Get()) {
    rb->SetMaxAngularVelocity(maxAngularVelocity);
    rb->ResetCenterOfMass();
  }
  nitroMin = minSpeed * nitroCoefficient;
  nitroMax = maxSpeed * nitroCoefficient;
}

void PlayerController::CharReset() {
  // The old model goes at the end of the frame; until then the new one is child 2.
  if (transform().ChildCount() >= 2) GetWorld().Destroy(transform().GetChild(1)->gameObject());
  SetUp();
}

void PlayerController::OnGameStateChanged(GameState newState, GameState) {
  if (newState != GameState::Playing) return;
  // Back in play after a tanker crash: the tumble ends, or it would keep turning
  // the animal it has just set upright.
  CancelInvoke(&PlayerController::RotatePlayer);
  tumble_.Stop();
  StartRoutine(GameStartRoutine());
}

// The playing state can arrive before SetUp has filled anim and rigid, so each is awaited frame by
// frame. While anim stays empty, gravity is not switched on.
Routine PlayerController::GameStartRoutine() {
  while (!anim) co_await NextFrame{};
  anim->SetBool("GameStart", true);
  while (!rigid) co_await NextFrame{};
  rigid->SetUseGravity(true);
}

void PlayerController::SpeedSetter() {
  // Linear ramp: with speeds 10 to 30 over 60 seconds, 15 seconds of play give r = 0.25 and a
  // speed of 15. Since SlowDown lowers minSpeed and zeroes the time, the ramp restarts from the
  // reduced speed.
  const float r = gamePassingTime / timeToReachMaxSpeed;
  if (r > 1) currentSpeed = maxSpeed;
  else currentSpeed = minSpeed + (maxSpeed - minSpeed) * Clamp01(r);
}

void PlayerController::OnFrame() {
  if (!core::Playing()) return;
  gamePassingTime += Time::DeltaTime();
  NitroUpdate();
  SpeedSetter();
  if (!core::Playing() || !finishTurn) return;
  switch (Application::GetPlatform()) {
    case Platform::Desktop:
      HandleMouseInput();
      if (finishTurn) HandleKeyInput();
#ifdef __EMSCRIPTEN__
      // The page plays on phones too: a finger swipes as on the phone builds, acting
      // during the move (touches make no mouse events there).
      if (finishTurn) HandleTouchInput();
#endif
      break;
    case Platform::Android:
    case Platform::Ios:
      HandleTouchInput();
      break;
  }
}

void PlayerController::OnPhysicsStep() {
  if (!core::Playing()) return;
  if (RigidBody* rb = rigid.Get()) rb->SetVelocity(vec3(0, 0, currentSpeed));
  if (ParticleEmitter* fx = particle.Get()) fx->transform().SetPosition(transform().Position() + vec3(0, 0, 30));
}

// --- lane changes and jumps --------------------------------------------------------

Routine PlayerController::TurnLeft() { return Turn(+1); }
Routine PlayerController::TurnRight() { return Turn(-1); }

// direction +1 is toward +X (TurnLeft), -1 toward -X (TurnRight).
Routine PlayerController::Turn(int direction) {
  const char* jumpTurn = direction > 0 ? "JumpTurnLeft" : "JumpTurnRight";
  const char* param = direction > 0 ? "turn_left" : "turn_right";
  if (Animator* a = anim.Get()) {
    // Only draw when the first two hold, so that the draws stay the same run to run.
    if (a->GetCurrentStateName() == "jump" && a->GetNormalizedTime() < 0.5f && Random::Range(0, 5) == 0)
      a->Play(jumpTurn, 0, a->GetNormalizedTime());
  }
  finishTurn = false;
  if (Animator* a = anim.Get()) a->SetBool(param, true);
  co_await NextPhysicsStep{};
  if (Animator* a = anim.Get()) a->SetBool(param, false);
  const float startX = float(RoundToInt(transform().Position().x));
  const float endX = startX + 4.0f * float(direction);
  // Only the outer edge on the side it moves to refuses.
  if (direction > 0 ? endX > 8 : endX < -8) {
    finishTurn = true;
    co_return;
  }
  float t = 0;
  for (;;) {
    core::GameFlow* gm = core::Locator::Game();
    const float turnTime = gm ? gm->TurnTime() : kTurnTimeWithoutFlow;
    if (t >= turnTime || IsCatched) {
      finishTurn = true;
      co_return;
    }
    // The frame's step on every pass, also the first, which runs inside the physics step.
    t += Time::FrameDeltaTime();
    vec3 p = transform().Position();
    p.x = startX + (endX - startX) * std::min(t / turnTime, 1.0f);
    transform().SetPosition(p);
    co_await NextFrame{};
  }
}

Routine PlayerController::Jump() {
  Animator* a = anim.Get();
  if ((!a || a->GetCurrentStateName() != "jump") && Time::TimeScale() != 0) core::Play(core::Sound::Jump);
  if (a && !a->GetBool("jump")) a->SetBool("jump", true);
  co_await WaitSeconds{4 * Time::DeltaTime()};
  if (Animator* b = anim.Get()) b->SetBool("jump", false);
}

void PlayerController::StartTurnLeft() {
  StartRoutine(TurnLeft());
  if (CameraController* cam = cameraController.Get()) cam->MoveLeft();
}

void PlayerController::StartTurnRight() {
  StartRoutine(TurnRight());
  if (CameraController* cam = cameraController.Get()) cam->MoveRight();
}

void PlayerController::StartJump() { StartRoutine(Jump()); }

// Stores the current position with x snapped to the nearest entry of transformXs: for entries -4,
// 0 and 4, an x of 1.5 picks 0. A tie keeps the earlier entry, and if none is closer than 10 the
// first is used.
void PlayerController::SetOldPos() {
  float best = 10;
  int index = 0;
  const vec3 p = transform().Position();
  for (int i = 0; i < int(transformXs.size()); ++i) {
    const float d = std::abs(float(transformXs[i]) - p.x);
    if (d < best) {
      index = i;
      best = d;
    }
  }
  oldPos_ = vec3(float(transformXs[index]), p.y, p.z);
}

// --- swipes ------------------------------------------------------------------------

void PlayerController::HandleMouseInput() {
  if (Input::GetMouseButtonDown(0) && core::Playing()) mouseDownPosition = Input::MousePosition();
  if (!Input::GetMouseButtonUp(0)) return;
  mouseUpPosition = Input::MousePosition();
  xDistance = mouseDownPosition.x - mouseUpPosition.x;
  yDistance = mouseDownPosition.y - mouseUpPosition.y;
  if (mouseDownPosition.x == 0) return;  // no press recorded yet
  if (std::abs(xDistance) > float(core::SwipeThreshold())) {
    core::Play(core::Sound::Turn);
    if (xDistance < 0) StartTurnRight();
    else StartTurnLeft();
  } else {
    StartJump();  // a click, or a drag with little sideways travel
  }
}

// Desktop extra: keys do what a swipe does, through the same gate.
void PlayerController::HandleKeyInput() {
  if (Input::GetKeyDown(Key::Right) || Input::GetKeyDown(Key::D)) {
    core::Play(core::Sound::Turn);
    StartTurnRight();
  } else if (Input::GetKeyDown(Key::Left) || Input::GetKeyDown(Key::A)) {
    core::Play(core::Sound::Turn);
    StartTurnLeft();
  } else if (Input::GetKeyDown(Key::Up) || Input::GetKeyDown(Key::W) || Input::GetKeyDown(Key::Space)) {
    StartJump();
  }
}

void PlayerController::SwipeDecision() {
  xDistance = std::abs(touch_end_pos.x - touch_begin_pos.x);
  yDistance = std::abs(touch_end_pos.y - touch_begin_pos.y);
  const float h = float(core::SwipeThreshold());
  const float v = float(core::SwipeThreshold());
  // "Not (0, 0)" the way the engine's vector inequality reads it.
  const bool hasBegin = glm::dot(touch_begin_pos, touch_begin_pos) >= 9.99999944e-11f;
  if ((xDistance > h || yDistance > v) && hasBegin) {
    if (xDistance > yDistance) {
      if (touch_end_pos.x - touch_begin_pos.x > 0) StartTurnRight();
      else StartTurnLeft();
    } else if (touch_end_pos.y - touch_begin_pos.y > 0) {
      StartJump();
    }
  } else if (cameFromBegin) {
    StartJump();  // a tap whose start was seen
  }
  moved = true;
}

void PlayerController::HandleTouchInput() {
  if (Input::TouchCount() == 0) return;
  const Touch touch = Input::GetTouch(0);  // further fingers are ignored
  switch (touch.phase) {
    case TouchPhase::Began:
      touch_begin_pos = touch.position;
      moved = false;
      cameFromBegin = true;
      break;
    case TouchPhase::Stationary:
      touch_begin_pos = touch.position;
      moved = false;
      break;
    case TouchPhase::Moved: {
      touch_end_pos = touch.position;
      xDistance = std::abs(touch_end_pos.x - touch_begin_pos.x);
      yDistance = std::abs(touch_end_pos.y - touch_begin_pos.y);
      if (moved) break;
      const bool hasBegin = glm::dot(touch_begin_pos, touch_begin_pos) >= 9.99999944e-11f;
      if ((xDistance > float(core::SwipeThreshold()) ||
           yDistance > float(core::SwipeThreshold())) &&
          hasBegin) {
        cameFromBegin = false;
        SwipeDecision();
      }
      break;
    }
    case TouchPhase::Ended:
      touch_end_pos = touch.position;
      SwipeDecision();
      break;
    case TouchPhase::Cancelled:
      break;
  }
}
