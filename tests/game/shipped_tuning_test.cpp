// The shipped tuning file is the one place a tuned number is written: every key's
// default is its value there, every table row sets its own field from its own key,
// and a shipped file that misses a key, or a key that brings its own default, is a
// fault found at start-up.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "content/crowd_content.h"
#include "content/game_tuning.h"
#include "content/player_content.h"
#include "content/services_content.h"
#include "content/shipped_tuning.h"
#include "content/traffic_content.h"
#include "content/tuning_schema.h"
#include "crowd/char_controller.h"
#include "engine/app/read_file.h"
#include "game/game_manager.h"
#include "engine/render/camera.h"
#include "game/chase_camera.h"
#include "game/tuning.h"
#include "player/bender_camera.h"
#include "player/camera_controller.h"
#include "player/player_controller.h"
#include "services/coins/coin_manager.h"
#include "services/reward/daily_reward_controller.h"
#include "services/sound/sound_manager.h"
#include "traffic/car_controller.h"

using nlohmann::json;

namespace {

// Compares the shipped tuning file with the built-in text, the registered schema and the objects
// the tables fill, then exercises the reader on small probe sections. The helpers parse the file
// as JSON, nudge a value within its key's rule and compare two documents recursively. Tuning
// values are shared by the whole process, so the fixture registers the schema before use and
// returns to defaults around each of its tests. The probe tests need no fixture, since they
// declare their own sections.
std::string ShippedFile() {
  std::string text, why;
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
  // stand in a function that returns a string.
  EXPECT_TRUE(eng::ReadWholeFile("content/tuning.json", text, why, Tuning::kMaxFileBytes)) << why;
  return text;
}

// The same values as the game reads them: numbers as floats, whatever their spelling.
void ExpectSameValues(const json& got, const json& want, const std::string& at) {
  // The expected side picks the branch, and the type of the other side is asserted before it is
  // read. A fatal failure leaves only this call, so after one bad member the caller goes on to the
  // next and one run can report several.
  if (want.is_number()) {
    ASSERT_TRUE(got.is_number()) << at;
    // Narrowing both sides lets 0.1 in the file match a default written out as 0.10000000149, and
    // 3 match 3.0.
    EXPECT_EQ(got.get<float>(), want.get<float>()) << at;
  } else if (want.is_array()) {
    ASSERT_TRUE(got.is_array()) << at;
    // Equal sizes are asserted first because the loop indexes both arrays by the expected size.
    ASSERT_EQ(got.size(), want.size()) << at;
    for (size_t i = 0; i < want.size(); ++i) ExpectSameValues(got[i], want[i], at + "[" + std::to_string(i) + "]");
  } else if (want.is_object()) {
    ASSERT_TRUE(got.is_object()) << at;
    for (const auto& [k, v] : want.items()) {
      // Must be fatal: at() on a const object throws for an absent key.
      ASSERT_TRUE(got.contains(k)) << at << "." << k << " is in the shipped file but not declared";
      ExpectSameValues(got.at(k), v, at + "." + k);
    }
    // The first loop sees only the keys of the file; this one goes the other way and finds extra
    // declared keys.
    for (const auto& [k, v] : got.items())
      EXPECT_TRUE(want.contains(k)) << at << "." << k << " is declared but the shipped file does not give it";
  } else {
    EXPECT_EQ(got, want) << at;
  }
}

class ShippedTuningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTuningSchema();
    Tuning::ResetToDefaults();
  }
  // Without this, the values moved by a test would still be in use for later tests in the same
  // process.
  void TearDown() override { Tuning::ResetToDefaults(); }
};

TEST_F(ShippedTuningTest, TheBuiltInTextIsTheFileAndEveryDefaultIsItsValue) {
  EXPECT_EQ(ShippedTuningFault(), "");
  EXPECT_EQ(std::string(ShippedTuningText()), ShippedFile()) << "the build holds an older copy of the file";
  // No file loaded: what every section reads is what the file says, key for key.
  ExpectSameValues(json::parse(Tuning::ToJson()), json::parse(ShippedFile(), nullptr, true, true), "tuning");
}

// A value for `key` other than `was` that its rule lets through.
json Moved(const TuningKey& key, const json& was) {
  using Kind = TuningKey::Kind;
  // Takes the first step that changes the value and passes the rule. For 0.3 within [0, 1], the
  // results 1.3, -0.7, 2.3 and -1.7 are refused and 0.8 is taken. For an integer the steps are
  // rounded, so 0.5 becomes 1 and 0.01 becomes 0, which is skipped as no change.
  auto move = [&](double v) {
    for (double step : {1.0, -1.0, 2.0, -2.0, 0.5, -0.5, 0.01, -0.01}) {
      const double to = key.GetKind() == Kind::Integer ? v + std::round(step) : v + step;
      // The rule is asked about the number after rounding to float, which near a bound can differ
      // from the double.
      if (to != v && key.Check(double(float(to))).empty()) return to;
    }
    ADD_FAILURE() << key.Name() << ": no other value passes its rule";
    return v;
  };
  switch (key.GetKind()) {
    case Kind::Bool: return !was.get<bool>();
    case Kind::Number:
    case Kind::Integer: return move(was.get<double>());
    // Each component moves on its own, so all three differ from the shipped vector.
    case Kind::Vec3: return json::array({move(was[0].get<double>()), move(was[1].get<double>()), move(was[2].get<double>())});
    // Other kinds come back unchanged.
    default: return was;
  }
}

// Every row of the table, given a value off the shipped one, lands in its own field
// (a row bound to the wrong field, or a field left at what its header says, shows).
template <class T>
void ExpectEveryRowSetsItsField(const TuningTable<T>& table) {
  SCOPED_TRACE(table.Section());
  // The last two arguments keep parse exceptions on and let the file hold comments.
  const json shipped = json::parse(ShippedFile(), nullptr, true, true).at(table.Section());
  // Starts from the type's own initial values, so only Apply below can bring in the moved ones.
  T object;
  json moved = json::object();
  // An empty FieldValue marks a row with no field in T; such a row is left out of the loaded text.
  for (const auto& row : table.Rows())
    if (!TuningTable<T>::FieldValue(object, row).empty())
      moved[row.key.Name()] = Moved(row.key, shipped.at(row.key.Name()));
  std::string error;
  // The nested braces build an object with one member, the section name mapped to the moved
  // values.
  ASSERT_TRUE(Tuning::LoadText(json{{table.Section(), moved}}.dump(), "moved.json", error)) << error;
  table.Apply(object);
  int bound = 0;
  for (const auto& row : table.Rows()) {
    const std::vector<double> field = TuningTable<T>::FieldValue(object, row);
    if (field.empty()) continue;  // read by the scene itself
    ++bound;
    EXPECT_EQ(field, table.LoadedValue(row)) << row.key.Name();
    // Shows that the value compared above is off the shipped one. A single number is compared bare
    // and a longer field as an array, the shapes used in the file; a one-element array would
    // differ by shape alone.
    EXPECT_NE(json(field.size() == 1 ? json(field[0]) : json(field)), shipped.at(row.key.Name())) << row.key.Name();
  }
  // A table whose rows were all skipped would otherwise pass without checking anything.
  EXPECT_GT(bound, 0);
}

TEST_F(ShippedTuningTest, EveryTableRowSetsItsOwnField) {
  // A fatal failure inside the helper ends only that table's check, and the following tables still
  // run.
  ExpectEveryRowSetsItsField(GameTuning());
  ExpectEveryRowSetsItsField(RoadTuning());
  ExpectEveryRowSetsItsField(PlayerTuning());
  ExpectEveryRowSetsItsField(TrafficTuning());
  ExpectEveryRowSetsItsField(CrowdTuning());
  ExpectEveryRowSetsItsField(CameraTuning());
  ExpectEveryRowSetsItsField(FollowTuning());
  ExpectEveryRowSetsItsField(ChaseTuning());
  ExpectEveryRowSetsItsField(BendTuning());
  ExpectEveryRowSetsItsField(CoinTuning());
  ExpectEveryRowSetsItsField(SoundTuning());
  ExpectEveryRowSetsItsField(RewardTuning());
}

TEST(ShippedDefaultsTest, AShippedSectionMustGiveEveryKeyWithinItsRuleAndNothingElse) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<TuningKey> keys;
    const char* error;  // "" when it must pass
  };
  const Case cases[] = {
      {"complete", R"({"probe": {"speed": 2.5, "on": true}})",
       {Tuning::Float("speed").Between(0, 10), Tuning::Bool("on")}, ""},
      {"a key missing", R"({"probe": {"speed": 2.5}})", {Tuning::Float("speed").Between(0, 10), Tuning::Bool("on")},
       "shipped.json: probe.on: is missing (it has no other default)"},
      {"a second default", R"({"probe": {"speed": 2.5}})", {Tuning::Float("speed", 3).Between(0, 10)},
       "shipped.json: probe.speed: declares a default of its own; shipped.json holds it"},
      {"outside its rule", R"({"probe": {"speed": 12}})", {Tuning::Float("speed").Between(0, 10)},
       "shipped.json: probe.speed = 12: must be within [0, 10]"},
      {"a key nobody reads", R"({"probe": {"speed": 2.5, "sped": 1}})", {Tuning::Float("speed").Between(0, 10)},
       "shipped.json: probe.sped: unknown key"},
      {"no section", R"({"other": {}})", {Tuning::Float("speed").Between(0, 10)},
       "shipped.json: probe: the section is missing"},
      {"broken text", R"({"probe": {"speed": 2.5,}})", {Tuning::Float("speed").Between(0, 10)}, "shipped.json: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case declares the same section name again, so registration has to judge each text
    // afresh, even after the first case has succeeded.
    const std::string error = Tuning::RegisterWithDefaults("probe", c.keys, c.text, "shipped.json");
    if (std::string(c.error).empty()) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(Tuning::Section("probe").Float("speed"), 2.5f);
      // A file that leaves the key out keeps the shipped value.
      std::string loadError;
      ASSERT_TRUE(Tuning::LoadText(R"({"probe": {"on": false}})", "user.json", loadError)) << loadError;
      EXPECT_EQ(Tuning::Section("probe").Float("speed"), 2.5f);
      EXPECT_FALSE(Tuning::Section("probe").Bool("on"));
    } else {
      // rfind with position 0 returns 0 only when the error starts with the expected text. The
      // broken-text case therefore fixes just the file name and leaves the parser's own wording
      // open.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
}

}  // namespace

namespace {

// Rows with named fields: read in full or refused whole with the row and field named.
TEST(TuningRowsTest, RowsAreReadWithTheirFieldsOrRefusedNamingTheRow) {
  const char* shipped = R"({"rowprobe": {"rows": [{"behind": 20, "xs": [-8, 0, 8]}, {"behind": 0, "xs": [2]}]}})";
  ASSERT_EQ(Tuning::RegisterWithDefaults("rowprobe",
                                         {Tuning::Rows("rows", {Tuning::Float("behind").Between(0, 100),
                                                                Tuning::List("xs", 3).Between(-10, 10)})
                                              .Count(1, 3)},
                                         shipped, "shipped.json"),
            "");
  // Fields are addressed by their declared order, 0 for behind and 1 for xs. This reference is
  // used only before the loads below; later checks fetch the rows again.
  const std::vector<TuningRow>& rows = Tuning::Section("rowprobe").Rows("rows");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Number(0), 20.0f);
  EXPECT_EQ(rows[0].List(1), (std::vector<double>{-8, 0, 8}));
  EXPECT_EQ(rows[1].List(1), (std::vector<double>{2}));

  struct Case {
    const char* text;
    const char* error;
  };
  // Row numbers in the messages count from 0, so a fault in the second row is reported as [1]. An
  // empty list and a list of four break the same count rule and give the same message. A row with
  // ys in place of xs is reported for the missing field, not the unknown one.
  const Case cases[] = {
      {R"({"rowprobe": {"rows": []}})", "bad.json: rowprobe.rows must be a list of 1 to 3 rows {behind, xs}"},
      {R"({"rowprobe": {"rows": [{"behind": 1, "xs": [1]}, {"behind": 1, "xs": [1]}, {"behind": 1, "xs": [1]},
                                 {"behind": 1, "xs": [1]}]}})",
       "bad.json: rowprobe.rows must be a list of 1 to 3 rows {behind, xs}"},
      {R"({"rowprobe": {"rows": [{"behind": 1, "xs": [1]}, {"behind": 1}]}})", "bad.json: rowprobe.rows [1] must give xs"},
      {R"({"rowprobe": {"rows": [{"behind": 1, "xs": [1]}, 3]}})",
       "bad.json: rowprobe.rows [1] must be a row {behind, xs}"},
      {R"({"rowprobe": {"rows": [{"behind": 1, "xs": [1], "zs": 2}]}})",
       "bad.json: rowprobe.rows [0] holds a field that is not {behind, xs}"},
      {R"({"rowprobe": {"rows": [{"behind": 1, "ys": [1]}]}})", "bad.json: rowprobe.rows [0] must give xs"},
      {R"({"rowprobe": {"rows": [{"behind": 1, "xs": [1, 2, 3, 4]}]}})",
       "bad.json: rowprobe.rows [0].xs must be a list of 1 to 3 numbers"},
      {R"({"rowprobe": {"rows": [{"behind": 1, "xs": [1, "2"]}]}})",
       "bad.json: rowprobe.rows [0].xs must be a list of numbers"},
      {R"({"rowprobe": {"rows": [{"behind": -1, "xs": [1]}]}})",
       "bad.json: rowprobe.rows [0].behind = -1: must be within [0, 100]"},
      {R"({"rowprobe": {"rows": [{"behind": 1, "xs": [11]}]}})",
       "bad.json: rowprobe.rows [0].xs = 11: must be within [-10, 10]"},
      {R"({"rowprobe": {"rows": [{"behind": [1], "xs": [1]}]}})", "bad.json: rowprobe.rows [0].behind must be a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(Tuning::LoadText(c.text, "bad.json", error));
    EXPECT_EQ(error, c.error);
    // Holds even where the first row of the refused text is good: rows are not taken one by one as
    // they are read.
    EXPECT_EQ(Tuning::Section("rowprobe").Rows("rows").size(), 2u);  // the values in use stay
  }
  // Written out, the rows read back the same.
  std::string error;
  // One row replaces the two defaults instead of merging with them. 0.25 and -1.5 are exact in
  // binary, so the equality checks below need no tolerance.
  ASSERT_TRUE(Tuning::LoadText(R"({"rowprobe": {"rows": [{"behind": 0.25, "xs": [-1.5]}]}})", "t.json", error))
      << error;
  const std::string text = Tuning::ToJson();
  // Going back to the two default rows first proves that the single row found afterwards came from
  // the written text and was not left over from the earlier load.
  Tuning::ResetToDefaults();
  EXPECT_EQ(Tuning::Section("rowprobe").Rows("rows").size(), 2u);
  ASSERT_TRUE(Tuning::LoadText(text, "written.json", error)) << error;
  ASSERT_EQ(Tuning::Section("rowprobe").Rows("rows").size(), 1u);
  EXPECT_EQ(Tuning::Section("rowprobe").Rows("rows")[0].Number(0), 0.25f);
  EXPECT_EQ(Tuning::Section("rowprobe").Rows("rows")[0].List(1), (std::vector<double>{-1.5}));
}

}  // namespace
