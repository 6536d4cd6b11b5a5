#pragma once
// The settings panel and the player's preferences it switches: sound and music (also
// in the pause menu, whose buttons mirror the panel's) and "reduced motion". The
// buttons showing always say the state the preference is in.
#include "engine/core/object.h"

class UIManager;
namespace eng {
class GameObject;
}

class SettingsPanel {
 public:
  // The "reduced motion" switch: the one showing says its state (scene references).
  eng::Ref<eng::GameObject> reducedMotionOnBtn, reducedMotionOffBtn;

  void Show(UIManager& u);
  void Hide(UIManager& u);
  // Every frame while the panel or the pause menu is open.
  void RefreshWhileOpen(UIManager& u);
  void UpdateSoundButtons(UIManager& u);
  void UpdateMusicButtons(UIManager& u);
  void UpdateMotionButtons();
  void ToggleSound();
  void ToggleMusic();
  // A title already cycling its colours stops or starts.
  void ToggleReducedMotion(UIManager& u);
};
