/*
 * Finds the deepest nesting in one pass with a counter instead of recursion, so deep input costs
 * no stack.
 */
#include "engine/app/nesting.h"

namespace eng {

size_t NestingDepth(std::string_view json) {
  size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : json) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        break;
      case ']':
      case '}':
        // An unmatched closer must not wrap the unsigned count: "]][" gives 1.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return deepest;
}

}  // namespace eng
