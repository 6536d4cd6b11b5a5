#pragma once
// The application: which platform we are, quitting, opening addresses, screen size,
// and the focus / quit notifications that the window layer raises.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event/event.h"

namespace eng {

enum class Platform { Desktop, Android, Ios };

class Application {
 public:
  static Platform GetPlatform();
  static void SetPlatform(Platform p);
  static const char* PlatformName(Platform p);  // "desktop", "android", "ios"
  static bool ParsePlatform(std::string_view s, Platform& out);

  // Asks the frame loop to stop after this frame; NotifyQuit runs the quit hooks.
  static void Quit();
  static bool QuitRequested();
  static void ResetQuit();

  // Opens an address with the desktop opener (xdg-open). No shell is involved: the
  // address is one argument of the opener, so no character of it can run a command.
  // Accepts only http://, https:// and mailto: addresses; refuses one starting with
  // '-' (it would read as an option) and one holding control characters.
  static bool OpenURL(const std::string& address);
  static bool IsOpenableAddress(std::string_view address);
  // Replaces the opener (tests); an empty function restores the real one.
  static void SetUrlOpener(std::function<bool(const std::string&)> opener);
  // Spawns `program` with `args` (argv[1..]) without a shell; true when it started.
  // The program inherits stdin, stdout and stderr and no other open file.
  static bool Spawn(const std::string& program, const std::vector<std::string>& args, bool wait = false,
                    int* exitCode = nullptr);

  static int ScreenWidth();
  static int ScreenHeight();
  static void SetScreenSize(int width, int height);

  // Raised by the window layer. The store flushes on both.
  static void NotifyFocusLost();
  static void NotifyQuit();
  static EventToken OnFocusLost(std::function<void()> fn);
  static EventToken OnQuit(std::function<void()> fn);
  static void RemoveHook(EventToken token);
};

}  // namespace eng
