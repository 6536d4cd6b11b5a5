/*
 * Hands the app id to the platform's social layer when the surviving instance starts, then writes
 * the layer's two callbacks to the log. The callbacks are static and hold no instance, so
 * OnInitComplete looks the SDK up in the service registry again.
 */
#include "services/social/social_sdk_manager.h"

#include "engine/app/log.h"
#include "platform/social_sdk.h"
#include "services/singleton.h"


namespace {
const char* TrueFalse(bool b) { return b ? "True" : "False"; }
}  // namespace

void SocialSDKManager::OnCreate() {
  isInstance_ = Korvo::ClaimSingleton(this, Korvo::DuplicateRemoval::EndOfFrame);
}

void SocialSDKManager::OnDestroy() { Korvo::ReleaseSingleton(this); }

void SocialSDKManager::OnStart() {
  // With EndOfFrame removal a duplicate is still in the scene for the rest of its frame; this test
  // keeps it from initialising the SDK a second time.
  if (!isInstance_) return;
  platform::SocialSdk* sdk = eng::Services::Get<platform::SocialSdk>();
  if (!sdk) return;  // no social layer on this platform
  sdk->Init(appId, &SocialSDKManager::OnInitComplete, &SocialSDKManager::OnHideGame);
  eng::LogInfo("Social SDK initialised with app id %s", sdk->AppId().c_str());
}

void SocialSDKManager::OnInitComplete() {
  platform::SocialSdk* sdk = eng::Services::Get<platform::SocialSdk>();
  eng::LogInfo("Success - Check log for details");
  eng::LogInfo("Success Response: OnInitComplete Called\n");
  // With no SDK registered both values are logged as False.
  eng::LogInfo("OnInitCompleteCalled IsLoggedIn='%s' IsInitialized='%s'", TrueFalse(sdk && sdk->IsLoggedIn()),
               TrueFalse(sdk && sdk->IsInitialized()));
  if (sdk && sdk->CurrentAccessToken()) eng::LogInfo("Social SDK: an access token is present");
}

void SocialSDKManager::OnHideGame(bool isGameShown) {
  eng::LogInfo("Success - Check log for details");
  eng::LogInfo("Success Response: OnHideGame Called with isGameShown %s", TrueFalse(isGameShown));
  eng::LogInfo("Is game shown: %s", TrueFalse(isGameShown));
}
