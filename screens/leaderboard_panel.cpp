/*
 * Signs the player in to the game services, posts the best score and fills the rows of the board
 * on show. Opening goes round through an event: HighScoreButton or LogComp asks the services for a
 * board, and their LeaderboardShown event, once Listen has subscribed, reaches OnShown, which
 * picks the board, fills the rows and shows the panel. The signed-in flag lives in
 * AnalyticsManager and the remembered sign-in in the store, so both outlast a single opening of
 * the panel.
 */
#include "screens/leaderboard_panel.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "engine/store/store.h"
#include "game/core/store_keys.h"
#include "game/daily_road.h"
#include "platform/local_game_services.h"
#include "screens/scene_objects.h"
#include "screens/ui_manager.h"
#include "services/analytics/analytics_manager.h"
#include "services/score/score_manager.h"

using eng::GameObject;
using eng::Ref;

namespace {

// These names are both the keys passed to the services and the values OnShown compares against, so
// they must match what the event delivers.
constexpr const char* kLeaderboard = "HIGHSCORES";
constexpr const char* kDailyBoard = "DAILY";  // the daily road's best of each day

const char* BoardInPlay() { return DailyRoad::Active() ? kDailyBoard : kLeaderboard; }

}  // namespace

// The callback holds plain pointers to this panel and to u, so StopListening must run before
// either goes away. Only the latest token is kept: pair each call with a StopListening.
void LeaderboardPanel::Listen(UIManager& u) {
  boardToken_ = LocalGameServices::LeaderboardShown().Subscribe(
      [this, ui = &u](const std::string& board) { OnShown(*ui, board); });
}

void LeaderboardPanel::StopListening() { LocalGameServices::LeaderboardShown().Unsubscribe(boardToken_); }

void LeaderboardPanel::HighScoreButton(UIManager& u) {
  AnalyticsManager* a = AnalyticsManager::Instance();
  // With no analytics manager there is no flag to read, and the button signs in instead of showing
  // the board.
  if (a && a->IsLoggedInGameServices) LocalGameServices::ShowLeaderboard(BoardInPlay());
  else LocalGameServices::SignIn(u.LoginComplete);
}

void LeaderboardPanel::LogComp(bool success) {
  // The sign-in is handled before the board is asked for, so a best score posted here is reported
  // before the rows are read.
  SignedIn(success);
  if (success) LocalGameServices::ShowLeaderboard(BoardInPlay());
}

void LeaderboardPanel::SignedIn(bool success) {
  // Written on failure too, so a failed attempt clears the flag and the next press tries again.
  if (AnalyticsManager* a = AnalyticsManager::Instance()) a->IsLoggedInGameServices = success;
  if (!success) return;
  // Remembered, so the next start signs in by itself.
  eng::Store::SetInt(Korvo::Keys::kSignedIn, 1);
  // The best score made before signing in goes on the board, once.
  Korvo::ScoreManager* sm = Korvo::ScoreManager::Instance();
  const int best = sm ? sm->HighScore : 0;
  const auto& scores = LocalGameServices::Scores(kLeaderboard);
  // The front entry is taken as the board's highest. A best of 900 is posted over a front of 500
  // or onto an empty board, but not when the front is already 900.
  if (best > 0 && (scores.empty() || scores.front().score < best)) LocalGameServices::ReportScore(best, kLeaderboard);
}

void LeaderboardPanel::RestoreSignIn(UIManager& u) {
  AnalyticsManager* a = AnalyticsManager::Instance();
  if (eng::Store::GetInt(Korvo::Keys::kSignedIn, 0) != 1 || (a && a->IsLoggedInGameServices)) return;
  // The answer may come after the screens are gone, so the callback keeps a Ref and checks it
  // rather than holding a plain pointer.
  Ref<UIManager> self(&u);
  LocalGameServices::SignIn([self](bool ok) {
    if (UIManager* ui = self.Get()) ui->SignedIn(ok);
  });
}

void LeaderboardPanel::OnShown(UIManager& u, const std::string& board) {
  if (board != kLeaderboard && board != kDailyBoard) return;
  // Set before Show, because Fill reads board_ to choose the scores and the time zone.
  board_ = board;
  if (eng::Text* h = heading.Get()) h->text = board == kDailyBoard ? "DAILY" : "HIGH SCORES";
  Show(u);
}

void LeaderboardPanel::Show(UIManager& u) {
  Fill();
  SetShown(u.leaderboardUI, true);
}

void LeaderboardPanel::Hide(UIManager& u) { SetShown(u.leaderboardUI, false); }

void LeaderboardPanel::Fill() {
  // Until a board has been shown board_ is empty, and the high scores are listed.
  const auto& scores = LocalGameServices::Scores(board_.empty() ? kLeaderboard : board_);
  // A daily entry's time is noon UTC of its day: shown in UTC, it is that day everywhere.
  const bool daily = board_ == kDailyBoard;
  // The loop runs over the rows, not the scores: with ten rows and three scores, rows 4 to 10 get
  // a dash and an empty date, and scores beyond the last row are left out. There may be fewer
  // dates than rows.
  for (size_t i = 0; i < rows.size(); ++i) {
    eng::Text* row = rows[i].Get();
    eng::Text* date = i < dates.size() ? dates[i].Get() : nullptr;
    char buf[64];
    if (i < scores.size()) {
      std::snprintf(buf, sizeof buf, "%2zu.  %" PRId64, i + 1, scores[i].score);
      if (date) {
        const std::time_t when = std::time_t(scores[i].unixTime);
        std::tm tm{};
        if (daily) gmtime_r(&when, &tm);
        else localtime_r(&when, &tm);
        char day[32];
        std::strftime(day, sizeof day, "%d %b %Y", &tm);
        date->text = day;
      }
    } else {
      std::snprintf(buf, sizeof buf, "%2zu.  -", i + 1);
      if (date) date->text.clear();
    }
    if (row) row->text = buf;
    // An empty board shows its note instead of ten empty rows.
    if (eng::Transform* line = row ? row->transform().Parent() : nullptr)
      SetShown(Ref<GameObject>(line->gameObject()), !scores.empty());
  }
  SetShown(emptyNote, scores.empty());
}
