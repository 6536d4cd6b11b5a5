#pragma once
// The coin balance. Its scene object's children are the gold-pattern pool, so the
// pool survives scene loads with it.
#include "engine/core/component.h"
#include "engine/event/event.h"
#include "engine/core/service_registry.h"
#include "game/core/services.h"

namespace Korvo {

class CoinManager : public eng::Component, public core::CoinService {
 public:
  static CoinManager* Instance() { return eng::Services::Get<CoinManager>(); }
  // Raised with the new balance after every change.
  static eng::Event<int> CoinsUpdated;

  // Balance when nothing is stored yet.
  int initialCoins = 0;
  int Coins = 0;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  void Reset();
  void AddCoins(int amount) override;
  eng::GameObject* Wallet() override { return gameObject(); }
  // No lower bound: callers check the balance first.
  void RemoveCoins(int amount);

 private:
  void Store();
  bool isInstance_ = false;
};

}  // namespace Korvo
