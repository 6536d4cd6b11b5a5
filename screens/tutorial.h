#pragma once
// The first-run tutorial over the game screen: the sideways hint, then the upward
// one, each pressed by doing what it shows. The world stays frozen until the last
// hint is done and runs again a moment after.
#include "engine/math/math.h"
#include "engine/routine/routine.h"

class UIManager;

class Tutorial {
 public:
  // On the very first run it comes up (and the run is remembered); otherwise it goes.
  void ShowOnFirstRun(UIManager& u);
  void Show(UIManager& u);
  void ShowSwipeup(UIManager& u);
  void Hide(UIManager& u);
  // The unfreeze still due after the hints went is called off (a pause came first).
  void CancelUnfreeze(UIManager& u);
  // A swipe or key that does what the hint in view shows presses it.
  void ReadSwipe(UIManager& u);

 private:
  eng::Routine delayTimeScale();

  bool swipeDown_ = false;
  eng::vec2 swipeFrom_{0.0f};
  eng::RoutineHandle delayTime_;
};
