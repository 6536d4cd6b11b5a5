#include "platform/local_game_services.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>

#include "engine/app/atomic_write.h"
#include "engine/app/excerpt.h"
#include "engine/app/file_lock.h"
#include "engine/app/keep_aside.h"
#include "engine/app/log.h"
#include "engine/app/read_file.h"
#include "engine/store/store.h"

namespace {

// Far beyond a board of ten lines: a bigger file is not a board.
constexpr size_t kMaxBoardBytes = size_t(64) << 10;
// Copies of the game on one folder take turns at the boards under this lock; a write
// holds it for milliseconds, so a copy waits that long at most.
constexpr const char* kLockName = "leaderboard.lock";
constexpr double kLockWait = 2.0;

struct Board {
  std::vector<LeaderboardEntry> shown;    // the board as this copy last saw it
  std::vector<LeaderboardEntry> pending;  // scores of this copy not yet on disk
  bool loaded = false;
  bool unsavedSaid = false;  // a failing save was reported
  bool onePerDay = false;    // a daily board: only each day's best stays
};

struct State {
  bool signedIn = false;
  std::string folder;  // "" = the store's folder
  std::map<std::string, Board> boards;
};

State& S() {
  static State s;
  return s;
}

// Board names become file names: letters, digits, '-' and '_' only, so a name can
// never point outside the folder.
bool SafeName(const std::string& board) {
  if (board.empty() || board.size() > 64) return false;
  return std::all_of(board.begin(), board.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

std::string Folder() {
  if (!S().folder.empty()) return S().folder;
  // A store path with no directory part, such as "settings.txt", also gives "", and boards then
  // stay in memory.
  const std::string store = eng::Store::FilePath();
  if (store.empty()) return "";
  return std::filesystem::path(store).parent_path().string();
}

// Highest first; of equal scores the earlier first.
void Sort(std::vector<LeaderboardEntry>& v) {
  std::stable_sort(v.begin(), v.end(), [](const LeaderboardEntry& a, const LeaderboardEntry& b) {
    return a.score != b.score ? a.score > b.score : a.unixTime < b.unixTime;
  });
  if (v.size() > size_t(LocalGameServices::kBoardSize)) v.resize(size_t(LocalGameServices::kBoardSize));
}

// The UTC day of a time (days since 1970-01-01).
int64_t DayOf(int64_t t) { return t >= 0 ? t / 86400 : (t - 86399) / 86400; }

// Keeps each day's best entry only (the earlier of equal scores), best first.
void KeepDayBests(std::vector<LeaderboardEntry>& v) {
  std::stable_sort(v.begin(), v.end(), [](const LeaderboardEntry& a, const LeaderboardEntry& b) {
    return a.score != b.score ? a.score > b.score : a.unixTime < b.unixTime;
  });
  std::vector<LeaderboardEntry> kept;
  for (const LeaderboardEntry& e : v)
    if (std::none_of(kept.begin(), kept.end(), [&](const LeaderboardEntry& k) { return DayOf(k.unixTime) == DayOf(e.unixTime); }))
      kept.push_back(e);
  v = std::move(kept);
}

bool ReadInt(const std::string& s, size_t& at, int64_t& out) {
  const size_t start = at;
  if (at < s.size() && s[at] == '-') ++at;
  const size_t digits = at;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
  if (at == digits || at - digits > 19) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str() + start, &end, 10);
  if (errno != 0 || end != s.c_str() + at) return false;
  out = v;
  return true;
}

// One entry a line, "score unix-time", each a whole number, as the game writes them.
// False with the line at fault: a board is read whole or not at all.
bool Parse(const std::string& text, std::vector<LeaderboardEntry>& out, std::string& why) {
  out.clear();
  size_t at = 0;
  int line = 0;
  while (at < text.size()) {
    ++line;
    LeaderboardEntry e;
    const size_t start = at;
    const size_t nl = text.find('\n', at);
    const size_t end = nl == std::string::npos ? text.size() : nl;
    if (!ReadInt(text, at, e.score) || at >= end || text[at++] != ' ' || !ReadInt(text, at, e.unixTime) ||
        at != end) {
      why = "line " + std::to_string(line) + " \"" + eng::Excerpt(std::string_view(text).substr(start, end - start), 24) +
            "\" is not a score and a time";
      return false;
    }
    out.push_back(e);
    at = end + 1;
  }
  return true;
}

enum class Loaded { Board, None, Kept, Unusable };

// Reads the board's file. A file that is not a whole board is kept aside (under the
// lock only: another copy may be reading it) and reported; `note` says why any file
// that could not be used was not.
Loaded ReadBoard(const std::string& path, bool locked, std::vector<LeaderboardEntry>& out, std::string& note) {
  out.clear();
  std::string text, why;
  const eng::ReadStatus st = eng::ReadGuarded(path, kMaxBoardBytes, text, why);
  if (st == eng::ReadStatus::Missing) return Loaded::None;
  if (st == eng::ReadStatus::Loaded && Parse(text, out, why)) return Loaded::Board;
  out.clear();
  const std::string shown = eng::Excerpt(path, 160);
  if (st == eng::ReadStatus::CannotRead) {
    note = "cannot read " + shown + " (" + why + ")";
    return Loaded::Unusable;
  }
  std::string aside, err;
  if (locked && eng::KeepAside(path, aside, err)) {
    eng::LogError("game services: leaderboard %s is unreadable (%s); kept as %s, the board starts again",
                  shown.c_str(), why.c_str(), eng::Excerpt(aside, 160).c_str());
    return Loaded::Kept;
  }
  note = "leaderboard " + shown + " is unreadable (" + why + ")" +
         (locked ? " and could not be kept aside (" + err + ")" : std::string());
  return Loaded::Unusable;
}

// Files of writers that died (and the single shared temporary name of older versions).
void ClearLeftovers(const std::string& folder, const std::string& path) {
  eng::RemoveStaleTemps(folder, std::filesystem::path(path).filename().string() + ".");
  std::error_code ec;
  std::filesystem::remove(path + ".tmp", ec);
}

// Saves this copy's pending scores: under the folder's lock the board on disk is read
// again and they are added to it, so a score of another copy is never written over.
void Save(const std::string& name, Board& b) {
  const std::string path = LocalGameServices::FileFor(name);
  if (path.empty()) {
    b.pending.clear();  // a board in memory only
    return;
  }
  const std::string folder = std::filesystem::path(path).parent_path().string();
  eng::FileLock lock;
  std::string why;
  const eng::FileLock::Result r = lock.Take(folder + "/" + kLockName, kLockWait, why);
  std::string problem;
  if (r == eng::FileLock::Result::Busy) problem = "another copy of the game holds the leaderboards";
  if (r == eng::FileLock::Result::Unavailable) problem = eng::Excerpt(why, 300);
  std::vector<LeaderboardEntry> disk;
  if (problem.empty() && ReadBoard(path, true, disk, problem) != Loaded::Unusable) {
    std::vector<LeaderboardEntry> merged = disk;
    merged.insert(merged.end(), b.pending.begin(), b.pending.end());
    if (b.onePerDay) KeepDayBests(merged);
    Sort(merged);
    std::string data;
    for (const LeaderboardEntry& e : merged) data += std::to_string(e.score) + ' ' + std::to_string(e.unixTime) + '\n';
    std::string failed;
    if (eng::WriteFileAtomically(path, data, failed)) {
      b.pending.clear();
      b.shown = std::move(merged);
      if (b.unsavedSaid) eng::LogInfo("game services: leaderboard saved again to %s", eng::Excerpt(path, 160).c_str());
      b.unsavedSaid = false;
      return;
    }
    problem = eng::Excerpt(failed, 300);
  }
  if (!b.unsavedSaid)
    eng::LogWarning("game services: leaderboard not saved (%s); its scores are kept for this run and saved with "
                    "the next one",
                    problem.c_str());
  b.unsavedSaid = true;
}

Board& BoardFor(const std::string& name) {
  Board& b = S().boards[name];
  if (b.loaded) return b;
  b.loaded = true;
  const std::string path = LocalGameServices::FileFor(name);
  if (path.empty()) return b;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  eng::FileLock lock;
  std::string why, note;
  const bool locked = lock.Take(folder + "/" + kLockName, kLockWait, why) == eng::FileLock::Result::Held;
  if (locked) ClearLeftovers(folder, path);
  if (ReadBoard(path, locked, b.shown, note) == Loaded::Unusable)
    eng::LogError("game services: %s; it is left as it is and the board starts empty for this run", note.c_str());
  Sort(b.shown);
  return b;
}

}  // namespace

void LocalGameServices::SignIn(const std::function<void(bool)>& completion) {
  S().signedIn = true;
  eng::LogInfo("game services: signed in (local)");
  if (completion) completion(true);
}

bool LocalGameServices::IsSignedIn() { return S().signedIn; }

std::string LocalGameServices::FileFor(const std::string& board) {
  if (!SafeName(board)) return "";
  const std::string folder = Folder();
  if (folder.empty()) return "";
  return folder + "/leaderboard-" + board + ".txt";
}

void LocalGameServices::ReportScore(int64_t score, const std::string& board) {
  if (!SafeName(board)) {
    eng::LogWarning("game services: no leaderboard named '%s'", eng::Excerpt(board).c_str());
    return;
  }
  Board& b = BoardFor(board);
  const LeaderboardEntry e{score, int64_t(std::time(nullptr))};
  b.pending.push_back(e);
  b.shown.push_back(e);
  Sort(b.shown);
  Save(board, b);
}

void LocalGameServices::ReportDayBest(int64_t score, int64_t unixTime, const std::string& board) {
  if (!SafeName(board)) {
    eng::LogWarning("game services: no leaderboard named '%s'", eng::Excerpt(board).c_str());
    return;
  }
  Board& b = BoardFor(board);
  b.onePerDay = true;
  const LeaderboardEntry e{score, unixTime};
  b.pending.push_back(e);
  b.shown.push_back(e);
  KeepDayBests(b.shown);
  Sort(b.shown);
  // The merge under the lock keeps each day's best of this copy's and the file's.
  Save(board, b);
}

const std::vector<LeaderboardEntry>& LocalGameServices::Scores(const std::string& board) {
  return BoardFor(board).shown;
}

eng::Event<const std::string&>& LocalGameServices::LeaderboardShown() {
  static eng::Event<const std::string&> e;
  return e;
}

void LocalGameServices::ShowLeaderboard(const std::string& board) {
  // Shown as it stands on disk now, with scores other copies saved since.
  if (SafeName(board)) {
    Board& b = BoardFor(board);
    std::vector<LeaderboardEntry> disk;
    std::string note;
    const std::string path = FileFor(board);
    if (!path.empty() && ReadBoard(path, false, disk, note) == Loaded::Board) {
      disk.insert(disk.end(), b.pending.begin(), b.pending.end());
      Sort(disk);
      b.shown = std::move(disk);
    }
  }
  LeaderboardShown().Raise(board);
}

void LocalGameServices::SetFolder(const std::string& folder) {
  S().folder = folder;
  S().boards.clear();
}

void LocalGameServices::Reset() {
  S().signedIn = false;
  S().boards.clear();
}
