// The daily road as players run it: the same vehicles, coins and pick-ups on segment n
// whatever each player does, the best try kept as a track whose ghost runs exactly
// where that try was, bad or foreign track files refused with the game going on
// without a ghost, and an old day's ghost gone.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/daily_road.h"
#include "game/ghost_track.h"
#include "tests/support/program_files.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kDay = "2027-01-02";

struct TracedRun {
  int code = -1;
  std::string err;
  std::vector<json> lines;
};

// Runs the program headless with a trace and returns the trace's lines.
TracedRun RunTraced(const std::string& name, std::vector<std::string> args) {
  const std::string dir = test_support::ScratchDir("daily");
  const std::string trace = dir + name + ".jsonl", err = dir + name + ".err";
  std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + test_support::ProgramPath() + "' --headless";
  args.insert(args.end(), {"--trace", trace});
  for (const std::string& a : args) cmd += " '" + a + "'";
  cmd += " >/dev/null 2>'" + err + "'";
  TracedRun r;
  const int status = std::system(cmd.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = test_support::Slurp(err);
  std::istringstream in(test_support::Slurp(trace));
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) r.lines.push_back(json::parse(line));
  return r;
}

std::string DataDir(const std::string& name) {
  const std::string d = test_support::ScratchDir("daily") + name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Segment number -> what the daily road placed on it.
std::map<int64_t, json> Segments(const TracedRun& r) {
  std::map<int64_t, json> out;
  for (const json& line : r.lines)
    for (const json& e : line["events"])
      if (e["type"] == "segment") out[e["n"].get<int64_t>()] = e["placed"];
  return out;
}

GhostTrack ReadTrack(const std::string& dir) {
  GhostTrack t;
  std::string error;
  EXPECT_TRUE(GhostTrack::Parse(test_support::Slurp(dir + "/" + GhostTrack::kFileName), t, error)) << error;
  return t;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(eng::vec3 a, eng::vec3 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }
eng::vec3 Vec(const json& j) { return {j["x"].get<float>(), j["y"].get<float>(), j["z"].get<float>()}; }

TEST(DailyRoad, EverySegmentIsDressedTheSameWhateverThePlayerDoes) {
  // One player lets the built-in player run; the other steers by keys, jumps and
  // takes other coins and pick-ups. The normal game would part ways at the first
  // difference: both draw from one stream.
  const std::string keys = test_support::ScratchDir("daily") + "keys.jsonl";
  std::ofstream(keys) << "{\"t\": 0.5, \"type\": \"click\", \"target\": \"playBtn\"}\n"
                         "{\"t\": 3, \"type\": \"key_down\", \"key\": \"left\"}\n"
                         "{\"t\": 3.05, \"type\": \"key_up\", \"key\": \"left\"}\n"
                         "{\"t\": 7, \"type\": \"key_down\", \"key\": \"up\"}\n"
                         "{\"t\": 7.05, \"type\": \"key_up\", \"key\": \"up\"}\n"
                         "{\"t\": 11, \"type\": \"key_down\", \"key\": \"right\"}\n"
                         "{\"t\": 11.05, \"type\": \"key_up\", \"key\": \"right\"}\n";
  const TracedRun a = RunTraced("same_a", {"--daily", kDay, "--seed", "1", "--autoplay", "--seconds", "60",
                                     "--data-dir", DataDir("same_a")});
  const TracedRun b = RunTraced("same_b", {"--daily", kDay, "--seed", "2", "--input", keys, "--seconds", "60",
                                     "--data-dir", DataDir("same_b")});
  const TracedRun other = RunTraced("same_c", {"--daily", "2027-01-03", "--seed", "1", "--autoplay", "--seconds", "60",
                                         "--data-dir", DataDir("same_c")});
  ASSERT_EQ(a.code, 0) << a.err;
  ASSERT_EQ(b.code, 0) << b.err;
  ASSERT_EQ(other.code, 0) << other.err;

  // The two runs went different ways.
  int apart = 0;
  for (size_t i = 0; i < a.lines.size() && i < b.lines.size(); ++i)
    if (!a.lines[i]["player"].is_null() && !b.lines[i]["player"].is_null() &&
        a.lines[i]["player"]["x"] != b.lines[i]["player"]["x"])
      ++apart;
  EXPECT_GT(apart, 300) << "the inputs should have sent the animals down other lanes";

  const auto sa = Segments(a), sb = Segments(b), sc = Segments(other);
  int common = 0, differs = 0, withTraffic = 0;
  for (const auto& [n, placed] : sa) {
    if (sc.count(n) && sc.at(n) != placed) ++differs;
    if (!sb.count(n)) continue;
    ++common;
    EXPECT_EQ(placed, sb.at(n)) << "segment " << n;
    for (const json& p : placed) withTraffic += p["kind"] != "g";
  }
  EXPECT_GE(common, 20);
  EXPECT_GT(withTraffic, 10) << "the segments compared should carry vehicles and pick-ups, not only coins";
  EXPECT_GT(differs, common / 2) << "another day should bring another road";
}

TEST(DailyRoad, TheGhostRunsExactlyWhereTheBestTryWas) {
  const std::string data = DataDir("ghost");
  // Long enough for the built-in player to die at least once.
  const TracedRun a = RunTraced("ghost_a", {"--daily", kDay, "--seed", "3", "--autoplay", "--seconds", "150",
                                      "--data-dir", data});
  ASSERT_EQ(a.code, 0) << a.err;
  ASSERT_TRUE(fs::exists(data + "/" + GhostTrack::kFileName)) << a.err;
  const GhostTrack track = ReadTrack(data);
  ASSERT_GT(track.samples.size(), 100u);
  EXPECT_EQ(DailyRoad::DateText(track.day), kDay);

  // The trace sampled as the game does: sample k is the first frame of play at or
  // past k * 0.1 s. A death that made the best score wrote the samples until then (a
  // continue goes on sampling; a restart starts a new try).
  std::vector<eng::vec3> samples, best;
  int64_t bestScore = -1;
  for (const json& line : a.lines) {
    for (const json& e : line["events"]) {
      if (e["type"] == "scene_loaded") samples.clear();
      if (e["type"] == "death" && int64_t(line["score"].get<float>()) > bestScore) {
        bestScore = int64_t(line["score"].get<float>());
        best = samples;
      }
    }
    if (line["state"] == "Playing" && !line["player"].is_null())
      while (line["gameTimer"].get<float>() >= float(samples.size()) * GhostTrack::kStep)
        samples.push_back(Vec(line["player"]));
  }
  EXPECT_EQ(track.score, bestScore);
  ASSERT_EQ(track.samples.size(), best.size());
  bool jumped = false;
  for (size_t k = 0; k < track.samples.size(); ++k) {
    ASSERT_TRUE(SameBits(track.samples[k].at, best[k])) << "sample " << k;
    // Replayed at the sample's own time, the ghost is exactly there.
    ASSERT_TRUE(SameBits(track.PositionAt(float(k) * GhostTrack::kStep), best[k])) << "sample " << k;
    jumped |= track.samples[k].jumping;
  }
  EXPECT_TRUE(jumped) << "the built-in player jumps; the track should say when";

  // The next try: its ghost follows the track frame by frame.
  const TracedRun b = RunTraced("ghost_b", {"--daily", kDay, "--seed", "4", "--autoplay", "--seconds", "20",
                                      "--data-dir", data});
  ASSERT_EQ(b.code, 0) << b.err;
  int followed = 0;
  for (const json& line : b.lines) {
    const json& ghost = line["daily"]["ghost"];
    if (line["state"] != "Playing" || ghost.is_null()) continue;
    const float t = line["gameTimer"].get<float>();
    ASSERT_TRUE(SameBits(Vec(ghost), track.PositionAt(t))) << "frame " << line["frame"];
    ++followed;
  }
  EXPECT_GT(followed, 900);
}

TEST(DailyRoad, BadOrForeignTrackFilesAreRefusedAndTheRoadRunsWithoutAGhost) {
  GhostTrack good;
  ASSERT_TRUE(DailyRoad::ParseDate(kDay, good.day));
  good.score = 50;
  for (int k = 0; k < 100; ++k) good.samples.push_back({eng::vec3(0, 0, 2.0f * float(k)), k % 20 == 3});
  const std::string bytes = good.Serialize();
  std::string flipped = bytes;
  flipped[40] = char(flipped[40] ^ 0x10);
  GhostTrack yesterday = good;
  yesterday.day -= 1;

  struct Case {
    const char* name;
    std::string file;
    const char* said;  // in the log
    bool stays;        // the file is still there after the run
  } cases[] = {
      {"text", "hello, I am a settings file\n", "not a ghost track of this game", true},
      {"version", "stompede-ghost 9\n" + bytes.substr(17), "another version", true},
      {"short", bytes.substr(0, bytes.size() - 20), "cut short", true},
      {"flipped", flipped, "checksum", true},
      {"empty", "", "not a ghost track", true},
      {"yesterday", yesterday.Serialize(), "goes with its day", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = DataDir(std::string("bad_") + c.name);
    const std::string file = data + "/" + GhostTrack::kFileName;
    std::ofstream(file, std::ios::binary) << c.file;
    const TracedRun r = RunTraced(std::string("bad_") + c.name,
                            {"--daily", kDay, "--seed", "1", "--autoplay", "--seconds", "3", "--data-dir", data});
    ASSERT_EQ(r.code, 0) << r.err;
    // Warnings reach the terminal; every line goes to the log file of the data folder.
    const std::string said = r.err + test_support::Slurp(data + "/stompede.log");
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    ASSERT_FALSE(r.lines.empty());
    for (const json& line : r.lines) ASSERT_TRUE(line["daily"]["ghost"].is_null()) << "frame " << line["frame"];
    EXPECT_EQ(fs::exists(file), c.stays);
  }
}

TEST(GhostTrack, KeepsEverySampleBitForBitAndTenMinutesInUnder100KB) {
  GhostTrack t;
  t.day = 20820;
  t.score = 1234;
  for (int k = 0; k <= 6000; ++k)
    t.samples.push_back({eng::vec3(std::sin(float(k)) * 8, std::fabs(std::cos(float(k) * 0.3f)) * 4, 0.1f * float(k * k)),
                         k % 7 == 0});
  const std::string bytes = t.Serialize();
  EXPECT_LT(bytes.size(), 100u * 1024);
  GhostTrack back;
  std::string error;
  ASSERT_TRUE(GhostTrack::Parse(bytes, back, error)) << error;
  EXPECT_EQ(back.day, t.day);
  EXPECT_EQ(back.score, t.score);
  ASSERT_EQ(back.samples.size(), t.samples.size());
  for (size_t k = 0; k < t.samples.size(); ++k) {
    ASSERT_TRUE(SameBits(back.samples[k].at, t.samples[k].at)) << k;
    ASSERT_EQ(back.samples[k].jumping, t.samples[k].jumping) << k;
    ASSERT_TRUE(SameBits(back.PositionAt(float(k) * GhostTrack::kStep), t.samples[k].at)) << k;
  }
  // Between samples, on the straight line; past the end, at the last one.
  const eng::vec3 mid = back.PositionAt(0.15f);
  EXPECT_NEAR(mid.z, (t.samples[1].at.z + t.samples[2].at.z) / 2, 1e-3f);
  EXPECT_TRUE(SameBits(back.PositionAt(1e6f), t.samples.back().at));
}

TEST(DailyRoad, DatesReadAndWriteOnlyRealDays) {
  struct Case {
    const char* text;
    bool ok;
    int64_t day;
  } cases[] = {
      {"1970-01-01", true, 0},      {"2027-01-02", true, 20820}, {"2024-02-29", true, 19782},
      {"2027-02-29", false, 0},     {"2027-13-01", false, 0},    {"1969-12-31", false, 0},
      {"2027-1-2", false, 0},       {"2027-01-02x", false, 0},   {"today", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    int64_t day = -1;
    EXPECT_EQ(DailyRoad::ParseDate(c.text, day), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(day, c.day) << c.text;
      EXPECT_EQ(DailyRoad::DateText(day), c.text);
    }
  }
  EXPECT_NE(DailyRoad::SegmentSeed(20820, 5), DailyRoad::SegmentSeed(20821, 5));
  EXPECT_NE(DailyRoad::SegmentSeed(20820, 5), DailyRoad::SegmentSeed(20820, 6));
}

}  // namespace
