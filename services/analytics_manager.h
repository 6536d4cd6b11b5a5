#pragma once
// Analytics and the game-services sign-in state of this run of the program. Long
// lived: the first instance survives scene loads, a reloaded scene's copy removes
// itself.
#include "engine/core/component.h"

class AnalyticsManager : public eng::Component {
 public:
  static AnalyticsManager* Instance;

  // True once a game-services sign-in succeeded in this run; never stored.
  bool IsLoggedInGameServices = false;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  bool isInstance_ = false;
};
