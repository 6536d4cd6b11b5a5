#pragma once
// The `stompede` program's command line and its timed input file, parsed into plain
// data with no engine state touched, so that both are testable on their own.
//
// Input file: JSON lines, one event per line, blank lines allowed:
//   {"t": 0.5, "type": "mouse_down", "x": 540, "y": 300}
//   {"t": 0.7, "type": "touch", "id": 0, "phase": "moved", "x": 700, "y": 300}
//   {"t": 1.0, "type": "key_down", "key": "left"}
//   {"t": 2.0, "type": "click", "target": "playBtn"}
//   {"t": 2.5, "type": "pad_down", "button": "south"}       (also pad_up; "pad": n, default 0)
//   {"t": 3.0, "type": "pad_axis", "axis": "left_x", "value": -1}
//   {"t": 4.0, "type": "pad_removed"}                        (also pad_added)
// `t` counts real seconds from start; pixels have their origin at the bottom-left.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ScriptEvent {
  enum class Type { MouseDown, MouseUp, MouseMove, Touch, KeyDown, KeyUp, Click,
                    PadDown, PadUp, PadAxis, PadAdded, PadRemoved };
  enum class Phase { Began, Moved, Stationary, Ended, Cancelled };
  double t = 0;
  Type type = Type::MouseDown;
  float x = 0, y = 0;
  int button = 0;  // mouse: 0 left, 1 right, 2 middle
  int id = 0;      // touch finger
  Phase phase = Phase::Began;
  std::string key;     // key events: a name from ScriptKeyNames()
  std::string target;  // click: the button object's name
  int pad = 0;              // gamepad events: which pad
  std::string padControl;   // pad_down / pad_up: the button's name; pad_axis: the axis's
  double value = 0;         // pad_axis: -1 to 1
  int line = 0;        // where it came from, for messages
};

// Key names the input file accepts, lower case.
const std::vector<std::string>& ScriptKeyNames();

// Parses the whole text of an input file. On error returns false and sets `error` to
// "<source>:<line>: <what is wrong>". Events come back ordered by time (stable for
// equal times).
bool ParseScript(const std::string& text, const std::string& source, std::vector<ScriptEvent>& out,
                 std::string& error);
// Reads and parses a file; an unreadable file is an error naming it.
// Far beyond any script of timed input: a bigger file is refused unread.
constexpr size_t kMaxScriptBytes = size_t(64) << 20;
bool LoadScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error);

struct RunOptions {
  bool headless = false;
  std::optional<double> seconds;
  std::optional<int64_t> frames;
  double fps = 60;
  // Scale of the 3-D picture against the window, 0.25 to 1; 0: picked each frame to
  // keep the frame in its budget (render_scale.h).
  float renderScale = 0;
  std::optional<uint64_t> seed;
  std::string dataDir;
  std::string platform = "desktop";
  int screenW = 0, screenH = 0;  // 0 = default for the mode
  std::string inputFile;
  std::string traceFile;
  int traceEvery = 1;
  std::string screenshotFile;
  std::string tuningFile;
  std::string ads = "fill";     // the simulated ad network of the phone builds: fill, nofill, slow, fail
  std::string analyticsFile;    // JSON lines of the analytics events
  std::string analyticsFail;    // a failure status the analytics check reports
  std::string statsFile;  // where the run's costs go at the end (first frame, frame times, memory)
  bool autoplay = false;
  std::string daily;       // "YYYY-MM-DD" or "today": that day's daily road
  bool clips = true;       // a window records the last seconds for CLIP
  std::string recordFile;  // write the session to play it again
  std::string replayFile;  // play a recorded session again, headless
  bool help = false;
  bool version = false;
  bool verbose = false;  // information lines on the terminal too, not only in the log file
};

// Parses argv. On error returns false with a message naming the option.
bool ParseRunOptions(int argc, const char* const* argv, RunOptions& out, std::string& error);
// The options, with the defaults this machine would use, and the controls.
std::string RunOptionsHelp(const std::string& defaultTuning, const std::string& defaultDataDir);
