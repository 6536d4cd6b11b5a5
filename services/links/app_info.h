#pragma once
// Texts of the build: names, store ids and the links built from them. The six link
// fields start as prefixes and are completed with their id before the first frame.
#include <string>

#include "engine/core/component.h"
#include "engine/core/service_registry.h"

class AppInfo : public eng::Component {
 public:
  static AppInfo* Instance() { return eng::Services::Get<AppInfo>(); }

  std::string APP_NAME;
  std::string APPSTORE_ID;
  std::string BUNDLE_ID;
  std::string APPSTORE_LINK;         // + APPSTORE_ID
  std::string PLAYSTORE_LINK;        // + BUNDLE_ID
  std::string APPSTORE_SHARE_LINK;   // + APPSTORE_ID
  std::string PLAYSTORE_SHARE_LINK;  // + BUNDLE_ID
  std::string APPSTORE_HOMEPAGE;
  std::string PLAYSTORE_HOMEPAGE;
  std::string SOCIAL_PAGE_ID;
  std::string MICROBLOG_NAME;
  std::string SUPPORT_EMAIL;
  std::string SOCIAL_PAGE_LINK;  // + SOCIAL_PAGE_ID
  std::string MICROBLOG_LINK;      // + MICROBLOG_NAME

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  bool isInstance_ = false;
  bool completed_ = false;
};
