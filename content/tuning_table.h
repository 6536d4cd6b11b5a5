#pragma once
// A tuning section bound to the fields of one kind of object: each row is a key with
// its rule and the field it sets (none: the scene reads the key itself). The one table
// declares the section, whose defaults are the shipped file's values, and applies it.
//
//   const TuningTable<CarController> kTraffic("traffic", {
//       {Tuning::Float("pushForce").Between(0, 10000), &CarController::pushForce},
//   });
//   kTraffic.Apply(*car);
//
// A section that sets several kinds of object has a table for each, naming the
// function that declares the whole section (RegisterShippedSection with every
// table's Keys()); a key may be bound by more than one of them.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "content/shipped_tuning.h"
#include "engine/math/math.h"
#include "game/tuning.h"

template <class T>
class TuningTable {
 public:
  using Field = std::variant<std::monostate, int T::*, float T::*, bool T::*, eng::vec3 T::*>;
  struct Row {
    TuningKey key;
    Field field;
  };

  TuningTable(std::string section, std::vector<Row> rows, void (*registerSection)() = nullptr)
      : section_(std::move(section)), rows_(std::move(rows)), registerSection_(registerSection) {}

  const std::string& Section() const { return section_; }
  const std::vector<Row>& Rows() const { return rows_; }

  std::vector<TuningKey> Keys() const {
    std::vector<TuningKey> keys;
    keys.reserve(rows_.size());
    for (const Row& row : rows_) keys.push_back(row.key);
    return keys;
  }
  void Register() const {
    if (registerSection_) registerSection_();
    else RegisterShippedSection(section_, Keys());
  }

  // Sets every bound field from the loaded section (declaring it first if need be).
  void Apply(T& object) const {
    if (!Tuning::IsRegistered(section_)) Register();
    const TuningSection& t = Tuning::Section(section_);
    for (const Row& row : rows_) {
      const std::string& k = row.key.Name();
      if (auto* f = std::get_if<int T::*>(&row.field)) object.*(*f) = t.Int(k);
      else if (auto* f = std::get_if<float T::*>(&row.field)) object.*(*f) = t.Float(k);
      else if (auto* f = std::get_if<bool T::*>(&row.field)) object.*(*f) = t.Bool(k);
      else if (auto* f = std::get_if<eng::vec3 T::*>(&row.field)) object.*(*f) = t.Vec3(k);
    }
  }

  // The row's field as numbers (a flag as 0 or 1; empty for a row without a field), and
  // the loaded section's value for it the same way: for the tests that hold each row to
  // its own field.
  static std::vector<double> FieldValue(const T& object, const Row& row) {
    if (auto* f = std::get_if<int T::*>(&row.field)) return {double(object.*(*f))};
    if (auto* f = std::get_if<float T::*>(&row.field)) return {double(object.*(*f))};
    if (auto* f = std::get_if<bool T::*>(&row.field)) return {object.*(*f) ? 1.0 : 0.0};
    if (auto* f = std::get_if<eng::vec3 T::*>(&row.field)) {
      const eng::vec3 v = object.*(*f);
      return {double(v.x), double(v.y), double(v.z)};
    }
    return {};
  }
  std::vector<double> LoadedValue(const Row& row) const {
    const TuningSection& t = Tuning::Section(section_);
    const std::string& k = row.key.Name();
    if (std::holds_alternative<int T::*>(row.field)) return {double(t.Int(k))};
    if (std::holds_alternative<float T::*>(row.field)) return {double(t.Float(k))};
    if (std::holds_alternative<bool T::*>(row.field)) return {t.Bool(k) ? 1.0 : 0.0};
    if (std::holds_alternative<eng::vec3 T::*>(row.field)) {
      const eng::vec3 v = t.Vec3(k);
      return {double(v.x), double(v.y), double(v.z)};
    }
    return {};
  }

 private:
  std::string section_;
  std::vector<Row> rows_;
  void (*registerSection_)();
};
