#pragma once
// What the program's tests share: the program that sits next to the test in the
// build folder, a scratch folder of this test process, and whole files read back.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace test_support {

inline std::string ProgramPath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "stompede").string();
}

// TempDir()/stompede_<kind>_<pid>/, made if missing: CTest runs every case as its
// own process, in parallel, so each gets a folder of its own.
inline std::string ScratchDir(const std::string& kind) {
  const std::string d = ::testing::TempDir() + "stompede_" + kind + "_" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(d);
  return d;
}

// The whole file, or "" when it cannot be read.
inline std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace test_support
