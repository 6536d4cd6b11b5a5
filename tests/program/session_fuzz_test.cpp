// The session-file reader (--replay) against mutated recordings: each is refused with
// one short line naming the file, or gives frames with finite, bounded steps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "program/session_file.h"
#include "tests/support/mutator.h"
#include "tests/support/program_files.h"

namespace {

// A short recording of every kind of line: the start, plain frames, events, a resize.
std::string Recording(const std::string& path) {
  SessionStart s;
  s.version = "stompede 0.1.0";
  s.seed = 42;
  s.screenW = 540;
  s.screenH = 960;
  s.utcTicks = 638000000000000000;
  // The tuning and settings texts carry quotes and line breaks, so mutations also hit text that a
  // line-based file has to escape.
  s.tuning = "{\"game\": {\"carFrequency\": 0.35}}\n";
  s.settings = std::string("stompede-settings 1\ni HIGHSCORE 12\nend 1 0123456789abcdef\n");
  SessionRecorder r;
  std::string error;
  // A fatal ASSERT needs a function returning void, so a failure here is only recorded; the
  // caller's check for an empty recording stops the test.
  EXPECT_TRUE(r.Open(path, s, error)) << error;
  r.Frame(1.0 / 60, {}, 540, 960);
  r.Frame(1.0 / 60, {eng::InputEvent::KeyDown(eng::Key::Left), eng::InputEvent::Click("playBtn")}, 540, 960);
  // The size goes from 540x960 to 600x900 here, which gives the resize; touch 3 stays down until
  // the next frame.
  r.Frame(0.02, {eng::InputEvent::TouchDown(3, {100, 200})}, 600, 900);
  r.Frame(0.016, {eng::InputEvent::TouchUp(3, {300, 200})}, 600, 900);
  // Closed before the file is read back, so the text returned is the finished recording.
  EXPECT_TRUE(r.Close(error)) << error;
  return test_support::Slurp(path);
}

TEST(SessionFuzz, MutatedRecordingsAreRefusedOrGiveBoundedFrames) {
  const std::string dir = test_support::ScratchDir("session_fuzz");
  const std::string file = dir + "session.jsonl";
  const std::string valid = Recording(dir + "valid.jsonl");
  ASSERT_FALSE(valid.empty());
  fuzz::EachRound([&](fuzz::Mutator& m) {
    test_support::WriteFile(file, m.Mutate(valid));
    Session session;
    std::string error, warning;
    if (!LoadSession(file, session, error, &warning)) {
      // rfind with position 0 matches only at the start, so the message must begin with the path.
      EXPECT_EQ(error.rfind(file, 0), 0u) << error.substr(0, 300);
      EXPECT_LT(error.size(), 400u) << error.substr(0, 400);
      EXPECT_EQ(error.find('\n'), std::string::npos) << error.substr(0, 300);
    } else {
      // No warning passes too: an empty string has no line break.
      EXPECT_EQ(warning.find('\n'), std::string::npos);
      EXPECT_TRUE(session.start.screenW >= 1 && session.start.screenW <= 65536);
      for (const SessionFrame& f : session.frames) {
        EXPECT_TRUE(std::isfinite(f.dt) && f.dt >= 0 && f.dt <= 3600) << f.dt;
        // Unlike the start's width, a frame's may be 0.
        EXPECT_TRUE(f.screenW >= 0 && f.screenW <= 65536);
        for (const eng::InputEvent& e : f.events)
          EXPECT_TRUE(std::isfinite(e.position.x) && std::isfinite(e.position.y));
      }
    }
  });
  std::filesystem::remove_all(dir);
}

}  // namespace
