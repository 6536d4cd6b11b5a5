/*
 * Shows and hides the settings panel and keeps its paired buttons in step with the sound, music
 * and motion preferences. The sound and music toggles only change the sound manager; their buttons
 * follow when RefreshWhileOpen next polls it. The motion buttons are not polled, so Show and
 * ToggleReducedMotion update them directly.
 */
#include "screens/settings_panel.h"

#include "game/core/motion_preference.h"
#include "screens/scene_objects.h"
#include "screens/ui_manager.h"
#include "services/sound/sound_manager.h"

void SettingsPanel::Show(UIManager& u) {
  SetShown(u.settingsUI, true);
  UpdateMotionButtons();
}

void SettingsPanel::Hide(UIManager& u) { SetShown(u.settingsUI, false); }

void SettingsPanel::RefreshWhileOpen(UIManager& u) {
  // The second sound and music buttons are set together with the first, so either screen being
  // open is reason enough to refresh both sets.
  if ((u.settingsUI && u.settingsUI->ActiveSelf()) || (u.PauseMenu && u.PauseMenu->ActiveSelf())) {
    UpdateSoundButtons(u);
    UpdateMusicButtons(u);
  }
}

void SettingsPanel::UpdateSoundButtons(UIManager& u) {
  Korvo::SoundManager* sm = Korvo::SoundManager::Instance();
  // Without a sound manager there is no state to read, so the buttons stay as they are.
  if (!sm) return;
  const bool off = sm->IsSoundOff();
  SetShown(u.soundOnBtn, !off);
  SetShown(u.soundOnBtn2, !off);
  SetShown(u.soundOffBtn, off);
  SetShown(u.soundOffBtn2, off);
}

void SettingsPanel::UpdateMusicButtons(UIManager& u) {
  Korvo::SoundManager* sm = Korvo::SoundManager::Instance();
  if (!sm) return;
  const bool off = sm->IsMusicOff();
  SetShown(u.musicOnBtn, !off);
  SetShown(u.musicOnBtn2, !off);
  SetShown(u.musicOffBtn, off);
  SetShown(u.musicOffBtn2, off);
}

void SettingsPanel::UpdateMotionButtons() {
  const bool reduced = MotionPreference::Reduced();
  SetShown(reducedMotionOnBtn, reduced);
  SetShown(reducedMotionOffBtn, !reduced);
}

void SettingsPanel::ToggleSound() {
  if (Korvo::SoundManager* sm = Korvo::SoundManager::Instance()) sm->ToggleSound();
}

void SettingsPanel::ToggleMusic() {
  if (Korvo::SoundManager* sm = Korvo::SoundManager::Instance()) sm->ToggleMusic();
}

void SettingsPanel::ToggleReducedMotion(UIManager& u) {
  // The preference changes first, because both the buttons and the restarted title routine read
  // it.
  MotionPreference::Toggle();
  UpdateMotionButtons();
  // The title cycles again from its first colour, or stands still in it.
  u.titleColours.Restart(u);
}
