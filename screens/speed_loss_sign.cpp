/*
 * Shows how much speed was lost as a label that rises and fades. The SlowedDown event calls Show,
 * which sets the text and starts the countdown left_; OnFrame derives opacity and position from
 * it.
 */
#include "screens/speed_loss_sign.h"

#include <algorithm>
#include <cstdio>

#include "engine/time/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/game_manager.h"
#include "player/player_controller.h"

std::string SpeedLossSign::Format(float lost) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "-%.1f SPEED", double(lost));
  return buf;
}

void SpeedLossSign::OnCreate() {
  // The handler captures this, so OnDestroy has to unsubscribe it. A token of 0 means there is no
  // subscription.
  slowed_ = PlayerController::SlowedDown.Subscribe([this](float lost) { Show(lost); });
  if (eng::Text* t = label.Get()) t->color.a = 0;
}

void SpeedLossSign::OnDestroy() {
  if (slowed_) PlayerController::SlowedDown.Unsubscribe(slowed_);
  slowed_ = 0;
}

void SpeedLossSign::Show(float lost) {
  eng::Text* t = label.Get();
  if (!t || lost <= 0) return;
  const std::string s = Format(lost);
  if (t->text != s) t->text = s;
  // Another loss while the sign is up restarts its full time.
  left_ = seconds;
}

void SpeedLossSign::OnFrame() {
  eng::Text* t = label.Get();
  if (!t) return;
  auto* rt = t->gameObject()->GetComponent<eng::RectTransform>();
  if (rt && !homeSet_) {
    // Taken once, before any rise is added, so each offset starts from the same place instead of
    // adding up.
    home_ = rt->anchoredPosition;
    homeSet_ = true;
  }
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->GameState() != GameState::Playing) left_ = 0;
  if (left_ <= 0) {
    if (t->color.a != 0) t->color.a = 0;
    return;
  }
  left_ = std::max(0.0f, left_ - eng::Time::DeltaTime());
  // With 0.9 seconds and 0.225 left, age is 0.75, the opacity 0.5 and the rise 120 of 160.
  const float age = 1 - left_ / seconds;  // 0 to 1
  // Full for the first half, then fading as it rises.
  t->color.a = age < 0.5f ? 1.0f : 2 * (1 - age);
  if (rt) rt->anchoredPosition = home_ + eng::vec2(0, rise * age);
}
