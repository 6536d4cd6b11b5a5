#pragma once
// A try at the daily road: it keeps the track of this run (ten samples a second) and,
// when the run ends with a better score than the day's best, writes it next to the
// settings as the day's ghost and puts the score on the "DAILY" board with the date.
// On the next try the ghost of that best runs the track beside the player.
//
// A track of another day goes (a new day brings a new road and a new ghost); a file
// that is not a good track is refused with the reason in the log, and the run goes on
// without a ghost (a better run then writes a good file over it).
//
// Does nothing in the normal game.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/ghost_track.h"

class GhostRunner;

class DailyRun : public eng::Component {
 public:
  static constexpr const char* kBoard = "DAILY";

  // This run's track so far.
  const GhostTrack& Recording() const { return recording_; }
  // The day's best before this run (null when there is none yet).
  const GhostTrack* Best() const { return best_.get(); }
  GhostRunner* Ghost() const;
  // Why the stored track was refused ("" when it was not).
  const std::string& Refusal() const { return refusal_; }

  DailyRun() = default;
  DailyRun(const DailyRun&) = default;

  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnLateFrame() override;

 private:
  void LoadBest();
  void Sample(float gameTimer);
  void PlayerDied(bool IsTanker);

  GhostTrack recording_;
  std::shared_ptr<const GhostTrack> best_;
  eng::Ref<eng::Component> ghost_;
  std::string refusal_;
  bool ghostWanted_ = false;
};
