#pragma once
// The settings panel and the player's preferences it switches: sound and music (also
// in the pause menu, whose buttons mirror the panel's) and "reduced motion". The
// buttons showing always say the state the preference is in.
class UIManager;

class SettingsPanel {
 public:
  void Show(UIManager& u);
  void Hide(UIManager& u);
  // Every frame while the panel or the pause menu is open.
  void RefreshWhileOpen(UIManager& u);
  void UpdateSoundButtons(UIManager& u);
  void UpdateMusicButtons(UIManager& u);
  void UpdateMotionButtons(UIManager& u);
  void ToggleSound();
  void ToggleMusic();
  // A title already cycling its colours stops or starts.
  void ToggleReducedMotion(UIManager& u);
};
