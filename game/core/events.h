#pragma once
// What happens in a game, for whoever wants to know. The things on the road tell each
// other and the layers above through these, never by including each other.
#include "engine/event/event.h"
#include "game/core/game_state.h"
#include "game/core/vehicle_kind.h"

namespace eng {
class GameObject;
}

namespace core {

// Once per death: true for a tanker crash, false for a catch.
extern eng::Event<bool> PlayerDied;
// (newState, oldState), on every change.
extern eng::Event<GameState, GameState> StateChanged;
// The player threw a vehicle off the road; `gold` is what it earned.
extern eng::Event<const eng::GameObject&, VehicleKind, int> VehicleHurtled;
// The gold won during a boost, now `total`: it grows with every hurtle and goes back
// to 0 when the boost is over and the gold has gone to the wallet.
extern eng::Event<int> GoldBanked;
// A pick-up taken while playing, by its tag: "Gold", "Nitro" or "Exploder".
extern eng::Event<const char*> PickedUp;
// A squashed car or bus took speed off the player: the speed lost.
extern eng::Event<float> SlowedDown;
// The boost's bar: shown when the boost's blur comes on and hidden as it winds down,
// and what it reads in every boosted frame (seconds left / 3).
extern eng::Event<bool> BoostBarShown;
extern eng::Event<float> BoostBarValue;

}  // namespace core
