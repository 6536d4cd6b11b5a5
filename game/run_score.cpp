/*
 * Adds score on a timer while the run is played and reports the result at death. Start replaces
 * the running count, and CountScore ends itself at the first tick outside Playing, so each new run
 * or continue needs Start again.
 */
#include "game/run_score.h"

#include <cmath>
#include <cstdio>

#include "engine/math/math.h"
#include "game/game_manager.h"
#include "game/core/locator.h"
#include "platform/analytics_service.h"
#include "platform/local_game_services.h"
#include "player/player_controller.h"
#include "services/analytics/analytics_manager.h"

void RunScore::Reset() {
  if (core::ScoreService* s = core::Locator::Score()) s->ResetScore();
}

void RunScore::Start(GameManager& gm) {
  gm.StopRoutine(countScore_.h);
  countScore_.h = gm.StartRoutine(CountScore(gm));
}

// Runs on the controller: it ends with the controller's object.
eng::Routine RunScore::CountScore(const GameManager& gm) {
  for (;;) {
    co_await eng::WaitSeconds{0.2f};
    if (gm.GameState() != ::GameState::Playing) co_return;
    PlayerController* p = gm.playerController.Get();
    core::ScoreService* s = core::Locator::Score();
    // At speed 150 a tick adds 1 point, about 5 a second.
    if (p && s) s->AddScore(p->currentSpeed / 150.0f);
  }
}

void RunScore::Died(float gameTimer) {
  // The leaderboard takes the score of a finished run, when signed in.
  AnalyticsManager* a = AnalyticsManager::Instance();
  if (a && a->IsLoggedInGameServices) {
    core::ScoreService* s = core::Locator::Score();
    LocalGameServices::ReportScore(int64_t(s ? s->CurrentScore() : 0.0f), "HIGHSCORES");
  }
  time10_ = gameTimer;
  const float r = std::fmod(gameTimer, 10.0f);
  // 14 s gives 14 - 4 = 10 and 17 s gives 27 - 7 = 20; exactly 15 goes down to 10.
  if (r > 5) time10_ += 10;
  time10_ -= r;
  char name[48];
  std::snprintf(name, sizeof name, "e_%d_seconds_lasted", eng::RoundToInt(time10_));
  platform::LogAnalyticsEvent(name);
}
