// The screens' component: its subscriptions and its frame; every operation hands
// the work to the part that does it.
#include "screens/ui_manager.h"

#include "engine/core/world.h"
#include "game/core/events.h"
#include "game/core/locator.h"
#include "platform/local_game_services.h"
#include "services/links/utilities.h"
#include "services/score/score_manager.h"

using eng::Ref;

// Static, so it belongs to no single scene's manager: a listener can subscribe before one exists
// and stays subscribed when a scene is replaced.
eng::Event<> UIManager::GameFirstOpened;

// Null both when no world is current and when the current one holds no UIManager, so callers have
// to test the result. The search runs afresh on every call and nothing is kept, so a manager found
// in an earlier scene is not handed out again.
UIManager* FindUIManager() {
  eng::World* w = eng::World::CurrentOrNull();
  return w ? w->FindObjectOfType<UIManager>() : nullptr;
}

// --- lifecycle ---------------------------------------------------------------------------

void UIManager::OnEnable() {
  // Each subscription is keyed by this object and the handler, and OnDisable undoes them with the
  // same pairs. An event added here needs its line there too, or it would go on calling a manager
  // that is disabled or gone.
  GameManager::GameStateChanged.Subscribe(this, &UIManager::GameManager_GameStateChanged);
  PlayerController::PlayerDied.Subscribe(this, &UIManager::OnPlayerDie);
  Korvo::ScoreManager::ScoreUpdated.Subscribe(this, &UIManager::OnScoreUpdated);
  // The leaderboard part makes its own subscriptions. It holds no pointer back, so it is handed
  // the manager here and ends them by itself in StopListening.
  leaderboard.Listen(*this);
  core::GoldBanked.Subscribe(this, &UIManager::OnGoldBanked);
  core::BoostBarShown.Subscribe(this, &UIManager::OnBoostBarShown);
  core::BoostBarValue.Subscribe(this, &UIManager::OnBoostBarValue);
  // From here on game code can reach the two ScreensService overrides, WireDailyRewardGrab and
  // HideRestartButton, through the locator without knowing this class.
  core::Locator::Provide<core::ScreensService>(this, this);
}

// The mirror of OnEnable. The service is withdrawn as well, so the locator does not keep offering
// a disabled manager.
void UIManager::OnDisable() {
  GameManager::GameStateChanged.Unsubscribe(this, &UIManager::GameManager_GameStateChanged);
  PlayerController::PlayerDied.Unsubscribe(this, &UIManager::OnPlayerDie);
  Korvo::ScoreManager::ScoreUpdated.Unsubscribe(this, &UIManager::OnScoreUpdated);
  leaderboard.StopListening();
  core::GoldBanked.Unsubscribe(this, &UIManager::OnGoldBanked);
  core::BoostBarShown.Unsubscribe(this, &UIManager::OnBoostBarShown);
  core::BoostBarValue.Unsubscribe(this, &UIManager::OnBoostBarValue);
  core::Locator::Withdraw<core::ScreensService>(this);
}

void UIManager::OnStart() {
  // A sign-in can answer after the scene has gone. The Ref then yields null and the answer is
  // dropped, where a captured raw pointer would dangle. Making the function here also matters for
  // copies: the default copy constructor takes over the source's function, still aimed at the
  // source, and the copy's own start replaces it.
  LoginComplete = [self = Ref<UIManager>(this)](bool success) {
    if (UIManager* u = self.Get()) u->LogComp(success);
  };
  // Either reference may be unset, in which case its animator is left as it was. The score is a
  // Text component, so the way to its Animator leads through its game object; the reward button is
  // a game object already.
  if (eng::Text* s = score.Get()) scoreAnimator = s->gameObject()->GetComponent<eng::Animator>();
  if (eng::GameObject* b = dailyRewardBtn.Get()) dailyRewardAnimator = b->GetComponent<eng::Animator>();
  // The back key's first action is the quit prompt. It is set before the screen flow starts, so
  // whatever that start puts here is what stays.
  BackButtonAction = &UIManager::ShowSureToQuitMenu;
  pauseFlow.ReadPanelHeight(*this);
  leaderboard.RestoreSignIn(*this);
  // Last, so that the first screen comes up with the animators, the login callback and the back
  // action already in place.
  screenFlow.Start(*this);
}

// The HUD first, the keys after; the back key comes last.
void UIManager::OnFrame() {
  // The texts are refreshed before any input is read, so a change made by a key further down
  // reaches this refresh in the next frame.
  hud.RefreshTexts(*this);
  dailyReward.Refresh(*this);
  settings.RefreshWhileOpen(*this);
  // Ahead of the menu keys, so a swipe or key that presses a hint has taken effect before the
  // menus look at the input.
  tutorialHints.ReadSwipe(*this);
  menuKeys.Read(*this);
  menuKeys.ReadBackKey(*this);
  // After both key readers, so it judges the focus by the screens as this frame's keys left them.
  menuKeys.DropCoveredFocus(*this);
}

// --- what the game flow asks of the screens ------------------------------------------------

void UIManager::WireDailyRewardGrab(eng::Button& button) { dailyReward.WireGrab(*this, button); }
void UIManager::HideRestartButton() { screenFlow.HideRestartButton(*this); }

// --- screens -------------------------------------------------------------------------------

void UIManager::Reset() { screenFlow.Reset(*this); }
void UIManager::ShowStartUI() { screenFlow.ShowStartUI(*this); }
void UIManager::ShowGameUI() { screenFlow.ShowGameUI(*this); }
void UIManager::ShowGameOverUI() { screenFlow.ShowGameOverUI(*this); }
void UIManager::ShowShareUI() { screenFlow.ShowShareUI(*this); }
void UIManager::ShowingScreens(std::vector<const char*>& out) const { screenFlow.ShowingScreens(*this, out); }

// The event also carries the old state, so the parameter must stay in the signature; the screen
// flow decides by the new state alone.
void UIManager::GameManager_GameStateChanged(GameState newState, GameState) {
  screenFlow.OnStateChanged(*this, newState);
}
void UIManager::OnPlayerDie(bool IsTanker) { screenFlow.OnPlayerDie(*this, IsTanker); }

// --- buttons of the screens ----------------------------------------------------------------

void UIManager::StartGame() { screenFlow.StartGame(); }
void UIManager::StartDaily() { screenFlow.StartDaily(); }
void UIManager::RestartGame() { screenFlow.RestartGame(); }
// OnStart stores this in BackButtonAction, a pointer to a member without parameters, so the
// signature has to stay as it is.
void UIManager::ShowSureToQuitMenu() { screenFlow.ShowSureToQuitMenu(*this); }
void UIManager::UnShowSureToQuitMenu() { screenFlow.UnShowSureToQuitMenu(*this); }
void UIManager::Quit() { screenFlow.Quit(); }
void UIManager::ShowCharacterSelectionScene() { screenFlow.ShowCharacterSelectionScene(*this); }
void UIManager::CloseCharacterSelectionScene() { screenFlow.CloseCharacterSelectionScene(*this); }
void UIManager::HideShareUI() { screenFlow.HideShareUI(*this); }

void UIManager::ShowPauseMenu() { pauseFlow.Show(*this); }
void UIManager::ResumeGame() { pauseFlow.Resume(*this); }
void UIManager::ShowSureBackToMenu() { pauseFlow.ShowSureBackToMenu(*this); }
void UIManager::UnShowBackToMenu() { pauseFlow.UnShowBackToMenu(*this); }
void UIManager::BackToMenu() { pauseFlow.BackToMenu(*this); }

void UIManager::ShowTutorial() { tutorialHints.Show(*this); }
void UIManager::ShowSwipeup() { tutorialHints.ShowSwipeup(*this); }
void UIManager::HideTutorial() { tutorialHints.Hide(*this); }

// --- HUD -----------------------------------------------------------------------------------

void UIManager::OnScoreUpdated(int) { hud.OnScoreUpdated(*this); }
// The total is kept in the HUD part, the same one total_gold() reads, so there is no second copy
// here to hold in step.
void UIManager::set_total_gold(int value) { hud.set_total_gold(*this, value); }
void UIManager::RefreshGoldUI() { hud.RefreshGoldUI(*this); }
void UIManager::OnGoldBanked(int total) { hud.OnGoldBanked(*this, total); }
void UIManager::OnBoostBarShown(bool shown) { hud.OnBoostBarShown(*this, shown); }
void UIManager::OnBoostBarValue(float value) { hud.OnBoostBarValue(*this, value); }

void UIManager::ShowDailyRewardBtn() { dailyReward.Show(*this); }
void UIManager::GrabDailyReward() { dailyReward.Grab(*this); }
void UIManager::ShowRewardUI(int reward) { dailyReward.ShowReward(*this, reward); }
void UIManager::HideRewardUI() { dailyReward.HideReward(*this); }

// --- settings ------------------------------------------------------------------------------

void UIManager::ShowSettingsUI() { settings.Show(*this); }
void UIManager::HideSettingsUI() { settings.Hide(*this); }
void UIManager::UpdateSoundButtons() { settings.UpdateSoundButtons(*this); }
void UIManager::UpdateMusicButtons() { settings.UpdateMusicButtons(*this); }
void UIManager::ToggleSound() { settings.ToggleSound(); }
void UIManager::ToggleMusic() { settings.ToggleMusic(); }
// Handed the manager, unlike the two toggles above, because the title's colours are another part
// of it.
void UIManager::ToggleReducedMotion() { settings.ToggleReducedMotion(*this); }

// --- leaderboard ---------------------------------------------------------------------------

void UIManager::HighScoreButton() { leaderboard.HighScoreButton(*this); }
void UIManager::LogComp(bool success) { leaderboard.LogComp(success); }
void UIManager::SignedIn(bool success) { leaderboard.SignedIn(success); }
void UIManager::ShowLeaderboardUI() { leaderboard.Show(*this); }
void UIManager::HideLeaderboardUI() { leaderboard.Hide(*this); }

// --- links ---------------------------------------------------------------------------------

void UIManager::RateApp() { Korvo::Utilities::RateApp(); }
void UIManager::OpenSocialPage() { Korvo::Utilities::OpenSocialPage(); }
void UIManager::OpenMicroblogPage() { Korvo::Utilities::OpenMicroblogPage(); }
void UIManager::ButtonClickSound() { Korvo::Utilities::ButtonClickSound(); }
