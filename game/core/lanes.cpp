/*
 * Derives the swipe length from the current screen width, rounding down: 1000 pixels give 83.
 */
#include "game/core/lanes.h"

#include "engine/app/application.h"

namespace core {

int SwipeThreshold() { return eng::Application::ScreenWidth() / 12; }

}  // namespace core
