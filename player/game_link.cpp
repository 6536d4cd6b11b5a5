#include "player/game_link.h"

#include "engine/app/application.h"
#include "engine/core/world.h"
#include "roster/character.h"
#include "services/character_manager.h"
#include "services/korvo/sound_manager.h"

namespace game_link {

int HorizontalThresholdSwipe() {
  if (GameManager* gm = GameManager::Instance()) return int(gm->horizontalThresholdSwipe());
  return eng::Application::ScreenWidth() / 12;
}

int VerticalThresholdSwipe() {
  if (GameManager* gm = GameManager::Instance()) return int(gm->verticalThresholdSwipe());
  return eng::Application::ScreenWidth() / 12;
}

eng::GameObject* SelectedCharacterTemplate() {
  CharacterManager* cm = CharacterManager::Instance;
  return cm ? cm->CurrentCharacter() : nullptr;
}

void DropCharacterRecord(eng::GameObject* model) {
  if (!model) return;
  if (Character* record = model->GetComponent<Character>()) model->GetWorld().Destroy(record);
}

void PlayJumpSound() {
  if (Korvo::SoundManager* sm = Korvo::SoundManager::Instance) sm->PlaySound(sm->jump, false, true, 1);
}

void PlayTurnSound() {
  if (Korvo::SoundManager* sm = Korvo::SoundManager::Instance) sm->PlaySound(sm->Turn, false, true, 1);
}

}  // namespace game_link
