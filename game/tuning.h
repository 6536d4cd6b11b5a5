#pragma once
// Tuning values: speeds, chances, distances. They live in one JSON data file
// (content/tuning.json) that a designer edits without a rebuild, one object per
// section:
//
//   { "game": { "carFrequency": 0.35, "gravity": [0, -40, 0] }, "player": { ... } }
//
// Every subsystem declares its section once, with each key and its rule, before the
// file is read (content/tuning_schema.cpp calls every declaration). The game's defaults
// are the shipped file's own values, built into the program, so a number is written in
// one place only:
//
//   Tuning::RegisterWithDefaults("player", {
//       Tuning::Float("timeToReachMaxSpeed").Above(0),
//       Tuning::Float("nitroCoefficient").NonZero(),
//       Tuning::Int("lanes").AtLeast(1),
//       Tuning::Text("season").OneOf({"summer", "snowy"}),
//   }, shippedText, "content/tuning.json (built in)");
//
// A section of its own (a tool's, a test's) may instead give each key its default:
// Tuning::Register("probe", {Tuning::Float("jumpChance", 0.5f).Between(0, 1)}).
//
// and reads them when it builds its scene objects:
//
//   const TuningSection& t = Tuning::Section("player");
//   player->timeToReachMaxSpeed = t.Float("timeToReachMaxSpeed");
//
// A key left out of the file keeps its default. Loading checks the whole file: an
// unreadable file, a syntax error (with its line and column), an unknown section or
// key, a value of the wrong type or outside its rule is an error naming the file, the
// key and the rule, and the values loaded before stay as they were. Number, vector and
// colour values are floats in the game: a rule holds for the float a value becomes,
// and every number key carries a range that plays, which its message states.
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

// One row of a rows key: each field's numbers in declaration order (one for a number
// field, 1..n for a list field).
struct TuningRow {
  std::vector<std::vector<double>> fields;
  float Number(size_t field) const { return fields[field].empty() ? 0.0f : float(fields[field][0]); }
  const std::vector<double>& List(size_t field) const { return fields[field]; }
};

class TuningKey {
 public:
  enum class Kind { Number, Integer, Bool, Vec3, Color, Text, Rows };

  // Rules; a key may carry several.
  TuningKey& Between(double lo, double hi);  // lo <= v <= hi
  TuningKey& Above(double lo);               // v > lo
  TuningKey& AtLeast(double lo);             // v >= lo
  TuningKey& AtMost(double hi);              // v <= hi
  TuningKey& NonZero();                      // v != 0
  TuningKey& OneOf(std::initializer_list<const char*> words);  // text keys
  TuningKey& Count(int lo, int hi);                            // rows keys: lo..hi rows

  const std::string& Name() const { return name_; }
  Kind GetKind() const { return kind_; }
  // Empty when `v` passes every rule, else the rule it breaks ("must be within [0, 1]").
  std::string Check(double v) const;
  std::string CheckText(const std::string& v) const;
  std::string Describe() const;
  // Both ends of the range set (a number key whose every value plays).
  bool Bounded() const { return hasMin_ && hasMax_; }
  // A rows key's fields, the most numbers of a list field (0: one number), the rows.
  const std::vector<TuningKey>& Fields() const { return fields_; }
  int ListMax() const { return listMax_; }
  int MinRows() const { return minRows_; }
  int MaxRows() const { return maxRows_; }
  // Declared with a default of its own (false: the defaults' text gives it).
  bool HasOwnDefault() const { return ownDefault_; }

 private:
  friend class Tuning;
  friend class TuningSection;
  std::string name_;
  Kind kind_ = Kind::Number;
  double number_[4] = {0, 0, 0, 0};  // default: number, vec3 or colour
  std::string text_;
  bool ownDefault_ = true;
  bool hasMin_ = false, minOpen_ = false, hasMax_ = false, nonZero_ = false;
  double min_ = 0, max_ = 0;
  std::vector<std::string> words_;
  // Rows keys: the fields (number keys; a list field holds up to listMax_ numbers) and
  // the number of rows.
  std::vector<TuningKey> fields_;
  int listMax_ = 0;  // 0: a single number
  int minRows_ = 0, maxRows_ = 0;
  std::vector<TuningRow> rows_;
};

// The values of one section, after loading (defaults where the file says nothing).
class TuningSection {
 public:
  float Float(std::string_view key) const;
  int Int(std::string_view key) const;
  bool Bool(std::string_view key) const;
  eng::vec3 Vec3(std::string_view key) const;
  eng::vec4 Color(std::string_view key) const;
  const std::string& Text(std::string_view key) const;
  const std::vector<TuningRow>& Rows(std::string_view key) const;
  bool Has(std::string_view key) const;
  const TuningKey* KeyNamed(std::string_view key) const;  // nullptr when not declared
  std::vector<const TuningKey*> Keys() const;

 private:
  friend class Tuning;
  struct Value {
    TuningKey key;
    double number[4] = {0, 0, 0, 0};
    std::string text;
    std::vector<TuningRow> rows;
  };
  const Value* Find(std::string_view key, TuningKey::Kind kind) const;
  std::string name_;
  std::vector<Value> values_;
};

class Tuning {
 public:
  static TuningKey Float(std::string name, float def);
  static TuningKey Int(std::string name, int def);
  static TuningKey Bool(std::string name, bool def);
  static TuningKey Vec3(std::string name, eng::vec3 def);
  static TuningKey Color(std::string name, eng::vec4 def);
  static TuningKey Text(std::string name, std::string def);
  // A list of rows with named fields, each a number or a list of numbers, as
  //   "formation": [{"behind": 20, "xs": [-8, -4, 0]}, {"behind": 0, "xs": [2]}]
  // declared by Rows("formation", {Float("behind").Between(0, 100),
  //                                List("xs", 5).Between(-12, 12)}).Count(1, 8).
  // Every row gives every field. It has no default of its own.
  static TuningKey Rows(std::string name, std::vector<TuningKey> fields);
  // A row's field of 1 to `maxCount` numbers.
  static TuningKey List(std::string name, int maxCount);
  // The same kinds without a default: for RegisterWithDefaults.
  static TuningKey Float(std::string name);
  static TuningKey Int(std::string name);
  static TuningKey Bool(std::string name);
  static TuningKey Vec3(std::string name);
  static TuningKey Color(std::string name);
  static TuningKey Text(std::string name);

  // Declares a section; its values start at the defaults. Declaring it again keeps
  // the values already loaded for keys of the same name and type.
  static void Register(const std::string& section, std::vector<TuningKey> keys);
  // Declares a section whose defaults are its values in `defaults`, the text of a tuning
  // file (`source` names it): that section there must give every key, within its rule,
  // and no other; a key may carry no default of its own. Returns "" or the first fault,
  // naming the source, the key and the rule; the section is declared either way (a key
  // without a default reads 0 then).
  static std::string RegisterWithDefaults(const std::string& section, std::vector<TuningKey> keys,
                                          std::string_view defaults, const std::string& source);
  static bool IsRegistered(std::string_view section);

  // Reads and checks a file; on success every section takes the file's values (and
  // the defaults for keys the file leaves out). On failure nothing changes and
  // `error` holds one line naming the file, the key and the rule.
  static bool Load(const std::string& path, std::string& error);
  // Far beyond any tuning file: a bigger one is refused unread.
  static constexpr size_t kMaxFileBytes = size_t(1) << 20;
  // The same for text already in memory; `source` names it in messages.
  static bool LoadText(std::string_view text, const std::string& source, std::string& error);
  // Back to the defaults of every registered section.
  static void ResetToDefaults();
  // Every section with its current values (keys in declaration order) as the file's text:
  // a complete tuning file to start editing from.
  static std::string ToJson();
  // Path of the last file loaded successfully (empty when none).
  static const std::string& LoadedPath();

  // A section that was never registered reads as empty (every key reads 0 and is
  // reported once in the log).
  static const TuningSection& Section(std::string_view section);
  // Names of the registered sections.
  static std::vector<std::string> SectionNames();

 private:
  static std::map<std::string, TuningSection, std::less<>>& Sections();
};
