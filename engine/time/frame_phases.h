#pragma once
// Where a frame's time goes, for the slowest-frames log of `--stats`: the loop's
// phases as the world runs them (and the program's own around them), each timed,
// and the notable things that happened in the frame ("picture painted", "game
// over"), counted by name.
//
// Off by default, and then each mark is one test of a flag. On, a mark reads the
// steady clock and adds the time since the last mark to the phase being left, so
// the phases of a frame add up to the frame. Only the thread that turned it on is
// timed (a worker's paint is not the frame's); nothing allocates.
//
//   FramePhases::Enable(true);
//   FramePhases::BeginFrame();               // top of the loop: the phase is Program
//   FramePhases::Enter(FramePhase::Physics); // ... the world's phases ...
//   { PhaseScope s(FramePhase::Present); window.Present(); }  // nested, then back
//   FramePhases::Note("picture painted");   // what the frame did
//   FramePhases::Event("state", "GameOver"); // a turn of the game
//   FramePhases::EndFrame();                 // then Times() and Happenings() hold the frame
#include <array>
#include <cstddef>
#include <cstdint>

namespace eng {

enum class FramePhase : uint8_t {
  Program,    // the program around the world: tracing, recording, memory, anything unmarked
  Events,     // the window's events
  Input,      // systems' begin-frame work (input sampled)
  Physics,    // the fixed steps: physics hooks, the world step, contacts
  Update,     // frame hooks, routines, delayed calls
  Animation,  // systems' frame work: tweens, animation, the interface's layout, sound
  Late,       // late-frame hooks and systems' late work
  Render,     // drawing: the cameras' pictures (and the effects on them) submitted to GL
  Interface,  // drawing the interface over them
  Paint,      // pictures painted (and uploaded) on this thread because they were needed now
  Shaders,    // shader programs built on first use
  Present,    // the swap
  Finish,     // waiting for the GPU at the end of the frame (with --stats)
  End,        // end-of-frame destruction and scene loads
  kCount
};
inline constexpr size_t kFramePhaseCount = size_t(FramePhase::kCount);
// "program", "events", "input", ...: the names in the stats file.
const char* FramePhaseName(FramePhase p);

class FramePhases {
 public:
  struct Happening {
    const char* what;   // literals: compared by content, kept by pointer
    const char* about;  // which one ("shown", "restartBtn"), or null
    int count;
  };
  static constexpr size_t kMaxHappenings = 12;

  static void Enable(bool on);
  static bool Enabled() { return on_ && owner_; }
  // Starts a frame: phase times and notes cleared, the clock in Program.
  static void BeginFrame();
  // Closes the phase running now and starts `p`; returns the phase left.
  static FramePhase Enter(FramePhase p) {
    if (!on_ || !owner_) return p;
    return Switch(p);
  }
  static void EndFrame();
  // Counts one of `what` (about `about`) in this frame; kinds past the first
  // kMaxHappenings are dropped.
  static void Note(const char* what, const char* about = nullptr);
  // The same for a turn of the game itself (a death, a screen shown, a restart), as
  // against the engine's work: a frame with one is worth a look however long it took.
  static void Event(const char* what, const char* about = nullptr) {
    if (!Enabled()) return;
    eventful_ = true;
    Note(what, about);
  }
  static bool Eventful() { return eventful_; }

  // Nanoseconds of each phase in the frame last ended (or running).
  static const std::array<int64_t, kFramePhaseCount>& Times() { return times_; }
  static const Happening* Happenings() { return notes_.data(); }
  static size_t HappeningCount() { return noteCount_; }

 private:
  static FramePhase Switch(FramePhase p);
  static bool on_;
  static thread_local bool owner_;
  static FramePhase current_;
  static int64_t since_;
  static std::array<int64_t, kFramePhaseCount> times_;
  static std::array<Happening, kMaxHappenings> notes_;
  static size_t noteCount_;
  static bool eventful_;
};

// Times a nested stretch as `p` and goes back to the phase it interrupted.
class PhaseScope {
 public:
  explicit PhaseScope(FramePhase p) : left_(FramePhases::Enter(p)) {}
  ~PhaseScope() { FramePhases::Enter(left_); }
  PhaseScope(const PhaseScope&) = delete;
  PhaseScope& operator=(const PhaseScope&) = delete;

 private:
  FramePhase left_;
};

}  // namespace eng
