// The desktop release: `cmake --install` of this build puts the program, its content,
// the menu entry and the icons in place, and the installed program finds its content
// from wherever it is started.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "content/game_icon.h"
#include "engine/render/png.h"

#include "tests/support/program_files.h"

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

std::string Slurp(const fs::path& p) { return test_support::Slurp(p.string()); }

std::map<std::string, std::string> DesktopEntry(const fs::path& p) {
  std::map<std::string, std::string> keys;
  std::istringstream in(Slurp(p));
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

// Runs `cmake --install` of this build; true when it succeeded.
bool Install(const std::string& prefix, const std::string& destdir = "") {
  std::string cmd = destdir.empty() ? "" : "DESTDIR=" + Quoted(destdir) + " ";
  cmd += Quoted(STOMPEDE_CMAKE) + " --install " + Quoted(BuildDir().string()) + " --prefix " + Quoted(prefix) +
         " >/dev/null";
  return std::system(cmd.c_str()) == 0;
}

}  // namespace

TEST(Install, PutsTheGameItsContentMenuEntryAndIconsInPlace) {
  const fs::path scratch = fs::path(::testing::TempDir()) / ("stompede_install_" + std::to_string(getpid()));
  fs::remove_all(scratch);
  // An ordinary prefix, and one with a space in it (the menu entry must quote it).
  for (const fs::path& prefix : {scratch / "usr", scratch / "my games"}) {
    ASSERT_TRUE(Install(prefix.string())) << prefix;
    const fs::path bin = prefix / "bin/stompede";
    EXPECT_EQ(access(bin.c_str(), X_OK), 0) << bin;

    // Every data file of content/, no code.
    const fs::path source = fs::path(STOMPEDE_SOURCE_DIR) / "content";
    int data = 0;
    for (const auto& f : fs::directory_iterator(source)) {
      const std::string ext = f.path().extension().string();
      const fs::path installed = prefix / "share/stompede/content" / f.path().filename();
      if (ext == ".cpp" || ext == ".h") {
        EXPECT_FALSE(fs::exists(installed)) << installed;
      } else {
        ++data;
        EXPECT_EQ(Slurp(installed), Slurp(f.path())) << installed;
      }
    }
    EXPECT_GT(data, 0);

    auto entry = DesktopEntry(prefix / "share/applications/stompede.desktop");
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Name"], "Stompede");
    EXPECT_EQ(entry["Icon"], "stompede");
    EXPECT_EQ(entry["TryExec"], bin.string());
    const bool spaced = bin.string().find(' ') != std::string::npos;
    const std::string quoted = '"' + bin.string() + '"';
    EXPECT_EQ(entry["Exec"], spaced ? quoted : bin.string());
    EXPECT_NE(entry["Categories"].find("Game;"), std::string::npos);
    // The desktop's own validator takes it (the build's setup installs it).
    const fs::path entryFile = prefix / "share/applications/stompede.desktop";
    const std::string validate = "desktop-file-validate " + Quoted(entryFile.string()) + " 2>&1";
    std::string said;
    if (std::FILE* p = popen(validate.c_str(), "r")) {
      char buf[512];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) said.append(buf, n);
      EXPECT_EQ(pclose(p), 0) << said;
    } else {
      ADD_FAILURE() << "cannot run desktop-file-validate";
    }
    EXPECT_EQ(said, "") << "no errors, no hints";

    for (int size : {48, 128, 256}) {
      const std::string res = std::to_string(size) + "x" + std::to_string(size);
      int w = 0, h = 0;
      const fs::path icon = prefix / "share/icons/hicolor" / res / "apps/stompede.png";
      const std::vector<uint8_t> px = eng::LoadPng(icon.string(), &w, &h);
      ASSERT_EQ(w, size) << res;
      ASSERT_EQ(h, size) << res;
      auto at = [&](int x, int y) { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
      EXPECT_EQ(at(0, 0)[3], 0) << res << ": the rounded tile leaves its corners clear";
      EXPECT_EQ(at(w / 2, h / 2)[3], 255) << res;
      // The bull's browns and tans, which neither the sky nor the road has.
      int hide = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const uint8_t* p = at(x, y);
          hide += p[3] == 255 && p[0] > p[1] && p[1] > p[2] && p[0] - p[2] > 40;
        }
      EXPECT_GT(hide, w * h / 6) << res << ": the bull is missing from the icon";
    }

    // Started from a folder with no content of its own, it finds the installed one.
    const fs::path elsewhere = scratch / "elsewhere";
    fs::create_directories(elsewhere);
    const std::string run = "cd " + Quoted(elsewhere.string()) + " && " + Quoted(bin.string()) +
                            " --headless --frames 30 --data-dir " + Quoted((elsewhere / "data").string()) +
                            " >/dev/null 2>&1";
    EXPECT_EQ(std::system(run.c_str()), 0) << run;
  }

  // Staged for a package: everything under DESTDIR, the entry naming the final place.
  const fs::path stage = scratch / "stage";
  ASSERT_TRUE(Install("/usr", stage.string()));
  EXPECT_TRUE(fs::exists(stage / "usr/bin/stompede"));
  EXPECT_EQ(DesktopEntry(stage / "usr/share/applications/stompede.desktop")["Exec"], "/usr/bin/stompede");
  EXPECT_FALSE(fs::exists(BuildDir() / "stompede.desktop"));  // nothing left behind in the build
  fs::remove_all(scratch);
}

TEST(Install, TheBuiltProgramStillRunsFromItsBuildFolder) {
  const fs::path data = fs::path(::testing::TempDir()) / ("stompede_build_run_" + std::to_string(getpid()));
  const std::string run = "cd " + Quoted(BuildDir().string()) + " && ./stompede --headless --frames 30 --data-dir " +
                          Quoted(data.string()) + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(run.c_str()), 0) << run;
  fs::remove_all(data);
  // The window's icon comes from the build's own drawing.
  int w = 0, h = 0;
  EXPECT_EQ(eng::LoadPng(GameIconPath(128), &w, &h).size(), 128u * 128u * 4u);
}
