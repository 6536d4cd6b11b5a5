/*
 * Cuts first and escapes second, so `max` counts source bytes and the result can be longer than
 * it.
 */
#include "engine/app/excerpt.h"

#include <cstdio>

namespace eng {

std::string Excerpt(std::string_view text, size_t max) {
  size_t keep = text.size();
  if (keep > max) {
    // text[keep] is the first byte left out. If a character fills bytes 3 to 5, a limit of 4 backs
    // off to 3.
    keep = max;
    // Never cut a UTF-8 sequence in two: back off to the start of the character.
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  }
  std::string out;
  out.reserve(keep + 16);
  for (size_t i = 0; i < keep; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Bytes from 0x80 up are copied unchanged, which keeps UTF-8 text readable.
        if (c < 0x20 || c == 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out.push_back(char(c));
        }
    }
  }
  if (keep < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace eng
