#pragma once
// The game scene: services, light, the game controller with its holders and road,
// and the player with its camera. Registered under the name "Game"; every load
// (start, restart) builds it anew from the cached assets and the tuning values.
//
//   std::string error;
//   if (!PrepareGameContent(tuningPath, error)) { print error; exit(2); }
//   RegisterGameScene(world);
//   world.LoadSceneNow(kGameScene);
#include <string>

namespace eng {
class World;
}

inline constexpr const char* kGameScene = "Game";

// Declares every tuning section and the stored settings' rules, and reads the tuning
// file and the gold patterns (an empty tuning path means the
// default one). False, with a message naming the file, the key and the rule, when
// the file is missing or wrong: start-up should stop there.
bool PrepareGameContent(const std::string& tuningPath, std::string& error);

void RegisterGameScene(eng::World& world);
void BuildGameScene(eng::World& world);
