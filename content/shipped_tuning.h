#pragma once
// The shipped tuning file (content/tuning.json), built into the program when it is
// compiled. Its values are the defaults of every key of the game's tuning: a key a
// loaded file leaves out (a designer's file of a few edits, an older recording) takes
// the shipped value, and no default is written anywhere else.
#include <string>
#include <string_view>
#include <vector>

class TuningKey;

std::string_view ShippedTuningText();
// How the built-in file is named in messages.
inline constexpr const char* kShippedTuningSource = "content/tuning.json (built in)";

// Declares a section of the game's tuning with its defaults from the shipped file.
void RegisterShippedSection(const std::string& section, std::vector<TuningKey> keys);
// The first fault found in the shipped file by the declarations so far ("" when none):
// a key it misses, a value against its rule. Start-up stops on one.
const std::string& ShippedTuningFault();
