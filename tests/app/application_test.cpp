/*
 * Checks the static calls of Application: platform names, quit flag, screen size, address opening,
 * child processes and hooks. The flag, size, opener and hooks are held outside any one test, so a
 * test that changes them begins from a known value or removes what it installed. The process tests
 * start real programs and judge them by exit code.
 */
#include "engine/app/application.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

using eng::Application;
using eng::Platform;

TEST(Application, PlatformNamesRoundTrip) {
  for (Platform p : {Platform::Desktop, Platform::Android, Platform::Ios}) {
    // Desktop is also the starting value here, so for that name only the returned true proves the
    // parse; the other two must overwrite it.
    Platform back = Platform::Desktop;
    ASSERT_TRUE(Application::ParsePlatform(Application::PlatformName(p), back));
    EXPECT_EQ(back, p);
  }
  // Starts at Ios so that a failed parse that wrote a default of Desktop would show up below.
  Platform out = Platform::Ios;
  EXPECT_FALSE(Application::ParsePlatform("windows", out));
  EXPECT_FALSE(Application::ParsePlatform("", out));
  EXPECT_EQ(out, Platform::Ios);
}

TEST(Application, QuitFlagAndScreenSize) {
  Application::ResetQuit();
  EXPECT_FALSE(Application::QuitRequested());
  Application::Quit();
  EXPECT_TRUE(Application::QuitRequested());
  Application::ResetQuit();
  Application::SetScreenSize(540, 960);
  EXPECT_EQ(Application::ScreenWidth(), 540);
  EXPECT_EQ(Application::ScreenHeight(), 960);
  Application::SetScreenSize(0, -5);  // nonsense sizes are ignored
  EXPECT_EQ(Application::ScreenWidth(), 540);
  EXPECT_EQ(Application::ScreenHeight(), 960);
}

TEST(Application, AddressesReachTheOpenerWhole) {
  std::vector<std::string> seen;
  // The opener holds a reference to the local list, so it has to be replaced before this test
  // returns.
  Application::SetUrlOpener([&](const std::string& a) {
    seen.push_back(a);
    return true;
  });
  const struct {
    const char* address;
    bool opens;
  } cases[] = {
      {"https://example.org/game?id=1&x=2", true},
      {"HTTP://example.org/", true},
      {"mailto:team@example.org?subject=hi", true},
      {"https://a.b/$(reboot)`id`|cat", true},
      // Only web and mail addresses: the opener would run anything else.
      {"market://details?id=game; touch /tmp/x", false},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"ssh://host", false},
      {"https:", false},
      {"mailto:", false},
      {"example.org", false},
      {"", false},
      {"--help", false},
      {"https://a.b/\nrm -rf /", false},
      {"https://a.b/\x1b[31m", false},
  };
  for (const auto& c : cases) {
    seen.clear();
    EXPECT_EQ(Application::OpenURL(c.address), c.opens) << c.address;
    if (c.opens) {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0], c.address);
    } else {
      // Returning false is not enough: a refused address must never have reached the opener.
      EXPECT_TRUE(seen.empty());
    }
  }
  Application::SetUrlOpener({});
}

TEST(Application, SpawnPassesShellCharactersAsOneArgument) {
  const std::string marker = "/tmp/stompede-spawn-" + std::to_string(getpid());
  std::filesystem::remove(marker);
  int code = -1;
  // If a shell were involved, "; touch <marker>" would create the file.
  ASSERT_TRUE(Application::Spawn("test", {"x; touch " + marker + " $(touch " + marker + ")", "=", "x"}, true, &code));
  EXPECT_EQ(code, 1);  // `test A = x` is false: A arrived as one argument
  EXPECT_FALSE(std::filesystem::exists(marker));
  // A program that cannot be started makes the call itself fail, unlike one that runs and exits
  // with 1.
  EXPECT_FALSE(Application::Spawn("/no/such/program", {}, true, &code));
}

// A program the game starts (the address opener) inherits none of the game's files:
// not one opened without close-on-exec either.
TEST(Application, SpawnedProgramsInheritNoOpenFile) {
  const int fd = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC on purpose
  ASSERT_GE(fd, 0);
  // dup2 leaves close-on-exec off on the copy, and a number as high as 200 is unlikely to be in
  // the child for another reason.
  ASSERT_EQ(::dup2(fd, 200), 200);
  ::close(fd);
  int code = -1;
  ASSERT_TRUE(Application::Spawn("sh", {"-c", "test ! -e /proc/self/fd/200"}, true, &code));
  EXPECT_EQ(code, 0) << "the child holds the game's file descriptor 200";
  ASSERT_TRUE(Application::Spawn("sh", {"-c", "test -e /proc/self/fd/2"}, true, &code));
  EXPECT_EQ(code, 0) << "stderr must stay";
  ::close(200);
}

TEST(Application, HooksRunAndCanBeRemoved) {
  int focus = 0, quit = 0;
  // Both hooks capture locals by reference, so they must be removed before the test ends.
  const auto a = Application::OnFocusLost([&] { ++focus; });
  const auto b = Application::OnQuit([&] { ++quit; });
  Application::NotifyFocusLost();
  Application::NotifyQuit();
  Application::RemoveHook(a);
  Application::RemoveHook(b);
  Application::NotifyFocusLost();
  Application::NotifyQuit();
  EXPECT_EQ(focus, 1);
  EXPECT_EQ(quit, 1);
}
