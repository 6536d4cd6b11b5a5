/*
 * Holds the single shared state that all of Time's static functions use.
 */
#include "engine/time/time.h"

namespace eng {
Time::State Time::s;
}
