#pragma once
// A file the game cannot use is moved out of the way, never deleted or written over:
// "<file>.corrupt", then "<file>.corrupt.1", ... whichever no earlier bad file holds.
#include <string>

namespace eng {

// True with `aside` the new name; false (with `error`) when the file stays where it is.
bool KeepAside(const std::string& path, std::string& aside, std::string& error);

}  // namespace eng
