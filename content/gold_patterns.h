#pragma once
// The gold patterns as data: content/gold_patterns.json lists each pattern's coins
// (lane and height) and their spacing; the scene builds one pattern template from
// each at load.
//
//   {"patterns": [{"name": "row-middle", "spacing": 3, "coins": [[2, 0], [2, 0]]}]}
#include <cstddef>
#include <string>
#include <vector>

#include "gold/coin_place.h"

struct GoldPatternData {
  std::string name;
  float spacing = 3;
  std::vector<CoinPlace> coins;
};

// What a pattern file may hold: ranges that play, far beyond the shipped patterns, so
// that no number wraps, vanishes or runs away.
constexpr size_t kMaxGoldPatternBytes = size_t(1) << 20;
constexpr int kMaxGoldPatterns = 256;
constexpr int kMaxGoldPatternCoins = 100;
constexpr double kMinGoldSpacing = 0.5, kMaxGoldSpacing = 50;  // metres between coins
constexpr double kMaxGoldHeight = 20;                            // metres above the road

// Reads and checks the file: every pattern needs a name (1 to 64 characters), a
// spacing in range and 1 to kMaxGoldPatternCoins coins, each a lane 0 to 4 and a
// height from 0 to kMaxGoldHeight. On failure, false with a one-line message naming
// the file and the pattern; the patterns read before stay.
bool LoadGoldPatterns(const std::string& path, std::string& error);
// Next to the tuning file the game found (content/gold_patterns.json).
std::string DefaultGoldPatternsPath();
// The patterns last read; empty until a load succeeds.
const std::vector<GoldPatternData>& GoldPatterns();
