/*
 * Keeps timed input events sorted and feeds the due ones to Input. Entries before next_ have been
 * fed, so Add searches only from there on. InputSystem pumps before Input::BeginFrame, so due
 * events count in that same frame.
 */
#include "engine/input/scripted_input.h"

#include <algorithm>
#include <cmath>

#include "engine/app/log.h"

namespace eng {

void ScriptedInput::Add(double time, InputEvent e) {
  // NaN compares false with everything and would break the order the binary search needs.
  if (!std::isfinite(time)) {
    LogWarning("scripted input: event with a time that is not a number dropped");
    return;
  }
  // Insert after every event of the same time, so ties keep their order.
  auto it = std::upper_bound(events_.begin() + std::ptrdiff_t(next_), events_.end(), time,
                             [](double t, const Timed& x) { return t < x.time; });
  // A time already past lands among the waiting events and goes out with the next Pump.
  events_.insert(it, Timed{time, std::move(e)});
}

void ScriptedInput::AddSwipe(double time, int64_t fingerId, vec2 from, vec2 to, double seconds, int moves) {
  moves = std::max(moves, 1);
  seconds = std::max(seconds, 0.0);
  Add(time, InputEvent::TouchDown(fingerId, from));
  for (int i = 1; i <= moves; ++i) {
    const float f = float(i) / float(moves);
    Add(time + seconds * f, InputEvent::TouchMove(fingerId, from + (to - from) * f));
  }
  // The last move has this same time; ties keep their order, so the finger arrives before it
  // lifts.
  Add(time + seconds, InputEvent::TouchUp(fingerId, to));
}

void ScriptedInput::AddMouseDrag(double time, vec2 from, vec2 to, double seconds, int moves) {
  moves = std::max(moves, 1);
  seconds = std::max(seconds, 0.0);
  Add(time, InputEvent::MouseDown(from));
  for (int i = 1; i <= moves; ++i) {
    const float f = float(i) / float(moves);
    Add(time + seconds * f, InputEvent::MouseMove(from + (to - from) * f));
  }
  Add(time + seconds, InputEvent::MouseUp(to));
}

void ScriptedInput::AddKeyPress(double time, Key k, double holdSeconds) {
  Add(time, InputEvent::KeyDown(k));
  // With no hold time, both events go out in one Pump.
  Add(time + std::max(holdSeconds, 0.0), InputEvent::KeyUp(k));
}

int ScriptedInput::Pump(double now) {
  int n = 0;
  while (next_ < events_.size() && events_[next_].time <= now) {
    Input::Feed(events_[next_].event);
    ++next_;
    ++n;
  }
  // Drop what has gone out once it is most of the list, so long runs stay small.
  if (next_ > 1024 && next_ * 2 > events_.size()) {
    events_.erase(events_.begin(), events_.begin() + std::ptrdiff_t(next_));
    // The indices shifted with the erase: 1025 fed of 2000 leaves 975, all waiting.
    next_ = 0;
  }
  return n;
}

}  // namespace eng
