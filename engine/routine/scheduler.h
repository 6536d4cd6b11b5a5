#pragma once
// Runs the routines and delayed calls of one world.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/routine/routine.h"

namespace eng {

class Component;

class Scheduler {
 public:
  using Method = void (Component::*)();
  using size_t = std::size_t;

  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs the routine up to its first wait; returns a null handle when it ended there.
  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(RoutineHandle h);
  void StopAll(const Component* owner);
  bool IsRunning(RoutineHandle h) const;
  size_t RunningCount() const { return live_; }

  void Invoke(Component* owner, Method m, float delay);
  void CancelInvoke(const Component* owner, Method m);
  void CancelInvokes(const Component* owner);
  bool IsInvoking(const Component* owner, Method m) const;
  size_t DelayedCount() const { return delayed_.size(); }

  // Frame-loop phases.
  void RunPhysicsStep();  // routines waiting for the next physics step
  void RunFrame();        // everything else, then delayed calls

  static Scheduler* Current();

 private:
  friend void detail::SuspendCurrent(std::coroutine_handle<>, detail::Wait, double, bool (*)(void*), void*);
  struct Entry {
    Routine::Handle root;
    std::coroutine_handle<> leaf;
    Component* owner = nullptr;
    double until = 0;
    uint64_t since = 0;  // frame (or physics step) when the wait began
    bool (*pred)(void*) = nullptr;
    void* arg = nullptr;
    uint32_t gen = 1;
    detail::Wait wait = detail::Wait::None;
    bool used = false, running = false, stop = false;
  };
  struct Delayed {
    Component* owner;
    Method method;
    double at;
    uint64_t since;
  };
  bool Ready(const Entry& e, bool physics) const;
  void Resume(uint32_t i);
  void Free(uint32_t i);
  void Detach(Entry& e);
  uint32_t Alloc();

  std::vector<Entry> entries_;
  std::vector<uint32_t> free_;
  std::vector<Delayed> delayed_;
  size_t live_ = 0;
  int32_t current_ = -1;
  bool runningDelayed_ = false;
};

}  // namespace eng
