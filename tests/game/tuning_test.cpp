// The tuning file: the shipped one loads, and every kind of broken file stops with a
// message naming the file, the key and the rule, leaving the values as they were.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "content/tuning_schema.h"
#include "engine/app/read_file.h"
#include "game/game_manager.h"
#include "game/tuning.h"
#include "tests/support/files.h"

namespace {

// Tuning is reached through static calls, so its values outlive one test. The reset at both ends
// lets a test start from the defaults whatever ran before it, and leaves nothing loaded for the
// next suite in the same program.
class TuningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTuningSchema();
    // Declaring the schema again keeps loaded values, as
    // DeclaringASectionAgainKeepsTheLoadedValues shows, so registration alone would not bring a
    // test back to the defaults. The reset does that, and it comes second so that the keys exist.
    Tuning::ResetToDefaults();
  }
  void TearDown() override { Tuning::ResetToDefaults(); }
};

// The path is relative, so the test must run from a directory that holds content/. The expected
// values are pinned to the shipped file: changing one of them there means changing it here too.
TEST_F(TuningTest, ShippedFileLoadsAndSetsTheGameSection) {
  std::string error;
  ASSERT_TRUE(Tuning::Load("content/tuning.json", error)) << error;
  const TuningSection& game = Tuning::Section("game");
  EXPECT_EQ(game.Int("targetFrameRate"), 30);
  EXPECT_EQ(game.Vec3("gravity"), eng::vec3(0, -40, 0));
  EXPECT_FLOAT_EQ(game.Float("turnTime"), 0.15f);
  EXPECT_EQ(game.Text("season"), "summer");
  EXPECT_EQ(Tuning::LoadedPath(), "content/tuning.json");
}

// The shipped file's value of a key, read from the file itself.
nlohmann::json Shipped(const std::string& section, const std::string& key) {
  std::string text, why;
  EXPECT_TRUE(eng::ReadWholeFile("content/tuning.json", text, why, Tuning::kMaxFileBytes)) << why;
  return nlohmann::json::parse(text, nullptr, true, true).at(section).at(key);
}

TEST_F(TuningTest, KeysLeftOutTakeTheShippedValues) {
  std::string error;
  ASSERT_TRUE(Tuning::LoadText(R"({ "game": { "carFrequency": 0.9 } })", "t.json", error)) << error;
  EXPECT_FLOAT_EQ(Tuning::Section("game").Float("carFrequency"), 0.9f);
  EXPECT_EQ(Tuning::Section("game").Int("initialPathNumber"), Shipped("game", "initialPathNumber").get<int>());
  // A later file that leaves the key out brings the shipped value back.
  ASSERT_TRUE(Tuning::LoadText(R"({ "game": {} })", "t.json", error)) << error;
  EXPECT_EQ(Tuning::Section("game").Float("carFrequency"), Shipped("game", "carFrequency").get<float>());
}

// Runs a table of broken texts through LoadText under the name "bad.json". A row covers one rule,
// and its message shows the form for that rule: file, then section and key, then the value where a
// range or a choice was missed.
TEST_F(TuningTest, BrokenFilesAreRefusedWithFileKeyAndRule) {
  struct Case {
    const char* what;
    const char* text;
    const char* message;  // the whole expected line
  };
  const Case cases[] = {
      {"syntax error with line", "{\n  \"game\": {\n    \"carFrequency\": 0.5,,\n  }\n}",
       "bad.json:3:25: syntax error while parsing object key"},
      {"not an object", "[1, 2]", "bad.json: the file must hold one object of sections"},
      {"unknown section", R"({ "gaem": {} })", "bad.json: gaem: unknown section"},
      {"unknown key", R"({ "game": { "carFrequncy": 0.5 } })", "bad.json: game.carFrequncy: unknown key"},
      {"frequency above 1", R"({ "game": { "carFrequency": 1.5 } })",
       "bad.json: game.carFrequency = 1.5: must be within [0, 1]"},
      {"frequency below 0", R"({ "game": { "goldFrequency": -0.1 } })",
       "bad.json: game.goldFrequency = -0.1: must be within [0, 1]"},
      {"ramp time of 0", R"({ "player": { "timeToReachMaxSpeed": 0 } })",
       "bad.json: player.timeToReachMaxSpeed = 0: must be within (0, 36000]"},
      {"negative ramp time", R"({ "player": { "timeToReachMaxSpeed": -3 } })",
       "bad.json: player.timeToReachMaxSpeed = -3: must be within (0, 36000]"},
      {"nitro coefficient of 0", R"({ "player": { "nitroCoefficient": 0 } })",
       "bad.json: player.nitroCoefficient = 0: must be within [0.1, 10]"},
      {"frame rate of 0", R"({ "game": { "targetFrameRate": 0 } })",
       "bad.json: game.targetFrameRate = 0: must not be 0"},
      {"text for a number", R"({ "game": { "turnTime": "fast" } })", "bad.json: game.turnTime must be a number"},
      {"fraction for a whole number", R"({ "game": { "initialPathNumber": 2.5 } })",
       "bad.json: game.initialPathNumber must be a whole number"},
      {"short vector", R"({ "game": { "gravity": [0, -40] } })",
       "bad.json: game.gravity must be an array of 3 numbers"},
      {"number for a flag", R"({ "game": { "cameraAlwaysfollowPlayer": 1 } })",
       "bad.json: game.cameraAlwaysfollowPlayer must be true or false"},
      {"unknown season", R"({ "game": { "season": "autumn" } })",
       "bad.json: game.season = \"autumn\": must be one of \"summer\", \"snowy\""},
      {"section not an object", R"({ "game": 3 })", "bad.json: game: must be an object of keys"},
      // Longer than a stored reward time can reach: the reward would read as always due.
      {"reward interval in hours past storage", R"({ "services": { "rewardIntervalHours": 300000000 } })",
       "bad.json: services.rewardIntervalHours = 300000000: must be within [0, 876000]"},
      {"reward interval in minutes past storage", R"({ "services": { "rewardIntervalMinutes": 2000000000 } })",
       "bad.json: services.rewardIntervalMinutes = 2000000000: must be within [0, 52560000]"},
  };
  for (const Case& c : cases) {
    // Puts the row's name into any failure below, since the rows share the same two checks.
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(Tuning::LoadText(c.text, "bad.json", error));
    // rfind with position 0 can match only at the start, so this is a prefix test: an error that
    // goes on after the expected words, such as with more detail from the parser, still passes.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

// Numbers the parser cannot hold, and numbers that pass as doubles but not as the
// floats the game uses: each is the same one-line error as any value outside its rule.
TEST_F(TuningTest, NumbersBeyondAFloatAreRefusedWithTheirRange) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The messages show numbers in two ways. 1e400 does not fit a double, whose largest value is
  // about 1.8e308, and is quoted as the file has it. 1e39 fits a double but not a float, which
  // ends near 3.4e38, and comes back printed as 1e+39. The rows also fix which error wins: an
  // unknown section, an unknown key or a wrong type is reported before the size of the number
  // matters.
  const Case cases[] = {
      {R"({ "game": { "turnTime": 1e400 } })", "bad.json: game.turnTime = 1e400: must be within (0, 5]"},
      {R"({ "game": { "turnTime": -1e400 } })", "bad.json: game.turnTime = -1e400: must be within (0, 5]"},
      {R"({ "game": { "gravity": [0, 1e999, 0] } })",
       "bad.json: game.gravity = 1e999: every component must be within [-1000, 1000]"},
      {R"({ "services": { "initialCoins": 1e400 } })",
       "bad.json: services.initialCoins = 1e400: must be within [0, 1000000000]"},
      {R"({ "game": { "nosuchkey": 1e400 } })", "bad.json: game.nosuchkey: unknown key"},
      {R"({ "nosuchsection": { "a": 1e400 } })", "bad.json: nosuchsection: unknown section"},
      {R"({ "game": 1e400 })", "bad.json: game: must be an object of keys"},
      {R"({ "game": { "season": 1e400 } })", "bad.json: game.season must be a string"},
      {R"({ "player": { "minSpeed": 1e39 } })", "bad.json: player.minSpeed = 1e+39: must be within [0, 200]"},
      {R"({ "player": { "maxSpeed": 1e39 } })", "bad.json: player.maxSpeed = 1e+39: must be within [0, 200]"},
      {R"({ "player": { "nitroCoefficient": 1e39 } })",
       "bad.json: player.nitroCoefficient = 1e+39: must be within [0.1, 10]"},
      {R"({ "player": { "nitroCoefficient": 1e-300 } })",
       "bad.json: player.nitroCoefficient = 1e-300: must be within [0.1, 10]"},
      // 1e-300 is above 0 as a double and exactly 0 as a float.
      {R"({ "player": { "timeToReachMaxSpeed": 1e-300 } })",
       "bad.json: player.timeToReachMaxSpeed = 1e-300: must be within (0, 36000]"},
      {R"({ "player": { "mass": 1e-300 } })", "bad.json: player.mass = 1e-300: must be within [0.01, 1000]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    // A good load goes before each refusal, so the last check of the round has a known value in
    // use to compare with.
    ASSERT_TRUE(Tuning::LoadText(R"({ "game": { "turnTime": 0.25 } })", "good.json", error)) << error;
    EXPECT_FALSE(Tuning::LoadText(c.text, "bad.json", error));
    // The whole line must match here, not just its start as in the table above, so nothing may
    // follow the range.
    EXPECT_EQ(error, c.message);
    EXPECT_FLOAT_EQ(Tuning::Section("game").Float("turnTime"), 0.25f);  // the values in use stay
  }
}

// A key without a range on both sides lets a value through that wrecks play (a speed
// of 1e38 makes the score NaN); every number the game reads must carry one.
TEST_F(TuningTest, EveryNumberKeyHasARangeThatPlays) {
  // Walks the sections and keys that are registered, not a list kept here, so a number key added
  // to the schema later is checked without touching this test.
  for (const std::string& name : Tuning::SectionNames())
    for (const TuningKey* key : Tuning::Section(name).Keys()) {
      using Kind = TuningKey::Kind;
      // Flags and texts have no lowest or highest value and are passed over. A vector counts as a
      // number because its range applies to its components.
      if (key->GetKind() == Kind::Number || key->GetKind() == Kind::Integer || key->GetKind() == Kind::Vec3) {
        EXPECT_TRUE(key->Bounded()) << name << "." << key->Name() << " needs a lowest and a highest value";
      }
    }
}

// User text in a message is a short excerpt, however long the text in the file.
TEST_F(TuningTest, MessagesQuoteOnlyAnExcerptOfTheFile) {
  // 1 << 22 is 4194304 characters, far more than any message may hold.
  const std::string huge(1 << 22, 'k');
  // Each text puts the long run where a different message would quote it: a section name, a key, a
  // string value, a string cut short, a broken number. The last is a well-formed number, 1
  // followed by 4194304 zeros and e400, so it gets past the syntax and has to be refused for its
  // size.
  const std::string texts[] = {
      "{ \"" + huge + "\": {} }",
      "{ \"game\": { \"" + huge + "\": 1 } }",
      "{ \"game\": { \"season\": \"" + huge + "\" } }",
      "{ \"game\": { \"season\": \"" + huge,         // unterminated string
      "{ \"game\": { \"turnTime\": 1" + huge + " } }",  // a number running into junk
      "{ \"game\": { \"turnTime\": 1" + std::string(1 << 22, '0') + "e400 } }",
  };
  for (const std::string& text : texts) {
    std::string error;
    EXPECT_FALSE(Tuning::LoadText(text, "big.json", error));
    // The limit covers the file name and the rule as well as the excerpt. The printed part is cut
    // too, so a failure does not write megabytes to the log.
    EXPECT_LT(error.size(), 300u) << error.substr(0, 300);
    EXPECT_EQ(error.rfind("big.json", 0), 0u) << error.substr(0, 300);
  }
}

// Registration may run more than once, so a second declaration must not throw away what a file
// set. The loaded 0.75 differs from the default 0.5, which makes a lost value visible.
TEST_F(TuningTest, DeclaringASectionAgainKeepsTheLoadedValues) {
  std::string error;
  ASSERT_TRUE(Tuning::LoadText(R"({ "game": { "season": "snowy", "carFrequency": 0.75 } })", "t.json", error)) << error;
  RegisterTuningSchema();
  EXPECT_EQ(Tuning::Section("game").Text("season"), "snowy");
  EXPECT_FLOAT_EQ(Tuning::Section("game").Float("carFrequency"), 0.75f);
  // A key whose rule tightens past the loaded value falls back to its default.
  Tuning::Register("game", {Tuning::Float("carFrequency", 0.1f).Between(0, 0.5f)});
  // 0.75 lies above the new top of 0.5. It is not clamped to 0.5 but replaced by the default given
  // in the new declaration, 0.1.
  EXPECT_FLOAT_EQ(Tuning::Section("game").Float("carFrequency"), 0.1f);
  // Puts the usual game declaration back. The tightened rule sits in shared static state, and the
  // reset in TearDown is about values, not rules.
  RegisterGameTuning();
}

// Each key of the game section reaches its own field of the controller, of each kind.
TEST_F(TuningTest, TheGameSectionSetsTheControllersFields) {
  std::string error;
  ASSERT_TRUE(Tuning::LoadText(R"({ "game": { "targetFrameRate": 45, "gravity": [0, -20, 1], "turnTime": 0.3,
      "cameraAlwaysfollowPlayer": false, "initialDistanceFromChar": 44, "spawnDistanceGamePlay": 55,
      "BusFrequency": 0.125, "SpeedBoost": 9 } })",
                               "t.json", error))
      << error;
  GameManager gm;
  ApplyGameTuning(gm);
  EXPECT_EQ(gm.targetFrameRate, 45);
  EXPECT_EQ(gm.gravity, eng::vec3(0, -20, 1));
  EXPECT_FLOAT_EQ(gm.turnTime, 0.3f);
  EXPECT_FALSE(gm.cameraAlwaysfollowPlayer);
  EXPECT_FLOAT_EQ(gm.initialDistanceFromChar, 44);
  EXPECT_FLOAT_EQ(gm.spawnDistanceGamePlay, 55);
  EXPECT_FLOAT_EQ(gm.BusFrequency, 0.125f);
  EXPECT_FLOAT_EQ(gm.SpeedBoost, 9);
  // Keys the file leaves out set the shipped values.
  EXPECT_EQ(gm.carFrequency, Shipped("game", "carFrequency").get<float>());
  EXPECT_EQ(gm.initialPathNumber, Shipped("game", "initialPathNumber").get<int>());
}

TEST_F(TuningTest, ARefusedFileChangesNoValue) {
  std::string error;
  ASSERT_TRUE(Tuning::LoadText(R"({ "game": { "carFrequency": 0.25 } })", "good.json", error)) << error;
  // The good key comes before the bad one: neither may be taken.
  EXPECT_FALSE(Tuning::LoadText(R"({ "game": { "BusFrequency": 0.75, "carFrequency": 7 } })", "bad.json", error));
  EXPECT_FLOAT_EQ(Tuning::Section("game").Float("carFrequency"), 0.25f);
  EXPECT_EQ(Tuning::Section("game").Float("BusFrequency"), Shipped("game", "BusFrequency").get<float>());
}

TEST_F(TuningTest, MissingFileNamesThePath) {
  std::string error;
  EXPECT_FALSE(Tuning::Load("/nonexistent/tuning.json", error));
  EXPECT_EQ(error.rfind("/nonexistent/tuning.json: cannot open the tuning file", 0), 0u) << error;
  // Another test may have loaded the shipped file earlier, so an empty path also shows that its
  // name did not survive the reset and the failed load.
  EXPECT_TRUE(Tuning::LoadedPath().empty());
}

TEST_F(TuningTest, FileOnDiskWithCommentsAndCrLfLoads) {
  const std::string path = test_support::ScratchDir("tuning") + "tuning_crlf.json";
  {
    std::ofstream out(path, std::ios::binary);
    out << "{\r\n  // designers leave notes\r\n  \"game\": { \"season\": \"snowy\" }\r\n}\r\n";
  }
  std::string error;
  EXPECT_TRUE(Tuning::Load(path, error)) << error;
  EXPECT_EQ(Tuning::Section("game").Text("season"), "snowy");
}

}  // namespace

namespace {

// One key of each kind goes through ToJson and back: a number, a vector, a text, a whole number
// and a flag.
TEST_F(TuningTest, WrittenValuesReadBackTheSame) {
  std::string error;
  ASSERT_TRUE(Tuning::LoadText(R"({ "game": { "carFrequency": 0.125, "gravity": [1, -2.5, 3], "season": "snowy",
                                   "initialPathNumber": 7, "cameraAlwaysfollowPlayer": false } })",
                               "t.json", error))
      << error;
  const std::string text = Tuning::ToJson();
  // Without this reset the old values would still be in place, and the checks would pass even if
  // the written text set nothing.
  Tuning::ResetToDefaults();
  ASSERT_TRUE(Tuning::LoadText(text, "written.json", error)) << error;
  const TuningSection& g = Tuning::Section("game");
  EXPECT_FLOAT_EQ(g.Float("carFrequency"), 0.125f);
  // Compared exactly, which works because 1, -2.5 and 3 have exact float values.
  EXPECT_EQ(g.Vec3("gravity"), eng::vec3(1, -2.5f, 3));
  EXPECT_EQ(g.Text("season"), "snowy");
  EXPECT_EQ(g.Int("initialPathNumber"), 7);
  EXPECT_FALSE(g.Bool("cameraAlwaysfollowPlayer"));
}

}  // namespace
