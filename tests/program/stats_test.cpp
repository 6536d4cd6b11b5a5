// --stats FILE: the run's costs, as the benchmarks read them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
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

bool Has(const json& happened, const std::string& prefix) {
  for (const json& h : happened)
    if (h.get<std::string>().rfind(prefix, 0) == 0) return true;
  return false;
}

// Each listed frame: its phases by their names, adding up to no more than its work time.
void ExpectPhases(const json& frames) {
  static const std::set<std::string> kPhases = {"program", "events", "input",   "physics", "update",
                                                "animation", "late", "render", "interface", "paint",
                                                "shaders", "present", "finish", "end"};
  for (const json& f : frames) {
    double sum = 0;
    ASSERT_FALSE(f["phasesMs"].empty()) << f.dump();
    for (const auto& [name, ms] : f["phasesMs"].items()) {
      EXPECT_TRUE(kPhases.count(name)) << name;
      EXPECT_GT(ms.get<double>(), 0) << name;
      sum += ms.get<double>();
    }
    // Each phase is rounded to the microsecond.
    EXPECT_LE(sum, f["workMs"].get<double>() + 0.001 * double(kPhases.size())) << f.dump();
  }
}

// The slowest frames of a run come with where their time went and what happened in
// them; so do the frames in which the game took a turn, slow or not.
TEST(RunStats, TellsTheSlowestFramesAndTheGamesTurnsWithTheirPhases) {
  const std::string dir = test_support::ScratchDir("stats_slowest");
  const std::string stats = dir + "stats.json", input = dir + "input.jsonl";
  // Play, the tutorial's swipes, then nothing: the animal runs into the traffic (seed 5,
  // about 18 s in).
  test_support::WriteFile(input, "{\"t\": 0.5, \"type\": \"click\", \"target\": \"playBtn\"}\n"
                                 "{\"t\": 1.0, \"type\": \"click\", \"target\": \"swipeLR\"}\n"
                                 "{\"t\": 1.5, \"type\": \"click\", \"target\": \"swipeUp\"}\n");
  const std::string program = test_support::ProgramPath();
  const std::string cmd = "'" + program + "' --headless --seed 5 --seconds 25 --input '" + input + "' --data-dir '" +
                          dir + "data' --stats '" + stats + "' >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const json s = json::parse(test_support::Slurp(stats));
  const json& slowest = s["slowest"];
  ASSERT_EQ(slowest.size(), 40u);
  ExpectPhases(slowest);
  // Slowest first, the first of them the run's longest frame.
  EXPECT_NEAR(slowest[0]["workMs"].get<double>(), s["workMs"]["max"].get<double>(), 0.001);
  for (size_t i = 1; i < slowest.size(); ++i)
    EXPECT_GE(slowest[i - 1]["workMs"].get<double>(), slowest[i]["workMs"].get<double>());
  const double quickestKept = slowest.back()["workMs"].get<double>();
  const auto listed = [&](int64_t frame) {
    for (const json& f : slowest)
      if (f["frame"] == frame) return true;
    return false;
  };

  // The turns: the start of play, then the death and the game over in one frame.
  const json& turns = s["eventful"];
  ExpectPhases(turns);
  int64_t playing = 0, over = 0;
  for (const json& f : turns) {
    if (Has(f["happened"], "state: Playing") && !playing) playing = f["frame"];
    if (Has(f["happened"], "state: GameOver")) {
      over = f["frame"];
      EXPECT_TRUE(Has(f["happened"], "death")) << f.dump();
      EXPECT_GT(f["phasesMs"].value("physics", 0.0) + f["phasesMs"].value("update", 0.0), 0) << f.dump();
    }
    // A turn slower than the quickest of the slowest is among them.
    if (f["workMs"].get<double>() > quickestKept) {
      EXPECT_TRUE(listed(f["frame"])) << f.dump();
    }
  }
  EXPECT_GT(playing, 0);
  EXPECT_GT(over, playing) << turns.dump();
  // Listed frames are the run's frames.
  for (const json& f : slowest) {
    EXPECT_GE(f["frame"].get<int64_t>(), 1);
    EXPECT_LE(f["frame"].get<int64_t>(), s["frames"].get<int64_t>());
  }

  // In a window the first frame builds the shaders and shows the start screen.
  const std::string windowed = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + program +
                               "' --frames 3 --seed 2 --data-dir '" + dir + "data' --stats '" + stats +
                               "' >/dev/null 2>&1";
  const int windowedStatus = std::system(windowed.c_str());
  ASSERT_TRUE(WIFEXITED(windowedStatus) && WEXITSTATUS(windowedStatus) == 0);
  const json w = json::parse(test_support::Slurp(stats));
  ASSERT_EQ(w["slowest"].size(), 3u);
  ExpectPhases(w["slowest"]);
  const json* first = nullptr;
  for (const json& f : w["slowest"])
    if (f["frame"] == 1) first = &f;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(Has((*first)["happened"], "shader built")) << first->dump();
  EXPECT_TRUE(Has((*first)["happened"], "shown: playBtn")) << first->dump();
  EXPECT_GT((*first)["phasesMs"].value("shaders", 0.0), 0) << first->dump();
  EXPECT_GT((*first)["phasesMs"].value("render", 0.0), 0) << first->dump();
}

}  // namespace
