#pragma once
// Which screen shows: the start screen, the game screen, the game-over screen with
// its continue and share panel, and the prompts and panels the menus open. It
// follows the game's state and the player's death, and sets the back key's action
// (UIManager::BackButtonAction) as the screens change.
#include <vector>

#include "game/core/game_state.h"

class UIManager;

class ScreenFlow {
 public:
  // Start-up: every panel to its first state, then the start screen, or the game
  // screen when a restart is already playing.
  void Start(UIManager& u);
  void Reset(UIManager& u);
  void ShowStartUI(UIManager& u);
  void ShowGameUI(UIManager& u);
  void ShowGameOverUI(UIManager& u);
  void ShowShareUI(UIManager& u);
  void OnStateChanged(UIManager& u, GameState newState);
  // Wires the game-over screen's continue for this death.
  void OnPlayerDie(UIManager& u, bool IsTanker);

  void StartGame();
  // Today's road (the UTC date decides it), started at once.
  void StartDaily();
  void RestartGame();
  void ShowSureToQuitMenu(UIManager& u);
  void UnShowSureToQuitMenu(UIManager& u);
  void Quit();
  void ShowCharacterSelectionScene(UIManager& u);
  void CloseCharacterSelectionScene(UIManager& u);
  void HideShareUI(UIManager& u);
  void HideRestartButton(UIManager& u);

  // The screens table's objects that are showing, by field name, in table order.
  void ShowingScreens(const UIManager& u, std::vector<const char*>& out) const;
};
