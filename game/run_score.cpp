#include "game/run_score.h"

#include <cmath>
#include <cstdio>

#include "engine/math/math.h"
#include "game/game_manager.h"
#include "game/game_services.h"
#include "player/player_controller.h"

void RunScore::Reset() { GameServices::ResetScore(); }

void RunScore::Start(GameManager& gm) {
  gm.StopRoutine(countScore_.h);
  countScore_.h = gm.StartRoutine(CountScore(gm));
}

// Runs on the controller: it ends with the controller's object.
eng::Routine RunScore::CountScore(const GameManager& gm) {
  for (;;) {
    co_await eng::WaitSeconds{0.2f};
    if (gm.GameState() != ::GameState::Playing) co_return;
    if (PlayerController* p = gm.playerController.Get()) GameServices::AddScore(p->currentSpeed / 150.0f);
  }
}

void RunScore::Died(float gameTimer) {
  GameServices::SubmitScoreIfSignedIn();
  time10_ = gameTimer;
  const float r = std::fmod(gameTimer, 10.0f);
  if (r > 5) time10_ += 10;
  time10_ -= r;
  char name[48];
  std::snprintf(name, sizeof name, "e_%d_seconds_lasted", eng::RoundToInt(time10_));
  GameServices::LogAnalyticsEvent(name);
}
