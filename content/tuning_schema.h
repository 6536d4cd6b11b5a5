#pragma once
// Declares every tuning section the game reads and loads the tuning file.
#include <string>

// The "game" section is content/game_tuning.h's.
#include "content/game_tuning.h"
// Every section of every subsystem (idempotent).
void RegisterTuningSchema();
// content/tuning.json in the working directory, next to the program (a build folder
// in a checkout), or in the installed tree (<prefix>/share/stompede/content).
std::string DefaultTuningPath();
// Declares the schema and reads `path`; false (with the message) on any error.
bool LoadGameTuning(const std::string& path, std::string& error);
