/*
 * Keeps the program's process-wide state (platform, quit flag, screen size, address opener, two
 * events) in file-local variables behind static methods, so no object has to be made or passed
 * around. An address goes through OpenURL, which checks it with IsOpenableAddress, then hands it
 * to the replacement opener if one is set, and otherwise to the web page or to Spawn with
 * xdg-open. Quit only sets a flag that QuitRequested reports until ResetQuit; the quit hooks run
 * separately, when NotifyQuit is called.
 */
#include "engine/app/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>
#include <vector>

#include "engine/app/log.h"

extern char** environ;

#ifdef __EMSCRIPTEN__
// web/library_stompede.js: the page opens the address in a new tab.
extern "C" int stompede_open_url(const char* address);
#endif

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
  // Reached only for a value that is none of the enumerators, such as one cast from an integer.
  return "desktop";
}

bool Application::ParsePlatform(std::string_view s, Platform& out) {
  // Compares with PlatformName's own spellings, so the two stay in step; case matters, and `out`
  // is left as it was when nothing matches. A new platform must be added to this list as well as
  // to the switch.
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
  // Unsigned, so that bytes from 0x80 up (UTF-8 text) pass instead of counting as negative and so
  // below 0x20.
  for (unsigned char c : a)
    if (c < 0x20 || c == 0x7F) return false;
  // Only web pages and mail: the opener would also run file:, program and custom
  // handlers, which no address of the game needs.
  const size_t colon = a.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(a.substr(0, colon));
  for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
  const std::string_view rest = a.substr(colon + 1);
  if (scheme == "http" || scheme == "https") return rest.size() > 2 && rest.substr(0, 2) == "//";
  if (scheme == "mailto") return !rest.empty();
  return false;
}

#ifdef __EMSCRIPTEN__
// A page starts no programs.
bool Application::Spawn(const std::string& program, const std::vector<std::string>&, bool, int*) {
  LogWarning("could not start %s (a web page runs no programs)", program.c_str());
  return false;
}
#else
bool Application::Spawn(const std::string& program, const std::vector<std::string>& args, bool wait,
                        int* exitCode) {
  // The pointers borrow from `program` and `args`, which must stay unchanged until the spawn call
  // returns; the list has to end with a null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The child inherits no open file of the game (settings lock, trace, assets), even
  // one a library opened without close-on-exec: everything past stderr is closed.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  // Searches PATH when the name has no slash, and returns the error number itself, so `rc` is
  // logged and not errno.
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    LogWarning("could not start %s (error %d)", program.c_str(), rc);
    return false;
  }
  if (wait) {
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 stands for a child that a signal ended, which has no exit code.
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else {
    // Reap it in the background so no zombie is left.
    std::thread([pid] {
      // The thread may outlive this call, so it holds its own copy of `pid`.
      int status = 0;
      waitpid(pid, &status, 0);
    }).detach();
  }
  // True says only that the program started: with `wait`, its own failure shows in `exitCode`, and
  // without it `exitCode` is never written.
  return true;
}
#endif

bool Application::OpenURL(const std::string& address) {
  if (!IsOpenableAddress(address)) {
    LogWarning("refused to open an address that is not an http, https or mailto address, starts with '-' or "
               "holds control characters");
    return false;
  }
  // A replacement sees only addresses that passed the check, and its answer is returned as is.
  if (gOpener) return gOpener(address);
#ifdef __EMSCRIPTEN__
  return stompede_open_url(address.c_str()) != 0;
#else
  return Spawn("xdg-open", {address});
#endif
}

void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) { gOpener = std::move(opener); }

int Application::ScreenWidth() { return gWidth; }
int Application::ScreenHeight() { return gHeight; }
void Application::SetScreenSize(int w, int h) {
  // Each side is taken on its own: (0, 720) keeps the width and sets the height to 720.
  if (w > 0) gWidth = w;
  if (h > 0) gHeight = h;
}

void Application::NotifyFocusLost() { gFocusLost.Raise(); }
void Application::NotifyQuit() { gQuitHooks.Raise(); }
EventToken Application::OnFocusLost(std::function<void()> fn) { return gFocusLost.Subscribe(std::move(fn)); }
EventToken Application::OnQuit(std::function<void()> fn) { return gQuitHooks.Subscribe(std::move(fn)); }
// The caller need not say which event the token came from: both are asked to drop it.
void Application::RemoveHook(EventToken t) {
  gFocusLost.Unsubscribe(t);
  gQuitHooks.Unsubscribe(t);
}

}  // namespace eng
