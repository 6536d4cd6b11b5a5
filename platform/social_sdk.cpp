/*
 * The local SDK finishes initialising inside Init itself, while the fake keeps both callbacks
 * until a test fires them through CompleteInit and HideGame.
 */
#include "platform/social_sdk.h"

#include "engine/app/application.h"

namespace platform {

LocalSocialSdk::~LocalSocialSdk() {
  if (focusHook_) eng::Application::RemoveHook(focusHook_);
}

void LocalSocialSdk::Init(const std::string& appId, std::function<void()> onInitComplete,
                          std::function<void(bool)> onHideGame) {
  appId_ = appId;
  // Set before onInitComplete runs, so the callback already sees IsInitialized() true.
  initialized_ = true;
  // A repeated Init drops the earlier hook first, or one focus loss would call both the old and
  // the new callback.
  if (focusHook_) eng::Application::RemoveHook(focusHook_);
  focusHook_ = 0;
  if (onHideGame) focusHook_ = eng::Application::OnFocusLost([fn = std::move(onHideGame)] { fn(false); });
  if (onInitComplete) onInitComplete();
}

void FakeSocialSdk::Init(const std::string& id, std::function<void()> onInitComplete,
                         std::function<void(bool)> onHideGame) {
  ++inits;
  appId = id;
  onInit_ = std::move(onInitComplete);
  onHide_ = std::move(onHideGame);
}

void FakeSocialSdk::CompleteInit() {
  initialized = true;
  if (onInit_) onInit_();
}

void FakeSocialSdk::HideGame(bool isGameShown) {
  if (onHide_) onHide_(isGameShown);
}

}  // namespace platform
