#pragma once
// Files for tests: whole files read and written, and scratch folders that are new and
// empty when a test gets them and gone after it.
//
// Scratch names are made by mkdtemp, never from the process id: pids come round again
// on a busy machine, and a folder left by an earlier process of the same pid would
// hand a test its stored settings (a first run that is not a first run).
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace test_support {

// The whole file, or "" when it cannot be read.
inline std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// `text` as the whole file, made or cut to it.
inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A new, empty folder TempDir()/stompede_<kind>_XXXXXX, removed with everything in it
// when this goes (even where the test took away its permissions), unless kept; a
// forked child that exits leaves it to the process that made it.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& kind) {
    std::string name = ::testing::TempDir() + "stompede_" + kind + "_XXXXXX";
    // A test without its folder cannot run; gtest reports the throw as its failure.
    if (!::mkdtemp(name.data())) throw std::runtime_error("cannot make a scratch folder " + name);
    path_ = name;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    if (kept_ || ::getpid() != owner_) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto owner = fs::perms::owner_all;
    fs::permissions(path_, owner, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), owner, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  // The folder, without a trailing slash.
  const std::string& Path() const { return path_; }
  // Left in place, for a look at what a failed test wrote.
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
  pid_t owner_ = ::getpid();
};

namespace detail {

// The running test's scratch folders, by kind: removed when it ends, kept (and named)
// when it failed.
class TestScratch : public ::testing::EmptyTestEventListener {
 public:
  static TestScratch& Get() {
    static TestScratch* const scratch = [] {
      auto* s = new TestScratch;
      ::testing::UnitTest::GetInstance()->listeners().Append(s);  // gtest deletes it
      return s;
    }();
    return *scratch;
  }
  const std::string& For(const std::string& kind) {
    auto it = folders_.find(kind);
    if (it == folders_.end()) it = folders_.try_emplace(kind, kind).first;
    return it->second.Path();
  }
  void OnTestEnd(const ::testing::TestInfo& test) override {
    if (test.result() && test.result()->Failed())
      for (auto& [kind, folder] : folders_) {
        folder.Keep();
        std::fprintf(stderr, "scratch folder kept: %s\n", folder.Path().c_str());
      }
    folders_.clear();
  }

 private:
  std::map<std::string, ScratchFolder> folders_;
};

}  // namespace detail

// The running test's own folder of `kind`, with a trailing slash: the same one all
// through the test, new and empty at its first use, removed when the test ends.
inline std::string ScratchDir(const std::string& kind) { return detail::TestScratch::Get().For(kind) + "/"; }

}  // namespace test_support
