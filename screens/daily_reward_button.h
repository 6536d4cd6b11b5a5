#pragma once
// The daily reward: its button on the menus with the wait or "FREE REWARD!", the
// grab that pays it when due, and the reward panel that shows the amount.
#include <string>

class UIManager;
namespace eng {
class Button;
}

class DailyRewardButton {
 public:
  // Every frame while the button shows: its label and its animation's state.
  void Refresh(UIManager& u);
  // Shown when a reward may come (it never hides it: the screens do).
  void Show(UIManager& u);
  void Grab(UIManager& u);
  void ShowReward(UIManager& u, int reward);
  void HideReward(UIManager& u);
  // The button's press grabs the reward (no ad service to show a coin ad first).
  void WireGrab(UIManager& u, eng::Button& button);

  static void FormatWait(int hours, int minutes, int seconds, std::string& out);
  // The amount a random draw pays: rounded down to a multiple of 5.
  static int RoundReward(int drawn) { return drawn / 5 * 5; }
  const std::string& Label() const { return label_; }
  bool Due() const { return due_; }

 private:
  std::string label_, scratch_;
  bool due_ = false;
};
