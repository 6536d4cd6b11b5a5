#pragma once
// Our social-network layer: initialisation with an init-complete callback and a
// hide-game callback, the logged-in and initialised flags, the application id and
// the current access token (which callers may test for, never print).
//
// The desktop one (LocalSocialSdk) has no account to sign in to: it initialises at
// once, signed out and without a token, and reports the game hidden when the
// window loses focus. FakeSocialSdk is the scripted one for tests.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// The program provides its SDK to eng::Services.
class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  virtual void Init(const std::string& appId, std::function<void()> onInitComplete,
                    std::function<void(bool isGameShown)> onHideGame) = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual bool IsInitialized() const = 0;
  virtual const std::string& AppId() const = 0;
  virtual std::optional<std::string> CurrentAccessToken() const = 0;
};

class LocalSocialSdk final : public SocialSdk {
 public:
  ~LocalSocialSdk() override;
  void Init(const std::string& appId, std::function<void()> onInitComplete,
            std::function<void(bool isGameShown)> onHideGame) override;
  bool IsLoggedIn() const override { return false; }
  bool IsInitialized() const override { return initialized_; }
  const std::string& AppId() const override { return appId_; }
  std::optional<std::string> CurrentAccessToken() const override { return std::nullopt; }

 private:
  std::string appId_;
  bool initialized_ = false;
  uint64_t focusHook_ = 0;
};

class FakeSocialSdk final : public SocialSdk {
 public:
  void Init(const std::string& appId, std::function<void()> onInitComplete,
            std::function<void(bool isGameShown)> onHideGame) override;
  bool IsLoggedIn() const override { return loggedIn; }
  bool IsInitialized() const override { return initialized; }
  const std::string& AppId() const override { return appId; }
  std::optional<std::string> CurrentAccessToken() const override { return token; }

  // The test plays the SDK's side.
  void CompleteInit();
  void HideGame(bool isGameShown);
  int inits = 0;
  bool loggedIn = false, initialized = false;
  std::string appId;
  std::optional<std::string> token;

 private:
  std::function<void()> onInit_;
  std::function<void(bool)> onHide_;
};

}  // namespace platform
