#pragma once
// The roster of playable characters and which one is selected. The selection lives
// only in the stored settings: every read and write goes to the store.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/service_registry.h"
#include "game/core/services.h"

class CharacterManager : public eng::Component, public core::CharacterService {
 public:
  static CharacterManager* Instance() { return eng::Services::Get<CharacterManager>(); }
  static constexpr const char* CURRENT_CHARACTER_KEY = "KORVO_CURRENT_CHARACTER";

  // Character templates, in roster order; each carries a Character record.
  std::vector<eng::Ref<eng::GameObject>> characters;

  void OnCreate() override;
  void OnDestroy() override;

  // The stored index (0 when absent). It is not checked against the roster.
  static int CurrentCharacterIndex();
  // Stores the index and writes the store to disk at once.
  static void SetCurrentCharacterIndex(int index);

  // The selected template, with a stored index outside the roster clamped into it;
  // null for an empty roster.
  eng::GameObject* CurrentCharacter() const;
  int ClampedCharacterIndex() const;
  eng::GameObject* SelectedTemplate() const override { return CurrentCharacter(); }
};
