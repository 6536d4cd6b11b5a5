// The `stompede` program run as a player or a script would run it: headless runs with
// input files and traces, their summary, determinism, and how it refuses bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/program_files.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using test_support::Slurp;

std::string Program() { return test_support::ProgramPath(); }
// Callers append a bare file name to this, as in dir + "stompede_out.txt", so the path is expected
// to end in a separator.
std::string Scratch() { return test_support::ScratchDir("program"); }

// What one run left behind. The code stays -1 unless the program ended by exiting, so a run that
// was killed can't pass for a 0 or a 2.
struct Result {
  int code = -1;
  std::string out, err;
};

// Runs the program through the shell and waits for it to end, then copies the exit code and both
// output streams into a Result. The two output files have fixed names and each run overwrites
// them, so runs sharing the scratch folder must follow one another.
Result RunProgram(const std::vector<std::string>& args) {
  const std::string dir = Scratch();
  const std::string outFile = dir + "stompede_out.txt", errFile = dir + "stompede_err.txt";
  // Every argument single-quoted for the shell (none of ours holds a quote).
  auto quoted = [](const std::string& a) {
    std::string q = "'";
    q += a;
    q += "'";
    return q;
  };
  // No display and no sound device, whatever the machine has: windowed runs go offscreen.
  std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + quoted(Program());
  for (const std::string& a : args) {
    cmd += ' ';
    cmd += quoted(a);
  }
  // The redirections go last, after the arguments. A plain > empties the file first, so text from
  // an earlier run is never read as this one's.
  cmd += " >";
  cmd += quoted(outFile);
  cmd += " 2>";
  cmd += quoted(errFile);
  Result r;
  const int status = std::system(cmd.c_str());
  // std::system gives back a wait status, not the exit code: on Linux an exit with 2 arrives as
  // 512, and WEXITSTATUS turns it back into 2.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(outFile);
  r.err = Slurp(errFile);
  return r;
}

// Puts a text file into the scratch folder and returns its path, ready to be passed as an
// argument. A file already there under that name is replaced.
std::string Write(const std::string& name, const std::string& text) {
  const std::string p = Scratch() + name;
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the program is started on it.
  std::ofstream(p) << text;
  return p;
}

// The path has no separator at its end: DataDir() + "pad" names a sibling folder, "datapad", while
// DataDir() + "/rec" lies inside this one. Tests that pass it bare share one folder, and with it
// whatever settings the program stores.
std::string DataDir() {
  const std::string d = Scratch() + "data";
  fs::create_directories(d);
  return d;
}

// Presses play and the first run's two tutorial hints, then swipes right, left,
// and jumps, on the mouse.
const char* kMoves =
    "{\"t\": 0.20, \"type\": \"click\", \"target\": \"playBtn\"}\n"
    "{\"t\": 0.30, \"type\": \"click\", \"target\": \"swipeLR\"}\n"
    "{\"t\": 0.40, \"type\": \"click\", \"target\": \"swipeUp\"}\n"
    "{\"t\": 1.00, \"type\": \"mouse_down\", \"x\": 300, \"y\": 600}\n"
    "{\"t\": 1.05, \"type\": \"mouse_up\", \"x\": 800, \"y\": 600}\n"
    "{\"t\": 2.00, \"type\": \"key_down\", \"key\": \"left\"}\n"
    "{\"t\": 2.05, \"type\": \"key_up\", \"key\": \"left\"}\n"
    "{\"t\": 2.50, \"type\": \"key_down\", \"key\": \"left\"}\n"
    "{\"t\": 2.55, \"type\": \"key_up\", \"key\": \"left\"}\n"
    "{\"t\": 3.00, \"type\": \"mouse_down\", \"x\": 540, \"y\": 600}\n"
    "{\"t\": 3.02, \"type\": \"mouse_up\", \"x\": 540, \"y\": 600}\n";

// Reads a file of one JSON value a line, such as a trace or a session. A file that can't be opened
// gives an empty list, not an error; a blank or broken line makes json::parse throw, which fails
// the test.
std::vector<json> Lines(const std::string& path) {
  std::ifstream f(path);
  std::vector<json> out;
  std::string line;
  while (std::getline(f, line)) out.push_back(json::parse(line));
  return out;
}

TEST(Program, HeadlessRunPlaysTheInputAndTracesIt) {
  const std::string input = Write("moves.jsonl", kMoves);
  const std::string trace = Scratch() + "trace.jsonl";
  const Result r = RunProgram({"--headless", "--seconds", "4", "--seed", "5", "--input", input, "--trace", trace,
                        "--data-dir", DataDir()});
  ASSERT_EQ(r.code, 0) << r.err;
  const json summary = json::parse(r.out);
  for (const char* key : {"frames", "seconds", "state", "score", "best", "coins", "deaths", "restarts"})
    EXPECT_TRUE(summary.contains(key)) << key;
  // Four seconds at the default rate of 60 frames a second. Without --trace-every the trace has
  // one line for each of them, hence the same 240 below.
  EXPECT_EQ(summary["frames"], 240);
  EXPECT_EQ(summary["state"], "Playing");
  EXPECT_GT(summary["score"].get<double>(), 0);

  const std::vector<json> lines = Lines(trace);
  ASSERT_EQ(lines.size(), 240u);
  for (const char* key : {"frame", "t", "gameTime", "timeScale", "state", "gameTimer", "player", "currentSpeed",
                          "minSpeed", "maxSpeed", "finishTurn", "score", "best", "coins", "camera", "ui", "counts",
                          "events"})
    EXPECT_TRUE(lines[0].contains(key)) << key;
  // The first press comes at 0.20 s, so the first frame must still be waiting for the player.
  EXPECT_EQ(lines.front()["state"], "Prepare");
  bool started = false, jumped = false;
  for (const json& l : lines)
    for (const json& e : l["events"]) {
      // The type is tested first because l is const: indexing a const json object with a key it
      // lacks is not allowed, and other kinds of event need not have "from" and "to".
      started |= e["type"] == "state" && e["from"] == "Prepare" && e["to"] == "Playing";
      jumped |= e["type"] == "sound" && e["name"] == "jump";
    }
  EXPECT_TRUE(started);
  EXPECT_TRUE(jumped);
  // Right swipe (to -4), then two lefts (to +4): where it stands at each step.
  auto xAt = [&](double t) {
    // Lines are in time order, so the first one at or after t is the frame wanted.
    for (const json& l : lines)
      if (l["t"].get<double>() >= t) return l["player"]["x"].get<double>();
    // Returned when the trace ends before t. It is far from the lanes at -4, 0 and 4, so a short
    // trace fails the comparison.
    return 999.0;
  };
  // Right is towards negative x. The right swipe ends at 1.05 s and gives -4, the left key at 2.00
  // brings it back to 0, and the one at 2.50 takes it to 4. Each reading is taken well after its
  // move, since the comparison wants the animal exactly on the lane, not on its way.
  EXPECT_DOUBLE_EQ(xAt(1.8), -4);
  EXPECT_DOUBLE_EQ(xAt(2.4), 0);
  EXPECT_DOUBLE_EQ(xAt(3.5), 4);
  EXPECT_GT(lines.back()["player"]["z"].get<double>(), 20);  // it runs
}

TEST(Program, GamepadAlonePlays) {
  // South presses play; the d-pad does the first run's two tutorial hints (right,
  // then up); then the d-pad goes right, the stick left, then the d-pad left with
  // the pad pulled out while held; plugged back in, South jumps.
  const std::string input = Write("pad.jsonl",
                                  "{\"t\": 0.1, \"type\": \"pad_added\", \"pad\": 4}\n"
                                  "{\"t\": 0.20, \"type\": \"pad_down\", \"button\": \"south\", \"pad\": 4}\n"
                                  "{\"t\": 0.25, \"type\": \"pad_up\", \"button\": \"south\", \"pad\": 4}\n"
                                  "{\"t\": 0.30, \"type\": \"pad_down\", \"button\": \"dpad_right\", \"pad\": 4}\n"
                                  "{\"t\": 0.35, \"type\": \"pad_up\", \"button\": \"dpad_right\", \"pad\": 4}\n"
                                  "{\"t\": 0.40, \"type\": \"pad_down\", \"button\": \"dpad_up\", \"pad\": 4}\n"
                                  "{\"t\": 0.45, \"type\": \"pad_up\", \"button\": \"dpad_up\", \"pad\": 4}\n"
                                  "{\"t\": 1.00, \"type\": \"pad_down\", \"button\": \"dpad_right\", \"pad\": 4}\n"
                                  "{\"t\": 1.05, \"type\": \"pad_up\", \"button\": \"dpad_right\", \"pad\": 4}\n"
                                  "{\"t\": 2.00, \"type\": \"pad_axis\", \"axis\": \"left_x\", \"value\": -1, \"pad\": 4}\n"
                                  "{\"t\": 2.10, \"type\": \"pad_axis\", \"axis\": \"left_x\", \"value\": 0, \"pad\": 4}\n"
                                  "{\"t\": 2.50, \"type\": \"pad_down\", \"button\": \"dpad_left\", \"pad\": 4}\n"
                                  "{\"t\": 2.60, \"type\": \"pad_removed\", \"pad\": 4}\n"
                                  "{\"t\": 3.50, \"type\": \"pad_added\", \"pad\": 4}\n"
                                  "{\"t\": 3.60, \"type\": \"pad_down\", \"button\": \"south\", \"pad\": 4}\n"
                                  "{\"t\": 3.65, \"type\": \"pad_up\", \"button\": \"south\", \"pad\": 4}\n");
  const std::string trace = Scratch() + "pad_trace.jsonl";
  // A data folder of its own keeps the settings stored by other tests away from this run, which
  // counts on the tutorial being shown.
  const Result r = RunProgram({"--headless", "--seconds", "4", "--seed", "5", "--input", input, "--trace", trace,
                               "--data-dir", DataDir() + "pad"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> lines = Lines(trace);
  auto xAt = [&](double t) {
    for (const json& l : lines)
      if (l["t"].get<double>() >= t) return l["player"]["x"].get<double>();
    return 999.0;
  };
  EXPECT_EQ(lines.back()["state"], "Playing");
  EXPECT_DOUBLE_EQ(xAt(1.8), -4);
  EXPECT_DOUBLE_EQ(xAt(2.4), 0);
  // Read while the pad is still unplugged: the d-pad press at 2.50 must finish its one lane change
  // although its release never came.
  EXPECT_DOUBLE_EQ(xAt(3.4), 4);
  // Counted only after 3.5 s, so sounds from the tutorial or the earlier moves don't matter. The
  // one South press at 3.60 must give exactly one jump, where the same button at 0.20 pressed
  // play.
  int jumps = 0;
  for (const json& l : lines)
    for (const json& e : l["events"])
      if (l["t"].get<double>() > 3.5 && e["type"] == "sound" && e["name"] == "jump") ++jumps;
  EXPECT_EQ(jumps, 1);
}

TEST(Program, MenusWorkWithThePadAlone) {
  // Each press is a tap of one button: South plays, the d-pad does the tutorial's
  // hints, Start pauses, South resumes, Start pauses again, East asks to go back,
  // South says yes, and on the start screen East asks to quit.
  const std::pair<double, const char*> presses[] = {
      {0.2, "south"}, {0.3, "dpad_right"}, {0.4, "dpad_up"}, {1.0, "start"}, {1.3, "south"},
      {5.0, "start"}, {5.3, "east"},       {5.8, "south"},   {6.3, "east"}};
  std::string text;
  // Writes two events a press. The fifth letter tells them apart, 'd' in "pad_down" and 'u' in
  // "pad_up", and the release comes 0.05 s later: South at 0.2 goes down at 0.20 and up at 0.25.
  for (auto [t, button] : presses)
    for (const char* type : {"pad_down", "pad_up"})
      text += "{\"t\": " + std::to_string(t + (type[4] == 'u' ? 0.05 : 0.0)) + ", \"type\": \"" + type +
              "\", \"button\": \"" + button + "\"}\n";
  const std::string trace = Scratch() + "pad_menus.jsonl";
  const std::string input = Write("pad_menus_in.jsonl", text);
  const Result r = RunProgram({"--headless", "--seconds", "7", "--seed", "1", "--input", input, "--trace", trace,
                               "--data-dir", DataDir() + "/pad_menus"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> lines = Lines(trace);
  // Tells whether the trace line lists a screen object of that name among those showing.
  auto shows = [](const json& l, const char* name) {
    for (const json& n : l["ui"])
      if (n == name) return true;
    return false;
  };
  // What must come true, in this order, each within its window of time.
  struct Step {
    // Both ends of the window count. The order of the steps comes from these times alone, as each
    // step is looked for separately, so a press moved in the list above needs its window moved
    // too.
    double from, to;
    const char* what;
    std::function<bool(const json&)> holds;
  } steps[] = {
      {0.2, 0.4, "playing", [](const json& l) { return l["state"] == "Playing"; }},
      {0.5, 0.9, "running after the tutorial",
       [&](const json& l) { return l["timeScale"] == 1.0 && !shows(l, "tutorial"); }},
      {1.0, 1.2, "paused", [&](const json& l) { return shows(l, "PauseMenu") && l["timeScale"] == 0.0; }},
      {1.3, 4.9, "resumed", [&](const json& l) { return !shows(l, "PauseMenu") && l["timeScale"] == 1.0; }},
      {5.0, 5.2, "paused again", [&](const json& l) { return shows(l, "PauseMenu"); }},
      {5.3, 5.8, "asked to go back", [&](const json& l) { return shows(l, "YesNo"); }},
      {5.8, 6.2, "back on the start screen",
       [&](const json& l) { return l["state"] == "Prepare" && shows(l, "playBtn"); }},
      {6.3, 7.0, "asked to quit", [&](const json& l) { return shows(l, "sureToQuit"); }},
  };
  // One frame that fits is enough; the condition need not hold for the whole window. That leaves
  // room for a screen that takes some frames to change.
  for (const Step& step : steps) {
    bool seen = false;
    for (const json& l : lines) {
      const double t = l["t"].get<double>();
      // The time is tested first, so the condition is asked only about frames inside its window.
      seen |= t >= step.from && t <= step.to && step.holds(l);
    }
    EXPECT_TRUE(seen) << step.what << " between " << step.from << " and " << step.to << " s";
  }
}

TEST(Program, TraceNamesTheScreensShowingAndEveryButtonPressed) {
  const std::string input = Write("screens.jsonl",
                                  "{\"t\": 0.20, \"type\": \"click\", \"target\": \"playBtn\"}\n"
                                  "{\"t\": 0.30, \"type\": \"click\", \"target\": \"swipeLR\"}\n"
                                  "{\"t\": 0.40, \"type\": \"click\", \"target\": \"swipeUp\"}\n"
                                  "{\"t\": 1.00, \"type\": \"key_down\", \"key\": \"p\"}\n"
                                  "{\"t\": 1.05, \"type\": \"key_up\", \"key\": \"p\"}\n"
                                  "{\"t\": 1.50, \"type\": \"click\", \"target\": \"ResumeGame\"}\n");
  const std::string trace = Scratch() + "screens_trace.jsonl";
  const Result r = RunProgram({"--headless", "--seconds", "3.5", "--seed", "5", "--input", input, "--trace", trace,
                               "--data-dir", DataDir() + "screens"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> lines = Lines(trace);
  ASSERT_FALSE(lines.empty());
  // Returns the first line at or after t, or the last line if t is past the end. It hands out a
  // reference into lines, which must therefore not be empty: that is what the assertion above
  // ensures.
  auto at = [&](double t) -> const json& {
    for (const json& l : lines)
      if (l["t"].get<double>() >= t) return l;
    return lines.back();
  };
  auto shows = [](const json& l, const char* name) {
    for (const json& n : l["ui"])
      if (n == name) return true;
    return false;
  };
  const json& first = lines.front();
  EXPECT_TRUE(shows(first, "playBtn"));
  EXPECT_TRUE(shows(first, "title"));
  EXPECT_FALSE(shows(first, "PauseButton"));
  EXPECT_EQ(first["scoreText"], "0000");
  EXPECT_EQ(first["dailyReward"]["due"], true);
  EXPECT_EQ(first["dailyReward"]["label"], "FREE REWARD!");
  EXPECT_TRUE(shows(at(0.25), "tutorial"));
  // Between the press of play at 0.20 and the first hint's click at 0.30 the tutorial is up and
  // game time stands still.
  EXPECT_EQ(at(0.25)["timeScale"], 0);
  EXPECT_TRUE(shows(at(0.9), "PauseButton"));
  EXPECT_TRUE(shows(at(1.2), "PauseMenu"));
  EXPECT_EQ(at(1.2)["timeScale"], 0);
  // Resume was clicked at 1.50. At 1.7 s the NumImage object is showing, and by 3.4 s game time
  // must be running again.
  EXPECT_TRUE(shows(at(1.7), "NumImage"));
  EXPECT_EQ(at(3.4)["timeScale"], 1);
  EXPECT_EQ(at(3.4)["state"], "Playing");
  std::vector<std::string> pressed;
  for (const json& l : lines)
    for (const json& e : l["events"])
      if (e["type"] == "button") pressed.push_back(e["name"]);
  // The input clicks only four of these. The third, PauseButton, comes from the P key, so the key
  // has to be traced as a press of that button, and in its proper place in the order.
  EXPECT_EQ(pressed, (std::vector<std::string>{"playBtn", "swipeLR", "swipeUp", "PauseButton", "ResumeGame"}));
}

// Plays the same input twice, tracing each frame and then one frame in seven, and compares the
// events alone. An event from a frame without a line of its own has to turn up in a later line.
TEST(Program, SparseTraceKeepsTheEventsOfSkippedFrames) {
  const std::string input = Write("moves_sparse.jsonl", kMoves);
  std::vector<json> events[2];
  for (int every : {1, 7}) {
    const std::string trace = Scratch() + "sparse" + std::to_string(every) + ".jsonl";
    // Each run gets its own data folder, so the second doesn't start from settings the first one
    // stored.
    const Result r = RunProgram({"--headless", "--seconds", "4", "--seed", "5", "--input", input, "--trace", trace,
                                 "--trace-every", std::to_string(every), "--data-dir",
                                 DataDir() + "sparse" + std::to_string(every)});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const json& l : Lines(trace))
      for (const json& e : l["events"]) events[every == 1 ? 0 : 1].push_back(e);
  }
  // Two empty lists would be equal too, so the comparison below means something only once there
  // are events.
  EXPECT_FALSE(events[0].empty());
  // Order and contents both count: an event lost, doubled or moved by the sparse trace fails this.
  EXPECT_EQ(events[0], events[1]);
}

TEST(Program, ALongAutoplayRunMeetsRealTraffic) {
  const std::string trace = Scratch() + "traffic.jsonl";
  // Ninety seconds are 5400 frames, so one line in ten keeps the trace to about 540 while still
  // carrying the events of the frames between.
  const Result r = RunProgram({"--headless", "--autoplay", "--seconds", "90", "--seed", "4", "--trace", trace,
                               "--trace-every", "10", "--data-dir", DataDir()});
  ASSERT_EQ(r.code, 0) << r.err;
  std::map<std::string, int> seen;
  int mostVehicles = 0;
  const std::vector<json> lines = Lines(trace);
  ASSERT_FALSE(lines.empty());
  for (const json& l : lines) {
    // The count of road segments must be the same in each traced frame, however far the run has
    // gone.
    EXPECT_EQ(l["counts"]["segments"], 11);
    const json& a = l["counts"]["active"];
    // The three kinds are added within one frame before taking the maximum, so this is the most
    // traffic active at once, not the sum of separate peaks.
    mostVehicles = std::max(mostVehicles, a["Car"].get<int>() + a["Bus"].get<int>() + a["Tanker"].get<int>());
    for (const json& e : l["events"]) {
      const std::string type = e["type"];
      if (type == "lane_change") {
        EXPECT_TRUE(e["dir"] == 1 || e["dir"] == -1);
        // Counted by kind under keys such as "lane_change/Car". A key never met reads as 0 in the
        // checks below, so a missing kind fails there with a plain number.
        seen["lane_change/" + e["tag"].get<std::string>()]++;
      } else if (type == "vehicle_contact") {
        seen["vehicle_contact"]++;
      }
    }
  }
  EXPECT_GE(mostVehicles, 6);
  EXPECT_GT(seen["lane_change/Car"], 0);
  // Buses and tankers are counted together: a lane change by either will do.
  EXPECT_GT(seen["lane_change/Bus"] + seen["lane_change/Tanker"], 0);
  EXPECT_GT(seen["vehicle_contact"], 0);  // traffic crashes into itself now and then
  EXPECT_GT(json::parse(r.out)["coins"].get<int>(), 0);  // it went for the coins
}

// Long enough to lose: every death is followed by a continue (back to Playing) or a
// restart (the scene loads again), and the trace tells the pick-ups, the boost and the
// catches as they come.
TEST(Program, ALongAutoplayRunDiesContinuesAndRestarts) {
  const std::string trace = Scratch() + "deaths.jsonl";
  const Result r = RunProgram({"--headless", "--autoplay", "--seconds", "400", "--seed", "4", "--trace", trace,
                               "--trace-every", "10", "--data-dir", DataDir()});
  ASSERT_EQ(r.code, 0) << r.err;
  const json summary = json::parse(r.out);
  int deaths = 0, catches = 0, caughtDeaths = 0, continues = 0, restarts = 0, nitroOn = 0, nitroOff = 0;
  std::map<std::string, int> pickups;
  // afterDeath is true from a death until the continue or restart that answers it; boosting
  // follows the last nitro event.
  bool afterDeath = false, boosting = false, sawBoostLine = false;
  for (const json& l : Lines(trace)) {
    for (const json& e : l["events"]) {
      const std::string type = e["type"];
      if (type == "death") {
        ++deaths;
        // A death not marked as the tanker's is counted as a catch, and further down the number of
        // these must match the separate "catch" events.
        caughtDeaths += !e["tanker"].get<bool>();
        afterDeath = true;
      } else if (type == "catch") {
        ++catches;
      } else if (type == "pickup") {
        pickups[e["tag"].get<std::string>()]++;
      } else if (type == "nitro") {
        // The first event must be an "on", since boosting starts false. Nothing resets it when the
        // scene loads again, so a boost cut short by a restart must be traced as "off" as well.
        EXPECT_NE(e["on"].get<bool>(), boosting) << "the boost turns on and off in turn";
        boosting = e["on"];
        (boosting ? nitroOn : nitroOff) += 1;
      } else if (afterDeath && type == "scene_loaded") {
        // Only a load that follows a death is a restart; the load at the start of the program is
        // not counted.
        ++restarts;
        afterDeath = false;
      } else if (afterDeath && type == "state" && e["from"] == "GameOver" && e["to"] == "Playing") {
        // The change from GameOver back to Playing is what tells a continue from a restart, which
        // goes through a scene load.
        ++continues;
        afterDeath = false;
      }
    }
    // The boost's time left is read only while there is a boost. The last frame's step may take it
    // a little below zero, so -0.1 is allowed.
    if (l["hasNitro"].get<bool>()) {
      sawBoostLine = true;
      EXPECT_GE(l["nitroTime"].get<float>(), -0.1f);
    }
  }
  EXPECT_GE(deaths, 2);
  // The summary's totals and the trace's events must agree, though the trace has a line for only
  // one frame in ten.
  EXPECT_EQ(summary["deaths"], deaths);
  EXPECT_EQ(summary["restarts"], restarts);
  EXPECT_EQ(catches, caughtDeaths);
  EXPECT_GE(continues, 1);
  EXPECT_GE(restarts, 1);
  // The run may stop between a death and its answer. With five deaths and the last one still open,
  // continues and restarts add up to four.
  EXPECT_EQ(continues + restarts, deaths - (afterDeath ? 1 : 0));
  EXPECT_GT(pickups["Gold"], 20);
  EXPECT_GT(pickups["Nitro"], 0);
  EXPECT_GT(nitroOn, 0);
  // The run may also stop in the middle of a boost: three "on" events can have just two "off"
  // events to go with them.
  EXPECT_GE(nitroOff, nitroOn - 1);
  EXPECT_TRUE(sawBoostLine);
}

// Runs both the built-in player and an input file, twice with one seed, and compares the traces
// byte for byte. Anything in the trace that depends on the clock or on memory addresses would show
// up as a difference.
TEST(Program, SameSeedAndInputGiveTheSameRun) {
  const std::string input = Write("moves_det.jsonl", kMoves);
  std::string traces[2];
  for (int i = 0; i < 2; ++i) {
    traces[i] = Scratch() + "det" + std::to_string(i) + ".jsonl";
    // The folders differ by their last digit, "data0" and "data1", so what the first run stores
    // can't change the second.
    const Result r = RunProgram({"--headless", "--autoplay", "--frames", "900", "--seed", "11", "--input", input,
                          "--trace", traces[i], "--data-dir", DataDir() + std::to_string(i)});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  const std::string a = Slurp(traces[0]), b = Slurp(traces[1]);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

// Records a session in three ways of running, replays each one, and checks that the traces match
// and that the player's stored settings are left alone.
TEST(Program, ReplayOfARecordedSessionGivesTheSameTrace) {
  // Early events, so that they land within a fast windowed run too.
  const std::string input = Write("rec_in.jsonl",
                                  "{\"t\": 0.02, \"type\": \"pad_down\", \"button\": \"south\"}\n"
                                  "{\"t\": 0.03, \"type\": \"pad_up\", \"button\": \"south\"}\n"
                                  "{\"t\": 0.06, \"type\": \"key_down\", \"key\": \"left\"}\n"
                                  "{\"t\": 0.07, \"type\": \"key_up\", \"key\": \"left\"}\n"
                                  "{\"t\": 0.09, \"type\": \"touch\", \"id\": 1, \"phase\": \"began\", "
                                  "\"x\": 500, \"y\": 600}\n"
                                  "{\"t\": 0.09, \"type\": \"touch\", \"id\": 1, \"phase\": \"ended\", "
                                  "\"x\": 500, \"y\": 600}\n");
  // A run before leaves stored settings behind: the recording starts from them.
  const std::string data = DataDir() + "/rec";
  ASSERT_EQ(RunProgram({"--headless", "--autoplay", "--seconds", "5", "--seed", "2", "--data-dir", data}).code, 0);
  const std::string stored = Slurp(data + "/settings.txt");
  ASSERT_FALSE(stored.empty());

  struct Case {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"headless", {"--headless", "--autoplay", "--frames", "900"}},
      // Touches: the built-in player swipes with a finger, and touch phases carry across frames.
      {"phone", {"--headless", "--autoplay", "--platform", "android", "--frames", "600"}},
      // A window on the wall clock: every frame's step differs.
      {"window", {"--autoplay", "--frames", "200", "--screenshot", Scratch() + "rec.png"}},
  };
  for (const Case& c : cases) {
    const std::string session = Scratch() + c.name + "_session.jsonl", live = Scratch() + c.name + "_live.jsonl",
                      again = Scratch() + c.name + "_again.jsonl";
    // The shared options are added after the case's own, so "--headless" stays the first argument
    // where a case has it; a check further down looks for it there.
    std::vector<std::string> args = c.args;
    for (const char* a : {"--input", input.c_str(), "--record", session.c_str(), "--trace", live.c_str(),
                                 "--data-dir", data.c_str(), "--seed", "9"})
      args.push_back(a);
    const Result recorded = RunProgram(args);
    ASSERT_EQ(recorded.code, 0) << c.name << ": " << recorded.err;
    // Taken between the two runs: the recording may change the stored settings, the replay may
    // not.
    const std::string before = Slurp(data + "/settings.txt");
    // The replay is given no seed, platform, input file or data folder, so whatever the trace
    // depends on has to come from the session file.
    const Result replayed = RunProgram({"--replay", session, "--trace", again});
    ASSERT_EQ(replayed.code, 0) << c.name << ": " << replayed.err;

    const std::string a = Slurp(live), b = Slurp(again);
    EXPECT_FALSE(a.empty()) << c.name;
    // Compared inside EXPECT_TRUE so that a failure prints only the message, not two whole traces.
    EXPECT_TRUE(a == b) << c.name << ": the replay's trace differs from the session's";
    // The window case is held to the same trace only; its printed summary is not compared.
    if (c.args[0] == std::string("--headless")) {
      EXPECT_EQ(recorded.out, replayed.out) << c.name;
    }
    const std::vector<json> lines = Lines(session);
    ASSERT_FALSE(lines.empty());
    // The session's first line holds what the run started from: the seed, and the stored settings
    // as one string.
    EXPECT_EQ(lines[0]["seed"], 9);
    EXPECT_TRUE(lines[0]["settings"].is_string()) << c.name;
    int withInput = 0;
    for (const json& l : lines) withInput += l.contains("in");
    // This counts lines with input, not events. The touch that begins and ends at 0.09 s can share
    // one line.
    EXPECT_GE(withInput, 4) << c.name;  // the scripted events, and the built-in player's
    EXPECT_EQ(Slurp(data + "/settings.txt"), before) << c.name << ": a replay wrote the player's settings";
  }
}

TEST(Program, RefusesBadInputWithExitCodeTwo) {
  const std::string bad = Write("bad.jsonl", std::string(kMoves) + "{\"t\": 4, \"type\": \"teleport\"}\n");
  // 1e400 is too large even for a double, and the message must still show it as it was written.
  const std::string overflow = Write("overflow.json", "{ \"game\": { \"turnTime\": 1e400 } }\n");
  // 1e39 fits a double but not a float, whose largest value is about 3.4e38, so the range has to
  // be checked before any narrowing.
  const std::string tooFast = Write("fast.json", "{ \"player\": { \"maxSpeed\": 1e39 } }\n");
  // A type name of 5 << 20 letters, 5,242,880 of them, to see that the message cuts it short.
  const std::string longType =
      Write("long.jsonl", "{\"t\": 1, \"type\": \"" + std::string(5 << 20, 'x') + "\"}\n");
  // The line number is counted from kMoves, so adding moves doesn't break the test. The string
  // must outlive the cases, which keep only a pointer to its text.
  const std::string badLine = "bad.jsonl:" +
                              std::to_string(std::count(kMoves, kMoves + std::strlen(kMoves), '\n') + 1) +
                              ": unknown type \"teleport\"";
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--headless", "--frames", "10", "--input", bad}, badLine.c_str()},
      {{"--headless", "--frames", "10", "--input", "/no/such/file.jsonl"}, "/no/such/file.jsonl"},
      {{"--headless", "--frobnicate"}, "unknown option \"--frobnicate\""},
      {{"--headless", "--fps", "zero"}, "--fps"},
      {{"--headless", "--screenshot", "x.png", "--frames", "3"}, "--screenshot needs a window"},
      {{"--headless", "--tuning", "/no/such/tuning.json"}, "/no/such/tuning.json"},
      {{"--headless", "--tuning", overflow}, "overflow.json: game.turnTime = 1e400: must be within (0, 5]"},
      {{"--headless", "--tuning", tooFast}, "fast.json: player.maxSpeed = 1e+39: must be within [0, 200]"},
      {{"--headless", "--frames", "10", "--input", longType}, "long.jsonl:1: unknown type \"xxxx"},
  };
  for (const Case& c : cases) {
    const Result r = RunProgram(c.args);
    EXPECT_EQ(r.code, 2) << c.says;
    // Looks for part of the message, so the wording around it is free to change.
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Standard output is where the summary goes, so a refused run must leave it empty for a script
    // that reads it.
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_LT(r.err.size(), 1000u) << "a message quotes the whole of a long value";
  }
}

TEST(Program, HelpAndVersion) {
  Result r = RunProgram({"--help"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("--headless"), std::string::npos);
  // The defaults this machine uses, as full paths, and the keys.
  const std::string home = getenv("HOME") ? getenv("HOME") : "";
  // The variable counts only when it holds an absolute path. If it is unset, empty or relative,
  // the folder under HOME is expected instead.
  const char* xdg = getenv("XDG_DATA_HOME");
  const std::string data = xdg && *xdg == '/' ? std::string(xdg) + "/stompede" : home + "/.local/share/stompede";
  EXPECT_NE(r.out.find("(default " + data + ")"), std::string::npos) << r.out;
  // The program is started from this process and inherits its working folder, so current_path()
  // gives the same base for both.
  EXPECT_NE(r.out.find("(default " + (fs::current_path() / "content/tuning.json").string() + ")"), std::string::npos)
      << r.out;
  for (const char* key : {"Left/A", "Up/W/Space", "Escape", "F11"})
    EXPECT_NE(r.out.find(key), std::string::npos) << key << " is missing from the controls";
  r = RunProgram({"--version"});
  EXPECT_EQ(r.code, 0);
  // With 0 as its start, rfind can match only at the very beginning, so this asks whether the
  // output starts with the program's name.
  EXPECT_EQ(r.out.rfind("stompede ", 0), 0u);
}

TEST(Program, TheTerminalShowsWarningsAndTheLogFileTheRest) {
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "--verbose" : "quiet");
    const std::string data = Scratch() + (verbose ? "log_verbose" : "log_quiet");
    // The folder is removed and not made again: an old log can't satisfy the checks, and the
    // program has to create the folder itself.
    fs::remove_all(data);
    std::vector<std::string> args = {"--headless", "--frames", "10", "--data-dir", data};
    if (verbose) args.push_back("--verbose");
    const Result r = RunProgram(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string log = Slurp(data + "/stompede.log");
    // The log file must hold this line in both passes; --verbose changes only what the terminal
    // shows.
    EXPECT_NE(log.find("[info] analytics: GameStarted\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("\n\n"), std::string::npos) << "one line a message: " << log;
    // Compares two truths: information lines appear on the terminal exactly when --verbose was
    // given.
    EXPECT_EQ(r.err.find("[info]") != std::string::npos, verbose) << r.err;
    if (!verbose) {
      // Stricter than the check above: a quiet run of ten frames must print no warning either.
      EXPECT_EQ(r.err, "");
    }
  }
}

}  // namespace
