#pragma once
// The record every character template carries: its name (also its stored unlock
// key, in upper case), its price in coins and whether it is free.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/core/character_record.h"

class Character : public core::CharacterRecord {
 public:
  int characterSequenceNumber = 0;  // index in the roster, set by the carousel
  std::string characterName;        // upper-cased on creation
  int price = 0;
  bool isFree = false;
  eng::Ref<eng::GameObject> MarketModel;  // display model for the carousel

  void OnCreate() override;

  // Stored-setting keys: the upper-cased name (1 = unlocked) and name + "Upgrade".
  // Upper-cased here too, so a template's record that never ran OnCreate reads
  // the same keys.
  std::string UnlockKey() const;
  std::string UpgradeKey() const;

  bool IsUnlocked() const;
  int UpgradeLevel() const;
  int UpgradePriceReturn() const { return UpgradeLevel() + 1; }

  // Free or already unlocked: true at no cost. Otherwise pays `price` coins when
  // the balance covers it, stores the unlock at once and returns true.
  bool Unlock();
};
