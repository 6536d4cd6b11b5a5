// The clocks of windowed runs: --frames and --screenshot step the virtual clock, so
// frame N is N / fps seconds of play and a picture is the same every time; windowed
// play counts --seconds in seconds.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/program_files.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using test_support::Slurp;

std::string Dir() { return test_support::ScratchDir("clocks"); }

// Runs the windowed program (offscreen) with `args` and a fresh settings folder of
// its own (a run's saved settings would change the next one); returns its exit code.
int RunWindowed(const std::vector<std::string>& args) {
  static int run = 0;
  const std::string data = Dir() + "data" + std::to_string(++run);
  std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                    test_support::ProgramPath() + "'";
  for (const std::string& a : args) cmd += " '" + a + "'";
  cmd += " --data-dir '" + data + "' >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WindowedClocks, FramesRunOnTheVirtualClockAndScreenshotsRepeat) {
  const std::string trace = Dir() + "trace.jsonl";
  ASSERT_EQ(RunWindowed({"--frames", "45", "--fps", "30", "--seed", "4", "--trace", trace}), 0);
  std::vector<json> lines;
  std::istringstream in(Slurp(trace));
  for (std::string l; std::getline(in, l);) lines.push_back(json::parse(l));
  ASSERT_EQ(lines.size(), 45u);
  EXPECT_NEAR(lines.back()["t"].get<double>(), 45.0 / 30.0, 1e-9) << "frame N is N / fps seconds of play";

  const std::string a = Dir() + "a.png", b = Dir() + "b.png";
  ASSERT_EQ(RunWindowed({"--frames", "100", "--autoplay", "--seed", "4", "--screenshot", a}), 0);
  ASSERT_EQ(RunWindowed({"--frames", "100", "--autoplay", "--seed", "4", "--screenshot", b}), 0);
  const std::string pa = Slurp(a), pb = Slurp(b);
  ASSERT_FALSE(pa.empty());
  EXPECT_TRUE(pa == pb) << "the same seed and input give the same picture";
}

TEST(WindowedClocks, SecondsOfPlayAreWallSeconds) {
  // Paced to the scene's frame rate, one second is at most a second's worth of frames
  // at that rate, not one second at --fps (which would be 240 here), however slowly
  // the machine draws.
  const std::string stats = Dir() + "stats.json";
  ASSERT_EQ(RunWindowed({"--seconds", "1", "--fps", "240", "--stats", stats}), 0);
  const json s = json::parse(Slurp(stats));
  EXPECT_GE(s["frames"].get<int>(), 1);
  EXPECT_LT(s["frames"].get<int>(), 120);
}

}  // namespace
