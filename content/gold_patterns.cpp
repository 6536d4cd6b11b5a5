/*
 * Loads the coin patterns from a JSON file into one list that the rest of the game reads. A load
 * checks size, nesting and overall shape first, then each pattern and coin, and stops at the first
 * mistake with a message. Patterns gather in a local list that replaces the shared one only when
 * the whole file has passed, so GoldPatterns() never shows half a file.
 */
#include "content/gold_patterns.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "content/tuning_schema.h"
#include "engine/app/excerpt.h"
#include "engine/app/nesting.h"
#include "engine/app/read_file.h"

namespace {
std::vector<GoldPatternData> gPatterns;

// A number of the file as the float the game keeps; false unless it is finite and in
// [lo, hi] as that float (1e-300 would become 0, 1e300 infinite).
bool FloatIn(const nlohmann::json& j, double lo, double hi, float& out) {
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  if (!std::isfinite(d)) return false;
  out = float(d);
  // The range is tested after rounding to float: 20.0000001 becomes 20 and passes a limit of 20.
  // On failure `out` may already be overwritten.
  return std::isfinite(out) && out >= lo && out <= hi;
}

// A whole number in [lo, hi], never wrapped (4294967296 is not lane 0).
bool IntIn(const nlohmann::json& j, int64_t lo, int64_t hi, int& out) {
  if (!j.is_number_integer()) return false;
  // Unsigned values too big for int64_t would turn negative in the next step, so they are compared
  // unsigned first. This needs hi to be 0 or more.
  if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(hi)) return false;
  const int64_t v = j.get<int64_t>();
  if (v < lo || v > hi) return false;
  out = int(v);
  return true;
}

std::string Number(double v) {
  char buf[32];
  // %g keeps the limits short in messages: 0.5 and 50, not 0.500000 and 50.000000.
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// A short, one-line quote of an element of the file.
std::string Quote(const nlohmann::json& j) {
  return eng::Excerpt(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 48);
}
}  // namespace

const std::vector<GoldPatternData>& GoldPatterns() { return gPatterns; }

std::string DefaultGoldPatternsPath() {
  return (std::filesystem::path(DefaultTuningPath()).parent_path() / "gold_patterns.json").string();
}

bool LoadGoldPatterns(const std::string& pathIn, std::string& error) {
  const std::string path = eng::Excerpt(pathIn, 160);  // as it is named in messages
  std::string text, why;
  if (!eng::ReadWholeFile(pathIn, text, why, kMaxGoldPatternBytes)) {
    error = path + ": cannot read the gold patterns (" + why + ")";
    return false;
  }
  // Measured on the raw text, before any document is built: dump(), which Quote uses, recurses
  // into nested values.
  if (eng::NestingDepth(text) > eng::kMaxJsonNesting) {
    error = path + ": nests deeper than " + std::to_string(eng::kMaxJsonNesting) + " levels";
    return false;
  }
  // With exceptions off, bad JSON comes back as a discarded value, which the next test catches.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("patterns") || !doc["patterns"].is_array()) {
    error = path + ": not a JSON object with a \"patterns\" list";
    return false;
  }
  if (doc["patterns"].size() > size_t(kMaxGoldPatterns)) {
    error = path + ": " + std::to_string(doc["patterns"].size()) + " patterns, more than " +
            std::to_string(kMaxGoldPatterns);
    return false;
  }
  std::vector<GoldPatternData> read;
  int index = 0;
  for (const nlohmann::json& p : doc["patterns"]) {
    const std::string where = path + ": pattern " + std::to_string(index++);
    if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) {
      error = where + " has no \"name\"";
      return false;
    }
    GoldPatternData d;
    d.name = p["name"].get<std::string>();
    const std::string named = path + ": pattern \"" + eng::Excerpt(d.name) + "\"";
    if (d.name.empty() || d.name.size() > 64) {
      error = named + ": \"name\" must be 1 to 64 characters";
      return false;
    }
    // contains() has to come first: [] with a missing key is undefined on a const object.
    if (!p.contains("spacing") || !FloatIn(p["spacing"], kMinGoldSpacing, kMaxGoldSpacing, d.spacing)) {
      error = named + ": \"spacing\" must be a number from " + Number(kMinGoldSpacing) + " to " + Number(kMaxGoldSpacing);
      return false;
    }
    if (!p.contains("coins") || !p["coins"].is_array() || p["coins"].empty() ||
        p["coins"].size() > size_t(kMaxGoldPatternCoins)) {
      error = named + ": \"coins\" must list 1 to " + std::to_string(kMaxGoldPatternCoins) + " [place, height]";
      return false;
    }
    for (const nlohmann::json& c : p["coins"]) {
      // Shape first, so that c[0] and c[1] exist below: [2.5, 0] stops here, while [5, 0] goes on
      // and fails the range check.
      if (!c.is_array() || c.size() != 2 || !c[0].is_number_integer() || !c[1].is_number()) {
        error = named + ": every coin is [place, height], got " + Quote(c);
        return false;
      }
      CoinPlace coin;
      if (!IntIn(c[0], 0, 4, coin.place) || !FloatIn(c[1], 0, kMaxGoldHeight, coin.up_distance)) {
        error = named + ": coin " + Quote(c) + " needs a place from 0 to 4 and a height from 0 to " + Number(kMaxGoldHeight);
        return false;
      }
      d.coins.push_back(coin);
    }
    read.push_back(std::move(d));
  }
  // An empty "patterns" list passes the checks above and is refused here.
  if (read.empty()) {
    error = path + ": no patterns";
    return false;
  }
  // The only write to the shared list. It invalidates pointers to the old elements, while the
  // reference from GoldPatterns() stays valid and shows the new ones.
  gPatterns = std::move(read);
  return true;
}
