#pragma once
// The one careful way the game reads a file (settings, leaderboard, tuning, content,
// input and session files): only a regular file, opened without waiting (a FIFO or a
// device never hangs or floods the start), up to a size the caller names, and
// close-on-exec, so a program the game starts never inherits it.
#include <cstddef>
#include <string>

namespace eng {

enum class ReadStatus {
  Loaded,
  Missing,     // no such file
  CannotRead,  // there, but not readable (permissions, I/O error)
  NotAFile,    // a folder, FIFO, device or socket
  TooLarge,    // bigger than the limit (or grew past it while being read)
};

// `out` holds the bytes only when Loaded; `why` says what went wrong otherwise.
ReadStatus ReadGuarded(const std::string& path, size_t maxBytes, std::string& out, std::string& why);

// Loaded or not: false with `error` set to the reason ("No such file or directory",
// "not a regular file", "larger than 1048576 bytes").
bool ReadWholeFile(const std::string& path, std::string& out, std::string& error, size_t maxBytes);

}  // namespace eng
