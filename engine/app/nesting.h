#pragma once
// How deep the brackets and braces of a JSON text nest, strings left out. Checked
// before a text is parsed: a readable file never nests deeper than a few levels, and
// a deeply nested one would exhaust the stack of whatever walks it.
#include <cstddef>
#include <string_view>

namespace eng {

size_t NestingDepth(std::string_view json);

// What a game file may nest at most.
constexpr size_t kMaxJsonNesting = 32;

}  // namespace eng
