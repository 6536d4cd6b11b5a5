// --stats FILE: the run's costs, as the benchmarks read them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(RunStats, AHeadlessRunWritesItsFramesWorkTimesAndMemory) {
  const std::string dir = ::testing::TempDir() + "stompede_stats_" + std::to_string(getpid()) + "/";
  fs::create_directories(dir);
  const std::string stats = dir + "stats.json";
  const std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "stompede").string();
  const std::string cmd = std::string("'").append(program) +
                          "' --headless --autoplay --frames 120 --seed 2 --data-dir '" + dir + "data' --stats '" +
                          stats + "' >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(stats);
  std::stringstream ss;
  ss << in.rdbuf();
  const json s = json::parse(ss.str());
  EXPECT_EQ(s["frames"], 120);
  EXPECT_GT(s["firstFrameAtNs"].get<int64_t>(), 0);
  EXPECT_GT(s["firstFrameMs"].get<double>(), 0);
  const json& w = s["workMs"];
  EXPECT_GT(w["p50"].get<double>(), 0);
  EXPECT_LE(w["p50"].get<double>(), w["p90"].get<double>());
  EXPECT_LE(w["p90"].get<double>(), w["p99"].get<double>());
  EXPECT_LE(w["p99"].get<double>(), w["max"].get<double>());
  const json& m = s["rssMB"];
  EXPECT_GT(m["peak"].get<double>(), 1.0);
  EXPECT_GE(m["peak"].get<double>(), m["first"].get<double>());
  EXPECT_FALSE(m["samples"].empty());

  // A stats file that cannot be written stops the run before it starts, as a trace does.
  const std::string bad = std::string("'").append(program) +
                          "' --headless --frames 5 --data-dir '" + dir + "data' --stats '" + dir +
                          "no/such/folder/stats.json' >/dev/null 2>&1";
  const int badStatus = std::system(bad.c_str());
  ASSERT_TRUE(WIFEXITED(badStatus));
  EXPECT_EQ(WEXITSTATUS(badStatus), 2);
}

}  // namespace
