/*
 * Reads the pattern file into a local list, checks each entry on the way, and moves the list into
 * the file-wide one only when the whole file has passed. A load that fails halfway therefore
 * leaves the earlier patterns untouched. Each failure stops at the first problem and returns a
 * message that starts with the path.
 */
#include "content/gold_patterns.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "content/tuning_schema.h"
#include "engine/app/read_file.h"

namespace {
std::vector<GoldPatternData> gPatterns;
}

// The reference stays valid, but a later successful load replaces the elements, so do not hold on
// to a pointer to a single pattern across loads.
const std::vector<GoldPatternData>& GoldPatterns() { return gPatterns; }

std::string DefaultGoldPatternsPath() {
  return (std::filesystem::path(DefaultTuningPath()).parent_path() / "gold_patterns.json").string();
}

bool LoadGoldPatterns(const std::string& path, std::string& error) {
  std::string text, why;
  if (!eng::ReadWholeFile(path, text, why)) {
    error = path + ": cannot read the gold patterns (" + why + ")";
    return false;
  }
  // The last argument turns exceptions off: a syntax error yields a discarded value, which the
  // next test catches.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("patterns") || !doc["patterns"].is_array()) {
    error = path + ": not a JSON object with a \"patterns\" list";
    return false;
  }
  std::vector<GoldPatternData> read;
  int index = 0;
  for (const nlohmann::json& p : doc["patterns"]) {
    // Counts from 0, so the first entry is reported as "pattern 0"; the name takes over once it
    // has been read.
    const std::string where = path + ": pattern " + std::to_string(index++);
    if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) {
      error = where + " has no \"name\"";
      return false;
    }
    GoldPatternData d;
    d.name = p["name"].get<std::string>();
    const std::string named = path + ": pattern \"" + d.name + "\"";
    // The type test must come before the get, which throws on a value that is not a number.
    if (!p.contains("spacing") || !p["spacing"].is_number() || !(p["spacing"].get<double>() > 0)) {
      error = named + ": \"spacing\" must be a number above 0";
      return false;
    }
    d.spacing = p["spacing"].get<float>();
    if (!p.contains("coins") || !p["coins"].is_array() || p["coins"].empty()) {
      error = named + ": \"coins\" must list at least one [place, height]";
      return false;
    }
    for (const nlohmann::json& c : p["coins"]) {
      // The place has to be written as an integer: [2, 0.5] passes, [2.0, 0.5] does not.
      if (!c.is_array() || c.size() != 2 || !c[0].is_number_integer() || !c[1].is_number()) {
        error = named + ": every coin is [place, height], got " + c.dump();
        return false;
      }
      const int place = c[0].get<int>();
      const float up = c[1].get<float>();
      if (place < 0 || place > 4 || !(up >= 0)) {
        error = named + ": coin " + c.dump() + " needs a place from 0 to 4 and a height of 0 or more";
        return false;
      }
      d.coins.push_back(CoinPlace{place, up});
    }
    read.push_back(std::move(d));
  }
  if (read.empty()) {
    error = path + ": no patterns";
    return false;
  }
  gPatterns = std::move(read);
  return true;
}
