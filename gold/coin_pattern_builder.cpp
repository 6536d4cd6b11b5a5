/*
 * Turns the list of coin places into child objects and deletes them again; Build only adds, so
 * building afresh needs Remove first.
 */
#include "gold/coin_pattern_builder.h"

#include "engine/core/world.h"

void CoinPatternBuilder::Build() {
  eng::GameObject* coin = CoinPrefab.Get();
  if (!coin) return;
  eng::World& world = GetWorld();
  const eng::quat turned = eng::AngleAxis(180.0f, eng::kUp);
  float z = 0;
  for (const CoinPlace& c : CoinPlaces) {
    eng::GameObject* made = world.Instantiate(coin, gameObject());
    if (!made) return;
    made->transform().SetLocalPosition(eng::vec3(CoinPlace::LaneX(c.place), c.up_distance, z));
    made->transform().SetRotation(turned);
    // With a distance of 2, three coins stand at z 0, -2 and -4.
    z -= DistanceBetweenCoins;
  }
}

void CoinPatternBuilder::Remove() {
  eng::World& world = GetWorld();
  while (eng::Transform* first = transform().GetChild(0)) world.DestroyImmediate(first->gameObject());
}
