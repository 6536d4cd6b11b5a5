#pragma once
// The current run's score and the best score. The score is a 32-bit float so that
// fractional gains add up; events, the HUD and the leaderboard take its integer part.
#include "engine/core/component.h"
#include "engine/event/event.h"
#include "engine/core/service_registry.h"
#include "game/core/services.h"

namespace Korvo {

class ScoreManager : public eng::Component, public core::ScoreService {
 public:
  static ScoreManager* Instance() { return eng::Services::Get<ScoreManager>(); }
  // Raised with the new integer part when it rises, and by SetScore.
  static eng::Event<int> ScoreUpdated;
  static eng::Event<int> HighscoreUpdated;

  float Score = 0;
  int HighScore = 0;
  // True while the last update left the score above the best that stood before it.
  bool HasNewHighScore = false;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  void Reset();
  void AddScore(float amount) override;
  float CurrentScore() const override { return Score; }
  void ResetScore() override { Reset(); }
  void SetScore(int score);
  void UpdateHighScore(int newHighScore);

  // Integer part of a score, toward zero (clamped to the int range).
  static int IntegerPart(float score);

 private:
  void CheckHighScore();
  bool isInstance_ = false;
};

}  // namespace Korvo
