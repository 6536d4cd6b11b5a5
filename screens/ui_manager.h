#pragma once
// The game scene's interface: which screen shows (start, in-game HUD, pause menu
// with its back-to-menu prompt, game over with the continue, quit prompt, settings,
// share and reward panels, character view), the first-run tutorial, the time scale
// while paused or counting down, the back key, and the HUD itself: score, best and
// coin texts, the score bump, the gold counter of the nitro boost, the nitro bar,
// the daily reward button, the sound and music buttons, the leaderboard and the
// link buttons.
//
// It holds the scene references and names the operations; the work is done by its
// parts, one concept each (the screen flow, the pause, the tutorial, the menus'
// keys, the title's colours, the HUD, the daily reward, the settings and the
// leaderboard), which keep their own state and reach the scene through it.
//
// One per loaded game scene; found by type (World::FindObjectOfType<UIManager>()).
// Shown and hidden below mean the scene object's active flag.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/event/event.h"
#include "engine/math/math.h"

#include "engine/anim/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/core/services.h"
#include "game/game_manager.h"
#include "player/player_controller.h"
#include "screens/daily_reward_button.h"
#include "screens/hud.h"
#include "screens/leaderboard_panel.h"
#include "screens/menu_keys.h"
#include "screens/pause_flow.h"
#include "screens/screen_flow.h"
#include "screens/settings_panel.h"
#include "screens/title_colours.h"
#include "screens/tutorial.h"

class ShareUIController;
class DangerCue;

class UIManager : public eng::Component, public core::ScreensService {
 public:
  // --- screens (scene references) ---
  eng::Ref<PlayerController> playerController;
  eng::Ref<eng::GameObject> mainCanvas;
  eng::Ref<eng::GameObject> characterSelectionUI;
  eng::Ref<eng::GameObject> header;
  eng::Ref<eng::GameObject> title;
  eng::Ref<eng::Text> score;
  eng::Ref<eng::GameObject> newBestScore;
  eng::Ref<eng::GameObject> playBtn;
  eng::Ref<eng::GameObject> restartBtn;
  eng::Ref<eng::GameObject> menuButtons;
  eng::Ref<eng::GameObject> dailyRewardBtn;
  eng::Ref<eng::GameObject> settingsUI;
  eng::Ref<eng::GameObject> tutorial, swipeLR, swipeUp;
  eng::Ref<eng::GameObject> velocityNote;
  eng::Ref<eng::GameObject> RewardedGameOver;
  eng::Ref<eng::GameObject> PauseButton, PauseMenu;
  eng::Ref<eng::GameObject> AreYouSure, YesNo;
  eng::Ref<eng::Image> NumImage;
  std::shared_ptr<eng::Sprite> sprite3, sprite2, sprite1;
  eng::Ref<eng::GameObject> sureToQuit;
  eng::Ref<eng::GameObject> highScoreButton;
  eng::Ref<eng::GameObject> watchRewardedAdBtn;
  eng::Ref<eng::GameObject> shareUI;
  eng::Ref<ShareUIController> shareUIController;
  eng::Ref<DangerCue> dangerCue;  // the crowd's warning at the lower edge
  eng::Ref<eng::GameObject> rewardUI;
  std::vector<eng::vec4> ColorArray;
  float transition_time = 1.0f;
  eng::Ref<eng::Shadow> title_shadow;
  // The leaderboard panel (its rows are the panel part's).
  eng::Ref<eng::GameObject> leaderboardUI;

  // --- HUD (scene references and values) ---
  eng::Ref<eng::Text> bestScore, coinText;
  eng::Ref<eng::Animator> scoreAnimator;  // taken from `score` at start-up
  eng::Ref<eng::GameObject> GoldImage;
  eng::Ref<eng::Text> GoldCount;
  eng::Ref<eng::Animator> GoldAni;
  float min_scale = 1.0f, max_scale = 2.0f;
  int gold_to_reach_max_scale = 30;
  eng::Ref<eng::Slider> NitroSlider;
  eng::Ref<eng::Text> dailyRewardBtnText;
  eng::Ref<eng::Animator> dailyRewardAnimator;  // taken from `dailyRewardBtn` at start-up
  eng::Ref<eng::GameObject> soundOnBtn, soundOffBtn, musicOnBtn, musicOffBtn;
  eng::Ref<eng::GameObject> soundOnBtn2, soundOffBtn2, musicOnBtn2, musicOffBtn2;
  std::function<void(bool)> LoginComplete;  // made at start-up, bound to LogComp

  // Raised once, on the very first run, when the tutorial shows.
  static eng::Event<> GameFirstOpened;

  // The operation the back key runs next.
  using Action = void (UIManager::*)();
  Action BackButtonAction = nullptr;

  // --- the parts: their own state; the operations below hand them the work. They
  // hold no pointer back (each call is handed this), so a copy is whole. ---
  ScreenFlow screenFlow;
  PauseFlow pauseFlow;
  Tutorial tutorialHints;
  MenuKeys menuKeys;
  TitleColours titleColours;
  Hud hud;
  DailyRewardButton dailyReward;
  SettingsPanel settings;
  LeaderboardPanel leaderboard;

  // --- gold counter ---
  int total_gold() const { return hud.total_gold(); }
  void set_total_gold(int value);
  void RefreshGoldUI();

  // --- buttons of the screens ---
  void StartGame();
  // Today's road (the UTC date decides it), started at once.
  void StartDaily();
  void RestartGame();
  void ShowPauseMenu();
  void ResumeGame();
  void ShowSureBackToMenu();
  void UnShowBackToMenu();
  void BackToMenu();
  void ShowSureToQuitMenu();
  void UnShowSureToQuitMenu();
  void Quit();
  void ShowSettingsUI();
  void HideSettingsUI();
  void ShowCharacterSelectionScene();
  void CloseCharacterSelectionScene();
  void HideShareUI();
  void ShowSwipeup();
  void HideTutorial();

  // --- screens ---
  void Reset();
  void ShowStartUI();
  void ShowGameUI();
  void ShowGameOverUI();
  void ShowShareUI();
  void ShowTutorial();

  // --- event handlers ---
  void GameManager_GameStateChanged(GameState newState, GameState oldState);
  void OnPlayerDie(bool IsTanker);
  void OnScoreUpdated(int newScore);
  // The gold won in a boost (core::GoldBanked) and the boost's bar.
  void OnGoldBanked(int total);
  void OnBoostBarShown(bool shown);
  void OnBoostBarValue(float value);

  // --- what the game flow asks of the screens ---
  void WireDailyRewardGrab(eng::Button& button) override;
  void HideRestartButton() override;

  // --- HUD, daily reward, sound, links ---
  void ShowDailyRewardBtn();
  void GrabDailyReward();
  void ShowRewardUI(int reward);
  void HideRewardUI();
  void UpdateSoundButtons();
  void UpdateMusicButtons();
  void ToggleSound();
  void ToggleMusic();
  // Switches "reduced motion"; a title already cycling its colours stops or starts.
  void ToggleReducedMotion();
  void HighScoreButton();
  void LogComp(bool success);
  // A sign-in done: remembered for the next start, and the best score posted.
  void SignedIn(bool success);
  void ShowLeaderboardUI();
  void HideLeaderboardUI();
  void RateApp();
  void OpenSocialPage();
  void OpenMicroblogPage();
  void ButtonClickSound();

  // The objects of the screens table that are showing, by field name, in table
  // order (the trace, tests).
  void ShowingScreens(std::vector<const char*>& out) const;
  // Keyboard (and pad) focus on the menus: the arrows move it between the buttons in
  // view, Enter presses it. Null until an arrow is pressed on a menu.
  eng::Button* FocusedButton() const { return menuKeys.Focused(); }
  const std::string& ScoreLabel() const { return hud.ScoreLabel(); }

  // What the HUD texts show (tests, the trace).
  static void FormatScore(int n, std::string& out) { Hud::FormatScore(n, out); }
  // The amount a random draw pays: rounded down to a multiple of 5.
  static int RoundReward(int drawn) { return DailyRewardButton::RoundReward(drawn); }
  const std::string& DailyRewardLabel() const { return dailyReward.Label(); }
  bool DailyRewardDue() const { return dailyReward.Due(); }
  bool IsCountingDown() const { return pauseFlow.IsCountingDown(*this); }

  UIManager() = default;
  UIManager(const UIManager&) = default;

  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnFrame() override;
};

// The scene's UIManager, or null.
UIManager* FindUIManager();
