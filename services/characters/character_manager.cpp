/*
 * Keeps the selected index in the store alone and turns it into a character template on request.
 * CurrentCharacter goes through the clamp before indexing, so an index saved for a longer roster
 * still yields an entry.
 */
#include "services/characters/character_manager.h"

#include <string_view>

#include "engine/store/store.h"
#include "services/singleton.h"
#include "game/core/store_keys.h"


void CharacterManager::OnCreate() {
  Korvo::ClaimSingleton<CharacterManager, core::CharacterService>(this, Korvo::DuplicateRemoval::AtOnce);
}

void CharacterManager::OnDestroy() {
  Korvo::ReleaseSingleton<CharacterManager, core::CharacterService>(this);
}

int CharacterManager::CurrentCharacterIndex() { return eng::Store::GetInt(CURRENT_CHARACTER_KEY, 0); }

void CharacterManager::SetCurrentCharacterIndex(int index) {
  eng::Store::SetInt(CURRENT_CHARACTER_KEY, index);
  eng::Store::Flush();
}

int CharacterManager::ClampedCharacterIndex() const {
  if (characters.empty()) return 0;
  const int last = int(characters.size()) - 1;
  const int i = CurrentCharacterIndex();
  // With three characters, a stored 5 gives 2 and a stored -1 gives 0; the store itself is left
  // unchanged.
  return i < 0 ? 0 : i > last ? last : i;
}

eng::GameObject* CharacterManager::CurrentCharacter() const {
  if (characters.empty()) return nullptr;
  return characters[size_t(ClampedCharacterIndex())].Get();
}

// A differing spelling of the key stops the build.
static_assert(std::string_view(CharacterManager::CURRENT_CHARACTER_KEY) == Korvo::Keys::kCurrentCharacter,
              "one key for the selected character");
