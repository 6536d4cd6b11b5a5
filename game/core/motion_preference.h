#pragma once
// "Reduced motion", for players who feel unwell with a moving picture: no camera
// shake, no motion blur and no colour cycle on the title. Stored with the other
// preferences (key "ReducedMotion", int, 0; 1 = reduced).
#include "engine/event/event.h"

namespace MotionPreference {

bool Reduced();
// Stores the choice, applies it to the running world's renderer and raises Changed.
void SetReduced(bool reduced);
void Toggle();
// Puts the stored choice into the running world's renderer (at every scene build).
void Apply();
// Raised with the new value after every change.
eng::Event<bool>& Changed();

}  // namespace MotionPreference
