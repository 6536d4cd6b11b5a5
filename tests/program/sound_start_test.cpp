// A machine without a sound device: the program says so once, in its own words, and
// the sound library's own lines stay off the terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/program_files.h"

namespace {

namespace fs = std::filesystem;

std::string Program() { return test_support::ProgramPath(); }

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(SoundStart, AMissingDeviceIsReportedOnceWithoutTheSoundLibrarysLines) {
  const std::string data = test_support::ScratchDir("sound") + "data";
  fs::create_directories(data);
  // The ALSA driver asked for a card that no machine has.
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa AUDIODEV=hw:97 '" + Program() +
                          "' --frames 20 --data-dir '" + data + "' 2>&1 >/dev/null";
  std::FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string err;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) err.append(buf, n);
  const int status = pclose(p);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
  EXPECT_EQ(Count(err, "no sound device"), 1) << err;
  EXPECT_EQ(Count(err, "ALSA lib"), 0) << err;
}

}  // namespace
