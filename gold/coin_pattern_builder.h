#pragma once
// The root of a gold pattern: the description of its coins, one coin place each, from
// which Build() makes the coin children. The game reads the first and the last place
// to join patterns up lane by lane.
//
// Coin i stands at local (lane x, up_distance, -i * DistanceBetweenCoins), turned 180
// degrees about +Y; a pattern placed on the road is turned the same way, so its coins
// run ahead along +Z and place 0 lies at world x = +8 from its root.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "gold/coin_place.h"

class CoinPatternBuilder : public eng::Component {
 public:
  std::vector<CoinPlace> CoinPlaces;
  float DistanceBetweenCoins = 2;
  eng::Ref<eng::GameObject> CoinPrefab;

  CoinPatternBuilder() = default;
  CoinPatternBuilder(const CoinPatternBuilder&) = default;

  // Adds one coin per place; earlier children stay.
  void Build();
  // Deletes every child at once.
  void Remove();
};
