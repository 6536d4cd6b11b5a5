#pragma once
// The leaderboard: the button that signs in (once, remembered for the next start)
// or shows the board, and the panel that lists the local board's rows, best first:
// the all-time board, or the day's board while the daily road is played.
#include <string>
#include <vector>

#include "engine/core/object.h"

#include "engine/event/event.h"

class UIManager;
namespace eng {
class GameObject;
class Text;
}  // namespace eng

class LeaderboardPanel {
 public:
  // Scene references, set where the panel is built.
  std::vector<eng::Ref<eng::Text>> rows;   // rank and score
  std::vector<eng::Ref<eng::Text>> dates;  // when, beside each row
  eng::Ref<eng::Text> heading;             // which board: "HIGH SCORES" or "DAILY"
  eng::Ref<eng::GameObject> emptyNote;     // the empty board's note

  // While the screens are enabled, a board shown by the game services opens the panel.
  void Listen(UIManager& u);
  void StopListening();
  void HighScoreButton(UIManager& u);
  void LogComp(bool success);
  // A sign-in done: remembered for the next start, and the best score posted.
  void SignedIn(bool success);
  // At start: signs in again when an earlier run did.
  void RestoreSignIn(UIManager& u);
  void Show(UIManager& u);
  void Hide(UIManager& u);
  // The board on show.
  const std::string& Board() const { return board_; }

 private:
  void OnShown(UIManager& u, const std::string& board);
  void Fill();

  std::string board_;
  eng::EventToken boardToken_ = 0;
};
