#pragma once
// The game's layers and which of them meet in the physics world. Everything not named
// here is on layer 0 ("Default") and meets everything.
//
//   road       the road's slabs: vehicles stand on them
//   vehicles   cars, buses and tankers
//   pick-ups   coins, nitro cans, exploders: only the player picks them up
//   keepers    the chasing crowd: they care about vehicles (and the player) alone
namespace eng {
class World;
}

namespace GameLayers {
inline constexpr int kRoad = 8;
inline constexpr int kVehicles = 9;
inline constexpr int kPickUps = 10;
inline constexpr int kKeepers = 11;
}  // namespace GameLayers

// Names the layers and sets up the pairs that never meet, and the solver's passes.
void SetUpGamePhysics(eng::World& world);
