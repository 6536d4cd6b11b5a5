#pragma once
// Opens a file the game writes as it goes (a trace, stats, a recording, analytics):
// close-on-exec, and without waiting on a FIFO nobody reads (that is refused at once
// instead of hanging the start). Devices and FIFOs with a reader are written as asked.
#include <cstdio>
#include <string>

namespace eng {

// Null with `why` set (the system's reason) when it cannot be opened.
std::FILE* OpenOutputFile(const std::string& path, bool append, std::string& why);

}  // namespace eng
