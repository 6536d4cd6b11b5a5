/*
 * Looks up the service in core::Locator on every call, so none is cached; without one, sounds,
 * score and coins are dropped silently.
 */
#include "player/game_link.h"

#include "engine/core/world.h"
#include "game/core/character_record.h"

namespace game_link {

eng::GameObject* SelectedCharacterTemplate() {
  core::CharacterService* cm = core::Locator::Characters();
  // Null also without a character service.
  return cm ? cm->SelectedTemplate() : nullptr;
}

void DropCharacterRecord(eng::GameObject* model) {
  if (!model) return;
  // Destroys the record component alone; the model's object stays.
  if (auto* record = model->GetComponent<core::CharacterRecord>()) model->GetWorld().Destroy(record);
}

void Play(core::Sound sound) {
  if (core::SoundService* s = core::Locator::Sound()) s->Play(sound);
}

void AddScore(float amount) {
  if (core::ScoreService* s = core::Locator::Score()) s->AddScore(amount);
}

void AddCoins(int amount) {
  if (core::CoinService* c = core::Locator::Coins()) c->AddCoins(amount);
}

}  // namespace game_link
