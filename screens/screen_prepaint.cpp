#include "screens/screen_prepaint.h"

#include "engine/core/world.h"
#include "engine/store/store.h"
#include "engine/ui/graphic.h"
#include "engine/ui/picture_prep.h"
#include "engine/ui/button.h"
#include "game/core/store_keys.h"
#include "game/game_manager.h"
#include "screens/ui_manager.h"
#include "services/share/screenshot_sharer.h"

using Field = eng::Ref<eng::GameObject> UIManager::*;

namespace {
// What comes up with each screen (UIManager::ShowGameUI, the boost, ShowGameOverUI).
constexpr Field kPlay[] = {&UIManager::PauseButton};
// The first run's hints: large pictures, so only painted for a player who will see them.
constexpr Field kTutorial[] = {&UIManager::tutorial, &UIManager::swipeLR, &UIManager::swipeUp};
// The pause menu is left to its first showing: four pictures of its own (about 3 ms
// then, within the frame's budget) against 1.4 MB held for players who never pause.
constexpr Field kInPlay[] = {&UIManager::GoldImage};
constexpr Field kGameOver[] = {&UIManager::header,         &UIManager::newBestScore,    &UIManager::restartBtn,
                               &UIManager::menuButtons,    &UIManager::velocityNote,    &UIManager::RewardedGameOver,
                               &UIManager::highScoreButton, &UIManager::dailyRewardBtn, &UIManager::shareUI};
}  // namespace

void ScreenPrepaint::OnEnable() {
  GameManager::GameStateChanged.Subscribe(this, &ScreenPrepaint::StateChanged);
  Korvo::ScreenshotSharer::Captured.Subscribe(this, &ScreenPrepaint::ShotTaken);
}

void ScreenPrepaint::OnDisable() {
  GameManager::GameStateChanged.Unsubscribe(this, &ScreenPrepaint::StateChanged);
  Korvo::ScreenshotSharer::Captured.Unsubscribe(this, &ScreenPrepaint::ShotTaken);
}

// The start screen waits for the player: time enough for the play screen's pictures.
void ScreenPrepaint::OnStart() {
  Prepare(kPlay);
  if (eng::Store::GetInt(Korvo::Keys::kFirstTime, 0) == 0) Prepare(kTutorial);
}

void ScreenPrepaint::StateChanged(GameState newState, GameState) {
  if (newState == GameState::Playing) {
    // The boost's bar and gold counter.
    Prepare(kInPlay);
    UIManager* ui = screens.Get();
    if (eng::Slider* bar = ui ? ui->NitroSlider.Get() : nullptr)
      GetWorld().GetSystem<eng::PicturePrep>().Prepare(bar->gameObject());
  }
  // The game-over screen shows a little after the death.
  else if (newState == GameState::GameOver) Prepare(kGameOver);
}

void ScreenPrepaint::ShotTaken(bool taken) {
  Korvo::ScreenshotSharer* sharer = Korvo::ScreenshotSharer::Instance();
  if (taken && sharer) GetWorld().GetSystem<eng::PicturePrep>().Prepare(sharer->CapturedScreenshot);
}

template <size_t N>
void ScreenPrepaint::Prepare(Field const (&fields)[N]) {
  UIManager* ui = screens.Get();
  if (!ui) return;
  eng::PicturePrep& prep = GetWorld().GetSystem<eng::PicturePrep>();
  for (Field f : fields) prep.Prepare((ui->*f).Get());
}
