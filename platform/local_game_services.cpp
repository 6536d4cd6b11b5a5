#include "platform/local_game_services.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/app/log.h"
#include "engine/store/store.h"

namespace {

struct State {
  bool signedIn = false;
  std::string folder;  // "" = the store's folder
  std::map<std::string, std::vector<LeaderboardEntry>> boards;
  std::map<std::string, bool> loaded;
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
  const std::string store = eng::Store::FilePath();
  if (store.empty()) return "";
  return std::filesystem::path(store).parent_path().string();
}

void Sort(std::vector<LeaderboardEntry>& v) {
  std::stable_sort(v.begin(), v.end(), [](const LeaderboardEntry& a, const LeaderboardEntry& b) {
    return a.score > b.score;
  });
  if (v.size() > size_t(LocalGameServices::kBoardSize)) v.resize(size_t(LocalGameServices::kBoardSize));
}

// One entry a line: "score unix-time". Lines that do not read are skipped.
std::vector<LeaderboardEntry> Read(const std::string& path) {
  std::vector<LeaderboardEntry> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    LeaderboardEntry e;
    if (ls >> e.score >> e.unixTime) out.push_back(e);
  }
  Sort(out);
  return out;
}

// Written next to the board and renamed over it, so a crash leaves the old board.
bool Write(const std::string& path, const std::vector<LeaderboardEntry>& v) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    if (!out) return false;
    for (const LeaderboardEntry& e : v) out << e.score << ' ' << e.unixTime << '\n';
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

std::vector<LeaderboardEntry>& Board(const std::string& board) {
  State& s = S();
  auto& v = s.boards[board];
  if (!s.loaded[board]) {
    s.loaded[board] = true;
    const std::string path = LocalGameServices::FileFor(board);
    if (!path.empty()) v = Read(path);
  }
  return v;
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
    eng::LogWarning("game services: no leaderboard named '%s'", board.c_str());
    return;
  }
  auto& v = Board(board);
  v.push_back(LeaderboardEntry{score, int64_t(std::time(nullptr))});
  Sort(v);
  const std::string path = FileFor(board);
  if (!path.empty() && !Write(path, v))
    eng::LogWarning("game services: could not write %s; the board is kept for this run", path.c_str());
}

void LocalGameServices::ReportDayBest(int64_t score, int64_t unixTime, const std::string& board) {
  if (!SafeName(board)) {
    eng::LogWarning("game services: no leaderboard named '%s'", board.c_str());
    return;
  }
  auto day = [](int64_t t) { return t >= 0 ? t / 86400 : (t - 86399) / 86400; };
  auto& v = Board(board);
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (day(it->unixTime) != day(unixTime)) continue;
    if (it->score >= score) return;
    v.erase(it);
    break;
  }
  v.push_back(LeaderboardEntry{score, unixTime});
  Sort(v);
  const std::string path = FileFor(board);
  if (!path.empty() && !Write(path, v))
    eng::LogWarning("game services: could not write %s; the board is kept for this run", path.c_str());
}

const std::vector<LeaderboardEntry>& LocalGameServices::Scores(const std::string& board) { return Board(board); }

eng::Event<const std::string&>& LocalGameServices::LeaderboardShown() {
  static eng::Event<const std::string&> e;
  return e;
}

void LocalGameServices::ShowLeaderboard(const std::string& board) { LeaderboardShown().Raise(board); }

void LocalGameServices::SetFolder(const std::string& folder) {
  S().folder = folder;
  S().boards.clear();
  S().loaded.clear();
}

void LocalGameServices::Reset() {
  S().signedIn = false;
  S().boards.clear();
  S().loaded.clear();
}
