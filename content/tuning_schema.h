#pragma once
// Declares every tuning section the game reads and loads the tuning file.
#include <string>

// The "game" section: the game controller's scene values.
void RegisterGameTuning();
// Every section of every subsystem (idempotent).
void RegisterTuningSchema();
// content/tuning.json in the working directory, next to the program (a build folder
// in a checkout), or in the installed tree (<prefix>/share/stompede/content).
std::string DefaultTuningPath();
// Declares the schema and reads `path`; false (with the message) on any error.
bool LoadGameTuning(const std::string& path, std::string& error);
