#pragma once
// Text from a file or the command line, made safe to quote in a message: control
// bytes, quotes and backslashes escaped, and anything longer than `max` bytes cut
// (at a character boundary) and marked with its full length, so that a huge or
// binary value never becomes a huge or broken log line.
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

std::string Excerpt(std::string_view text, size_t max = 48);

}  // namespace eng
