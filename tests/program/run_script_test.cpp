// The program's command line and input file: what is accepted, and that every
// rejection names the line or the option.
#include <gtest/gtest.h>

#include <fstream>

#include "program/run_script.h"
#include "tests/support/files.h"

namespace {

// The text and the checks below go together by position: the events land in the vector in line
// order because the times only rise, so ev[0] is the mouse_down at 0.5 and ev[9] the pad_removed
// at 3.2. A line inserted in the middle shifts each later index.
TEST(InputFile, ParsesEveryEventKind) {
  // Two lines carry more than their event. The second is empty and has to be skipped, and the
  // third ends in \r\n, so the carriage return must not spoil the JSON.
  const std::string text =
      "{\"t\": 0.5, \"type\": \"mouse_down\", \"x\": 540, \"y\": 300}\n"
      "\n"
      "{\"t\": 0.6, \"type\": \"mouse_move\", \"x\": 700.5, \"y\": 300}\r\n"
      "{\"t\": 0.7, \"type\": \"mouse_up\", \"x\": 700, \"y\": 310, \"button\": 1}\n"
      "{\"t\": 1, \"type\": \"touch\", \"id\": 2, \"phase\": \"stationary\", \"x\": 1, \"y\": 2}\n"
      "{\"t\": 1.5, \"type\": \"key_down\", \"key\": \"Left\"}\n"
      "{\"t\": 1.6, \"type\": \"key_up\", \"key\": \"space\"}\n"
      "{\"t\": 2, \"type\": \"click\", \"target\": \"PlayButton\", \"note\": \"extra keys are ignored\"}\n"
      "{\"t\": 3, \"type\": \"pad_down\", \"button\": \"south\", \"pad\": 2}\n"
      "{\"t\": 3.1, \"type\": \"pad_axis\", \"axis\": \"left_x\", \"value\": -0.75}\n"
      "{\"t\": 3.2, \"type\": \"pad_removed\"}\n";
  std::vector<ScriptEvent> ev;
  std::string err;
  ASSERT_TRUE(ParseScript(text, "in.jsonl", ev, err)) << err;
  // Eleven lines with one of them blank give ten events. This is an ASSERT because the indexing
  // below would run past the end of a shorter vector.
  ASSERT_EQ(ev.size(), 10u);
  using T = ScriptEvent::Type;
  EXPECT_EQ(ev[0].type, T::MouseDown);
  EXPECT_FLOAT_EQ(ev[1].x, 700.5f);
  EXPECT_EQ(ev[2].button, 1);
  EXPECT_EQ(ev[3].type, T::Touch);
  EXPECT_EQ(ev[3].id, 2);
  EXPECT_EQ(ev[3].phase, ScriptEvent::Phase::Stationary);
  EXPECT_EQ(ev[4].key, "left");  // names are case-blind
  EXPECT_EQ(ev[5].type, T::KeyUp);
  EXPECT_EQ(ev[6].target, "PlayButton");
  EXPECT_EQ(ev[6].line, 8);
  EXPECT_EQ(ev[7].type, T::PadDown);
  // One field, padControl, holds the button name for pad_down and the axis name for pad_axis, so
  // its meaning depends on the event's type.
  EXPECT_EQ(ev[7].padControl, "south");
  EXPECT_EQ(ev[7].pad, 2);
  EXPECT_EQ(ev[8].type, T::PadAxis);
  EXPECT_EQ(ev[8].padControl, "left_x");
  EXPECT_DOUBLE_EQ(ev[8].value, -0.75);
  // The pad_axis line has no "pad" key, and leaving it out is accepted and means pad 0.
  EXPECT_EQ(ev[8].pad, 0);
  EXPECT_EQ(ev[9].type, T::PadRemoved);
}

TEST(InputFile, OrdersByTimeKeepingTies) {
  const std::string text =
      "{\"t\": 2, \"type\": \"key_down\", \"key\": \"a\"}\n"
      "{\"t\": 1, \"type\": \"key_down\", \"key\": \"d\"}\n"
      "{\"t\": 1, \"type\": \"key_up\", \"key\": \"d\"}\n";
  std::vector<ScriptEvent> ev;
  std::string err;
  ASSERT_TRUE(ParseScript(text, "f", ev, err)) << err;
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].line, 2);
  EXPECT_EQ(ev[1].line, 3);
  EXPECT_EQ(ev[2].line, 1);
}

// Each case is one bad line and a fragment of the message it must cause. Only the fragment is
// matched, so the rest of the wording may change without touching the table.
TEST(InputFile, RejectsBadLinesNamingThem) {
  const std::string good = "{\"t\": 0, \"type\": \"key_down\", \"key\": \"up\"}\n";
  struct Case {
    const char* line;
    const char* says;
  } cases[] = {
      {"{\"t\": 0, \"type\": \"key_down\"", "not valid JSON"},
      {"[1, 2]", "JSON object"},
      {"{\"type\": \"key_down\", \"key\": \"up\"}", "missing \"t\""},
      {"{\"t\": \"soon\", \"type\": \"key_down\", \"key\": \"up\"}", "\"t\" must be a number"},
      {"{\"t\": -1, \"type\": \"key_down\", \"key\": \"up\"}", "negative"},
      {"{\"t\": 0}", "missing \"type\""},
      {"{\"t\": 0, \"type\": \"jump\"}", "unknown type \"jump\""},
      {"{\"t\": 0, \"type\": \"mouse_down\", \"x\": 3}", "missing \"y\""},
      {"{\"t\": 0, \"type\": \"mouse_down\", \"x\": 3, \"y\": 1e9}", "out of range"},
      {"{\"t\": 0, \"type\": \"mouse_up\", \"x\": 3, \"y\": 4, \"button\": 7}", "\"button\""},
      {"{\"t\": 0, \"type\": \"touch\", \"phase\": \"began\", \"x\": 1, \"y\": 1}", "missing \"id\""},
      {"{\"t\": 0, \"type\": \"touch\", \"id\": 0.5, \"phase\": \"began\", \"x\": 1, \"y\": 1}", "\"id\""},
      {"{\"t\": 0, \"type\": \"touch\", \"id\": 0, \"phase\": \"lifted\", \"x\": 1, \"y\": 1}", "phase \"lifted\""},
      {"{\"t\": 0, \"type\": \"key_down\", \"key\": \"hyperspace\"}", "unknown key"},
      {"{\"t\": 0, \"type\": \"key_down\", \"key\": 5}", "\"key\" must be a string"},
      {"{\"t\": 0, \"type\": \"click\", \"target\": \"\"}", "\"target\""},
      {"{\"t\": 0, \"type\": \"pad_down\", \"button\": \"A\"}", "unknown pad button \"A\""},
      {"{\"t\": 0, \"type\": \"pad_up\"}", "missing \"button\""},
      {"{\"t\": 0, \"type\": \"pad_axis\", \"axis\": \"wheel\", \"value\": 0}", "unknown pad axis"},
      {"{\"t\": 0, \"type\": \"pad_axis\", \"axis\": \"left_x\", \"value\": 2}", "\"value\""},
      {"{\"t\": 0, \"type\": \"pad_added\", \"pad\": -1}", "\"pad\""},
      {"{\"t\": 0, \"type\": \"pad_press\"}", "unknown type \"pad_press\""},
  };
  for (const Case& c : cases) {
    std::vector<ScriptEvent> ev;
    std::string err;
    EXPECT_FALSE(ParseScript(good + good + c.line + "\n" + good, "moves.jsonl", ev, err)) << c.line;
    // With a start position of 0, rfind can match at index 0 only, so this tests that the message
    // begins with file and line, not merely that it contains them.
    EXPECT_EQ(err.rfind("moves.jsonl:3: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

// A message quotes user text as a short escaped excerpt: a 5 MB type name or a
// control byte never reaches stderr whole.
TEST(InputFile, MessagesQuoteAShortEscapedExcerpt) {
  // 5 << 20 is 5,242,880 characters, far more than any message should repeat.
  const std::string huge(5 << 20, 'x');
  // The line is a std::string here, unlike in the table above, because the cases are joined with
  // huge at run time and must own their text.
  struct Case {
    std::string line;
    const char* says;
  } cases[] = {
      {"{\"t\": 0, \"type\": \"" + huge + "\"}", "unknown type \"xxxxxxxx"},
      {"{\"t\": 0, \"type\": \"key_down\", \"key\": \"" + huge + "\"}", "unknown key \"xxxx"},
      {"{\"t\": 0, \"type\": \"touch\", \"id\": 0, \"phase\": \"" + huge + "\", \"x\": 1, \"y\": 1}",
       "unknown touch phase \"xxxx"},
      {"{\"t\": 0, \"type\": \"a\\u001b[2Jb\"}", "unknown type \"a\\x1B[2Jb\""},
  };
  for (const Case& c : cases) {
    std::vector<ScriptEvent> ev;
    std::string err;
    EXPECT_FALSE(ParseScript(c.line + "\n", "moves.jsonl", ev, err));
    // The failure output is clipped as well. Without substr, a broken excerpt would print
    // megabytes into the test log.
    EXPECT_NE(err.find(c.says), std::string::npos) << err.substr(0, 200);
    // The limit covers the complete message, with file name, line number and quoted excerpt
    // together.
    EXPECT_LT(err.size(), 250u) << err.substr(0, 250);
    EXPECT_EQ(err.find('\x1b'), std::string::npos);
  }
}

TEST(InputFile, UnreadableFileIsAnErrorNamingIt) {
  std::vector<ScriptEvent> ev;
  std::string err;
  EXPECT_FALSE(LoadScript("/nonexistent/dir/moves.jsonl", ev, err));
  EXPECT_NE(err.find("/nonexistent/dir/moves.jsonl"), std::string::npos);

  const std::string path = test_support::ScratchDir("script") + "moves_ok.jsonl";
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before LoadScript opens it; a named stream would still be open, perhaps with its text
  // unwritten.
  std::ofstream(path) << "{\"t\": 0.25, \"type\": \"key_down\", \"key\": \"escape\"}\n";
  ASSERT_TRUE(LoadScript(path, ev, err)) << err;
  // ev and err were already used for the failed load, so a count of one also shows that nothing
  // from that attempt is left among the events.
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_DOUBLE_EQ(ev[0].t, 0.25);
}

// Puts a program name in front, since ParseRunOptions takes arguments laid out as main gets them,
// with the options starting at index 1. The vector is taken by value, so the insertion changes a
// copy and the caller's list stays as it was.
bool Parse(std::vector<const char*> args, RunOptions& o, std::string& err) {
  args.insert(args.begin(), "stompede");
  return ParseRunOptions(int(args.size()), args.data(), o, err);
}

// Values are given in both spellings, "--frames 120" as two arguments and "--fps=30" as one. The
// option --seconds is absent because it cannot be combined with --frames.
TEST(RunOptions, AcceptsEveryOption) {
  RunOptions o;
  std::string err;
  ASSERT_TRUE(Parse({"--headless", "--frames", "120", "--fps=30", "--seed", "42", "--data-dir", "/tmp/d",
                     "--platform", "android", "--screen", "1080x1920", "--input", "in.jsonl", "--trace", "t.jsonl",
                     "--trace-every", "5", "--screenshot", "s.png", "--autoplay", "--tuning", "tu.json", "--record",
                     "r.jsonl"},
                    o, err))
      << err;
  EXPECT_TRUE(o.headless);
  // The star reads an optional value: frames, seed and seconds can each be unset, which is how the
  // check on seconds further down tells "not given" from a number.
  EXPECT_EQ(*o.frames, 120);
  EXPECT_EQ(o.fps, 30);
  EXPECT_EQ(*o.seed, 42u);
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.platform, "android");
  // "1080x1920" is split at the x into width first, then height.
  EXPECT_EQ(o.screenW, 1080);
  EXPECT_EQ(o.screenH, 1920);
  EXPECT_EQ(o.inputFile, "in.jsonl");
  EXPECT_EQ(o.traceFile, "t.jsonl");
  EXPECT_EQ(o.traceEvery, 5);
  EXPECT_EQ(o.screenshotFile, "s.png");
  EXPECT_EQ(o.tuningFile, "tu.json");
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.recordFile, "r.jsonl");
  EXPECT_FALSE(o.seconds);
  // Replay needs its own options object and command line, because --seed, --input, --autoplay,
  // --record and --data-dir from the first one are refused beside it. Tracing and headless mode
  // change nothing in the run and stay allowed.
  RunOptions r;
  ASSERT_TRUE(Parse({"--replay", "r.jsonl", "--trace", "t.jsonl", "--headless"}, r, err)) << err;
  EXPECT_EQ(r.replayFile, "r.jsonl");
}

// Where a case lists only the option's name, the message just has to mention it. The --data-dir
// case puts the conflicting option before --replay, so the conflict must be found in either order
// and cannot be checked only while reading what follows --replay.
TEST(RunOptions, RejectsBadOptionsNamingThem) {
  struct Case {
    std::vector<const char*> args;
    const char* says;
  } cases[] = {
      {{"--warp"}, "unknown option \"--warp\""},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "12x"}, "--frames"},
      {{"--seconds", "-3"}, "--seconds"},
      {{"--seconds", "nan"}, "--seconds"},
      {{"--fps", "0"}, "--fps"},
      {{"--seed", "-1"}, "--seed"},
      {{"--platform", "console"}, "--platform"},
      {{"--screen", "1080"}, "--screen"},
      {{"--screen", "0x100"}, "--screen"},
      {{"--trace-every", "0"}, "--trace-every"},
      {{"--input", ""}, "--input needs a file name"},
      {{"--headless=yes"}, "takes no value"},
      {{"--seconds", "2", "--frames", "3"}, "not both"},
      {{"--record", ""}, "--record needs a file name"},
      // A replay is the recorded run: nothing that would change it goes with it.
      {{"--replay", "r.jsonl", "--seed", "4"}, "--seed does not go with --replay"},
      {{"--replay", "r.jsonl", "--input", "i.jsonl"}, "--input does not go with --replay"},
      {{"--replay", "r.jsonl", "--autoplay"}, "--autoplay does not go with --replay"},
      {{"--replay", "r.jsonl", "--record", "s.jsonl"}, "--record does not go with --replay"},
      {{"--data-dir", "/tmp/x", "--replay", "r.jsonl"}, "--data-dir does not go with --replay"},
  };
  for (const Case& c : cases) {
    // Options and error text are made anew for each case, so no value from an earlier command line
    // can cause or hide a conflict.
    RunOptions o;
    std::string err;
    EXPECT_FALSE(Parse(c.args, o, err)) << c.says;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

}  // namespace
