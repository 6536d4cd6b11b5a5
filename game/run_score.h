#pragma once
// The score of a run: counted five times a second from the player's speed while the
// game is playing, submitted at the death, and the play time of the death rounded to
// ten seconds for the analytics event.
#include "engine/routine/routine.h"

class GameManager;

class RunScore {
 public:
  static void Reset();
  // (Re)starts the count on the controller; a continue within a tick of the death
  // would otherwise leave two counts running.
  void Start(GameManager& gm);
  // The death: submits the score when signed in, records `time10` from the play time
  // and logs "e_<time10>_seconds_lasted".
  void Died(float gameTimer);
  float time10() const { return time10_; }

 private:
  static eng::Routine CountScore(const GameManager& gm);

  // The running count; a copy of the controller starts without one.
  struct CountScoreHandle {
    eng::RoutineHandle h;
    CountScoreHandle() = default;
    CountScoreHandle(const CountScoreHandle&) {}
    CountScoreHandle& operator=(const CountScoreHandle&) { return *this; }
  } countScore_;
  float time10_ = 0;
};
