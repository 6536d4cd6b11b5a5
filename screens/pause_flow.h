#pragma once
// The pause menu and the way back into play: the world frozen under the menu, the
// back-to-menu prompt that grows the panel, and the 3, 2, 1 countdown of a resume.
// While paused the player's input gate is held shut, so the menu's clicks and
// arrows do not queue jumps and lane changes for when play resumes.
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"

class UIManager;
namespace eng {
class GameObject;
}

class PauseFlow {
 public:
  // The pause panel's own height, as laid out.
  void ReadPanelHeight(UIManager& u);
  void Show(UIManager& u);
  void ShowSureBackToMenu(UIManager& u);
  void UnShowBackToMenu(UIManager& u);
  void BackToMenu(UIManager& u);
  void Resume(UIManager& u);
  bool IsCountingDown(const UIManager& u) const;
  // The input gate, held from the pause to the end of the countdown.
  bool HoldsInput() const { return inputHeld_; }
  // The gate opens when the countdown ends (the tutorial finished under the menu).
  void OpenInputOnResume() { heldFinishTurn_ = true; }

 private:
  eng::GameObject* Panel(const UIManager& u) const;
  void SetPanelHeight(UIManager& u, float h);
  void TweenPanelHeight(UIManager& u, float h);
  eng::Routine ShowSureBackToMenuAnim(UIManager& u);
  eng::Routine ResumeIE(UIManager& u);

  bool inputHeld_ = false, heldFinishTurn_ = true;
  float panelHeight_ = 600;
  eng::RoutineHandle resumeIE_;
  eng::TweenHandle panelTween_;
};
