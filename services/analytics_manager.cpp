/*
 * Claims the shared Instance slot on creation and hands it back on destruction; AtOnce governs a
 * duplicate's removal.
 */
#include "services/analytics_manager.h"

#include "services/korvo/singleton.h"

AnalyticsManager* AnalyticsManager::Instance = nullptr;

void AnalyticsManager::OnCreate() {
  isInstance_ = Korvo::ClaimSingleton(this, Instance, Korvo::DuplicateRemoval::AtOnce);
}

void AnalyticsManager::OnDestroy() { Korvo::ReleaseSingleton(this, Instance); }
