#pragma once
// The title's shadow cycling through its colours on the start screen (standing in
// its first colour under "reduced motion").
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"

class UIManager;

class TitleColours {
 public:
  // From the first colour again.
  void Start(UIManager& u);
  // After the motion setting changed: again from the first colour while the title shows.
  void Restart(UIManager& u);

 private:
  eng::Routine DOCOLOR(UIManager& u);

  eng::RoutineHandle colorCycle_;
  eng::TweenHandle colorTween_;
};
