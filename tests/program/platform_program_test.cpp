// The program with our outside-service layers: the phone builds' simulated ads
// (the rewarded continue, an early close, the interstitial at a restart), the
// desktop without ads, the analytics file and its failed check, and the carousel
// worked with the keys.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "program/run_script.h"

#include "tests/support/program_files.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the built program as a child process on scripted clicks and keys, then judges it by its
// exit code, its error output and its trace, a file with one JSON object per line. Input lines and
// changed tunings are written to a scratch folder, the run is started through the shell, and the
// trace is read back and searched for the times of events. The phone tests first play a run to
// learn when the death comes, then repeat the same seed and tuning with clicks timed from that
// moment. The option test calls the parser directly and starts no program.
std::string Program() { return test_support::ProgramPath(); }
std::string Scratch() { return test_support::ScratchDir("platform"); }

// The code stays -1 unless the run ended by a normal exit, so a crash cannot pass for exit code 0.
struct Result {
  int code = -1;
  std::string out, err;
};

// Each argument goes to the shell in plain single quotes, so none may contain a single quote
// itself; JSON input travels in files instead. Every call writes the same out.txt and err.txt,
// which is why both are read back into the Result before returning.
Result RunGame(const std::vector<std::string>& args) {
  const std::string out = Scratch() + "out.txt", err = Scratch() + "err.txt";
  std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + Program() + "'";
  for (const std::string& a : args) cmd += " '" + a + "'";
  cmd += " >'" + out + "' 2>'" + err + "'";
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code: on Linux an exit with 2 comes back as
  // 512, and WEXITSTATUS turns it into 2 again.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test_support::Slurp(out), test_support::Slurp(err)};
}

std::string Write(const std::string& name, const std::string& text) {
  const std::string p = Scratch() + name;
  // The temporary stream is closed at the end of this statement, so the text is on file before the
  // path is handed to a run.
  std::ofstream(p) << text;
  return p;
}

// The shipped tuning with a few values changed: tankers in every segment, so the
// run ends soon and always the same way.
std::string Tuning(const std::string& name, const std::function<void(json&)>& change) {
  // The path is relative, so the tests have to be started from the folder that holds content/.
  std::ifstream in("content/tuning.json");
  json t = json::parse(in);
  t["game"]["TankerFrequency"] = 1.0;
  t["game"]["carFrequency"] = 0.0;
  t["game"]["BusFrequency"] = 0.0;
  // An empty function, as SetUp passes, leaves just the three traffic chances changed.
  if (change) change(t);
  return Write(name, t.dump(1));
}

struct Line {
  double t;
  json j;
};
// Keeps the file's order, so front() is the first line written and back() the state the run ended
// in. A line that is not valid JSON throws and fails the test.
std::vector<Line> Trace(const std::string& path) {
  std::vector<Line> out;
  std::ifstream f(path);
  for (std::string s; std::getline(f, s);) {
    json j = json::parse(s);
    out.push_back({j["t"].get<double>(), j});
  }
  return out;
}
// Times of the events matching `pred`.
std::vector<double> When(const std::vector<Line>& lines, const std::function<bool(const json&)>& pred) {
  // Gives one time per matching event, not per line: two matches in one line add the same time
  // twice, so size() counts events.
  std::vector<double> out;
  for (const Line& l : lines)
    for (const json& e : l.j["events"])
      if (pred(e)) out.push_back(l.t);
  return out;
}
// The type is tested first because other events need not have a kind or a what, and reading a
// missing key of a const json object is not allowed.
bool IsAd(const json& e, const char* kind, const char* what) {
  return e["type"] == "ad" && e["kind"] == kind && e["what"] == what;
}

// std::to_string writes six decimals, so 0.2 becomes 0.200000. The target is put in unescaped and
// must hold no quotes or backslashes.
std::string Click(double t, const std::string& target) {
  return "{\"t\": " + std::to_string(t) + ", \"type\": \"click\", \"target\": \"" + target + "\"}\n";
}
// The key is held for 0.05 s: Key(0.5, "right") goes down at 0.5 and up at 0.55, which leaves room
// for the next key in a script.
std::string Key(double t, const std::string& key) {
  return "{\"t\": " + std::to_string(t) + ", \"type\": \"key_down\", \"key\": \"" + key + "\"}\n" +
         "{\"t\": " + std::to_string(t + 0.05) + ", \"type\": \"key_up\", \"key\": \"" + key + "\"}\n";
}
// The common opening of a game. A run that starts with it on the same seed and tuning dies at the
// time SetUp measured, so later clicks can be placed relative to that death.
const std::string kStart = Click(0.2, "playBtn") + Click(0.3, "swipeLR") + Click(0.4, "swipeUp");

// GoogleTest builds a new fixture for each test, so the measuring run is played again every time
// and a test may change the tuning without touching the others.
class PhoneAds : public ::testing::Test {
 protected:
  std::string tuning;
  // Seconds on the trace's clock, taken from the first death event of the measuring run.
  double death = 0;
  // The same run up to its death, whatever is clicked after it.
  void SetUp() override {
    tuning = Tuning("tanker_tuning.json", {});
    const std::string trace = Scratch() + "first.jsonl";
    const Result r = Play("first", kStart, 60, trace);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto deaths = When(Trace(trace), [](const json& e) { return e["type"] == "death"; });
    // A fatal failure in SetUp keeps the test body from running, so no test places its clicks
    // around a death that was never found.
    ASSERT_FALSE(deaths.empty());
    death = deaths.front();
  }
  // Uses the tuning member as it stands at the call, so a test that wants another one assigns it
  // first. The name keeps the input and data folder of each run apart.
  Result Play(const std::string& name, const std::string& input, double seconds, const std::string& trace,
              const std::vector<std::string>& more = {}) {
    // Starts from an empty data folder; coins or settings saved by an earlier run would otherwise
    // carry over and change the result.
    fs::remove_all(Scratch() + name + "_data");
    std::vector<std::string> args = {"--headless", "--platform", "android", "--seed", "5", "--seconds",
                                     std::to_string(seconds), "--tuning", tuning, "--input",
                                     Write(name + ".jsonl", input), "--trace", trace, "--data-dir",
                                     Scratch() + name + "_data"};
    args.insert(args.end(), more.begin(), more.end());
    return RunGame(args);
  }
};

TEST_F(PhoneAds, TheContinueAdWatchedToTheEndResumesTheGameTheFrameAfterItCloses) {
  // The clip lasts 5 s, so a close 5.5 s after the opening click comes half a second after the
  // reward is earned.
  const double open = death + 1.5, close = open + 5.5;
  const std::string trace = Scratch() + "continue.jsonl";
  const Result r = Play("continue", kStart + Click(open, "RewardedGameOver") +
                                        Click(close, "RewardedCloseButton"),
                        close + 2, trace);
  ASSERT_EQ(r.code, 0) << r.err;
  const auto lines = Trace(trace);
  const auto opened = When(lines, [](const json& e) { return IsAd(e, "continue", "opened"); });
  const auto rewarded = When(lines, [](const json& e) { return IsAd(e, "continue", "rewarded"); });
  const auto closed = When(lines, [](const json& e) { return IsAd(e, "continue", "closed"); });
  ASSERT_EQ(opened.size(), 1u);
  ASSERT_EQ(rewarded.size(), 1u);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_NEAR(rewarded[0] - opened[0], 5.0, 0.05);  // the clip's length
  const auto resumed = When(lines, [](const json& e) { return e["type"] == "state" && e["to"] == "Playing"; });
  ASSERT_EQ(resumed.size(), 2u);  // the start and the continue
  // Strictly later than the close, yet within 0.05 s: the game may not resume in the closing frame
  // itself, nor lag noticeably behind it.
  EXPECT_GT(resumed[1], closed[0]);
  EXPECT_LT(resumed[1], closed[0] + 0.05);
  const auto named = When(lines, [](const json& e) {
    return e["type"] == "analytics" && e["name"].get<std::string>().find("_seconds_game_rewarded") != std::string::npos;
  });
  EXPECT_EQ(named.size(), 1u);
  EXPECT_EQ(lines.back().j["state"], "Playing");
}

TEST_F(PhoneAds, ClosedEarlyGrantsNoContinueAndAsksForBothRewardedAdsAgain) {
  // Closed after 1 s of the 5 s clip, so the reward must never be granted and the run must end in
  // GameOver.
  const double open = death + 1.5, close = open + 1.0;
  const std::string trace = Scratch() + "early.jsonl";
  const Result r = Play("early", kStart + Click(open, "RewardedGameOver") +
                                     Click(close, "RewardedCloseButton"),
                        close + 3, trace);
  ASSERT_EQ(r.code, 0) << r.err;
  const auto lines = Trace(trace);
  EXPECT_TRUE(When(lines, [](const json& e) { return IsAd(e, "continue", "rewarded"); }).empty());
  const auto closed = When(lines, [](const json& e) { return IsAd(e, "continue", "closed"); });
  ASSERT_EQ(closed.size(), 1u);
  for (const char* kind : {"coin", "continue"}) {
    const auto again = When(lines, [&](const json& e) { return IsAd(e, kind, "requested"); });
    ASSERT_FALSE(again.empty()) << kind;
    // Both kinds may also have been requested earlier in the run, so only the last request is held
    // against the closing time.
    EXPECT_GE(again.back(), closed[0]) << kind;
  }
  EXPECT_EQ(lines.back().j["state"], "GameOver");
}

TEST_F(PhoneAds, WithNoPeriodAnInterstitialShowsAtTheRestartAndFreezesTheGameTillClosed) {
  // Replaces the tuning after SetUp has measured the death. That time still holds because the
  // traffic values and the seed are the same; only the ad period differs.
  tuning = Tuning("tanker_period0.json", [](json& t) { t["ads"]["interstitialAdPeriod"] = 0; });
  const double restart = death + 1.5, close = restart + 2.0;
  const std::string trace = Scratch() + "interstitial.jsonl";
  const Result r = Play("interstitial", kStart + Click(restart, "restartBtn") +
                                            Click(close, "InterstitialCloseButton"),
                        close + 1, trace);
  ASSERT_EQ(r.code, 0) << r.err;
  const auto lines = Trace(trace);
  const auto opened = When(lines, [](const json& e) { return IsAd(e, "interstitial", "opened"); });
  const auto closed = When(lines, [](const json& e) { return IsAd(e, "interstitial", "closed"); });
  ASSERT_EQ(opened.size(), 1u);
  ASSERT_EQ(closed.size(), 1u);
  const auto loaded = When(lines, [](const json& e) { return e["type"] == "scene_loaded"; });
  ASSERT_GE(loaded.size(), 2u);
  // The first scene load is the start of the program and the second is the restart, so the ad may
  // not open before the new scene is there.
  EXPECT_GE(opened[0], loaded[1]);
  for (const Line& l : lines) {
    // Lines within 0.05 s after the opening or the close are left out, so the time scale has a few
    // frames to change; from then on every line must show 0 while the ad is open and 1 afterwards.
    if (l.t > opened[0] + 0.05 && l.t < closed[0]) {
      EXPECT_EQ(l.j["timeScale"], 0) << l.t;
    }
    if (l.t > closed[0] + 0.05) {
      EXPECT_EQ(l.j["timeScale"], 1) << l.t;
    }
  }
  // Closing asks for the next one at once.
  EXPECT_FALSE(When(lines, [&](const json& e) { return IsAd(e, "interstitial", "requested"); }).empty());
  // The 0.02 s of slack accepts a request stamped a frame's breadth before the close.
  EXPECT_GT(When(lines, [](const json& e) { return IsAd(e, "interstitial", "requested"); }).back(), closed[0] - 0.02);
}

// Looks for the exact name in the line's list of visible UI objects.
bool Shows(const json& line, const char* name) {
  for (const json& n : line["ui"])
    if (n == name) return true;
  return false;
}

TEST_F(PhoneAds, TheContinueButtonShowsOnlyWhileAContinueAdIsLoaded) {
  for (const char* mode : {"fill", "nofill"}) {
    const std::string trace = Scratch() + "button_" + mode + ".jsonl";
    const Result r = Play(std::string("button_") + mode, kStart, death + 2.0, trace, {"--ads", mode});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = Trace(trace);
    // Seeing the restart button proves that the game-over screen is up, so a missing continue
    // button is due to the ad mode and not to looking too early.
    EXPECT_TRUE(Shows(lines.back().j, "restartBtn")) << mode;
    EXPECT_EQ(Shows(lines.back().j, "RewardedGameOver"), std::string(mode) == "fill") << mode;
  }
}

TEST_F(PhoneAds, TheDailyRewardComesAfterTheCoinAdWatchedToTheEnd) {
  // This run leaves out kStart, so no game is started and the death time plays no part. The ad is
  // opened at 4.0, pays at about 9.0 and is closed at 9.5; the second press comes at 18.0.
  const std::string trace = Scratch() + "coin.jsonl";
  // A second press, while the reward is not due again, starts no coin ad (it would pay
  // nothing); the close clicked after it finds no ad.
  const Result r = Play("coin", Click(4.0, "dailyRewardBtn") + Click(9.5, "RewardedCloseButton") +
                                    Click(17.5, "HideRewardUI") + Click(18.0, "dailyRewardBtn") +
                                    Click(23.5, "RewardedCloseButton"),
                        26, trace);
  ASSERT_EQ(r.code, 0) << r.err;
  const auto lines = Trace(trace);
  // Finds the first line at or after the given time, or the last line when the run ended sooner.
  // The reference points into lines and is valid as long as that list is.
  auto at = [&](double t) -> const json& {
    for (const Line& l : lines)
      if (l.t >= t) return l.j;
    return lines.back().j;
  };
  EXPECT_EQ(at(3.9)["dailyReward"]["label"], "FREE REWARD! WATCH ADS");
  ASSERT_EQ(When(lines, [](const json& e) { return IsAd(e, "coin", "rewarded"); }).size(), 1u);
  EXPECT_EQ(When(lines, [](const json& e) { return IsAd(e, "coin", "opened"); }).size(), 1u);
  EXPECT_FALSE(Shows(at(9.0), "rewardUI"));  // nothing before the ad closes
  EXPECT_TRUE(Shows(at(9.7), "rewardUI"));
  EXPECT_FALSE(Shows(lines.back().j, "rewardUI"));
  // Measured as a difference, so the balance the player starts with does not matter.
  const int paid = lines.back().j["coins"].get<int>() - at(3.9)["coins"].get<int>();
  // The balance before the second press equals the one at the end, so that press paid nothing.
  EXPECT_EQ(at(17.6)["coins"], lines.back().j["coins"]);
  EXPECT_GE(paid, 20);
  EXPECT_LE(paid, 50);
  // With the two bounds above, this accepts 20, 25, 30 and so on up to 50; 35 passes and 37 does
  // not.
  EXPECT_EQ(paid % 5, 0);
  EXPECT_EQ(lines.back().j["dailyReward"]["due"], false);
}

TEST(PlatformProgram, TheDesktopHasNoAdsAndTheAnalyticsFileGetsTheEvents) {
  const std::string file = Scratch() + "analytics.jsonl", trace = Scratch() + "desktop.jsonl";
  // Removed first so that events left by an earlier run cannot be counted as this one's.
  fs::remove(file);
  const Result r = RunGame({"--headless", "--seconds", "5", "--seed", "5", "--analytics", file, "--trace", trace,
                        "--input", Write("desk.jsonl", kStart), "--data-dir", Scratch() + "desk_data"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto lines = Trace(trace);
  EXPECT_TRUE(When(lines, [](const json& e) { return e["type"] == "ad"; }).empty());
  EXPECT_EQ(When(lines, [](const json& e) { return e["type"] == "analytics" && e["name"] == "GameStarted"; }).size(),
            1u);
  std::ifstream in(file);
  std::vector<std::string> names;
  for (std::string s; std::getline(in, s);) names.push_back(json::parse(s)["event"]);
  // Compares the whole list, so a repeated or an additional event fails as well as a missing one.
  EXPECT_EQ(names, (std::vector<std::string>{"GameStarted"}));
}

// A failed check must cost no more than the events: the message is logged, GameStarted is not
// recorded, and the run still exits with 0 while playing.
TEST(PlatformProgram, AFailedAnalyticsCheckIsLoggedAndTheGamePlaysOn) {
  const std::string trace = Scratch() + "fail.jsonl";
  const Result r = RunGame({"--headless", "--seconds", "4", "--seed", "5", "--analytics-fail", "missing", "--trace", trace,
                        "--input", Write("fail_in.jsonl", kStart), "--data-dir", Scratch() + "fail_data"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("Could not resolve all analytics dependencies: UnavailableMissing"), std::string::npos) << r.err;
  const auto lines = Trace(trace);
  EXPECT_TRUE(When(lines, [](const json& e) { return e["type"] == "analytics" && e["name"] == "GameStarted"; }).empty());
  EXPECT_EQ(lines.back().j["state"], "Playing");
}

TEST(PlatformProgram, TheCarouselBuysAndRidesWithTheKeys) {
  std::ifstream in("content/tuning.json");
  json t = json::parse(in);
  // Enough for one purchase: 300 coins less the price of 250 leaves the 50 checked at the end.
  t["services"]["initialCoins"] = 300;
  const std::string tuning = Write("coins_tuning.json", t.dump());
  // Right moves from character 0 to 1, the first return buys it and the second selects it. The
  // view is then closed and a game started, to show that the choice lasts into play.
  const std::string input = Click(0.2, "ShowCharacterSelectionScene") + Key(0.5, "right") + Key(1.0, "return") +
                            Key(1.5, "return") + Click(2.0, "CloseCharacterSelectionScene") + Click(2.5, "playBtn");
  const std::string trace = Scratch() + "carousel.jsonl";
  // With data from an earlier run the animal could already be unlocked, and the first return would
  // then not buy it.
  fs::remove_all(Scratch() + "carousel_data");
  const Result r = RunGame({"--headless", "--seconds", "3", "--seed", "5", "--tuning", tuning, "--trace", trace, "--input",
                        Write("carousel_in.jsonl", input), "--data-dir", Scratch() + "carousel_data"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto lines = Trace(trace);
  std::vector<json> picks;
  for (const Line& l : lines)
    for (const json& e : l.j["events"])
      if (e["type"] == "unlock" || e["type"] == "select") picks.push_back(e);
  // Exactly two events, in this order: a return that did both at once, or a second purchase, would
  // show up here or in the types below.
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_EQ(picks[0]["type"], "unlock");
  EXPECT_EQ(picks[0]["name"], "PIG");
  EXPECT_EQ(picks[0]["price"], 250);
  EXPECT_EQ(picks[1]["type"], "select");
  EXPECT_EQ(picks[1]["index"], 1);
  EXPECT_EQ(lines.front().j["character"], 0);
  EXPECT_EQ(lines.back().j["character"], 1);
  EXPECT_EQ(lines.back().j["coins"], 50);
  EXPECT_EQ(lines.back().j["state"], "Playing");
}

TEST(PlatformProgram, EscapeInTheCharacterViewGoesBackWithNoPromptLeftBehind) {
  const std::string input = Click(0.2, "ShowCharacterSelectionScene") + Key(0.6, "escape");
  const std::string trace = Scratch() + "escape.jsonl";
  fs::remove_all(Scratch() + "escape_data");
  const Result r = RunGame({"--headless", "--seconds", "1.2", "--seed", "5", "--trace", trace, "--input",
                            Write("escape_in.jsonl", input), "--data-dir", Scratch() + "escape_data"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto lines = Trace(trace);
  auto shows = [](const json& l, const char* name) {
    for (const json& n : l["ui"])
      if (n == name) return true;
    return false;
  };
  EXPECT_TRUE(shows(lines[30].j, "characterSelectionUI"));
  EXPECT_FALSE(shows(lines.back().j, "characterSelectionUI"));
  EXPECT_TRUE(shows(lines.back().j, "playBtn"));
  // One escape must do one thing: leave the character view, without also raising the quit prompt
  // on the screen behind it.
  EXPECT_FALSE(shows(lines.back().j, "sureToQuit"));
}

TEST(PlatformOptions, ParseAndRefuseWhatTheyShould) {
  auto parse = [](std::vector<const char*> args, RunOptions& o, std::string& err) {
    // The parser takes main's argc and argv, where the first entry is the program's name, so one
    // is put in front of the options.
    args.insert(args.begin(), "stompede");
    return ParseRunOptions(int(args.size()), args.data(), o, err);
  };
  RunOptions o;
  std::string err;
  ASSERT_TRUE(parse({"--ads", "slow", "--analytics", "a.jsonl", "--analytics-fail", "update-required"}, o, err)) << err;
  EXPECT_EQ(o.ads, "slow");
  EXPECT_EQ(o.analyticsFile, "a.jsonl");
  EXPECT_EQ(o.analyticsFail, "update-required");
  struct Case {
    std::vector<const char*> args;
    // Part of the expected message, searched for anywhere in the error, so the text around it may
    // change freely.
    const char* says;
  } cases[] = {
      {{"--ads", "sometimes"}, "--ads must be fill, nofill, slow or fail"},
      {{"--ads"}, "--ads needs a value"},
      {{"--analytics", ""}, "--analytics needs a file name"},
      {{"--analytics-fail", "available"}, "--analytics-fail must be"},
      {{"--replay", "r.jsonl", "--ads", "nofill"}, "--ads does not go with --replay"},
  };
  for (const Case& c : cases) {
    // Fresh options and a fresh error for each case, so nothing left by one refusal can help the
    // next to pass.
    RunOptions x;
    std::string e;
    EXPECT_FALSE(parse(c.args, x, e)) << c.says;
    EXPECT_NE(e.find(c.says), std::string::npos) << e;
  }
}

}  // namespace
