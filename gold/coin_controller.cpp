#include "gold/coin_controller.h"

#include "engine/core/game_object.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/time/time.h"
#include "services/korvo/coin_manager.h"

using eng::vec3;

namespace {
void SetLocalY(eng::Transform& t, float y) {
  vec3 p = t.LocalPosition();
  p.y = y;
  t.SetLocalPosition(p);
}
}  // namespace

void CoinController::OnStart() {
  restY_ = transform().LocalPosition().y;
  started_ = true;
  Begin();
}

// Switching an object off ends its routines, and a pooled coin is switched off and on
// again with its pattern: it takes up its spin and bounce from where it was placed,
// not from wherever the last bounce left it.
void CoinController::OnEnable() {
  if (!started_) return;
  if (!stop && !IsRunning(bounce_)) SetLocalY(transform(), restY_);
  Begin();
}

void CoinController::Begin() {
  // Switching only the component off and on leaves its routines running.
  if (!stop && !IsRunning(bounce_)) bounce_ = StartRoutine(Bounce());
  if (!IsRunning(rotate_)) rotate_ = StartRoutine(Rotate());
}

eng::Routine CoinController::Rotate() {
  for (;;) {
    eng::Transform& t = transform();
    const float degrees = kSpinDegreesPerThirtieth * eng::Time::FrameSteps(30);
    t.SetLocalRotation(t.LocalRotation() * eng::AngleAxis(degrees, eng::kUp));
    co_await eng::NextFrame{};
  }
}

eng::Routine CoinController::Bounce() {
  const float half = kBounceTime / 2;
  for (;;) {
    const float start = transform().LocalPosition().y;
    const float top = start + kBounceHeight;
    for (int leg = 0; leg < 2; ++leg) {
      const float from = leg == 0 ? start : top, to = leg == 0 ? top : start;
      for (float t = 0; t < half;) {
        if (stop) co_return;
        t += eng::Time::DeltaTime();
        SetLocalY(transform(), eng::Lerp(from, to, t / half));
        co_await eng::NextFrame{};
      }
    }
  }
}

void CoinController::GoUp() {
  stop = true;
  StartRoutine(Up());
}

eng::Routine CoinController::Up() {
  const float half = kBounceTime / 2;
  const float start = transform().LocalPosition().y;
  const float end = start + kLift;
  for (float t = 0; t < half;) {
    t += eng::Time::DeltaTime();
    SetLocalY(transform(), eng::Lerp(start, end, t / half));
    co_await eng::NextFrame{};
  }
  gameObject()->SetActive(false);
  if (auto* c = gameObject()->GetComponent<eng::Collider>()) c->SetEnabled(true);
  transform().SetPosition(vec3(0.0f));
  if (Korvo::CoinManager* wallet = Korvo::CoinManager::Instance) transform().SetParent(&wallet->transform(), true);
}
