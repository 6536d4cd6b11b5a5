#pragma once
// The roster's record on a character template. A model made from the template does
// not need it, and the player removes it without knowing the roster.
#include "engine/core/component.h"

namespace core {

class CharacterRecord : public eng::Component {};

}  // namespace core
