// The chase seen from the game camera: in the last two seconds before every catch of
// the built-in player's runs, at least one keeper after the animal projects inside
// the camera's picture (the trace's "chase" field, worked out through the camera's
// view and projection every frame).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/program_files.h"

namespace {

using nlohmann::json;

TEST(ChaseView, TheCrowdIsInThePictureForTheTwoSecondsBeforeEachCatch) {
  const std::string dir = test_support::ScratchDir("chase_view");
  int catches = 0;
  for (int seed : {3, 9}) {
    const std::string trace = dir + "trace" + std::to_string(seed) + ".jsonl";
    const std::string data = dir + "data" + std::to_string(seed);
    std::filesystem::remove_all(data);
    const std::string cmd = "SDL_AUDIODRIVER=dummy '" + test_support::ProgramPath() +
                            "' --headless --autoplay --seconds 65 --seed " + std::to_string(seed) + " --trace '" +
                            trace + "' --data-dir '" + data + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<json> lines;
    std::ifstream in(trace);
    for (std::string l; std::getline(in, l);) lines.push_back(json::parse(l));
    for (size_t i = 0; i < lines.size(); ++i) {
      bool caught = false;
      for (const json& e : lines[i]["events"]) caught = caught || e["type"] == "catch";
      if (!caught) continue;
      ++catches;
      const double t = lines[i]["t"].get<double>();
      int frames = 0;
      for (size_t j = i; j-- > 0 && lines[j]["t"].get<double>() >= t - 2.0;) {
        if (lines[j]["state"] != "Playing") continue;
        ++frames;
        const json& chase = lines[j]["chase"];
        ASSERT_FALSE(chase.is_null()) << "seed " << seed << " frame " << lines[j]["frame"];
        EXPECT_GT(chase["seen"].get<int>(), 0) << "seed " << seed << " frame " << lines[j]["frame"] << ", gap "
                                               << chase["gap"] << ", keeper x " << chase["x"];
      }
      EXPECT_GT(frames, 100) << "two seconds of play before the catch";
    }
  }
  EXPECT_GT(catches, 0) << "the runs end in a catch";
}

}  // namespace
