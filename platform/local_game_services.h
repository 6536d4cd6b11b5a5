#pragma once
// Our own game-services layer: sign-in and leaderboards, kept on this machine. The
// sign-in always succeeds (there is no account to sign in to); a leaderboard is the
// best ten scores ever submitted to it, kept in a file of the data folder (next to
// the settings), and showing a board hands it to whoever presents boards (the
// game's own leaderboard panel).
//
//   LocalGameServices::SignIn([](bool ok) { ... });          // completion, at once
//   LocalGameServices::ReportScore(1234, "HIGHSCORES");
//   LocalGameServices::ShowLeaderboard("HIGHSCORES");  // raises LeaderboardShown
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/event/event.h"

struct LeaderboardEntry {
  int64_t score = 0;
  int64_t unixTime = 0;  // when it was submitted
};

class LocalGameServices {
 public:
  LocalGameServices() = delete;
  static constexpr int kBoardSize = 10;

  static void SignIn(const std::function<void(bool)>& completion);
  static bool IsSignedIn();

  // Adds a score; the board keeps its best ten, highest first, the earlier of equal
  // scores first. Written to disk at once.
  static void ReportScore(int64_t score, const std::string& board);
  // A board of one entry a day (the daily road's): `score` made on the day of
  // `unixTime` replaces a lower one of that day and is dropped for a higher one.
  static void ReportDayBest(int64_t score, int64_t unixTime, const std::string& board);
  static const std::vector<LeaderboardEntry>& Scores(const std::string& board);
  static void ShowLeaderboard(const std::string& board);
  static eng::Event<const std::string&>& LeaderboardShown();

  // Where boards are kept: "" (the default) follows the settings store's folder;
  // with no store file, boards live in memory only. Setting a folder forgets what
  // was read before.
  static void SetFolder(const std::string& folder);
  static std::string FileFor(const std::string& board);
  // Forgets the sign-in and every board read (tests; a new run of the program).
  static void Reset();
};
