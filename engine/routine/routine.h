#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   eng::Routine Blink() {
//     for (;;) { Toggle(); co_await eng::WaitSeconds{0.5f}; }
//   }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first wait. Awaiting another Routine runs it to
// the end inside the caller. Routine frames come from a pool, so starting one in
// steady play does not touch the heap.
#include <coroutine>
#include <cstdint>
#include <utility>

namespace eng {

class Component;

namespace detail {
void* RoutineFrameAlloc(std::size_t n);
void RoutineFrameFree(void* p, std::size_t n);
enum class Wait : uint8_t { None, Frame, GameSeconds, RealSeconds, PhysicsStep, Until };
// Records what the running routine waits for; `leaf` is the coroutine to resume.
void SuspendCurrent(std::coroutine_handle<> leaf, Wait kind, double until, bool (*pred)(void*) = nullptr,
                    void* arg = nullptr);
}  // namespace detail

class Routine {
 public:
  struct promise_type {
    std::coroutine_handle<> parent;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        if (auto p = h.promise().parent) return p;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    static void* operator new(std::size_t n) { return detail::RoutineFrameAlloc(n); }
    static void operator delete(void* p, std::size_t n) { detail::RoutineFrameFree(p, n); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  // co_await on a routine runs it to its end as part of the caller.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
    h_.promise().parent = caller;
    return h_;
  }
  void await_resume() const noexcept {}

  Handle Release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

// Handle to a started routine; stop it with Component::StopRoutine.
struct RoutineHandle {
  uint32_t index = 0;
  uint32_t gen = 0;
  explicit operator bool() const { return gen != 0; }
};

// --- what a routine can wait for -------------------------------------------------

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const { detail::SuspendCurrent(h, detail::Wait::Frame, 0); }
  void await_resume() const noexcept {}
};

struct NextPhysicsStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    detail::SuspendCurrent(h, detail::Wait::PhysicsStep, 0);
  }
  void await_resume() const noexcept {}
};

// Game seconds: stands still while the time scale is 0.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Real seconds: runs on whatever the time scale.
struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Checked once a frame, after the frame hooks; resumes the first frame it holds.
template <class F>
struct WaitUntil {
  F pred;
  explicit WaitUntil(F f) : pred(std::move(f)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    detail::SuspendCurrent(h, detail::Wait::Until, 0, &Check, this);
  }
  void await_resume() const noexcept {}
  static bool Check(void* self) { return static_cast<WaitUntil*>(self)->pred(); }
};

}  // namespace eng
