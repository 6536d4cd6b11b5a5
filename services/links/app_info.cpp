/*
 * Completes the six link prefixes with their ids in the claiming instance's OnStart.
 */
#include "services/links/app_info.h"

#include "services/singleton.h"


void AppInfo::OnCreate() { isInstance_ = Korvo::ClaimSingleton(this, Korvo::DuplicateRemoval::AtOnce); }

void AppInfo::OnStart() {
  // Appending cannot be repeated: a second pass would put each id into its link twice.
  if (!isInstance_ || completed_) return;
  completed_ = true;
  APPSTORE_LINK += APPSTORE_ID;
  PLAYSTORE_LINK += BUNDLE_ID;
  APPSTORE_SHARE_LINK += APPSTORE_ID;
  PLAYSTORE_SHARE_LINK += BUNDLE_ID;
  SOCIAL_PAGE_LINK += SOCIAL_PAGE_ID;
  MICROBLOG_LINK += MICROBLOG_NAME;
}

void AppInfo::OnDestroy() { Korvo::ReleaseSingleton(this); }
