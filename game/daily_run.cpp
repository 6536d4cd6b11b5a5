/*
 * Records the player's run on the daily road and sets it against the day's best. At the start it
 * loads the stored track and keeps it if it belongs to the running day. Each late frame it makes
 * the ghost once the player's model exists, samples the player, and moves the ghost by the same
 * play timer. At the player's death a better score goes to the board and the track replaces the
 * stored one.
 */
#include "game/daily_run.h"

#include <cstdint>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/app/log.h"
#include "engine/app/read_file.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/daily_road.h"
#include "game/game_manager.h"
#include "game/core/locator.h"
#include "game/ghost_runner.h"
#include "platform/local_game_services.h"
#include "player/player_controller.h"

namespace {
// Far beyond the largest good track (twenty minutes): a bigger file is not one.
constexpr size_t kMaxTrackBytes = 1 << 20;

// Goes by the name of the animation state, so a renamed jump state would no longer count. Without
// an animator the answer is no.
bool InAJump(PlayerController& p) {
  eng::Animator* a = p.Anim();
  if (!a) return false;
  const std::string_view s = a->GetCurrentStateName();
  return s.substr(0, 4) == "jump" || s.substr(0, 4) == "Jump";
}
}  // namespace

// The cast is unchecked; it holds because OnLateFrame puts nothing but a GhostRunner into ghost_.
GhostRunner* DailyRun::Ghost() const { return static_cast<GhostRunner*>(ghost_.Get()); }

void DailyRun::OnEnable() { PlayerController::PlayerDied.Subscribe(this, &DailyRun::PlayerDied); }
void DailyRun::OnDisable() { PlayerController::PlayerDied.Unsubscribe(this, &DailyRun::PlayerDied); }

void DailyRun::OnStart() {
  if (!DailyRoad::Active()) return;
  recording_.day = DailyRoad::Day();
  // Room for the longest track at once, so sampling during play does not reallocate.
  recording_.samples.reserve(GhostTrack::kMaxSamples);
  LoadBest();
}

void DailyRun::LoadBest() {
  const std::string path = eng::Store::PathInFolder(GhostTrack::kFileName);
  if (path.empty()) return;
  std::string bytes, error;
  GhostTrack t;
  switch (eng::ReadGuarded(path, kMaxTrackBytes, bytes, error)) {
    case eng::ReadStatus::Missing: return;  // no best yet today
    case eng::ReadStatus::Loaded: GhostTrack::Parse(bytes, t, error); break;
    case eng::ReadStatus::TooLarge: error = "far too large for a track"; break;
    default: break;  // `error` says why it cannot be read
  }
  // Problems with reading, size and parsing all arrive here as text in `error`; an empty text
  // means the track is good.
  if (!error.empty()) {
    refusal_ = error;
    eng::LogWarning("daily: the ghost track %s is refused: %s; today's road runs without a ghost", path.c_str(),
                    error.c_str());
    return;
  }
  if (t.day != DailyRoad::Day()) {
    // Another day's road: its ghost would run through other traffic.
    eng::LogInfo("daily: the ghost of %s goes with its day", DailyRoad::DateText(t.day).c_str());
    eng::Store::RemoveFile(GhostTrack::kFileName);
    return;
  }
  // The track is const from here on: PlayerDied swaps the pointer and does not edit the track the
  // ghost was given.
  best_ = std::make_shared<const GhostTrack>(std::move(t));
  ghostWanted_ = true;
}

void DailyRun::OnLateFrame() {
  if (!DailyRoad::Active()) return;
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  PlayerController* p = gm->playerController.Get();
  if (ghostWanted_ && p && p->CharModel()) {
    // Cleared before the attempt, so a Make that returns null is not tried again every frame.
    ghostWanted_ = false;
    if (GhostRunner* g = GhostRunner::Make(GetWorld(), p->CharModel(), best_)) {
      ghost_ = g;
      eng::LogInfo("daily: the ghost of the day's best (%lld) runs beside you", static_cast<long long>(best_->score));
    }
  }
  const bool playing = gm->GameState() == GameState::Playing;
  if (playing) Sample(gm->GameTimer);
  if (GhostRunner* g = Ghost()) {
    g->Follow(gm->GameTimer, playing);
  }
}

// Catches up after a long frame: with three samples taken and the timer at 0.52, samples 3, 4 and
// 5 are all added with this frame's position. At kMaxSamples the track stops growing.
void DailyRun::Sample(float gameTimer) {
  GameManager* gm = GameManager::Instance();
  PlayerController* p = gm ? gm->playerController.Get() : nullptr;
  if (!p) return;
  // Sample k belongs to k * kStep seconds of play: the first frame at or past it.
  while (recording_.samples.size() < GhostTrack::kMaxSamples &&
         gameTimer >= float(recording_.samples.size()) * GhostTrack::kStep)
    recording_.samples.push_back(GhostSample{p->transform().Position(), InAJump(*p)});
}

void DailyRun::PlayerDied(bool) {
  if (!DailyRoad::Active() || recording_.samples.empty()) return;
  core::ScoreService* scores = core::Locator::Score();
  // Cut to whole points before the comparison: 120.9 does not beat a best of 120, and a tie keeps
  // the older track.
  const int64_t score = int64_t(scores ? scores->CurrentScore() : 0.0f);
  if (best_ && best_->score >= score) return;
  recording_.score = score;
  // Noon UTC of the road's day: the date reads the same in every time zone.
  LocalGameServices::ReportDayBest(score, DailyRoad::Day() * 86400 + 43200, kBoard);
  std::string error;
  if (eng::Store::WriteFile(GhostTrack::kFileName, recording_.Serialize(), error))
    eng::LogInfo("daily: %lld is the best of %s; its ghost runs the next try", static_cast<long long>(score),
                 DailyRoad::DateText(DailyRoad::Day()).c_str());
  else
    eng::LogWarning("daily: the ghost of this run is not kept: %s", error.c_str());
  // A copy, because recording_ goes on growing if the run is continued. It is taken even when the
  // write failed, so a second death must beat this score.
  best_ = std::make_shared<const GhostTrack>(recording_);
}
