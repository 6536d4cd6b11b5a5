#pragma once
// What the game can use of each stored setting: its type and range, and that the
// selected character is one the player has (free or unlocked). The store refuses a
// file value that breaks its rule as it refuses a corrupt file.
#include <vector>

#include "engine/store/store.h"

std::vector<eng::Store::Rule> SettingsRules();
