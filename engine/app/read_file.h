#pragma once
// Reads a whole file into memory. The file is opened close-on-exec, so a program the
// game starts never inherits it.
#include <string>

namespace eng {

// False with `error` set to the system's reason ("No such file or directory").
bool ReadWholeFile(const std::string& path, std::string& out, std::string& error);

}  // namespace eng
