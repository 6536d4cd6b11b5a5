/*
 * Defines the single shared instance of each event, so code that raises one and code that
 * subscribes meet at the same object.
 */
#include "game/core/events.h"

namespace core {

eng::Event<bool> PlayerDied;
eng::Event<GameState, GameState> StateChanged;
eng::Event<const eng::GameObject&, VehicleKind, int> VehicleHurtled;
eng::Event<int> GoldBanked;
eng::Event<const char*> PickedUp;
eng::Event<float> SlowedDown;
eng::Event<bool> BoostBarShown;
eng::Event<float> BoostBarValue;

}  // namespace core
