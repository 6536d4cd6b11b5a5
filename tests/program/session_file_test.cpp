// Recorded sessions: what the recorder writes reads back the same, and a damaged
// file is refused with the line and the reason, except for a last line cut short.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/store/store.h"
#include "program/session_file.h"

using eng::InputEvent;
using eng::Key;
using eng::PadAxis;
using eng::PadButton;
using eng::vec2;

#include "tests/support/program_files.h"

namespace {

std::string Scratch(const std::string& name) { return test_support::ScratchDir("session") + name; }

using test_support::Slurp;

// Builds the same values on each call, so a test can pass one copy to the code and compare the
// result with another. The seed and utcTicks both exceed 2^53, beyond which a double no longer
// holds every integer, so reading them back through a double would alter them.
SessionStart Start() {
  SessionStart s;
  s.version = "stompede 0.1.0";
  s.seed = 18446744073709551615ull;  // the largest seed survives JSON
  s.platform = "android";
  s.screenW = 1080;
  s.screenH = 1920;
  s.utcTicks = 638712345678901234;
  s.tuning = "{\"game\": {}}\n";
  s.settings = std::string("stompede-settings 1\ns best %41\xff\nend 1 0\n");  // bytes that are not UTF-8
  return s;
}

// Compares field by field with exact equality, floats included, since a recording must not round
// anything. A field added to InputEvent has to be added here too, or its loss in the file would go
// unnoticed.
bool SameEvent(const InputEvent& a, const InputEvent& b) {
  return a.type == b.type && a.button == b.button && a.key == b.key && a.fingerId == b.fingerId &&
         a.position == b.position && a.wheel == b.wheel && a.target == b.target && a.pad == b.pad &&
         a.padButton == b.padButton && a.padAxis == b.padAxis && a.value == b.value;
}

}  // namespace

TEST(SessionFile, WhatIsRecordedReadsBackTheSame) {
  const std::vector<InputEvent> every = {
      InputEvent::MouseDown({540.25f, 0.1f}, 1),
      InputEvent::MouseUp({3, 4}),
      InputEvent::MouseMove({-1.5f, 1e5f}),
      InputEvent::Wheel({0, -2.5f}),
      InputEvent::KeyDown(Key::F11),
      InputEvent::KeyUp(Key::Num7),
      InputEvent::TouchDown(-9007199254740993LL, {1, 2}),  // live finger ids use all 64 bits
      InputEvent::TouchMove(4, {5, 6}),
      InputEvent::TouchUp(4, {7, 8}),
      InputEvent::TouchCancel(5),
      InputEvent::Click("Play \"now\"\n"),
      InputEvent::PadAdded(12),
      InputEvent::PadRemoved(-3),
      InputEvent::PadButtonDown(12, PadButton::DpadRight),
      InputEvent::PadButtonUp(12, PadButton::South),
      InputEvent::PadAxisMotion(12, PadAxis::LeftY, -0.123456789f),
  };
  const std::string path = Scratch("round.jsonl");
  SessionRecorder rec;
  std::string err;
  // The recorder is used in a fixed order: Open writes to the path with the start values, Frame is
  // called once per step, and Close ends the file before it is loaded.
  ASSERT_TRUE(rec.Open(path, Start(), err)) << err;
  // Steps as a real clock gives them, and the window resized in frame 3.
  const double steps[] = {1e-5, 0.1 + 0.2, 1.0 / 3.0};
  // The size passed here equals the one in Start(), so the frame has no change of size to record.
  // The steps include 0.1 + 0.2, which is not the double 0.3 and would come back different if
  // written with too few digits.
  rec.Frame(steps[0], every, 1080, 1920);
  rec.Frame(steps[1], {}, 1080, 1920);
  rec.Frame(steps[2], {every[4]}, 800, 600);
  ASSERT_TRUE(rec.Close(err)) << err;

  Session s;
  ASSERT_TRUE(LoadSession(path, s, err)) << err;
  SessionStart want = Start();
  EXPECT_EQ(s.start.seed, want.seed);
  EXPECT_EQ(s.start.platform, want.platform);
  EXPECT_EQ(s.start.screenW, 1080);
  EXPECT_EQ(s.start.utcTicks, want.utcTicks);
  EXPECT_EQ(s.start.tuning, want.tuning);
  ASSERT_TRUE(s.start.settings);
  EXPECT_EQ(*s.start.settings, *want.settings);
  ASSERT_EQ(s.frames.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.frames[size_t(i)].dt, steps[i]) << i;  // bit for bit
  ASSERT_EQ(s.frames[0].events.size(), every.size());
  for (size_t i = 0; i < every.size(); ++i) EXPECT_TRUE(SameEvent(s.frames[0].events[i], every[i])) << i;
  EXPECT_TRUE(s.frames[1].events.empty());
  // Zero stands for "no change", not for a window without width. Whoever reads the frames has to
  // keep the last known size: 1080 by 1920 through frame 2, then 800 by 600.
  EXPECT_EQ(s.frames[0].screenW, 0);  // unchanged from the start
  EXPECT_EQ(s.frames[2].screenW, 800);
  EXPECT_EQ(s.frames[2].screenH, 600);

  // Plain settings stay readable text in the file.
  want.settings = "stompede-settings 1\ni coins 5\nend 1 0\n";
  // The same recorder, path and Session are used a second time. The empty frame list below
  // therefore shows both that Open replaced the old file and that loading dropped the three frames
  // s held before.
  ASSERT_TRUE(rec.Open(path, want, err)) << err;
  ASSERT_TRUE(rec.Close(err)) << err;
  // The search is for a backslash followed by n, since a line break inside a JSON string is
  // written as an escape.
  EXPECT_NE(Slurp(path).find("\"settings\":\"stompede-settings 1\\ni coins 5"), std::string::npos);
  ASSERT_TRUE(LoadSession(path, s, err)) << err;
  EXPECT_EQ(*s.start.settings, *want.settings);
  EXPECT_TRUE(s.frames.empty());
  std::remove(path.c_str());
}

TEST(SessionFile, RefusesDamageNamingTheLine) {
  const std::string start =
      "{\"session\": 1, \"version\": \"v\", \"seed\": 1, \"platform\": \"desktop\", \"screen\": [10, 20], "
      "\"utc\": 5, \"tuning\": \"{}\", \"settings\": null}\n";
  const std::string frame1 = "{\"f\": 1, \"dt\": 0.5}\n";
  // The line is the one the message must name, counted from 1 with the start line as the first.
  // Zero marks the empty text, where there is no line to name.
  struct Case {
    std::string text;
    int line;
    const char* says;
  } cases[] = {
      {"", 0, "empty"},
      {"{\"f\": 1, \"dt\": 0.5}\n", 1, "not a recorded session"},
      {"{\"session\": 2}\n", 1, "format 2"},
      {"{\"session\": 1, \"version\": \"v\", \"seed\": -1}\n", 1, "\"seed\""},
      {start + frame1 + "{\"f\": 3, \"dt\": 0.5}\n", 3, "frame 3 where frame 2 belongs"},
      {start + "{\"f\": 1, \"dt\": -0.1}\n", 2, "negative"},
      {start + "{\"f\": 1, \"dt\": 1e300}\n", 2, "\"dt\""},
      {start + "{\"f\": 1, \"dt\": 0.1, \"in\": [{\"type\": \"warp\"}]}\n", 2, "unknown input event \"warp\""},
      {start + "{\"f\": 1, \"dt\": 0.1, \"in\": [{\"type\": \"key_down\", \"key\": \"Hyper\"}]}\n", 2,
       "unknown key"},
      {start + "{\"f\": 1, \"dt\": 0.1, \"in\": [{\"type\": \"mouse_down\", \"x\": 1, \"y\": 2, \"button\": 9}]}\n",
       2, "\"button\""},
      {start + "{\"f\": 1, \"dt\": 0.1, \"in\": [{\"type\": \"pad_axis\", \"axis\": \"left_x\", \"value\": 3, "
               "\"pad\": 0}]}\n",
       2, "\"value\""},
      {start + "{\"f\": 1, \"dt\": 0.1, \"screen\": [0, 5]}\n", 2, "\"screen\""},
      {start + "not json\n" + frame1, 2, "not valid JSON"},
  };
  for (const Case& c : cases) {
    Session s;
    std::string err;
    EXPECT_FALSE(ParseSession(c.text, "bug.jsonl", s, err)) << c.says;
    const std::string at = c.line ? "bug.jsonl:" + std::to_string(c.line) + ": " : "bug.jsonl: ";
    EXPECT_EQ(err.rfind(at, 0), 0u) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }

  // A recording cut off mid-line by a crash plays the frames before the cut.
  Session s;
  std::string err, warning;
  ASSERT_TRUE(ParseSession(start + frame1 + "{\"f\": 2, \"d", "bug.jsonl", s, err, &warning)) << err;
  EXPECT_EQ(s.frames.size(), 1u);
  EXPECT_NE(warning.find("bug.jsonl:3"), std::string::npos) << warning;
}

TEST(SessionFile, ReplayFolderHoldsTheRecordedFilesAndGoesAway) {
  std::string dir, err;
  {
    ReplayFolder folder;
    ASSERT_TRUE(folder.Create(Start(), err)) << err;
    // The path is copied out because the folder object is gone by the time its removal is checked.
    // The inner braces end its life, and its destructor deletes the directory.
    dir = folder.Dir();
    EXPECT_EQ(Slurp(folder.TuningPath()), Start().tuning);
    // The settings must lie under the file name that eng::Store itself uses, so that a store
    // pointed at this folder finds them.
    EXPECT_EQ(Slurp(dir + "/" + eng::Store::kFileName), *Start().settings);
  }
  EXPECT_NE(access(dir.c_str(), F_OK), 0);
  SessionRecorder rec;
  EXPECT_FALSE(rec.Open("/nonexistent/dir/s.jsonl", Start(), err));
  EXPECT_NE(err.find("/nonexistent/dir/s.jsonl"), std::string::npos);
}
