#pragma once
// The head-up display: the score, best and coin texts, the score's bump, the gold
// counter of the nitro boost and the boost's bar. The texts are rewritten only when
// their numbers change, so a steady HUD allocates nothing.
#include <string>

#include "engine/tween/tween.h"

class UIManager;

class Hud {
 public:
  // Every frame.
  void RefreshTexts(UIManager& u);
  void OnScoreUpdated(UIManager& u);
  // The gold won in the boost so far: the count's number, then the counter.
  int total_gold() const { return t_gold; }
  void set_total_gold(UIManager& u, int value);
  void RefreshGoldUI(UIManager& u);
  void OnGoldBanked(UIManager& u, int total);
  void OnBoostBarShown(UIManager& u, bool shown);
  void OnBoostBarValue(UIManager& u, float value);
  const std::string& ScoreLabel() const { return scoreLabel_; }

  // At least four digits: 7 reads 0007.
  static void FormatScore(int n, std::string& out);

 private:
  int t_gold = 0;
  std::string scoreLabel_, scratch_;
  int shownScore_ = -1, shownBest_ = -1, shownCoins_ = -1;
  eng::TweenHandle goldTween_;
};
