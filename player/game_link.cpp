/*
 * Forwards requests from the player code to the game's managers, looking each one up at the time
 * of the call, and does nothing or returns a fallback when the manager is absent.
 */
#include "player/game_link.h"

#include "engine/app/application.h"
#include "engine/core/world.h"
#include "roster/character.h"
#include "services/character_manager.h"
#include "services/korvo/coin_manager.h"
#include "services/korvo/score_manager.h"
#include "services/korvo/sound_manager.h"

namespace game_link {

int HorizontalThresholdSwipe() {
  if (GameManager* gm = GameManager::Instance()) return int(gm->horizontalThresholdSwipe());
  // Integer division drops the remainder: a width of 1000 gives 83.
  return eng::Application::ScreenWidth() / 12;
}

int VerticalThresholdSwipe() {
  if (GameManager* gm = GameManager::Instance()) return int(gm->verticalThresholdSwipe());
  // The width again, not the height, so without a game controller both thresholds are equal.
  return eng::Application::ScreenWidth() / 12;
}

eng::GameObject* SelectedCharacterTemplate() {
  CharacterManager* cm = CharacterManager::Instance;
  return cm ? cm->CurrentCharacter() : nullptr;
}

void DropCharacterRecord(eng::GameObject* model) {
  if (!model) return;
  // Only the Character component is destroyed; the model object stays in the world.
  if (Character* record = model->GetComponent<Character>()) model->GetWorld().Destroy(record);
}

void PlayJumpSound() {
  // The sound is itself a member of the manager, so the null test has to come before the argument
  // is read; the other sound calls follow the same pattern.
  if (Korvo::SoundManager* sm = Korvo::SoundManager::Instance) sm->PlaySound(sm->jump, false, true, 1);
}

void PlayTurnSound() {
  if (Korvo::SoundManager* sm = Korvo::SoundManager::Instance) sm->PlaySound(sm->Turn, false, true, 1);
}

void PlayGoldSound() {
  if (Korvo::SoundManager* sm = Korvo::SoundManager::Instance) sm->PlaySound(sm->hitGold, false, true, 1);
}

void PlayNitroSound() {
  if (Korvo::SoundManager* sm = Korvo::SoundManager::Instance) sm->PlaySound(sm->nitro, false, true, 1);
}

void PlayRocketSound() {
  if (Korvo::SoundManager* sm = Korvo::SoundManager::Instance) sm->PlaySound(sm->Rocket, false, true, 1);
}

void PlayNitroReverseSound() {
  if (Korvo::SoundManager* sm = Korvo::SoundManager::Instance) sm->PlaySound(sm->nitroReverse, false, true, 1);
}

void AddScore(float amount) {
  if (Korvo::ScoreManager* sm = Korvo::ScoreManager::Instance) sm->AddScore(amount);
}

void AddCoins(int amount) {
  if (Korvo::CoinManager* cm = Korvo::CoinManager::Instance) cm->AddCoins(amount);
}

}  // namespace game_link
