#pragma once
// Readies the analytics service once per run of the program and logs "GameStarted"
// when its dependencies are available (an error line naming the status when not);
// holds the game-services sign-in flag of this run. Kept through scene loads: a
// reloaded scene's copy removes itself and starts nothing.
#include <future>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/service_registry.h"
#include "platform/analytics_service.h"

class AnalyticsManager : public eng::Component {
 public:
  static AnalyticsManager* Instance() { return eng::Services::Get<AnalyticsManager>(); }

  // Set once the service is ready.
  std::shared_ptr<platform::AnalyticsApp> app;
  // True once a game-services sign-in succeeded in this run; never stored.
  bool IsLoggedInGameServices = false;

  enum class StartState { Waiting, Ready, Failed };
  StartState State() const { return state_; }

  AnalyticsManager() = default;
  AnalyticsManager(const AnalyticsManager&) = default;

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void DependenciesChecked(platform::DependencyStatus status);
  bool isInstance_ = false;
  bool checking_ = false;
  std::shared_future<platform::DependencyStatus> check_;
  StartState state_ = StartState::Waiting;
};
