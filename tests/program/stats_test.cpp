// --stats FILE: the run's costs, as the benchmarks read them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/program_files.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(RunStats, AHeadlessRunWritesItsFramesWorkTimesAndMemory) {
  const std::string dir = test_support::ScratchDir("stats");
  const std::string stats = dir + "stats.json";
  const std::string program = test_support::ProgramPath();
  const std::string cmd = std::string("'").append(program) +
                          "' --headless --autoplay --frames 120 --seed 2 --data-dir '" + dir + "data' --stats '" +
                          stats + "' >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const json s = json::parse(test_support::Slurp(stats));
  EXPECT_EQ(s["frames"], 120);
  EXPECT_GT(s["firstFrameAtNs"].get<int64_t>(), 0);
  EXPECT_GT(s["firstFrameMs"].get<double>(), 0);
  // The start-up's moments, in the order they happen; a headless run opens no window.
  const json& up = s["startupMs"];
  ASSERT_TRUE(up.contains("content") && up.contains("world") && up.contains("scene"));
  EXPECT_FALSE(up.contains("window"));
  EXPECT_GT(up["content"].get<double>(), 0);
  EXPECT_LE(up["content"].get<double>(), up["world"].get<double>());
  EXPECT_LE(up["world"].get<double>(), up["scene"].get<double>());
  EXPECT_LE(up["scene"].get<double>(), s["firstFrameMs"].get<double>());
  const json& w = s["workMs"];
  EXPECT_GT(w["p50"].get<double>(), 0);
  EXPECT_LE(w["p50"].get<double>(), w["p90"].get<double>());
  EXPECT_LE(w["p90"].get<double>(), w["p99"].get<double>());
  EXPECT_LE(w["p99"].get<double>(), w["max"].get<double>());
  const json& m = s["rssMB"];
  EXPECT_GT(m["peak"].get<double>(), 1.0);
  EXPECT_GE(m["peak"].get<double>(), m["first"].get<double>());
  EXPECT_FALSE(m["samples"].empty());

  // Windowed, the window opens once the scene is built (the GL driver loads meanwhile).
  const std::string windowed = std::string("SDL_VIDEODRIVER=offscreen '").append(program) +
                               "' --frames 2 --seed 2 --data-dir '" + dir + "data' --stats '" + stats +
                               "' >/dev/null 2>&1";
  const int windowedStatus = std::system(windowed.c_str());
  ASSERT_TRUE(WIFEXITED(windowedStatus) && WEXITSTATUS(windowedStatus) == 0);
  std::ifstream again(stats);
  const json ws = json::parse(again);
  const json& wup = ws["startupMs"];
  ASSERT_TRUE(wup.contains("scene") && wup.contains("window"));
  EXPECT_LE(wup["scene"].get<double>(), wup["window"].get<double>());
  EXPECT_LE(wup["window"].get<double>(), ws["firstFrameMs"].get<double>());

  // A stats file that cannot be written stops the run before it starts, as a trace does.
  const std::string bad = std::string("'").append(program) +
                          "' --headless --frames 5 --data-dir '" + dir + "data' --stats '" + dir +
                          "no/such/folder/stats.json' >/dev/null 2>&1";
  const int badStatus = std::system(bad.c_str());
  ASSERT_TRUE(WIFEXITED(badStatus));
  EXPECT_EQ(WEXITSTATUS(badStatus), 2);
}

}  // namespace
