#include "engine/store/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/app/application.h"
#include "engine/app/log.h"

using eng::Store;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << text;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/stompede-store-XXXXXX";
    dir_ = mkdtemp(tmpl);
    eng::SetLogSink([this](eng::LogLevel l, const std::string& m) {
      if (l >= eng::LogLevel::Error) errors_.push_back(m);
    });
  }
  void TearDown() override {
    Store::SetFailPoint(Store::FailPoint::None);
    Store::SetWriteDelay(1.0);
    Store::Close();
    eng::SetLogSink({});
    fs::remove_all(dir_);
  }
  std::string File() const { return dir_ + "/settings.txt"; }
  std::string dir_;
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
  while (ReadFile(File()).find("coins 42") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(ReadFile(File()).find("i coins 42"), std::string::npos);
}

TEST_F(StoreTest, FocusLossAndQuitWrite) {
  Store::SetWriteDelay(30.0);  // the timer alone would not write during this test
  ASSERT_TRUE(Store::Open(dir_));
  Store::SetInt("a", 1);
  eng::Application::NotifyFocusLost();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (ReadFile(File()).find("i a 1") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_NE(ReadFile(File()).find("i a 1"), std::string::npos);
  Store::SetInt("b", 2);
  eng::Application::NotifyQuit();  // synchronous
  EXPECT_NE(ReadFile(File()).find("i b 2"), std::string::npos);
}

TEST_F(StoreTest, CorruptFilesAreSetAsideOnce) {
  ASSERT_TRUE(Store::Open(dir_));
  Store::SetInt("BestScore", 99);
  ASSERT_TRUE(Store::Flush());
  Store::Close();
  const std::string good = ReadFile(File());
  const std::string cases[] = {
      "garbage \x01\x02 not a settings file",
      good.substr(0, good.size() / 2),                           // torn
      good.substr(0, good.size() - 3),                           // end line cut
      std::string(good).replace(good.find("99"), 2, "98"),       // edited: checksum fails
      "",
  };
  for (const std::string& text : cases) {
    errors_.clear();
    WriteFile(File(), text);
    ASSERT_TRUE(Store::Open(dir_));
    EXPECT_EQ(Store::GetInt("BestScore", -1), -1);
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(ReadFile(File() + ".corrupt"), text);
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
  const std::string before = ReadFile(File());
  Store::SetFailPoint(Store::FailPoint::BeforeRename);
  Store::SetInt("BestScore", 2);
  EXPECT_FALSE(Store::Flush());
  EXPECT_TRUE(fs::exists(File() + ".tmp"));  // what a crash at that point leaves
  EXPECT_EQ(ReadFile(File()), before);
  // Simulate the kill: reopen without the in-memory values being written.
  Store::SetFailPoint(Store::FailPoint::CreateTemp);
  Store::Close();
  Store::SetFailPoint(Store::FailPoint::None);
  errors_.clear();
  ASSERT_TRUE(Store::Open(dir_));
  EXPECT_EQ(Store::GetInt("BestScore"), 1);
  EXPECT_TRUE(errors_.empty());
  EXPECT_FALSE(fs::exists(File() + ".tmp"));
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
  char tmpl[] = "/tmp/stompede-exit-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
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
  fs::remove_all(dir);
}
