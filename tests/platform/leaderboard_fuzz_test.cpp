// The leaderboard reader against mutated boards: every mutation either loads as a
// sorted board of at most ten scores without a word, or is said once and kept aside
// byte for byte; never a crash, a hang, or a file lost.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/log.h"
#include "platform/local_game_services.h"
#include "tests/support/files.h"
#include "tests/support/mutator.h"

namespace fs = std::filesystem;
using test_support::Slurp;

namespace {

TEST(LeaderboardFuzz, MutatedBoardsLoadWholeOrAreKeptAside) {
  test_support::ScratchFolder scratch("board_fuzz");
  const std::string dir = scratch.Path();
  const std::string file = dir + "/leaderboard-HIGHSCORES.txt";
  const std::string valid =
      "48210 1790000000\n31000 1790000100\n31000 1790000200\n9000 1790000300\n120 1790000400\n"
      "0 1790000500\n-7 1790000600\n";
  std::vector<std::string> said;
  eng::SetLogSink([&](eng::LogLevel l, const std::string& m) {
    if (l >= eng::LogLevel::Warning) said.push_back(m);
  });
  fuzz::EachRound([&](fuzz::Mutator& m) {
    const std::string text = m.Mutate(valid);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    test_support::WriteFile(file, text);
    LocalGameServices::SetFolder(dir);
    said.clear();
    const std::vector<LeaderboardEntry>& board = LocalGameServices::Scores("HIGHSCORES");
    if (said.empty()) {
      // Loaded: best ten, highest first, and the file untouched.
      EXPECT_LE(board.size(), size_t(LocalGameServices::kBoardSize));
      for (size_t i = 1; i < board.size(); ++i) EXPECT_GE(board[i - 1].score, board[i].score);
      EXPECT_EQ(Slurp(file), text);
    } else {
      EXPECT_EQ(said.size(), 1u) << said[0];
      EXPECT_NE(said[0].find("kept as"), std::string::npos) << said[0];
      EXPECT_LT(said[0].size(), 400u) << said[0];
      EXPECT_EQ(said[0].find('\n'), std::string::npos);
      EXPECT_TRUE(board.empty());
      EXPECT_EQ(Slurp(file + ".corrupt"), text);
      EXPECT_FALSE(fs::exists(file));
    }
  });
  eng::SetLogSink({});
  LocalGameServices::SetFolder("");
}

}  // namespace
