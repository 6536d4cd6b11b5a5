/*
 * Runs the analytics dependency check once at start-up and logs "GameStarted" if it passes.
 * OnStart asks for the check, OnFrame polls its future without blocking, and DependenciesChecked
 * settles the state as Ready or Failed.
 */
#include "services/analytics/analytics_manager.h"

#include <chrono>

#include "engine/app/log.h"
#include "services/singleton.h"


void AnalyticsManager::OnCreate() {
  isInstance_ = Korvo::ClaimSingleton(this, Korvo::DuplicateRemoval::EndOfFrame);
}

void AnalyticsManager::OnDestroy() { Korvo::ReleaseSingleton(this); }

void AnalyticsManager::OnStart() {
  if (!isInstance_) return;
  platform::AnalyticsService* service = eng::Services::Get<platform::AnalyticsService>();
  if (!service) {
    eng::LogInfo("analytics: no analytics service in this build; \"GameStarted\" is not logged");
    state_ = StartState::Failed;
    return;
  }
  check_ = service->CheckAndFixDependenciesAsync();
  // Polling an invalid future is undefined behaviour, so OnFrame looks only when there is a real
  // one.
  checking_ = check_.valid();
}

// The check answers whenever it likes; its result is taken up here, on the main
// thread, at the first frame that finds it ready.
void AnalyticsManager::OnFrame() {
  if (!checking_) return;
  if (check_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  // Cleared first, as get() may be called only once on this future.
  checking_ = false;
  DependenciesChecked(check_.get());
}

void AnalyticsManager::DependenciesChecked(platform::DependencyStatus status) {
  // Looked up again, since the service may have gone while the check ran.
  platform::AnalyticsService* service = eng::Services::Get<platform::AnalyticsService>();
  if (status == platform::DependencyStatus::Available && service) {
    app = service->DefaultApp();
    state_ = StartState::Ready;
    platform::LogAnalyticsEvent("GameStarted");
  } else {
    eng::LogError("Could not resolve all analytics dependencies: %s", platform::DependencyStatusName(status));
    state_ = StartState::Failed;
  }
}
