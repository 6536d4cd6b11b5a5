#include "engine/app/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

#include "engine/app/log.h"

extern char** environ;

namespace eng {
namespace {
Platform gPlatform = Platform::Desktop;
bool gQuit = false;
int gWidth = 1080, gHeight = 1920;
std::function<bool(const std::string&)> gOpener;
Event<> gFocusLost, gQuitHooks;
}  // namespace

Platform Application::GetPlatform() { return gPlatform; }
void Application::SetPlatform(Platform p) { gPlatform = p; }

const char* Application::PlatformName(Platform p) {
  switch (p) {
    case Platform::Desktop: return "desktop";
    case Platform::Android: return "android";
    case Platform::Ios: return "ios";
  }
  return "desktop";
}

bool Application::ParsePlatform(std::string_view s, Platform& out) {
  for (Platform p : {Platform::Desktop, Platform::Android, Platform::Ios}) {
    if (s == PlatformName(p)) {
      out = p;
      return true;
    }
  }
  return false;
}

void Application::Quit() { gQuit = true; }
bool Application::QuitRequested() { return gQuit; }
void Application::ResetQuit() { gQuit = false; }

bool Application::IsOpenableAddress(std::string_view a) {
  if (a.empty() || a.front() == '-') return false;
  for (unsigned char c : a)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

bool Application::Spawn(const std::string& program, const std::vector<std::string>& args, bool wait,
                        int* exitCode) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    LogWarning("could not start %s (error %d)", program.c_str(), rc);
    return false;
  }
  if (wait) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else {
    // Reap it in the background so no zombie is left.
    std::thread([pid] {
      int status = 0;
      waitpid(pid, &status, 0);
    }).detach();
  }
  return true;
}

bool Application::OpenURL(const std::string& address) {
  if (!IsOpenableAddress(address)) {
    LogWarning("refused to open an address that is empty, starts with '-' or holds control characters");
    return false;
  }
  if (gOpener) return gOpener(address);
  return Spawn("xdg-open", {address});
}

void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) { gOpener = std::move(opener); }

int Application::ScreenWidth() { return gWidth; }
int Application::ScreenHeight() { return gHeight; }
void Application::SetScreenSize(int w, int h) {
  if (w > 0) gWidth = w;
  if (h > 0) gHeight = h;
}

void Application::NotifyFocusLost() { gFocusLost.Raise(); }
void Application::NotifyQuit() { gQuitHooks.Raise(); }
EventToken Application::OnFocusLost(std::function<void()> fn) { return gFocusLost.Subscribe(std::move(fn)); }
EventToken Application::OnQuit(std::function<void()> fn) { return gQuitHooks.Subscribe(std::move(fn)); }
void Application::RemoveHook(EventToken t) {
  gFocusLost.Unsubscribe(t);
  gQuitHooks.Unsubscribe(t);
}

}  // namespace eng
