#pragma once
// Timed input for tests and headless runs: the same events a player makes, each at
// a given real time (seconds since the world started). Pump hands every event that
// is due to Input; an InputSystem with a script attached pumps it each frame.
#include <cstddef>
#include <vector>

#include "engine/input/input.h"

namespace eng {

class ScriptedInput {
 public:
  void Add(double time, InputEvent e);

  // A finger from `from` to `to` over `seconds`, with `moves` motion events between.
  void AddSwipe(double time, int64_t fingerId, vec2 from, vec2 to, double seconds, int moves = 4);
  // Left button pressed at `from`, dragged and released at `to`.
  void AddMouseDrag(double time, vec2 from, vec2 to, double seconds, int moves = 4);
  void AddKeyPress(double time, Key k, double holdSeconds = 0.05);

  // Feeds every event with a time at or before `now`; events of equal time keep the
  // order they were added in. Returns how many went out.
  int Pump(double now);

  size_t Pending() const { return events_.size() - next_; }
  bool Done() const { return next_ >= events_.size(); }
  double EndTime() const { return events_.empty() ? 0.0 : events_.back().time; }
  void Clear() {
    events_.clear();
    next_ = 0;
  }

 private:
  struct Timed {
    double time;
    InputEvent event;
  };
  std::vector<Timed> events_;  // sorted by time
  size_t next_ = 0;
};

}  // namespace eng
