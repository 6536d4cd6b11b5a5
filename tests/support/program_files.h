#pragma once
// What the program's tests share: the program that sits next to the test in the
// build folder; scratch folders and whole files come from files.h.
#include <filesystem>
#include <string>

#include "tests/support/files.h"

namespace test_support {

inline std::string ProgramPath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "stompede").string();
}

}  // namespace test_support
