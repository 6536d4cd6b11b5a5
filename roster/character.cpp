/*
 * Keeps a character's unlock and upgrade level in the store under keys made from its upper-cased
 * name, and sells the unlock for coins.
 */
#include "roster/character.h"

#include <cctype>

#include "engine/store/store.h"
#include "services/coins/coin_manager.h"
#include "game/core/store_keys.h"

namespace {
std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

void Character::OnCreate() { characterName = Upper(characterName); }

std::string Character::UnlockKey() const { return Upper(characterName); }
std::string Character::UpgradeKey() const { return Upper(characterName) + Korvo::Keys::kUpgradeSuffix; }

bool Character::IsUnlocked() const { return isFree || eng::Store::GetInt(UnlockKey(), 0) == 1; }

// A level never stored reads as 1, so UpgradePriceReturn then gives 2.
int Character::UpgradeLevel() const { return eng::Store::GetInt(UpgradeKey(), 1); }

bool Character::Unlock() {
  if (IsUnlocked()) return true;
  Korvo::CoinManager* coins = Korvo::CoinManager::Instance();
  // A balance equal to the price is enough.
  if (!coins || coins->Coins < price) return false;
  eng::Store::SetInt(UnlockKey(), 1);
  eng::Store::Flush();
  coins->RemoveCoins(price);
  return true;
}
