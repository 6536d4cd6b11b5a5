/*
 * Splits a frame's time among phases and counts named happenings, all in static storage filled by
 * one thread. Enable picks that thread, BeginFrame clears the totals, and Switch charges elapsed
 * time as phases change. Results must be read before the next BeginFrame wipes them.
 */
#include "engine/time/frame_phases.h"

#include <chrono>
#include <cstring>

namespace eng {

namespace {
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

bool FramePhases::on_ = false;
thread_local bool FramePhases::owner_ = false;
FramePhase FramePhases::current_ = FramePhase::Program;
int64_t FramePhases::since_ = 0;
std::array<int64_t, kFramePhaseCount> FramePhases::times_{};
std::array<FramePhases::Happening, FramePhases::kMaxHappenings> FramePhases::notes_{};
size_t FramePhases::noteCount_ = 0;
bool FramePhases::eventful_ = false;

const char* FramePhaseName(FramePhase p) {
  static constexpr const char* kNames[kFramePhaseCount] = {
      "program", "events", "input",   "physics", "update", "animation", "late",
      "render",  "interface", "paint", "shaders", "present", "finish",  "end"};
  return size_t(p) < kFramePhaseCount ? kNames[size_t(p)] : "?";
}

void FramePhases::Enable(bool on) {
  on_ = on;
  // Set before BeginFrame, whose guard would otherwise return early and leave since_ stale.
  owner_ = on;
  BeginFrame();
}

void FramePhases::BeginFrame() {
  if (on_ && !owner_) return;  // only the timed thread starts its frames
  times_.fill(0);
  noteCount_ = 0;
  eventful_ = false;
  current_ = FramePhase::Program;
  since_ = on_ ? Now() : 0;
}

FramePhase FramePhases::Switch(FramePhase p) {
  const int64_t now = Now();
  const FramePhase left = current_;
  // Adds, so a phase entered twice keeps both stretches: since_ 100 and now 130 add 30.
  times_[size_t(left)] += now - since_;
  since_ = now;
  current_ = p;
  return left;
}

void FramePhases::EndFrame() {
  // Charges the still open phase, whose last stretch would otherwise be missing from Times().
  if (Enabled()) Switch(FramePhase::Program);
}

void FramePhases::Note(const char* what, const char* about) {
  if (!Enabled() || !what) return;
  // Two nulls match by pointer; strcmp never sees a null.
  const auto same = [](const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); };
  for (size_t i = 0; i < noteCount_; ++i)
    if (same(notes_[i].what, what) && same(notes_[i].about, about)) {
      ++notes_[i].count;
      return;
    }
  // When full, new kinds are dropped but kinds already held still count.
  if (noteCount_ < notes_.size()) notes_[noteCount_++] = {what, about, 1};
}

}  // namespace eng
