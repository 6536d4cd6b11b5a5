#pragma once
// The gold patterns as data: content/gold_patterns.json lists each pattern's coins
// (lane and height) and their spacing; the scene builds one pattern template from
// each at load.
//
//   {"patterns": [{"name": "row-middle", "spacing": 3, "coins": [[2, 0], [2, 0]]}]}
#include <string>
#include <vector>

#include "gold/coin_place.h"

struct GoldPatternData {
  std::string name;
  float spacing = 3;
  std::vector<CoinPlace> coins;
};

// Reads and checks the file: every pattern needs a name, a spacing above 0 and at
// least one coin, each a lane 0 to 4 and a height of 0 or more. On failure, false
// with a message naming the file and the pattern; the patterns read before stay.
bool LoadGoldPatterns(const std::string& path, std::string& error);
// Next to the tuning file the game found (content/gold_patterns.json).
std::string DefaultGoldPatternsPath();
// The patterns last read; empty until a load succeeds.
const std::vector<GoldPatternData>& GoldPatterns();
