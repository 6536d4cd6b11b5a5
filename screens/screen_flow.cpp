/*
 * Decides which screen objects are shown in each phase of the game and what the back key does
 * there. Start picks the menu or the game screen from the current state, and OnStateChanged
 * follows the later changes. Calls that lead from one screen to another mostly go through
 * UIManager, which also holds the scene references and the back action, so this class works on the
 * manager passed in. OnPlayerDie prepares the continue button that ShowGameOverUI later shows or
 * hides.
 */
#include "screens/screen_flow.h"

#include "engine/app/application.h"
#include "game/daily_road.h"
#include "game/game_manager.h"
#include "screens/scene_objects.h"
#include "screens/screen_table.h"
#include "screens/share_ui_controller.h"
#include "screens/ui_manager.h"
#include "services/ads/ad_manager.h"
#include "services/links/utilities.h"
#include "services/score/score_manager.h"
#include "services/share/screenshot_sharer.h"

using eng::GameObject;
using eng::Ref;

namespace {
// In seconds: leaves the death in view before the game over screen covers it.
constexpr float kGameOverDelay = 1.2f;

// Gives an empty reference for a missing text, which SetShown then ignores.
Ref<GameObject> ObjectOf(const Ref<eng::Text>& t) { return t ? Ref<GameObject>(t->gameObject()) : Ref<GameObject>(); }
}  // namespace

// The names are the table's own pointers, not copies, in table order. The score and the countdown
// image are added by hand because the manager holds them as components, not as objects.
void ScreenFlow::ShowingScreens(const UIManager& u, std::vector<const char*>& out) const {
  out.clear();
  for (const ScreenRow& r : ScreenRows())
    if (IsShowing(u.*r.object)) out.push_back(r.name);
  if (u.score && u.score->gameObject()->ActiveInHierarchy()) out.push_back("score");
  if (u.NumImage && u.NumImage->gameObject()->ActiveInHierarchy()) out.push_back("NumImage");
}

void ScreenFlow::Start(UIManager& u) {
  // Reset comes first: it clears what the scene was saved with, and the screen chosen below then
  // turns on its own parts.
  Reset(u);
  GameManager* gm = GameManager::Instance();
  if (gm && gm->GameState() == GameState::Playing) {
    u.ShowGameUI();
    // A restart is already playing: the back key pauses, whichever start-up ran first.
    u.BackButtonAction = &UIManager::ShowPauseMenu;
  } else {
    u.ShowStartUI();
  }
}

// Only a common starting point: the pause menu and its button are not touched here but set by
// ShowStartUI and ShowGameUI.
void ScreenFlow::Reset(UIManager& u) {
  SetShown(u.mainCanvas, true);
  SetShown(u.characterSelectionUI, false);
  SetShown(u.settingsUI, false);
  SetShown(u.header, false);
  SetShown(u.title, false);
  if (u.score) SetShown(ObjectOf(u.score), false);
  SetShown(u.newBestScore, false);
  SetShown(u.playBtn, false);
  SetShown(u.menuButtons, false);
  SetShown(u.dailyRewardBtn, false);
  SetShown(u.shareUI, false);
  SetShown(u.watchRewardedAdBtn, false);
}

void ScreenFlow::ShowStartUI(UIManager& u) {
  SetShown(u.settingsUI, false);
  SetShown(u.header, true);
  SetShown(u.title, true);
  if (u.score) SetShown(ObjectOf(u.score), true);
  SetShown(u.playBtn, true);
  SetShown(u.restartBtn, false);
  SetShown(u.menuButtons, true);
  SetShown(u.shareUI, false);
  SetShown(u.PauseMenu, false);
  SetShown(u.PauseButton, false);
  SetShown(u.highScoreButton, true);
  u.titleColours.Start(u);
  // Left to the manager, since this button is not simply on in the menu; Reset has hidden it
  // before.
  u.ShowDailyRewardBtn();
}

// Can run twice for one game, from Start and from OnStateChanged. It sets fixed states rather than
// toggling, so the second run changes none of the flags set here.
void ScreenFlow::ShowGameUI(UIManager& u) {
  u.tutorialHints.ShowOnFirstRun(u);
  SetShown(u.header, true);
  SetShown(u.title, false);
  if (u.score) SetShown(ObjectOf(u.score), true);
  SetShown(u.playBtn, false);
  SetShown(u.menuButtons, false);
  SetShown(u.dailyRewardBtn, false);
  SetShown(u.shareUI, false);
  SetShown(u.watchRewardedAdBtn, false);
  SetShown(u.velocityNote, false);
  SetShown(u.RewardedGameOver, false);
  SetShown(u.PauseMenu, false);
  SetShown(u.PauseButton, true);
  SetShown(u.highScoreButton, false);
}

void ScreenFlow::ShowGameOverUI(UIManager& u) {
  SetShown(u.settingsUI, false);
  SetShown(u.header, true);
  SetShown(u.title, false);
  if (u.score) SetShown(ObjectOf(u.score), true);
  Korvo::ScoreManager* sm = Korvo::ScoreManager::Instance();
  // Set both ways, so a game without a new best also hides the note left from an earlier one.
  SetShown(u.newBestScore, sm && sm->HasNewHighScore);
  SetShown(u.playBtn, false);
  SetShown(u.restartBtn, true);
  SetShown(u.menuButtons, true);
  SetShown(u.velocityNote, true);
  // The continue, while this game's one is unused and, with ads, a continue ad is loaded.
  GameManager* gm = GameManager::Instance();
  AdManager* ads = AdManager::Instance();
  SetShown(u.RewardedGameOver, gm && !gm->IsRewardedUsed && (!ads || ads->GameOverRewardedLoadCheck()));
  SetShown(u.PauseButton, false);
  SetShown(u.highScoreButton, true);
  // The back key asks to quit here, also after a pause taken between the death and
  // this screen (its resume set the back key to pause again).
  u.BackButtonAction = &UIManager::ShowSureToQuitMenu;
  u.ShowDailyRewardBtn();
  u.ShowShareUI();
}

void ScreenFlow::ShowShareUI(UIManager& u) {
  Korvo::ScreenshotSharer* sharer = Korvo::ScreenshotSharer::Instance();
  // Returning here does not hide a panel that is already up; hiding is up to HideShareUI and the
  // other screens.
  if (!sharer || sharer->disableSharing) return;
  // The picture is handed over before the panel is shown, so it does not open on an old one.
  if (ShareUIController* c = u.shareUIController.Get()) c->ImgTex = sharer->CapturedScreenshot;
  SetShown(u.shareUI, true);
}

void ScreenFlow::OnStateChanged(UIManager& u, GameState newState) {
  if (newState == GameState::GameOver) {
    u.Invoke(&UIManager::ShowGameOverUI, kGameOverDelay);
    // Set at once, not with the delayed screen, so the back key does not open the pause menu
    // during the wait.
    u.BackButtonAction = &UIManager::ShowSureToQuitMenu;
  } else if (newState == GameState::Playing) {
    u.ShowGameUI();
    u.BackButtonAction = &UIManager::ShowPauseMenu;
  }
}

void ScreenFlow::OnPlayerDie(UIManager& u, bool IsTanker) {
  AdManager* ads = AdManager::Instance();
  // The phone's listener below carries no cause of death, so it is left with the ad manager.
  if (ads) ads->IsTankerDead = IsTanker;
  GameObject* go = u.RewardedGameOver.Get();
  eng::Button* button = go ? go->GetComponent<eng::Button>() : nullptr;
  if (!button) return;
  // The same button serves each death. Without this, a tanker death followed by the other kind
  // would leave both listeners, and one press would run both rescues. The click sound goes too, so
  // it is added again.
  button->RemoveAllListeners();
  button->AddListener([] { Korvo::Utilities::ButtonClickSound(); });
  const eng::Platform platform = eng::Application::GetPlatform();
  const bool phone = platform == eng::Platform::Android || platform == eng::Platform::Ios;
  // A phone with no ad manager falls through to the immediate continue, which matches
  // ShowGameOverUI offering the button in that case.
  if (phone && ads) {
    // The continue comes when the ad closes with its reward earned.
    button->AddListener([] {
      if (AdManager* a = AdManager::Instance()) a->GameOverRewardedShow();
    });
    // No ad is ready, so a button already in view is taken away; ShowGameOverUI repeats the check
    // when its screen comes up.
    if (!ads->GameOverRewardedLoadCheck()) SetShown(u.RewardedGameOver, false);
    return;
  }
  // Everywhere else the continue works at once: the desktop build plays like the
  // development editor (a visible button that did nothing would be a fault).
  button->AddListener([IsTanker] {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (IsTanker) gm->SavePlayerTanker();
    else gm->SavePlayerPeople();
  });
}

// --- buttons -----------------------------------------------------------------------------

void ScreenFlow::StartGame() {
  // Only the Prepare state starts a game, so a second press once play has begun does nothing.
  if (GameManager* gm = GameManager::Instance(); gm && gm->GameState() == GameState::Prepare) gm->StartGame();
}

void ScreenFlow::StartDaily() {
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->GameState() != GameState::Prepare) return;
  // The road on show was dressed by the normal draws: today's is built anew.
  DailyRoad::Start(DailyRoad::Today(), true);
  // The daily road is started first, so it is already active when the restart is asked for.
  gm->RestartGame(0);
}

// Unlike the two starts above, this has no state check, so it also works from the game over
// screen.
void ScreenFlow::RestartGame() {
  if (GameManager* gm = GameManager::Instance()) gm->RestartGame(0.2f);
}

void ScreenFlow::ShowSureToQuitMenu(UIManager& u) { SetShown(u.sureToQuit, true); }
void ScreenFlow::UnShowSureToQuitMenu(UIManager& u) { SetShown(u.sureToQuit, false); }
void ScreenFlow::Quit() { eng::Application::Quit(); }

// The main canvas and the character view change places, so each change here needs its opposite in
// CloseCharacterSelectionScene. Reset also returns to the main canvas.
void ScreenFlow::ShowCharacterSelectionScene(UIManager& u) {
  SetShown(u.mainCanvas, false);
  SetShown(u.characterSelectionUI, true);
}

void ScreenFlow::CloseCharacterSelectionScene(UIManager& u) {
  SetShown(u.mainCanvas, true);
  SetShown(u.characterSelectionUI, false);
}

void ScreenFlow::HideShareUI(UIManager& u) { SetShown(u.shareUI, false); }

// Hides the button only until the next ShowGameOverUI, which turns it on again.
void ScreenFlow::HideRestartButton(UIManager& u) {
  if (GameObject* b = u.restartBtn.Get()) b->SetActive(false);
}
