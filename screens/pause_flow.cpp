/*
 * Freezes the game under the pause menu and brings it back after a countdown. Show stops the clock
 * and closes the player's input gate. Resume hides the menu at once but leaves both as they are
 * until ResumeIE has counted down. As game time stands still meanwhile, the panel's tween and the
 * routines' waits run on real time. The handles of the countdown and the tween are kept, so a new
 * one replaces the one under way.
 */
#include "screens/pause_flow.h"

#include "engine/core/world.h"
#include "engine/time/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_motion.h"
#include "screens/scene_objects.h"
#include "screens/ui_manager.h"
#include "services/sound/sound_manager.h"

using eng::GameObject;

namespace {

constexpr float kPanelHeightAsk = 850;
// Also the wait before the prompt's objects appear, so they come up once the panel has grown.
constexpr float kPanelTween = 0.4f;
// Three steps make a countdown of 1.5 real seconds.
constexpr float kCountdownStep = 0.5f;

Korvo::SoundManager* Sound() { return Korvo::SoundManager::Instance(); }

}  // namespace

// The panel is the menu's first child, so the order of the children in the scene matters.
GameObject* PauseFlow::Panel(const UIManager& u) const {
  GameObject* menu = u.PauseMenu.Get();
  if (!menu) return nullptr;
  eng::Transform* first = menu->transform().GetChild(0);
  return first ? first->gameObject() : nullptr;
}

// Has to run while the panel is at its laid-out height: during the prompt it would take the taller
// height as the one to return to. A missing panel or a height of zero keeps the default.
void PauseFlow::ReadPanelHeight(UIManager& u) {
  if (GameObject* panel = Panel(u))
    if (auto* r = panel->GetComponent<eng::RectTransform>(); r && r->sizeDelta.y > 0) panelHeight_ = r->sizeDelta.y;
}

void PauseFlow::SetPanelHeight(UIManager& u, float h) {
  // A tween left running would overwrite the height set here on its next step.
  panelTween_.Stop();
  if (GameObject* p = Panel(u))
    if (auto* r = p->GetComponent<eng::RectTransform>()) r->sizeDelta.y = h;
}

void PauseFlow::TweenPanelHeight(UIManager& u, float h) {
  panelTween_.Stop();
  GameObject* p = Panel(u);
  auto* r = p ? p->GetComponent<eng::RectTransform>() : nullptr;
  if (!r) return;
  panelTween_ = eng::ui::TweenSize(*r, eng::vec2(r->sizeDelta.x, h), kPanelTween);
  // Without real time the tween would stand still, since Show has set the time scale to 0.
  panelTween_.SetRealTime(true);
}

void PauseFlow::Show(UIManager& u) {
  // A countdown under way stops: resuming starts a new one.
  if (u.IsRunning(resumeIE_)) {
    u.StopRoutine(resumeIE_);
    if (u.NumImage) u.NumImage->gameObject()->SetActive(false);
  }
  // So does the unfreeze still due just after the game screen came up: it would set
  // the game running under the pause menu.
  u.tutorialHints.CancelUnfreeze(u);
  eng::Time::SetTimeScale(0);
  // A pause during the countdown finds the gate still held. Saving again would store the false
  // written here, and the input would stay shut after the resume.
  if (PlayerController* p = u.playerController.Get(); p && !inputHeld_) {
    heldFinishTurn_ = p->finishTurn;
    p->finishTurn = false;
    inputHeld_ = true;
  }
  SetShown(u.PauseMenu, true);
  u.BackButtonAction = &UIManager::ShowSureBackToMenu;
}

void PauseFlow::ShowSureBackToMenu(UIManager& u) {
  TweenPanelHeight(u, kPanelHeightAsk);
  u.StartRoutine(ShowSureBackToMenuAnim(u));
}

eng::Routine PauseFlow::ShowSureBackToMenuAnim(UIManager& u) {
  co_await eng::WaitRealSeconds{kPanelTween};
  SetShown(u.AreYouSure, true);
  SetShown(u.YesNo, true);
}

void PauseFlow::UnShowBackToMenu(UIManager& u) {
  // Back to the panel's own height: the prompt's band goes with the prompt.
  TweenPanelHeight(u, panelHeight_);
  SetShown(u.AreYouSure, false);
  SetShown(u.YesNo, false);
}

void PauseFlow::BackToMenu(UIManager& u) {
  // The pause left the time scale at 0, and the reloaded scene must not start frozen.
  eng::Time::SetTimeScale(1);
  if (Korvo::SoundManager* sm = Sound()) sm->StopMusic();
  eng::World& w = u.GetWorld();
  w.LoadScene(w.ActiveSceneName());
}

void PauseFlow::Resume(UIManager& u) {
  u.BackButtonAction = &UIManager::ShowPauseMenu;
  if (u.YesNo && u.YesNo->ActiveSelf()) {
    SetShown(u.AreYouSure, false);
    SetShown(u.YesNo, false);
    // Set at once, without a tween, because the panel is hidden just below and must have its own
    // height the next time it opens.
    SetPanelHeight(u, panelHeight_);
  }
  SetShown(u.PauseMenu, false);
  // A countdown already running is replaced, so two never change the digits or unfreeze the game
  // together.
  u.StopRoutine(resumeIE_);
  resumeIE_ = u.StartRoutine(ResumeIE(u));
}

bool PauseFlow::IsCountingDown(const UIManager& u) const { return u.IsRunning(resumeIE_); }

eng::Routine PauseFlow::ResumeIE(UIManager& u) {
  eng::Image* num = u.NumImage.Get();
  if (num) {
    num->gameObject()->SetActive(true);
    num->sprite = u.sprite3;
  }
  co_await eng::WaitRealSeconds{kCountdownStep};
  if (num) num->sprite = u.sprite2;
  co_await eng::WaitRealSeconds{kCountdownStep};
  if (num) num->sprite = u.sprite1;
  co_await eng::WaitRealSeconds{kCountdownStep};
  if (num) num->gameObject()->SetActive(false);
  // The first-run tutorial keeps the world frozen until its last hint is done.
  if (!IsShowing(u.tutorial)) eng::Time::SetTimeScale(1);
  if (inputHeld_) {
    // Puts back the value found at the pause rather than plain true: a gate that was shut before
    // stays shut, unless OpenInputOnResume changed the saved value meanwhile.
    if (PlayerController* p = u.playerController.Get()) p->finishTurn = heldFinishTurn_;
    inputHeld_ = false;
  }
  if (Korvo::SoundManager* sm = Sound()) sm->PlaySound(sm->jump, false, true, 1.0f);
}
