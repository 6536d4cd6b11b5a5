#pragma once
// A recorded session: everything the world outside gave one run of the game, so that
// the run can be played again frame for frame (a player's bug report becomes a run
// anyone can repeat). The game itself is deterministic given its seed, its tuning, the
// stored settings it started from, every frame's time step and every input event with
// the frame it arrived in; that is what the file holds.
//
// JSON lines. The first line starts the session:
//   {"session": 1, "version": "stompede 0.1.0", "seed": 42, "platform": "desktop",
//    "screen": [540, 960], "utc": 638000000000000000, "tuning": "<text>", "settings": "<text>" or null}
// then one line per frame, in order:
//   {"f": 1, "dt": 0.0333, "in": [{"type": "key_down", "key": "Left"}, ...]}
// with "in" left out when nothing came, and "screen": [w, h] when the window's size
// changed. Every frame line is written out as soon as its frame ends, so a session cut
// short by a crash is kept up to the frame before.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.h"

struct SessionStart {
  std::string version;
  uint64_t seed = 0;
  std::string platform = "desktop";
  std::string ads = "fill";   // the simulated ad network's behaviour (phone runs)
  std::string analyticsFail;  // a failure the analytics check reported, empty for none
  int screenW = 0, screenH = 0;
  int64_t utcTicks = 0;                 // the wall clock at the start (100 ns ticks)
  std::string tuning;                   // text of the tuning file the run read
  std::optional<std::string> settings;  // text of the stored settings, none when there were none
};

struct SessionFrame {
  double dt = 0;                // real seconds the frame covered
  int screenW = 0, screenH = 0; // the screen's new size from this frame on; 0 = unchanged
  std::vector<eng::InputEvent> events;
};

struct Session {
  SessionStart start;
  std::vector<SessionFrame> frames;
};

// Writes a session as it happens.
class SessionRecorder {
 public:
  // Creates (or empties) the file and writes the start line; false with the reason.
  bool Open(const std::string& path, const SessionStart& start, std::string& error);
  // One finished frame: its time step, the events that arrived for it, and the
  // screen size it ran at.
  void Frame(double dt, const std::vector<eng::InputEvent>& events, int screenW, int screenH);
  // Finishes the file; false (with the reason) when any write failed.
  bool Close(std::string& error);
  bool IsOpen() const { return out_ != nullptr; }
  ~SessionRecorder();
  int64_t Frames() const { return frames_; }

 private:
  bool Put(const std::string& line);
  std::FILE* out_ = nullptr;
  std::string why_;  // the first failed write
  std::string path_;
  int64_t frames_ = 0;
  int screenW_ = 0, screenH_ = 0;
  bool failed_ = false;
};

// Parses the text of a session file; on error false with "<source>:<line>: <what>".
// A last line cut off before its end (the recording program crashed while writing)
// is left out, with a note in `warning`.
bool ParseSession(const std::string& text, const std::string& source, Session& out, std::string& error,
                  std::string* warning = nullptr);
// Hours of play with input: a bigger file is refused unread.
constexpr size_t kMaxSessionBytes = size_t(256) << 20;
bool LoadSession(const std::string& path, Session& out, std::string& error, std::string* warning = nullptr);

// A replay's private folder: the recorded tuning and settings written out for the
// game to read as it read them live, so a replay never touches the player's own
// settings. Removed with everything in it when this goes.
class ReplayFolder {
 public:
  ReplayFolder() = default;
  ReplayFolder(const ReplayFolder&) = delete;
  ReplayFolder& operator=(const ReplayFolder&) = delete;
  ~ReplayFolder();
  bool Create(const SessionStart& start, std::string& error);
  const std::string& Dir() const { return dir_; }
  std::string TuningPath() const { return dir_ + "/tuning.json"; }

 private:
  std::string dir_;
};
