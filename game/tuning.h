#pragma once
// Tuning values: speeds, chances, distances. They live in one JSON data file
// (content/tuning.json) that a designer edits without a rebuild, one object per
// section:
//
//   { "game": { "carFrequency": 0.35, "gravity": [0, -40, 0] }, "player": { ... } }
//
// Every subsystem declares its section once, with each key, its default and its rule,
// before the file is read (content/tuning_schema.cpp calls every declaration):
//
//   Tuning::Register("player", {
//       Tuning::Float("timeToReachMaxSpeed", 60).Above(0),
//       Tuning::Float("nitroCoefficient", 1.5f).NonZero(),
//       Tuning::Float("jumpChance", 0.5f).Between(0, 1),
//       Tuning::Int("lanes", 5).AtLeast(1),
//       Tuning::Vec3("gravity", {0, -40, 0}),
//       Tuning::Text("season", "summer").OneOf({"summer", "snowy"}),
//   });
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

class TuningKey {
 public:
  enum class Kind { Number, Integer, Bool, Vec3, Color, Text };

  // Rules; a key may carry several.
  TuningKey& Between(double lo, double hi);  // lo <= v <= hi
  TuningKey& Above(double lo);               // v > lo
  TuningKey& AtLeast(double lo);             // v >= lo
  TuningKey& AtMost(double hi);              // v <= hi
  TuningKey& NonZero();                      // v != 0
  TuningKey& OneOf(std::initializer_list<const char*> words);  // text keys

  const std::string& Name() const { return name_; }
  Kind GetKind() const { return kind_; }
  // Empty when `v` passes every rule, else the rule it breaks ("must be within [0, 1]").
  std::string Check(double v) const;
  std::string CheckText(const std::string& v) const;
  std::string Describe() const;
  // Both ends of the range set (a number key whose every value plays).
  bool Bounded() const { return hasMin_ && hasMax_; }

 private:
  friend class Tuning;
  friend class TuningSection;
  std::string name_;
  Kind kind_ = Kind::Number;
  double number_[4] = {0, 0, 0, 0};  // default: number, vec3 or colour
  std::string text_;
  bool hasMin_ = false, minOpen_ = false, hasMax_ = false, nonZero_ = false;
  double min_ = 0, max_ = 0;
  std::vector<std::string> words_;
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
  bool Has(std::string_view key) const;
  const TuningKey* KeyNamed(std::string_view key) const;  // nullptr when not declared
  std::vector<const TuningKey*> Keys() const;

 private:
  friend class Tuning;
  struct Value {
    TuningKey key;
    double number[4] = {0, 0, 0, 0};
    std::string text;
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

  // Declares a section; its values start at the defaults. Declaring it again keeps
  // the values already loaded for keys of the same name and type.
  static void Register(const std::string& section, std::vector<TuningKey> keys);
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
