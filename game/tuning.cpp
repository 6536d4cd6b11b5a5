/*
 * Keeps named sections of typed, rule-checked values that start from defaults and can be
 * overridden by JSON text. Sections live in one map behind Sections() and must be declared before
 * loading, because LoadText refuses names the map does not hold. Load reads a file and passes it
 * to LoadText, which runs values through TakeValue into a copy of the map and installs the copy
 * only when everything passed. Game code reads through Section and its typed getters, which log a
 * wrong name and answer zero or empty. ToJson writes the map out in the same layout.
 */
#include "game/tuning.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/app/nesting.h"
#include "engine/app/excerpt.h"
#include "engine/app/log.h"
#include "engine/app/read_file.h"

using nlohmann::json;

namespace {

// Formats a number for messages. The 1e15 limit keeps the cast inside long long; larger and
// infinite values go through the stream, which prints six significant digits.
std::string Num(double v) {
  // Whole numbers as written: "52560000", not "5.256e+07".
  if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string((long long)v);
  std::ostringstream s;
  s << v;
  return s.str();
}

// Set by a successful Load and cleared by ResetToDefaults; LoadText on its own leaves it as it
// was.
std::string LoadedPathStore;

}  // namespace

// --- keys and rules ------------------------------------------------------------------

TuningKey& TuningKey::Between(double lo, double hi) {
  // Both ends are allowed, and AtLeast also undoes an earlier Above. The rule methods return the
  // key itself, so they can be chained in a declaration.
  AtLeast(lo);
  return AtMost(hi);
}
TuningKey& TuningKey::Above(double lo) {
  hasMin_ = true;
  minOpen_ = true;
  min_ = lo;
  return *this;
}
TuningKey& TuningKey::AtLeast(double lo) {
  hasMin_ = true;
  minOpen_ = false;
  min_ = lo;
  return *this;
}
TuningKey& TuningKey::AtMost(double hi) {
  hasMax_ = true;
  max_ = hi;
  return *this;
}
TuningKey& TuningKey::NonZero() {
  nonZero_ = true;
  return *this;
}
TuningKey& TuningKey::OneOf(std::initializer_list<const char*> words) {
  words_.assign(words.begin(), words.end());
  return *this;
}
TuningKey& TuningKey::Count(int lo, int hi) {
  minRows_ = lo;
  maxRows_ = hi;
  return *this;
}

// Returns the broken rule as text, or an empty string when v is accepted. Above(0) with AtMost(5)
// refuses 0 with "must be within (0, 5]"; the round bracket marks the end that is left out.
std::string TuningKey::Check(double v) const {
  const bool lowOk = !hasMin_ || (minOpen_ ? v > min_ : v >= min_);
  const bool highOk = !hasMax_ || v <= max_;
  if (!lowOk || !highOk) {
    if (hasMin_ && hasMax_)
      return "must be within " + std::string(minOpen_ ? "(" : "[") + Num(min_) + ", " + Num(max_) + "]";
    if (hasMin_) return std::string(minOpen_ ? "must be greater than " : "must be at least ") + Num(min_);
    return "must be at most " + Num(max_);
  }
  if (nonZero_ && v == 0) return "must not be 0";
  return {};
}

std::string TuningKey::CheckText(const std::string& v) const {
  if (words_.empty()) return {};
  for (const std::string& w : words_)
    if (w == v) return {};
  std::string rule = "must be one of";
  for (size_t i = 0; i < words_.size(); ++i) rule += (i ? ", \"" : " \"") + words_[i] + "\"";
  return rule;
}

std::string TuningKey::Describe() const {
  switch (kind_) {
    case Kind::Number: return "a number";
    case Kind::Integer: return "a whole number";
    case Kind::Bool: return "true or false";
    case Kind::Vec3: return "an array of 3 numbers";
    case Kind::Color: return "an array of 3 or 4 numbers within [0, 1]";
    case Kind::Text: return "a string";
    case Kind::Rows: {
      // Gives, for example, "a list of 1 to 4 rows {behind, xs}". TakeValue cuts the row's shape
      // out of this text at the first '{', so the wording before the field names must not contain
      // one.
      std::string d = "a list of " + Num(minRows_) + " to " + Num(maxRows_) + " rows {";
      for (size_t i = 0; i < fields_.size(); ++i) d += (i ? ", " : "") + fields_[i].Name();
      return d + "}";
    }
  }
  return "a value";
}

TuningKey Tuning::Float(std::string name, float def) {
  // The other factories start from this one, then change the kind or the stored value. def is
  // widened to double, so 0.15f is held as 0.15000000596; ToJson tidies that away.
  TuningKey k;
  k.name_ = std::move(name);
  k.kind_ = TuningKey::Kind::Number;
  k.number_[0] = def;
  return k;
}
TuningKey Tuning::Int(std::string name, int def) {
  TuningKey k = Float(std::move(name), 0);
  k.kind_ = TuningKey::Kind::Integer;
  // Set here rather than passed through Float, whose float argument would round 16777217 to
  // 16777216.
  k.number_[0] = def;
  return k;
}
TuningKey Tuning::Bool(std::string name, bool def) {
  TuningKey k = Float(std::move(name), def ? 1 : 0);
  k.kind_ = TuningKey::Kind::Bool;
  return k;
}
TuningKey Tuning::Vec3(std::string name, eng::vec3 def) {
  TuningKey k = Float(std::move(name), 0);
  k.kind_ = TuningKey::Kind::Vec3;
  for (int i = 0; i < 3; ++i) k.number_[i] = def[i];
  return k;
}
TuningKey Tuning::Color(std::string name, eng::vec4 def) {
  TuningKey k = Float(std::move(name), 0);
  k.kind_ = TuningKey::Kind::Color;
  for (int i = 0; i < 4; ++i) k.number_[i] = def[i];
  return k;
}
TuningKey Tuning::Text(std::string name, std::string def) {
  TuningKey k = Float(std::move(name), 0);
  k.kind_ = TuningKey::Kind::Text;
  k.text_ = std::move(def);
  return k;
}

TuningKey Tuning::Rows(std::string name, std::vector<TuningKey> fields) {
  TuningKey k = Float(std::move(name), 0);
  k.kind_ = TuningKey::Kind::Rows;
  k.ownDefault_ = false;
  k.fields_ = std::move(fields);
  return k;
}
TuningKey Tuning::List(std::string name, int maxCount) {
  TuningKey k = Float(std::move(name), 0);
  // The kind stays Number; a listMax_ above 0 is what makes TakeValue and ToJson treat a row's
  // field as a list instead of one number.
  k.listMax_ = maxCount;
  return k;
}
TuningKey Tuning::Float(std::string name) {
  // The overloads without a default hold zero or empty text for now and clear ownDefault_.
  // RegisterWithDefaults accepts only such keys and writes the value from its text into them.
  TuningKey k = Float(std::move(name), 0);
  k.ownDefault_ = false;
  return k;
}
TuningKey Tuning::Int(std::string name) {
  TuningKey k = Int(std::move(name), 0);
  k.ownDefault_ = false;
  return k;
}
TuningKey Tuning::Bool(std::string name) {
  TuningKey k = Bool(std::move(name), false);
  k.ownDefault_ = false;
  return k;
}
TuningKey Tuning::Vec3(std::string name) {
  TuningKey k = Vec3(std::move(name), eng::vec3(0.0f));
  k.ownDefault_ = false;
  return k;
}
TuningKey Tuning::Color(std::string name) {
  TuningKey k = Color(std::move(name), eng::vec4(0.0f));
  k.ownDefault_ = false;
  return k;
}
TuningKey Tuning::Text(std::string name) {
  TuningKey k = Text(std::move(name), std::string());
  k.ownDefault_ = false;
  return k;
}

// --- sections ------------------------------------------------------------------------

const TuningSection::Value* TuningSection::Find(std::string_view key, TuningKey::Kind kind) const {
  for (const Value& v : values_)
    if (v.key.name_ == key) {
      // Number and Integer can be read as each other: Int on a Number key holding 2.7 gives 2.
      // Other mismatches are reported like an undeclared key.
      const bool numeric = kind == TuningKey::Kind::Number || kind == TuningKey::Kind::Integer;
      const bool vnumeric = v.key.kind_ == TuningKey::Kind::Number || v.key.kind_ == TuningKey::Kind::Integer;
      if (v.key.kind_ == kind || (numeric && vnumeric)) return &v;
      break;
    }
  // A key read but never declared (or read as the wrong kind) is a coding slip: say
  // it once per key and carry on with zero.
  static std::set<std::string, std::less<>> reported;
  std::string full = name_ + "." + std::string(key);
  if (reported.insert(full).second) eng::LogError("tuning: %s is not declared with that type", full.c_str());
  return nullptr;
}

float TuningSection::Float(std::string_view key) const {
  const Value* v = Find(key, TuningKey::Kind::Number);
  return v ? float(v->number[0]) : 0.0f;
}
int TuningSection::Int(std::string_view key) const {
  const Value* v = Find(key, TuningKey::Kind::Integer);
  return v ? int(v->number[0]) : 0;
}
bool TuningSection::Bool(std::string_view key) const {
  const Value* v = Find(key, TuningKey::Kind::Bool);
  return v && v->number[0] != 0;
}
eng::vec3 TuningSection::Vec3(std::string_view key) const {
  const Value* v = Find(key, TuningKey::Kind::Vec3);
  return v ? eng::vec3(float(v->number[0]), float(v->number[1]), float(v->number[2])) : eng::vec3(0.0f);
}
eng::vec4 TuningSection::Color(std::string_view key) const {
  const Value* v = Find(key, TuningKey::Kind::Color);
  return v ? eng::vec4(float(v->number[0]), float(v->number[1]), float(v->number[2]), float(v->number[3]))
           : eng::vec4(0.0f);
}
const std::string& TuningSection::Text(std::string_view key) const {
  static const std::string empty;
  const Value* v = Find(key, TuningKey::Kind::Text);
  return v ? v->text : empty;
}
const std::vector<TuningRow>& TuningSection::Rows(std::string_view key) const {
  static const std::vector<TuningRow> none;
  const Value* v = Find(key, TuningKey::Kind::Rows);
  return v ? v->rows : none;
}
const TuningKey* TuningSection::KeyNamed(std::string_view key) const {
  for (const Value& v : values_)
    if (v.key.name_ == key) return &v.key;
  return nullptr;
}
std::vector<const TuningKey*> TuningSection::Keys() const {
  std::vector<const TuningKey*> out;
  for (const Value& v : values_) out.push_back(&v.key);
  return out;
}
bool TuningSection::Has(std::string_view key) const {
  for (const Value& v : values_)
    if (v.key.name_ == key) return true;
  return false;
}

std::map<std::string, TuningSection, std::less<>>& Tuning::Sections() {
  // Built on first use, so sections can be registered while other globals are still being set up.
  // std::less<> allows lookups by string_view without making a string.
  static std::map<std::string, TuningSection, std::less<>> sections;
  return sections;
}

void Tuning::Register(const std::string& section, std::vector<TuningKey> keys) {
  TuningSection s;
  s.name_ = section;
  auto old = Sections().find(section);
  for (TuningKey& k : keys) {
    TuningSection::Value v;
    for (int i = 0; i < 4; ++i) v.number[i] = k.number_[i];
    v.text = k.text_;
    v.rows = k.rows_;
    // Declaring a section again keeps what was loaded for keys that stay the same.
    if (old != Sections().end())
      for (const TuningSection::Value& was : old->second.values_)
        if (was.key.Name() == k.Name() && was.key.GetKind() == k.GetKind() &&
            k.Check(was.number[0]).empty() && k.CheckText(was.text).empty()) {
          // Only the value is carried over. The new key still goes in below with its own default,
          // so ResetToDefaults returns to the new default.
          for (int i = 0; i < 4; ++i) v.number[i] = was.number[i];
          v.text = was.text;
          v.rows = was.rows;
        }
    // The key is moved last, as the loop above still reads its name, kind and rules.
    v.key = std::move(k);
    s.values_.push_back(std::move(v));
  }
  // old points at the entry replaced here, so its values have to be copied before this line.
  Sections()[section] = std::move(s);
}

std::vector<std::string> Tuning::SectionNames() {
  std::vector<std::string> out;
  for (const auto& [name, s] : Sections()) out.push_back(name);
  return out;
}

bool Tuning::IsRegistered(std::string_view section) { return Sections().count(section) != 0; }

// The returned reference is good until the next successful LoadText, which replaces the whole map;
// Register keeps the entry but swaps its contents.
const TuningSection& Tuning::Section(std::string_view section) {
  auto& all = Sections();
  auto it = all.find(section);
  if (it != all.end()) return it->second;
  // An unknown name is logged once and gets a lasting empty section, whose getters answer zero or
  // empty. Registered sections are looked up first, so declaring the name later takes effect.
  static std::map<std::string, TuningSection, std::less<>> missing;
  auto m = missing.find(section);
  if (m == missing.end()) {
    eng::LogError("tuning: section \"%.*s\" is not declared", int(section.size()), section.data());
    m = missing.emplace(std::string(section), TuningSection{}).first;
    m->second.name_ = std::string(section);
  }
  return m->second;
}

void Tuning::ResetToDefaults() {
  for (auto& [name, s] : Sections())
    for (auto& v : s.values_) {
      // Defaults live in the key itself, including those RegisterWithDefaults wrote there, so no
      // text has to be read again.
      for (int i = 0; i < 4; ++i) v.number[i] = v.key.number_[i];
      v.text = v.key.text_;
      v.rows = v.key.rows_;
    }
  LoadedPathStore.clear();
}

const std::string& Tuning::LoadedPath() { return LoadedPathStore; }

// --- loading -------------------------------------------------------------------------

namespace {

// Line and column (both from 1) of a byte offset.
void LineColumn(std::string_view text, size_t byte, size_t& line, size_t& column) {
  line = 1;
  column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

// Section and key names come from the file: quoted as a short excerpt at most.
std::string Where(const std::string& source, const std::string& section, const std::string& key) {
  return source + ": " + eng::Excerpt(section) + (key.empty() ? "" : "." + eng::Excerpt(key));
}

bool ReadNumber(const json& j, double& out) {
  if (!j.is_number()) return false;
  out = j.get<double>();
  return std::isfinite(out);
}

// Number, vector and colour values are used as floats: the rule must hold for the
// float the game gets (1e39 overflows it, 1e-300 becomes 0), not just for the double
// the file spells.
std::string CheckAsFloat(const TuningKey& key, double v) {
  // Infinity is put in by hand for a double beyond the float range, because C++ does not define
  // that cast in general.
  const double f = std::fabs(v) > double(FLT_MAX) ? std::copysign(HUGE_VAL, v) : double(float(v));
  // The key's own rule is named first: 1e39 under AtMost(10) reports "must be at most 10", and the
  // float range is mentioned only when no rule of the key is broken.
  if (std::string rule = key.Check(f); !rule.empty()) return rule;
  if (!std::isfinite(f)) return "must be within the range of a float";
  return {};
}

std::string Quoted(const std::string& s) { return "\"" + eng::Excerpt(s) + "\""; }

// Checks one value against its key and writes it into `out`; an error names the rule.
std::string TakeValue(const TuningKey& key, const json& j, double (&num)[4], std::string& text,
                      std::vector<TuningRow>& rows) {
  using Kind = TuningKey::Kind;
  // The outputs are written only after the whole value has passed, so a refused value leaves them
  // as they were. The returned text follows the key's name directly, as in "game.speed = 12: must
  // be at most 10".
  switch (key.GetKind()) {
    case Kind::Number:
    case Kind::Integer: {
      double v;
      if (!ReadNumber(j, v)) return "must be " + key.Describe();
      // 3.0 counts as whole and 3.5 does not. The int limits keep the later cast in
      // TuningSection::Int within range.
      if (key.GetKind() == Kind::Integer && (v != std::floor(v) || v < INT_MIN || v > INT_MAX))
        return "must be " + key.Describe();
      // Integers skip the float check, since they are read back as int and large ones would change
      // when rounded to float.
      const std::string rule = key.GetKind() == Kind::Integer ? key.Check(v) : CheckAsFloat(key, v);
      if (!rule.empty()) return "= " + j.dump() + ": " + rule;
      num[0] = v;
      return {};
    }
    case Kind::Bool:
      if (!j.is_boolean()) return "must be " + key.Describe();
      num[0] = j.get<bool>() ? 1 : 0;
      return {};
    case Kind::Vec3:
    case Kind::Color: {
      const bool color = key.GetKind() == Kind::Color;
      if (!j.is_array() || (color ? (j.size() != 3 && j.size() != 4) : j.size() != 3))
        return "must be " + key.Describe();
      // The 1 makes a colour given with three components opaque. A Vec3 gets it in the fourth slot
      // too, where its getter does not look.
      double v[4] = {0, 0, 0, 1};
      for (size_t i = 0; i < j.size(); ++i) {
        if (!ReadNumber(j[i], v[i])) return "must be " + key.Describe();
        if (color && (v[i] < 0 || v[i] > 1)) return "= " + j.dump() + ": must be " + key.Describe();
        if (std::string rule = CheckAsFloat(key, v[i]); !rule.empty())
          return "= " + j.dump() + ": every component " + rule;
      }
      for (int i = 0; i < 4; ++i) num[i] = v[i];
      return {};
    }
    case Kind::Text: {
      if (!j.is_string()) return "must be " + key.Describe();
      std::string s = j.get<std::string>();
      if (std::string rule = key.CheckText(s); !rule.empty()) return "= " + Quoted(s) + ": " + rule;
      text = std::move(s);
      return {};
    }
    case Kind::Rows: {
      if (!j.is_array() || j.size() < size_t(key.MinRows()) || j.size() > size_t(key.MaxRows()))
        return "must be " + key.Describe();
      std::vector<TuningRow> read;
      for (size_t r = 0; r < j.size(); ++r) {
        const json& row = j[r];
        const std::string at = "[" + std::to_string(r) + "]";
        const std::string shape = key.Describe().substr(key.Describe().find('{'));  // "{behind, xs}"
        if (!row.is_object()) return at + " must be a row " + shape;
        TuningRow out;
        // Walks the declared fields, not the file's, so out.fields follows the order of
        // key.Fields() however the row is written. ToJson relies on that order to put the names
        // back.
        for (const TuningKey& field : key.Fields()) {
          auto f = row.find(field.Name());
          if (f == row.end()) return at + " must give " + field.Name();
          std::vector<double> values;
          if (field.ListMax() > 0) {
            if (!f->is_array() || f->empty() || f->size() > size_t(field.ListMax()))
              return at + "." + field.Name() + " must be a list of 1 to " + Num(field.ListMax()) + " numbers";
            for (const json& e : *f) {
              double v;
              if (!ReadNumber(e, v)) return at + "." + field.Name() + " must be a list of numbers";
              values.push_back(v);
            }
          } else {
            double v;
            if (!ReadNumber(*f, v)) return at + "." + field.Name() + " must be a number";
            // A single number is stored as a list of one, so a row has the same shape for both
            // sorts of field.
            values.push_back(v);
          }
          for (double v : values)
            if (std::string rule = CheckAsFloat(field, v); !rule.empty())
              return at + "." + field.Name() + " = " + Num(v) + ": " + rule;
          out.fields.push_back(std::move(values));
        }
        // Every declared field was found above, so a different size means the row holds extra
        // names.
        if (row.size() != key.Fields().size()) return at + " holds a field that is not " + shape;
        read.push_back(std::move(out));
      }
      rows = std::move(read);
      return {};
    }
  }
  return "has an unknown kind";
}

// The rule broken by a number too large for the parser to hold (1e400), as the same
// message any other value outside its rule gives. `keys` is the path of keys the
// parser had reached: section, key and anything deeper.
std::string OverflowError(const std::map<std::string, TuningSection, std::less<>>& sections,
                          const std::string& source, const std::vector<std::string>& keys, const std::string& token) {
  const bool negative = !token.empty() && token[0] == '-';
  const std::string shown = " = " + eng::Excerpt(token) + ": ";
  // No key was reached, so the number stands outside any section, for instance as the whole
  // document.
  if (keys.empty()) return source + ": the file must hold one object of sections, as { \"game\": { ... } }";
  auto sit = sections.find(keys[0]);
  if (sit == sections.end()) return Where(source, keys[0], "") + ": unknown section";
  if (keys.size() < 2) return Where(source, keys[0], "") + ": must be an object of keys";
  const TuningKey* key = sit->second.KeyNamed(keys[1]);
  if (!key) return Where(source, keys[0], keys[1]) + ": unknown key";
  if (keys.size() > 2) return Where(source, keys[0], keys[1]) + " must be " + key->Describe();
  using Kind = TuningKey::Kind;
  if (key->GetKind() != Kind::Number && key->GetKind() != Kind::Integer && key->GetKind() != Kind::Vec3 &&
      key->GetKind() != Kind::Color)
    return Where(source, keys[0], keys[1]) + " must be " + key->Describe();
  // Infinity stands for the number that did not fit, so a bound on that side gives its usual
  // message: 1e400 under AtMost(10) reads "= 1e400: must be at most 10". Without such a bound the
  // float range is named instead.
  std::string rule = key->Check(negative ? -HUGE_VAL : HUGE_VAL);
  if (key->GetKind() == Kind::Color) rule = "must be " + key->Describe();
  if (rule.empty()) rule = "must be within the range of a float";
  if (key->GetKind() == Kind::Vec3) rule = "every component " + rule;
  return Where(source, keys[0], keys[1]) + shown + rule;
}

}  // namespace

bool Tuning::LoadText(std::string_view text, const std::string& source, std::string& error) {
  if (eng::NestingDepth(text) > eng::kMaxJsonNesting) {
    error = source + ": nests deeper than " + std::to_string(eng::kMaxJsonNesting) + " levels";
    return false;
  }
  json doc;
  // The keys on the way to the value being parsed, for a message about a number the
  // parser itself refuses.
  std::vector<std::string> keys;
  try {
    doc = json::parse(
        text.begin(), text.end(),
        [&keys](int depth, json::parse_event_t event, json& parsed) {
          if (event == json::parse_event_t::key && depth >= 1) {
            // depth is 1 for a section name and 2 for a key in it, so resize drops whatever an
            // earlier branch left behind. Arrays count as levels too: a field in a row arrives at
            // depth 4, giving section, key, an empty name for the array, then the field.
            // OverflowError sees more than two names and describes the whole key.
            keys.resize(size_t(depth - 1));
            keys.push_back(parsed.get<std::string>());
          }
          // Returning false would drop the element from the document; the callback only watches.
          return true;
        },
        true, /*ignore_comments=*/true);
  } catch (const json::parse_error& e) {
    size_t line, column;
    // The parser counts bytes from 1 and LineColumn from 0. A byte of 0 is kept at 0, as
    // subtracting would wrap the unsigned value round to the end of the text.
    LineColumn(text, e.byte > 0 ? e.byte - 1 : 0, line, column);
    std::string what = e.what();
    // Keep the parser's own reason, drop its "[json.exception...] parse error at line 3,
    // column 25: " prefix. The reason may quote what was read: keep it short.
    if (size_t col = what.find(", column "); col != std::string::npos)
      if (size_t colon = what.find(": ", col); colon != std::string::npos) what = what.substr(colon + 2);
    error = source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + eng::Excerpt(what, 160);
    return false;
  } catch (const json::exception& e) {
    // A number the parser cannot hold: "number overflow parsing '1e400'".
    std::string what = e.what(), token;
    const size_t open = what.find('\''), close = what.rfind('\'');
    if (open != std::string::npos && close > open) token = what.substr(open + 1, close - open - 1);
    error = OverflowError(Sections(), source, keys, token);
    return false;
  }
  if (!doc.is_object()) {
    error = source + ": the file must hold one object of sections, as { \"game\": { ... } }";
    return false;
  }

  // Check everything into a copy first, so a bad file changes nothing.
  auto next = Sections();
  for (auto& [name, section] : next)  // keys the file leaves out take their defaults
    for (auto& v : section.values_) {
      // Loads therefore do not add up: a key set by the previous file and left out of this one
      // does not keep the earlier value.
      for (int i = 0; i < 4; ++i) v.number[i] = v.key.number_[i];
      v.text = v.key.text_;
      v.rows = v.key.rows_;
    }
  for (auto& [sectionName, values] : doc.items()) {
    auto sit = next.find(sectionName);
    if (sit == next.end()) {
      error = Where(source, sectionName, "") + ": unknown section";
      return false;
    }
    if (!values.is_object()) {
      error = Where(source, sectionName, "") + ": must be an object of keys";
      return false;
    }
    TuningSection& section = sit->second;
    for (auto& [keyName, value] : values.items()) {
      TuningSection::Value* slot = nullptr;
      for (auto& v : section.values_)
        if (v.key.Name() == keyName) slot = &v;
      if (!slot) {
        error = Where(source, sectionName, keyName) + ": unknown key";
        return false;
      }
      // slot points into next, so values already taken are thrown away with it when a later key
      // fails.
      if (std::string rule = TakeValue(slot->key, value, slot->number, slot->text, slot->rows); !rule.empty()) {
        error = Where(source, sectionName, keyName) + " " + rule;
        return false;
      }
    }
  }
  // References and pointers got earlier from Section or its getters belong to the old map and must
  // be fetched again after this.
  Sections() = std::move(next);
  return true;
}

std::string Tuning::RegisterWithDefaults(const std::string& section, std::vector<TuningKey> keys,
                                         std::string_view defaults, const std::string& source) {
  // Every section of the game reads the same text: parse it once.
  static std::string parsedText;
  static json parsed;
  static std::string parseError;
  // The sizes are compared first to settle most differences cheaply. A parse error is cached along
  // with the text, so each section registered from the same bad text returns it without parsing
  // again.
  if (parsedText.size() != defaults.size() || parsedText != defaults) {
    parsedText.assign(defaults);
    parsed = json();
    parseError.clear();
    if (eng::NestingDepth(defaults) > eng::kMaxJsonNesting) {
      parseError = source + ": nests deeper than " + std::to_string(eng::kMaxJsonNesting) + " levels";
    } else {
      try {
        parsed = json::parse(defaults.begin(), defaults.end(), nullptr, true, /*ignore_comments=*/true);
      } catch (const json::exception& e) {
        parseError = source + ": " + eng::Excerpt(e.what(), 160);
      }
      if (parseError.empty() && !parsed.is_object())
        parseError = source + ": the file must hold one object of sections, as { \"game\": { ... } }";
    }
  }
  std::string error = parseError;
  const json* values = nullptr;
  if (error.empty()) {
    auto it = parsed.find(section);
    if (it == parsed.end() || !it->is_object()) error = Where(source, section, "") + ": the section is missing";
    else values = &*it;
  }
  for (TuningKey& k : keys) {
    if (!error.empty()) break;
    // Two defaults for one key could drift apart, so a key that brings its own is refused here.
    if (k.HasOwnDefault()) {
      error = Where(source, section, k.Name()) + ": declares a default of its own; " + source + " holds it";
      break;
    }
    auto v = values->find(k.Name());
    if (v == values->end()) {
      error = Where(source, section, k.Name()) + ": is missing (it has no other default)";
      break;
    }
    // Written into the key itself, not just a current value: this becomes the default that
    // ResetToDefaults and LoadText go back to.
    if (std::string rule = TakeValue(k, *v, k.number_, k.text_, k.rows_); !rule.empty())
      error = Where(source, section, k.Name()) + " " + rule;
  }
  if (error.empty())
    for (auto& [name, value] : values->items()) {
      bool declared = false;
      for (const TuningKey& k : keys) declared = declared || k.Name() == name;
      if (!declared) {
        error = Where(source, section, name) + ": unknown key";
        break;
      }
    }
  // Registers even after an error, so getters still find the declared keys; those not reached hold
  // zero or empty unless an earlier registration left a value. The caller has to look at the
  // returned text, which is empty on success.
  Register(section, std::move(keys));
  return error;
}

bool Tuning::Load(const std::string& path, std::string& error) {
  std::string text, why;
  const std::string shown = eng::Excerpt(path, 160);  // a path is quoted short, on one line
  if (!eng::ReadWholeFile(path, text, why, kMaxFileBytes)) {
    error = shown + ": cannot open the tuning file (" + why + ")";
    return false;
  }
  if (!LoadText(text, shown, error)) return false;
  // Reached only when every value was accepted, so after a failed load both the values and the
  // remembered path are the earlier ones. The full path is kept, not the shortened one used in
  // messages.
  LoadedPathStore = path;
  return true;
}

// Values are kept as floats by their readers: write the shortest text that reads back
// as the same float (0.15, not 0.15000000596046448).
static double Tidy(double v) {
  char buf[32];
#ifdef __EMSCRIPTEN__
  // The web's C++ library has no floating-point to_chars: the fewest digits that read
  // back as the same float, which is what it gives.
  const float f = float(v);
  // Nine significant digits are enough to restore any float. For 0.15f one digit gives 0.2, which
  // reads back differently, and two give 0.15, which matches and ends the loop.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, double(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
  return std::strtod(buf, nullptr);
#else
  // Without a precision, to_chars gives the shortest text that restores the float. It writes no
  // terminating zero, hence the string built from the exact range before strtod.
  const auto r = std::to_chars(buf, buf + sizeof buf, float(v));
  return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
#endif
}

std::string Tuning::ToJson() {
  // The ordered type keeps keys as they were declared instead of sorting them; sections come out
  // by name, as the map holds them.
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  for (const auto& [name, section] : Sections()) {
    nlohmann::ordered_json keys = nlohmann::ordered_json::object();
    for (const auto& v : section.values_) {
      using Kind = TuningKey::Kind;
      switch (v.key.GetKind()) {
        case Kind::Number: keys[v.key.Name()] = Tidy(v.number[0]); break;
        // Integers bypass Tidy, whose float cast would alter values such as 16777217, and the
        // integer type prints 5 rather than 5.0.
        case Kind::Integer: keys[v.key.Name()] = int64_t(v.number[0]); break;
        case Kind::Bool: keys[v.key.Name()] = v.number[0] != 0; break;
        case Kind::Vec3: keys[v.key.Name()] = {Tidy(v.number[0]), Tidy(v.number[1]), Tidy(v.number[2])}; break;
        case Kind::Color:
          keys[v.key.Name()] = {Tidy(v.number[0]), Tidy(v.number[1]), Tidy(v.number[2]), Tidy(v.number[3])};
          break;
        case Kind::Text: keys[v.key.Name()] = v.text; break;
        case Kind::Rows: {
          nlohmann::ordered_json rows = nlohmann::ordered_json::array();
          for (const TuningRow& r : v.rows) {
            nlohmann::ordered_json row = nlohmann::ordered_json::object();
            // Pairs values with names by position, in the order TakeValue stored them, and stops
            // at the shorter of the two.
            for (size_t f = 0; f < r.fields.size() && f < v.key.fields_.size(); ++f) {
              const TuningKey& field = v.key.fields_[f];
              if (field.listMax_ > 0) {
                nlohmann::ordered_json list = nlohmann::ordered_json::array();
                for (double x : r.fields[f]) list.push_back(Tidy(x));
                row[field.Name()] = std::move(list);
              } else {
                row[field.Name()] = Tidy(r.fields[f].empty() ? 0 : r.fields[f][0]);
              }
            }
            rows.push_back(std::move(row));
          }
          keys[v.key.Name()] = std::move(rows);
          break;
        }
      }
    }
    doc[name] = std::move(keys);
  }
  return doc.dump(2) + "\n";
}
