#include "screens/tutorial.h"

#include <cmath>

#include "engine/input/input.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "game/core/lanes.h"
#include "game/core/store_keys.h"
#include "screens/scene_objects.h"
#include "screens/ui_manager.h"
#include "services/sound/sound_manager.h"

namespace {
constexpr float kTimeScaleDelay = 0.08f;
}

void Tutorial::ShowOnFirstRun(UIManager& u) {
  if (eng::Store::GetInt(Korvo::Keys::kFirstTime, 0) != 0) return Hide(u);
  Show(u);
  eng::Store::SetInt(Korvo::Keys::kFirstTime, 1);
  eng::Time::SetTimeScale(0);
  if (PlayerController* p = u.playerController.Get()) p->finishTurn = false;
  UIManager::GameFirstOpened.Raise();
}

void Tutorial::Show(UIManager& u) {
  SetShown(u.tutorial, true);
  SetShown(u.swipeLR, true);
  SetShown(u.swipeUp, false);
}

void Tutorial::ShowSwipeup(UIManager& u) {
  SetShown(u.swipeLR, false);
  SetShown(u.swipeUp, true);
}

void Tutorial::Hide(UIManager& u) {
  SetShown(u.tutorial, false);
  if (Korvo::SoundManager* sm = Korvo::SoundManager::Instance(); sm && sm->background.clip)
    sm->PlayMusic(sm->background, true);
  u.StopRoutine(delayTime_);
  // Hidden while paused or counting down: the gate opens and time runs when the
  // countdown ends, not under the pause menu.
  if (u.pauseFlow.HoldsInput()) {
    u.pauseFlow.OpenInputOnResume();
    return;
  }
  if (PlayerController* p = u.playerController.Get()) p->finishTurn = true;
  delayTime_ = u.StartRoutine(delayTimeScale());
}

void Tutorial::CancelUnfreeze(UIManager& u) { u.StopRoutine(delayTime_); }

eng::Routine Tutorial::delayTimeScale() {
  co_await eng::WaitRealSeconds{kTimeScaleDelay};
  eng::Time::SetTimeScale(1);
}

// Doing what a hint shows presses it: a sideways swipe (or Left / Right) for the
// first, an upward one (or Up / Space) for the second; a tap presses either. A swipe
// the other way does nothing.
void Tutorial::ReadSwipe(UIManager& u) {
  // Paused or counting down, the hints wait: the taps and keys are the menu's.
  if (!IsShowing(u.tutorial) || u.pauseFlow.HoldsInput()) {
    swipeDown_ = false;
    return;
  }
  using eng::Input;
  using eng::Key;
  bool lr = Input::GetKeyUp(Key::Left) || Input::GetKeyUp(Key::Right) || Input::GetKeyUp(Key::A) ||
            Input::GetKeyUp(Key::D);
  bool up = Input::GetKeyUp(Key::Up) || Input::GetKeyUp(Key::W) || Input::GetKeyUp(Key::Space);
  const float threshold = float(core::SwipeThreshold());
  bool tap = false;
  auto gesture = [&](eng::vec2 from, eng::vec2 to) {
    const eng::vec2 d = to - from;
    if (std::fabs(d.x) > threshold && std::fabs(d.x) >= std::fabs(d.y)) lr = true;
    else if (d.y > threshold) up = true;
    else if (std::fabs(d.x) <= threshold && std::fabs(d.y) <= threshold) tap = true;
  };
  const eng::vec2 mouse(Input::MousePosition());
  if (Input::GetMouseButtonDown(0)) {
    swipeDown_ = true;
    swipeFrom_ = mouse;
  } else if (Input::GetMouseButtonUp(0) && swipeDown_) {
    swipeDown_ = false;
    gesture(swipeFrom_, mouse);
  }
  for (const eng::Touch& t : Input::Touches()) {
    if (t.phase == eng::TouchPhase::Began) swipeFrom_ = t.position;
    else if (t.phase == eng::TouchPhase::Ended) gesture(swipeFrom_, t.position);
  }
  // A tap presses whichever hint is up, as tapping a button would.
  if ((lr || tap) && IsShowing(u.swipeLR)) PressButtonOf(u.swipeLR);
  else if ((up || tap) && IsShowing(u.swipeUp)) PressButtonOf(u.swipeUp);
}
