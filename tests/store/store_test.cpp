#include "engine/store/store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/app/application.h"
#include "engine/app/log.h"
#include "tests/support/files.h"

using eng::Store;
using test_support::Slurp;
using test_support::WriteFile;
namespace fs = std::filesystem;

namespace {

// Temporary files of unfinished writes in `dir`.
std::vector<std::string> TempFiles(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("settings.txt.", 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0) out.push_back(n);
  }
  return out;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::SetLogSink([this](eng::LogLevel l, const std::string& m) {
      if (l >= eng::LogLevel::Error) errors_.push_back(m);
    });
  }
  void TearDown() override {
    Store::SetFailPoint(Store::FailPoint::None);
    Store::SetWriteDelay(1.0);
    Store::Close();
    eng::SetLogSink({});
  }
  std::string File() const { return dir_ + "/settings.txt"; }
  test_support::ScratchFolder scratch_{"store"};
  const std::string dir_ = scratch_.Path();
  std::vector<std::string> errors_;
};

TEST_F(StoreTest, ValuesOfEveryTypeSurviveReopenExactly) {
  const struct {
    std::string key;
    std::string text;
  } awkward[] = {
      {"plain", "value"},
      {"with space", "two words"},
      {"new\nline", "line one\nline two\r\n"},
      {"quote\"s'", "\"quoted\" and 'single'"},
      {"percent%41", "100% sure %zz"},
      {"ünïcødé ключ", "日本語のテキスト 🐘"},
      {"", "empty key"},
      {"empty value", ""},
      {"bytes", std::string("\x01\x7f\xff tab\t", 8)},
  };
  ASSERT_TRUE(Store::Open(dir_));
  for (const auto& a : awkward) Store::SetString(a.key, a.text);
  Store::SetInt("BestScore", 2147483647);
  Store::SetInt("negative", -2147483647 - 1);
  Store::SetFloat("third", 1.0f / 3.0f);
  Store::SetFloat("tiny", 1.17549435e-38f);
  Store::SetFloat("big", -3.4028235e38f);
  Store::Close();

  ASSERT_TRUE(Store::Open(dir_));
  for (const auto& a : awkward) EXPECT_EQ(Store::GetString(a.key, "missing"), a.text) << a.key;
  EXPECT_EQ(Store::GetInt("BestScore"), 2147483647);
  EXPECT_EQ(Store::GetInt("negative"), -2147483647 - 1);
  EXPECT_EQ(Store::GetFloat("third"), 1.0f / 3.0f);
  EXPECT_EQ(Store::GetFloat("tiny"), 1.17549435e-38f);
  EXPECT_EQ(Store::GetFloat("big"), -3.4028235e38f);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(StoreTest, FilesOfTheFolderAreWrittenWholeAndOnlyUnderPlainNames) {
  std::string error;
  EXPECT_FALSE(Store::WriteFile("ghost.bin", "x", error)) << "no folder yet";
  ASSERT_TRUE(Store::Open(dir_));
  ASSERT_TRUE(Store::WriteFile("ghost.bin", std::string("a\0b", 3), error)) << error;
  EXPECT_EQ(Slurp(dir_ + "/ghost.bin"), std::string("a\0b", 3));
  ASSERT_TRUE(Store::WriteFile("ghost.bin", "second", error)) << error;
  EXPECT_EQ(Slurp(dir_ + "/ghost.bin"), "second");
  // A failed write leaves the file as it was and no temporary file behind.
  Store::SetFailPoint(Store::FailPoint::WriteTemp);
  EXPECT_FALSE(Store::WriteFile("ghost.bin", "third", error));
  Store::SetFailPoint(Store::FailPoint::None);
  EXPECT_EQ(Slurp(dir_ + "/ghost.bin"), "second");
  for (const auto& e : std::filesystem::directory_iterator(dir_)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  for (const char* bad : {"../escape", "a/b", ".hidden", "", Store::kFileName, "settings.lock", "sp ace"}) {
    EXPECT_FALSE(Store::WriteFile(bad, "x", error)) << bad;
    EXPECT_EQ(Store::PathInFolder(bad), "") << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir_).parent_path() / "escape"));
  EXPECT_TRUE(Store::RemoveFile("ghost.bin"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/ghost.bin"));
  EXPECT_TRUE(Store::RemoveFile("ghost.bin")) << "gone already counts as gone";
}

TEST_F(StoreTest, TypesKeysAndDeletion) {
  Store::SetInt("n", 5);
  EXPECT_EQ(Store::GetFloat("n", 1.5f), 1.5f);  // another type reads as the default
  EXPECT_EQ(Store::GetString("n", "d"), "d");
  EXPECT_EQ(Store::GetInt("absent", 7), 7);
  EXPECT_TRUE(Store::HasKey("n"));
  Store::SetFloat("n", 2.5f);  // a write may change the type
  EXPECT_EQ(Store::GetFloat("n"), 2.5f);
  Store::DeleteKey("n");
  EXPECT_FALSE(Store::HasKey("n"));
  Store::SetInt("a", 1);
  Store::SetString("b", "x");
  Store::DeleteAll();
  EXPECT_FALSE(Store::HasKey("a"));
  EXPECT_FALSE(Store::HasKey("b"));
}

TEST_F(StoreTest, WritesByItselfWithinASecond) {
  ASSERT_TRUE(Store::Open(dir_));
  Store::SetInt("coins", 42);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (Slurp(File()).find("coins 42") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(Slurp(File()).find("i coins 42"), std::string::npos);
}

TEST_F(StoreTest, FocusLossAndQuitWrite) {
  Store::SetWriteDelay(30.0);  // the timer alone would not write during this test
  ASSERT_TRUE(Store::Open(dir_));
  Store::SetInt("a", 1);
  eng::Application::NotifyFocusLost();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (Slurp(File()).find("i a 1") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_NE(Slurp(File()).find("i a 1"), std::string::npos);
  Store::SetInt("b", 2);
  eng::Application::NotifyQuit();  // synchronous
  EXPECT_NE(Slurp(File()).find("i b 2"), std::string::npos);
}

TEST_F(StoreTest, CorruptFilesAreSetAsideOnce) {
  ASSERT_TRUE(Store::Open(dir_));
  Store::SetInt("BestScore", 99);
  ASSERT_TRUE(Store::Flush());
  Store::Close();
  const std::string good = Slurp(File());
  const std::string cases[] = {
      "garbage \x01\x02 not a settings file",
      good.substr(0, good.size() / 2),                           // torn
      good.substr(0, good.size() - 3),                           // end line cut
      std::string(good).replace(good.find("99"), 2, "98"),       // edited: checksum fails
      "",
  };
  // Each bad file is kept under a name of its own: a later one never replaces an earlier.
  std::vector<std::string> kept;
  for (const std::string& text : cases) {
    errors_.clear();
    WriteFile(File(), text);
    ASSERT_TRUE(Store::Open(dir_));
    EXPECT_EQ(Store::GetInt("BestScore", -1), -1);
    const std::string aside = File() + ".corrupt" + (kept.empty() ? "" : "." + std::to_string(kept.size()));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("kept as " + aside), std::string::npos) << errors_[0];
    kept.push_back(text);
    for (size_t i = 0; i < kept.size(); ++i)
      EXPECT_EQ(Slurp(File() + ".corrupt" + (i ? "." + std::to_string(i) : "")), kept[i]) << i;
    EXPECT_FALSE(fs::exists(File()));
    // Play goes on and saves normally.
    Store::SetInt("BestScore", 5);
    EXPECT_TRUE(Store::Flush());
    Store::Close();
    ASSERT_TRUE(Store::Open(dir_));
    EXPECT_EQ(Store::GetInt("BestScore"), 5);
    Store::Close();
  }
}

TEST_F(StoreTest, FailedWritesKeepValuesAndRetry) {
  for (auto fp : {Store::FailPoint::CreateTemp, Store::FailPoint::WriteTemp}) {
    errors_.clear();
    ASSERT_TRUE(Store::Open(dir_));
    Store::SetFailPoint(fp);
    Store::SetInt("coins", 10);
    EXPECT_FALSE(Store::Flush());
    EXPECT_FALSE(Store::Flush());
    EXPECT_EQ(errors_.size(), 1u);  // one report per failing streak
    EXPECT_EQ(Store::GetInt("coins"), 10);
    Store::SetFailPoint(Store::FailPoint::None);
    EXPECT_TRUE(Store::Flush());
    Store::Close();
    ASSERT_TRUE(Store::Open(dir_));
    EXPECT_EQ(Store::GetInt("coins"), 10);
    Store::DeleteAll();
    Store::Close();
  }
}

TEST_F(StoreTest, ReadOnlyFolderFailsThenSucceeds) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root; the injected failures cover this";
  ASSERT_TRUE(Store::Open(dir_));
  chmod(dir_.c_str(), 0555);
  Store::SetInt("x", 1);
  EXPECT_FALSE(Store::Flush());
  chmod(dir_.c_str(), 0755);
  EXPECT_TRUE(Store::Flush());
}

TEST_F(StoreTest, CrashBeforeRenameLeavesTheOldFile) {
  ASSERT_TRUE(Store::Open(dir_));
  Store::SetInt("BestScore", 1);
  ASSERT_TRUE(Store::Flush());
  const std::string before = Slurp(File());
  Store::SetFailPoint(Store::FailPoint::BeforeRename);
  Store::SetInt("BestScore", 2);
  EXPECT_FALSE(Store::Flush());
  EXPECT_EQ(TempFiles(dir_).size(), 1u);  // what a crash at that point leaves
  EXPECT_EQ(Slurp(File()), before);
  // Simulate the kill: reopen without the in-memory values being written.
  Store::SetFailPoint(Store::FailPoint::CreateTemp);
  Store::Close();
  Store::SetFailPoint(Store::FailPoint::None);
  errors_.clear();
  ASSERT_TRUE(Store::Open(dir_));
  EXPECT_EQ(Store::GetInt("BestScore"), 1);
  EXPECT_TRUE(errors_.empty());
  EXPECT_TRUE(TempFiles(dir_).empty());
}

// A file the game cannot read may hold the player's progress: the run plays from
// defaults and never writes over it, whatever it saves.
TEST_F(StoreTest, AFileThatCannotBeReadIsNeverWrittenOver) {
  ASSERT_TRUE(Store::Open(dir_));
  Store::SetInt("BestScore", 4200);
  Store::SetInt("Coins", 310);
  ASSERT_TRUE(Store::Flush());
  Store::Close();
  const std::string before = Slurp(File());
  const bool root = geteuid() == 0;
  if (root) Store::SetFailPoint(Store::FailPoint::ReadSettings);
  else chmod(File().c_str(), 0);
  errors_.clear();
  ASSERT_TRUE(Store::Open(dir_));
  Store::SetFailPoint(Store::FailPoint::None);
  EXPECT_EQ(Store::GetInt("BestScore", -1), -1);
  EXPECT_FALSE(Store::IsSaving());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("Permission denied"), std::string::npos) << errors_[0];
  EXPECT_NE(errors_[0].find("saves nothing"), std::string::npos) << errors_[0];
  Store::SetInt("BestScore", 7);
  Store::SetInt("Coins", 1);
  EXPECT_FALSE(Store::Flush());
  eng::Application::NotifyQuit();
  Store::Close();
  EXPECT_EQ(errors_.size(), 1u);  // said once
  chmod(File().c_str(), 0644);
  EXPECT_EQ(Slurp(File()), before);
  EXPECT_FALSE(fs::exists(File() + ".corrupt"));
}

// When a bad file cannot be moved aside, the message never says it was kept, and the
// file is not written over.
TEST_F(StoreTest, ABadFileThatCannotBeKeptAsideIsNotWrittenOver) {
  const std::string bad = "stompede-settings 1\ni BestScore 9000\n";  // torn: no end line
  WriteFile(File(), bad);
  const bool root = geteuid() == 0;
  if (root) Store::SetFailPoint(Store::FailPoint::KeepAside);
  else chmod(dir_.c_str(), 0555);
  ASSERT_TRUE(Store::Open(dir_));
  Store::SetFailPoint(Store::FailPoint::None);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].find("kept as " + File()), std::string::npos) << errors_[0];
  EXPECT_NE(errors_[0].find("could not be kept aside"), std::string::npos) << errors_[0];
  EXPECT_FALSE(Store::IsSaving());
  chmod(dir_.c_str(), 0755);  // even once the folder is writable again
  Store::SetInt("BestScore", 3);
  EXPECT_FALSE(Store::Flush());
  Store::Close();
  EXPECT_EQ(Slurp(File()), bad);
  EXPECT_FALSE(fs::exists(File() + ".corrupt"));
}

// A folder already named like the kept file is left alone: the bad file takes the next name.
TEST_F(StoreTest, AFolderInTheWayOfTheKeptNameIsLeftAlone) {
  fs::create_directory(File() + ".corrupt");
  WriteFile(File() + ".corrupt/inside", "x");
  WriteFile(File(), "not settings");
  ASSERT_TRUE(Store::Open(dir_));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("kept as " + File() + ".corrupt.1"), std::string::npos) << errors_[0];
  EXPECT_EQ(Slurp(File() + ".corrupt.1"), "not settings");
  EXPECT_EQ(Slurp(File() + ".corrupt/inside"), "x");
  EXPECT_TRUE(Store::IsSaving());
}

// What stands in place of the settings file may be no file the game wrote: a FIFO, a
// link to a device, a folder, a huge file. Start-up neither blocks nor reads it all: it
// is kept aside like a corrupt file and play goes on, saving.
TEST_F(StoreTest, NonRegularOrHugeFilesAreKeptAsideWithoutBlocking) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* why;
  };
  const Case cases[] = {
      {"fifo", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, "not a regular file"},
      {"link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
      {"folder", [](const std::string& p) { fs::create_directory(p); }, "not a regular file"},
      {"sparse 64 MB file",
       [](const std::string& p) {
         const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT, 0644);
         (void)!ftruncate(fd, off_t(64) << 20);
         ::close(fd);
       },
       "larger than any settings file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.make(File());
    // In a child with an alarm, so that a start-up that blocks fails instead of hanging.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      alarm(10);
      std::vector<std::string> errs;
      eng::SetLogSink([&](eng::LogLevel l, const std::string& m) {
        if (l >= eng::LogLevel::Error) errs.push_back(m);
      });
      if (!Store::Open(dir_)) _exit(3);
      if (errs.size() != 1 || errs[0].find(c.why) == std::string::npos || errs[0].find("kept as") == std::string::npos)
        _exit(4);
      Store::SetInt("BestScore", 12);
      if (!Store::Flush()) _exit(5);
      Store::Close();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "start-up blocked or crashed (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: not open, 4: wrong message, 5: no save";
    EXPECT_TRUE(fs::exists(fs::symlink_status(File() + ".corrupt")));
    ASSERT_TRUE(Store::Open(dir_));
    EXPECT_EQ(Store::GetInt("BestScore"), 12);
    Store::Close();
  }
}

// A second copy of the game on the same folder reads the values but never writes:
// its older best score cannot replace the first copy's newer one.
TEST_F(StoreTest, ASecondCopyPlaysWithoutSaving) {
  ASSERT_TRUE(Store::Open(dir_));
  Store::SetInt("BestScore", 500);
  ASSERT_TRUE(Store::Flush());
  Store::Close();
  // The other copy: holds the folder's lock, as a running game does.
  const int other = ::open((dir_ + "/settings.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  std::vector<std::string> warnings;
  eng::SetLogSink([&](eng::LogLevel l, const std::string& m) {
    if (l >= eng::LogLevel::Warning) warnings.push_back(m);
  });
  ASSERT_TRUE(Store::Open(dir_));
  EXPECT_EQ(Store::GetInt("BestScore"), 500);  // the player still sees the progress
  EXPECT_FALSE(Store::IsSaving());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("another copy"), std::string::npos) << warnings[0];
  Store::SetInt("BestScore", 600);
  EXPECT_FALSE(Store::Flush());
  Store::Close();
  EXPECT_NE(Slurp(File()).find("i BestScore 500"), std::string::npos);
  EXPECT_EQ(warnings.size(), 1u);
  ::close(other);
  // Once the other copy is gone, the next start saves again.
  ASSERT_TRUE(Store::Open(dir_));
  EXPECT_TRUE(Store::IsSaving());
  Store::SetInt("BestScore", 700);
  EXPECT_TRUE(Store::Flush());
}

// The lock stays open for the whole run: a program the game starts must not inherit
// it (it would hold the folder after the game quits).
TEST_F(StoreTest, TheHeldLockIsCloseOnExec) {
  ASSERT_TRUE(Store::Open(dir_));
  int found = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(e.path(), ec);
    if (ec || target.filename() != "settings.lock") continue;
    ++found;
    const int fd = std::stoi(e.path().filename().string());
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
  }
  EXPECT_EQ(found, 1);
}

// A copy that started while the folder could not be locked (read-only) takes the lock
// before its first write, and stops saving if another copy holds it by then.
TEST_F(StoreTest, TheLockIsTakenBeforeTheFirstWrite) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  chmod(dir_.c_str(), 0555);
  ASSERT_TRUE(Store::Open(dir_));
  chmod(dir_.c_str(), 0755);
  const int other = ::open((dir_ + "/settings.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  Store::SetInt("BestScore", 1);
  EXPECT_FALSE(Store::Flush());
  EXPECT_FALSE(Store::IsSaving());
  EXPECT_FALSE(fs::exists(File()));
  ::close(other);
}

TEST_F(StoreTest, DefaultFolderFollowsXdgDataHome) {
  const char* old = getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", dir_.c_str(), 1);
  EXPECT_EQ(Store::DefaultDirectory(), dir_ + "/stompede");
  ASSERT_TRUE(Store::Open());
  EXPECT_EQ(Store::FilePath(), dir_ + "/stompede/settings.txt");
  Store::SetInt("k", 3);
  EXPECT_TRUE(Store::Flush());
  EXPECT_TRUE(fs::exists(dir_ + "/stompede/settings.txt"));
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

TEST_F(StoreTest, UnusableFolderKeepsWorkingInMemory) {
  WriteFile(dir_ + "/file", "x");
  EXPECT_FALSE(Store::Open(dir_ + "/file/sub"));
  EXPECT_EQ(errors_.size(), 1u);
  Store::SetInt("k", 4);
  EXPECT_EQ(Store::GetInt("k"), 4);
}

}  // namespace

TEST(StoreExit, ReturningFromMainWithoutCloseStillSaves) {
  test_support::ScratchFolder scratch("exit");
  const std::string dir = scratch.Path();
  // A child process opens the store, changes a value and exits normally.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Store::SetWriteDelay(30.0);
    if (!Store::Open(dir)) _exit(3);
    Store::SetInt("BestScore", 77);
    exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the process aborted at exit";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(Store::Open(dir));
  EXPECT_EQ(Store::GetInt("BestScore"), 77);
  Store::Close();
}
