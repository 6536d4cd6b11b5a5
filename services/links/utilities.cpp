/*
 * Plays the click sound and opens the outside links for menu buttons. Each link function names an
 * AppInfo field, which Open reads from the current instance, so AppInfo::OnStart must have
 * completed the links first.
 */
#include "services/links/utilities.h"

#include <string>

#include "engine/app/application.h"
#include "engine/app/log.h"
#include "services/links/app_info.h"
#include "services/sound/sound_manager.h"

namespace Korvo {
namespace {
// Taking a pointer to member lets the instance be looked up and null-checked here, once for all
// links; what only words the warnings.
bool Open(const std::string AppInfo::*link, const char* what) {
  if (!AppInfo::Instance()) {
    eng::LogWarning("no AppInfo in the scene; cannot open the %s", what);
    return false;
  }
  const std::string& address = AppInfo::Instance()->*link;
  if (address.empty()) {
    eng::LogWarning("the %s link is not set", what);
    return false;
  }
  // Hands the address over without a shell; nothing is awaited.
  return eng::Application::OpenURL(address);
}
}  // namespace

void Utilities::ButtonClickSound() {
  if (SoundManager* sm = SoundManager::Instance()) sm->PlaySound(sm->button, false, true, 1.0f);
}

bool Utilities::RateApp() {
  switch (eng::Application::GetPlatform()) {
    case eng::Platform::Android: return Open(&AppInfo::PLAYSTORE_LINK, "store page");
    case eng::Platform::Ios: return Open(&AppInfo::APPSTORE_LINK, "store page");
    // Other platforms have no store link here, so nothing is logged or opened.
    default: return false;
  }
}

bool Utilities::OpenSocialPage() { return Open(&AppInfo::SOCIAL_PAGE_LINK, "social page"); }
bool Utilities::OpenMicroblogPage() { return Open(&AppInfo::MICROBLOG_LINK, "micro-blog page"); }

}  // namespace Korvo
