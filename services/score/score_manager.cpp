/*
 * Keeps a fractional score and reports it in whole points. AddScore and SetScore both end in
 * CheckHighScore, which stores and announces a higher whole score, so ScoreUpdated comes before
 * HighscoreUpdated.
 */
#include "services/score/score_manager.h"

#include <cmath>
#include <limits>

#include "engine/store/store.h"
#include "services/singleton.h"
#include "game/core/store_keys.h"

namespace Korvo {

eng::Event<int> ScoreManager::ScoreUpdated;
eng::Event<int> ScoreManager::HighscoreUpdated;

void ScoreManager::OnCreate() {
  isInstance_ = ClaimSingleton<ScoreManager, core::ScoreService>(this, DuplicateRemoval::AtOnce);
}

void ScoreManager::OnStart() {
  if (isInstance_) Reset();
}

void ScoreManager::OnDestroy() {
  ReleaseSingleton<ScoreManager, core::ScoreService>(this);
}

int ScoreManager::IntegerPart(float score) {
  if (std::isnan(score)) return 0;
  // This is the largest float below 2^31. Converting a float outside the int range is undefined,
  // hence the limits on both sides.
  if (score >= 2147483520.0f) return std::numeric_limits<int>::max();
  if (score <= -2147483648.0f) return std::numeric_limits<int>::min();
  return int(score);
}

void ScoreManager::Reset() {
  Score = 0;
  HighScore = eng::Store::GetInt(Keys::kHighScore, 0);
  HasNewHighScore = false;
}

void ScoreManager::AddScore(float amount) {
  const int before = IntegerPart(Score);
  Score += amount;
  const int after = IntegerPart(Score);
  // Going from 1.4 to 1.9 raises nothing; going on to 2.1 raises 2.
  if (after > before) ScoreUpdated.Raise(after);
  CheckHighScore();
}

void ScoreManager::SetScore(int score) {
  Score = float(score);
  ScoreUpdated.Raise(score);
  CheckHighScore();
}

void ScoreManager::CheckHighScore() {
  if (Score > float(HighScore)) {
    UpdateHighScore(IntegerPart(Score));
    HasNewHighScore = true;
  } else {
    HasNewHighScore = false;
  }
}

void ScoreManager::UpdateHighScore(int n) {
  // A score of 10.4 beats a high score of 10 but has the integer part 10, so nothing is stored or
  // raised.
  if (HighScore >= n) return;
  HighScore = n;
  eng::Store::SetInt(Keys::kHighScore, n);
  HighscoreUpdated.Raise(n);
}

}  // namespace Korvo
