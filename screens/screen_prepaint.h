#pragma once
// Paints the pictures of the next screen before it shows, so that its first frame is
// an ordinary frame: at the start, the play screen's (tutorial, pause button); in
// play, the boost's (its bar and gold counter); at the death, the game-over screen's (it shows a little
// later), and the share panel's screenshot once it is taken.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/core/game_state.h"

class UIManager;

class ScreenPrepaint : public eng::Component {
 public:
  eng::Ref<UIManager> screens;

  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;

 private:
  void StateChanged(GameState newState, GameState oldState);
  void ShotTaken(bool taken);
  template <size_t N>
  void Prepare(eng::Ref<eng::GameObject> UIManager::* const (&fields)[N]);
};
