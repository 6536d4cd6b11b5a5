/*
 * Holds the coin balance in memory and writes each change through to the store. The claiming
 * instance loads the balance in OnStart; AddCoins and RemoveCoins then saturate, store and raise
 * CoinsUpdated, in that order. Loading raises no event.
 */
#include "services/coins/coin_manager.h"

#include <limits>

#include "engine/store/store.h"
#include "services/singleton.h"
#include "game/core/store_keys.h"

namespace Korvo {

eng::Event<int> CoinManager::CoinsUpdated;

void CoinManager::OnCreate() {
  isInstance_ = ClaimSingleton<CoinManager, core::CoinService>(this, DuplicateRemoval::AtOnce);
}

void CoinManager::OnStart() {
  if (isInstance_) Reset();
}

void CoinManager::OnDestroy() {
  ReleaseSingleton<CoinManager, core::CoinService>(this);
}

void CoinManager::Reset() { Coins = eng::Store::GetInt(Keys::kCoins, initialCoins); }

namespace {
// The balance is a stored 32-bit int: saturate rather than wrap into nonsense.
int SaturatedAdd(int a, long long b) {
  // The sum is formed in 64 bits, so 2147483647 plus 1 is seen as too large and stays at
  // 2147483647.
  const long long r = (long long)a + b;
  if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return int(r);
}
}  // namespace

void CoinManager::AddCoins(int amount) {
  Coins = SaturatedAdd(Coins, amount);
  Store();
}

void CoinManager::RemoveCoins(int amount) {
  // Widened before negation, because the negative of the lowest int does not fit an int.
  Coins = SaturatedAdd(Coins, -(long long)amount);
  Store();
}

void CoinManager::Store() {
  eng::Store::SetInt(Keys::kCoins, Coins);
  CoinsUpdated.Raise(Coins);
}

}  // namespace Korvo
