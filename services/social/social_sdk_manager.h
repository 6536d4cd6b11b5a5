#pragma once
// Starts the social-network layer once per run and writes its callbacks to the log
// (whether an access token is present, never the token). Kept through scene loads.
#include <string>

#include "engine/core/component.h"
#include "engine/core/service_registry.h"

class SocialSDKManager : public eng::Component {
 public:
  static SocialSDKManager* Instance() { return eng::Services::Get<SocialSDKManager>(); }

  // The application id handed to the SDK (a setting).
  std::string appId;

  static void OnInitComplete();
  static void OnHideGame(bool isGameShown);

  SocialSDKManager() = default;
  SocialSDKManager(const SocialSDKManager&) = default;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  bool isInstance_ = false;
};
