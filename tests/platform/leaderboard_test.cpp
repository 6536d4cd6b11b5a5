// The local leaderboard's file: copies of the game on one folder never lose each
// other's scores, a file that is not a whole board is kept aside and said, and its
// temporary files are private, never followed, and cleared once their writer is gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <vector>

#include "engine/app/log.h"
#include "platform/local_game_services.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;
using test_support::Slurp;
using test_support::WriteFile;

namespace {

std::vector<int64_t> BoardScores(const std::string& path) {
  std::vector<int64_t> out;
  std::istringstream in(Slurp(path));
  int64_t score, time;
  while (in >> score >> time) out.push_back(score);
  return out;
}

class Leaderboard : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalGameServices::SetFolder(dir_);
    eng::SetLogSink([this](eng::LogLevel l, const std::string& m) {
      if (l >= eng::LogLevel::Warning) said_.push_back(m);
    });
  }
  void TearDown() override {
    eng::SetLogSink({});
    LocalGameServices::SetFolder("");
  }
  std::string File() const { return dir_ + "/leaderboard-HIGHSCORES.txt"; }
  test_support::ScratchFolder scratch_{"board"};
  const std::string dir_ = scratch_.Path();
  std::vector<std::string> said_;
};

// A copy of the game in a process of its own: it reads the board, says so on `ready`,
// waits for a byte on `go`, then submits its scores.
pid_t Copy(const std::string& dir, const std::vector<int64_t>& scores, int ready, int go) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  LocalGameServices::SetFolder(dir);
  (void)LocalGameServices::Scores("HIGHSCORES");
  char c = 1;
  if (ready >= 0 && write(ready, &c, 1) != 1) _exit(3);
  if (go >= 0 && read(go, &c, 1) != 1) _exit(4);
  for (int64_t s : scores) LocalGameServices::ReportScore(s, "HIGHSCORES");
  _exit(0);
}

bool Reap(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Leaderboard, TwoCopiesThatReadTheBoardFirstKeepEachOthersScores) {
  int ready[2], go1[2], go2[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go1), 0);
  ASSERT_EQ(pipe(go2), 0);
  char c = 0;
  const pid_t one = Copy(dir_, {255, 217, 174}, ready[1], go1[0]);
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  const pid_t two = Copy(dir_, {261, 257, 228}, ready[1], go2[0]);
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  // Both hold the board as it was; the first saves, then the second.
  ASSERT_EQ(write(go1[1], &c, 1), 1);
  ASSERT_TRUE(Reap(one));
  ASSERT_EQ(write(go2[1], &c, 1), 1);
  ASSERT_TRUE(Reap(two));
  for (int fd : {ready[0], ready[1], go1[0], go1[1], go2[0], go2[1]}) close(fd);
  EXPECT_EQ(BoardScores(File()), (std::vector<int64_t>{261, 257, 255, 228, 217, 174}));
}

TEST_F(Leaderboard, TwoCopiesSubmittingAtOnceLoseNoScore) {
  std::mt19937 rng(7);
  std::vector<int64_t> a, b;
  for (int i = 0; i < 100; ++i) {
    a.push_back(int64_t(rng() % 100000));
    b.push_back(int64_t(rng() % 100000));
  }
  const pid_t one = Copy(dir_, a, -1, -1), two = Copy(dir_, b, -1, -1);
  ASSERT_TRUE(Reap(one));
  ASSERT_TRUE(Reap(two));
  std::vector<int64_t> all = a;
  all.insert(all.end(), b.begin(), b.end());
  std::sort(all.rbegin(), all.rend());
  all.resize(size_t(LocalGameServices::kBoardSize));
  EXPECT_EQ(BoardScores(File()), all);
  // Each wrote through a temporary file of its own, and none is left.
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A board read whole or not at all: anything else is kept aside byte for byte, said
// once, and the board starts again (the next score makes a fresh file).
TEST_F(Leaderboard, ABoardThatDoesNotReadWholeIsKeptAsideAndSaid) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* says;
  };
  auto text = [](const char* t) { return [t](const std::string& p) { WriteFile(p, t); }; };
  const Case cases[] = {
      {"a fraction", text("900 1790000000\n4000.5 1790000000\n"), "4000.5 1790000000"},
      {"a score past 64 bits", text("99999999999999999999 1\n"), "99999999999999999999 1"},
      {"one number", text("12\n"), "\"12\""},
      {"three numbers", text("12 5 7\n"), "12 5 7"},
      {"words", text("best 5\n"), "best 5"},
      {"a blank line", text("12 5\n\n13 6\n"), "line 2"},
      {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, "not a regular file"},
      {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
      {"a huge file", [](const std::string& p) { WriteFile(p, std::string(1 << 20, '7')); }, "larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    LocalGameServices::SetFolder(dir_);
    c.make(File());
    const std::string before = fs::is_regular_file(fs::symlink_status(File())) ? Slurp(File()) : "";
    said_.clear();
    EXPECT_TRUE(LocalGameServices::Scores("HIGHSCORES").empty());
    ASSERT_EQ(said_.size(), 1u);
    EXPECT_NE(said_[0].find(c.says), std::string::npos) << said_[0];
    EXPECT_NE(said_[0].find("kept as"), std::string::npos) << said_[0];
    EXPECT_LT(said_[0].size(), 400u);
    EXPECT_TRUE(fs::exists(fs::symlink_status(File() + ".corrupt")));
    if (!before.empty()) EXPECT_EQ(Slurp(File() + ".corrupt"), before);
    LocalGameServices::ReportScore(50, "HIGHSCORES");
    EXPECT_EQ(BoardScores(File()), (std::vector<int64_t>{50}));
    EXPECT_EQ(said_.size(), 1u);
  }
}

TEST_F(Leaderboard, AWholeBoardLoadsHighestFirst) {
  WriteFile(File(), "5 100\n-2 101\n900 102\n5 99");  // the last line without its newline
  const auto& v = LocalGameServices::Scores("HIGHSCORES");
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].score, 900);
  EXPECT_EQ(v[1].unixTime, 99) << "the earlier of equal scores first";
  EXPECT_TRUE(said_.empty()) << said_[0];
}

// A link planted at a temporary name (this process's, or the shared name older
// versions used) is never written through: the file it points to stays as it was.
TEST_F(Leaderboard, ALinkAtATemporaryNameIsNeverFollowed) {
  const std::string outside = dir_ + "/outside.txt";
  WriteFile(outside, "precious\n");
  fs::create_symlink(outside, File() + ".tmp");
  fs::create_symlink(outside, File() + "." + std::to_string(getpid()) + ".tmp");
  LocalGameServices::ReportScore(20, "HIGHSCORES");
  EXPECT_EQ(Slurp(outside), "precious\n");
  EXPECT_EQ(BoardScores(File()), (std::vector<int64_t>{20}));
}

// Temporary files of writers that died are cleared at the start; a live copy's stays.
TEST_F(Leaderboard, LeftoversOfDeadWritersAreClearedAtTheStart) {
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_TRUE(Reap(dead));
  const std::string stale[] = {File() + ".tmp", File() + "." + std::to_string(dead) + ".tmp"};
  const std::string live = File() + ".1.tmp";  // pid 1 is always there
  for (const std::string& p : stale) WriteFile(p, "1 2\n");
  WriteFile(live, "3 4\n");
  (void)LocalGameServices::Scores("HIGHSCORES");
  for (const std::string& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
  EXPECT_TRUE(fs::exists(live));
}

// A lock that cannot be taken means no write: said once, the scores kept for the run.
TEST_F(Leaderboard, WithoutTheLockNothingIsWritten) {
  fs::create_symlink(dir_ + "/nowhere/lock", dir_ + "/leaderboard.lock");
  LocalGameServices::ReportScore(70, "HIGHSCORES");
  LocalGameServices::ReportScore(80, "HIGHSCORES");
  EXPECT_FALSE(fs::exists(File()));
  ASSERT_EQ(said_.size(), 1u);
  EXPECT_NE(said_[0].find("not saved"), std::string::npos) << said_[0];
  ASSERT_EQ(LocalGameServices::Scores("HIGHSCORES").size(), 2u);
  // Saved with the next score once the lock can be had.
  fs::remove(dir_ + "/leaderboard.lock");
  LocalGameServices::ReportScore(60, "HIGHSCORES");
  EXPECT_EQ(BoardScores(File()), (std::vector<int64_t>{80, 70, 60}));
}

}  // namespace
