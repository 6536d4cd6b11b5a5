/*
 * Resumes suspended coroutines when their waits come due and fires delayed member calls, with
 * coroutine frames drawn from size-class free lists. Start puts a routine in an entry slot and
 * runs it at once; on a wait, SuspendCurrent records the waiting handle and its condition in the
 * slot named by current_, and RunPhysicsStep or RunFrame later tests that with Ready and calls
 * Resume. Ended or stopped routines go through Free, which raises the slot's generation so old
 * handles stop matching. The free lists and the current scheduler are globals used without locks,
 * so all of this must stay on one thread.
 */
#include "engine/routine/scheduler.h"

#include <cstdlib>
#include <exception>

#include "engine/app/log.h"
#include "engine/core/component.h"
#include "engine/time/time.h"

namespace eng {

// --- pooled coroutine frames ---------------------------------------------------------
namespace detail {
namespace {
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 64;  // pooled up to 4 KiB
struct FreeNode {
  FreeNode* next;
};
FreeNode* gFree[kClasses] = {};
}  // namespace

void* RoutineFrameAlloc(std::size_t n) {
  // Rounds up to 64-byte units: 100 bytes gives class 2, a 128-byte slot, and zero bytes still
  // takes class 1. Sizes above 4032 bytes reach class 64 and go to the heap.
  const std::size_t c = n ? (n + kGrain - 1) / kGrain : 1;
  if (c >= kClasses) return ::operator new(n);
  if (!gFree[c]) {
    // Frames of a size come in blocks of several, so a game that starts a few more
    // routines at once than ever before seldom has to ask the heap.
    constexpr std::size_t kBlock = 16;
    auto* block = static_cast<char*>(::operator new(c * kGrain * kBlock));
    // Pushing from the last slot down leaves the lowest address at the head, so a fresh block is
    // handed out in address order.
    for (std::size_t i = kBlock; i-- > 0;) {
      auto* f = reinterpret_cast<FreeNode*>(block + i * c * kGrain);
      f->next = gFree[c];
      gFree[c] = f;
    }
  }
  FreeNode* f = gFree[c];
  gFree[c] = f->next;
  return f;
}

// n must be the size given at allocation, since it alone decides whether p joins a free list or
// goes back to the heap.
void RoutineFrameFree(void* p, std::size_t n) {
  const std::size_t c = (n + kGrain - 1) / kGrain;
  if (c >= kClasses) {
    ::operator delete(p);
    return;
  }
  auto* f = static_cast<FreeNode*>(p);
  f->next = gFree[c];
  gFree[c] = f;
}
}  // namespace detail

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrowing the active exception lets the handlers below tell its type; either way the
    // process aborts after the log line.
    throw;
  } catch (const std::exception& e) {
    LogError("routine threw: %s", e.what());
  } catch (...) {
    LogError("routine threw an unknown exception");
  }
  std::abort();
}

// --- scheduler -------------------------------------------------------------------------
namespace {
Scheduler* gCurrent = nullptr;
}

Scheduler* Scheduler::Current() { return gCurrent; }

Scheduler::Scheduler() {
  entries_.reserve(256);
  delayed_.reserve(64);
  gCurrent = this;
}

Scheduler::~Scheduler() {
  for (uint32_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].used) entries_[i].root.destroy();
  if (gCurrent == this) gCurrent = nullptr;
}

void detail::SuspendCurrent(std::coroutine_handle<> leaf, Wait kind, double until, bool (*pred)(void*),
                            void* arg) {
  Scheduler* s = gCurrent;
  if (!s || s->current_ < 0) {
    LogError("a routine waited outside the scheduler; it will never resume");
    return;
  }
  auto& e = s->entries_[s->current_];
  e.leaf = leaf;
  e.wait = kind;
  e.until = until;
  e.pred = pred;
  e.arg = arg;
  // Ready compares this stamp with the same counter, so physics waits must store steps and the
  // others frames.
  e.since = kind == Wait::PhysicsStep ? Time::PhysicsStepCount() : Time::FrameCount();
}

void WaitSeconds::await_suspend(std::coroutine_handle<> h) const {
  detail::SuspendCurrent(h, detail::Wait::GameSeconds, Time::GameTime() + seconds);
}
void WaitRealSeconds::await_suspend(std::coroutine_handle<> h) const {
  detail::SuspendCurrent(h, detail::Wait::RealSeconds, Time::RealTime() + seconds);
}

uint32_t Scheduler::Alloc() {
  if (!free_.empty()) {
    const uint32_t i = free_.back();
    free_.pop_back();
    return i;
  }
  entries_.push_back(Entry{});
  // Room for every entry to be freed, so that ending a routine never allocates.
  if (free_.capacity() < entries_.capacity()) free_.reserve(entries_.capacity());
  return uint32_t(entries_.size() - 1);
}

void Scheduler::Free(uint32_t i) {
  Entry& e = entries_[i];
  // Copied out because the slot is reset and put up for reuse before the frame is destroyed.
  // Destruction comes last: destructors of the routine's locals may call back into the scheduler,
  // which must then find its lists and counts settled, and e may no longer be valid.
  Routine::Handle root = e.root;
  Component* owner = e.owner;
  const uint32_t gen = e.gen + 1;
  e = Entry{};
  e.gen = gen;
  free_.push_back(i);
  --live_;
  if (owner) --owner->routineCount_;
  root.destroy();
}

RoutineHandle Scheduler::Start(Component* owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  const uint32_t i = Alloc();
  Entry& e = entries_[i];
  e.root = h;
  e.leaf = h;
  e.owner = owner;
  e.used = true;
  e.wait = detail::Wait::None;
  ++live_;
  if (owner) ++owner->routineCount_;
  // Taken before Resume, which may free the slot or grow the vector and leave e dangling. If the
  // routine ended in its first run, the generation has moved on and a null handle is returned.
  const RoutineHandle handle{i, e.gen};
  Resume(i);
  return IsRunning(handle) ? handle : RoutineHandle{};
}

void Scheduler::Resume(uint32_t i) {
  // A running routine may start another, so the outer index is restored once the inner one yields.
  const int32_t saved = current_;
  current_ = int32_t(i);
  entries_[i].running = true;
  // A routine that yields without registering a new wait still shows None below and is freed, as
  // Ready would never pick it again.
  entries_[i].wait = detail::Wait::None;
  std::coroutine_handle<> leaf = entries_[i].leaf;
  leaf.resume();
  current_ = saved;
  Entry& e = entries_[i];  // the vector may have grown meanwhile
  e.running = false;
  if (e.root.done() || e.stop || e.wait == detail::Wait::None) Free(i);
}

// A routine stopped while on the stack is freed when it yields; its owner may be gone
// by then, so it lets go of the owner now.
void Scheduler::Detach(Entry& e) {
  e.stop = true;
  if (e.owner) --e.owner->routineCount_;
  e.owner = nullptr;
}

bool Scheduler::IsRunning(RoutineHandle h) const {
  return h.gen && h.index < entries_.size() && entries_[h.index].used && entries_[h.index].gen == h.gen &&
         !entries_[h.index].stop;
}

void Scheduler::Stop(RoutineHandle h) {
  if (!IsRunning(h)) return;
  Entry& e = entries_[h.index];
  if (e.running) Detach(e);  // it is on the stack; freed when it yields
  else Free(h.index);
}

void Scheduler::StopAll(const Component* owner) {
  if (!owner || owner->routineCount_ == 0) return;
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.used || e.owner != owner) continue;
    if (e.running) Detach(e);
    else Free(i);
  }
}

bool Scheduler::Ready(const Entry& e, bool physics) const {
  using detail::Wait;
  if (physics) return e.wait == Wait::PhysicsStep && Time::PhysicsStepCount() > e.since;
  if (e.wait == Wait::PhysicsStep || e.wait == Wait::None) return false;
  // A wait lasts at least until the next frame: zero seconds requested in frame 10 resumes in
  // frame 11 at the earliest.
  if (Time::FrameCount() <= e.since) return false;
  switch (e.wait) {
    case Wait::Frame: return true;
    case Wait::GameSeconds: return Time::GameTime() >= e.until;
    case Wait::RealSeconds: return Time::RealTime() >= e.until;
    case Wait::Until: return e.pred(e.arg);
    default: return false;
  }
}

void Scheduler::RunPhysicsStep() {
  const size_t n = entries_.size();
  for (uint32_t i = 0; i < n; ++i)
    if (entries_[i].used && !entries_[i].running && !entries_[i].stop && Ready(entries_[i], true)) Resume(i);
}

void Scheduler::RunFrame() {
  // Slots appended during the pass are left for the next frame. A routine started into a reused
  // slot may still be visited, but its fresh stamp makes Ready refuse it.
  const size_t n = entries_.size();
  for (uint32_t i = 0; i < n; ++i)
    if (entries_[i].used && !entries_[i].running && !entries_[i].stop && Ready(entries_[i], false)) Resume(i);

  // Delayed calls due now fire in order of due time (ties: the earlier request first).
  // Each pass looks again, because a call may add or cancel others.
  if (delayed_.empty()) return;
  runningDelayed_ = true;
  const double now = Time::GameTime();
  const uint64_t frame = Time::FrameCount();
  for (;;) {
    size_t best = delayed_.size();
    for (size_t k = 0; k < delayed_.size(); ++k) {
      const Delayed& d = delayed_[k];
      // The strict comparison on due time keeps the earlier request on a tie. Requiring a later
      // frame than the request also ends the loop when a method schedules itself again with no
      // delay.
      if (d.owner && frame > d.since && now >= d.at && (best == delayed_.size() || d.at < delayed_[best].at))
        best = k;
    }
    if (best == delayed_.size()) break;
    // Copied and erased before the call, since the method may change delayed_ and invalidate
    // references into it.
    const Delayed d = delayed_[best];
    delayed_.erase(delayed_.begin() + long(best));
    (d.owner->*d.method)();
  }
  runningDelayed_ = false;
}

void Scheduler::Invoke(Component* owner, Method m, float delay) {
  delayed_.push_back(Delayed{owner, m, Time::GameTime() + delay, Time::FrameCount()});
}

void Scheduler::CancelInvoke(const Component* owner, Method m) {
  std::erase_if(delayed_, [&](const Delayed& d) { return d.owner == owner && d.method == m; });
}
void Scheduler::CancelInvokes(const Component* owner) {
  std::erase_if(delayed_, [&](const Delayed& d) { return d.owner == owner; });
}
bool Scheduler::IsInvoking(const Component* owner, Method m) const {
  // A null m matches any method of the owner.
  for (const Delayed& d : delayed_)
    if (d.owner == owner && (!m || d.method == m)) return true;
  return false;
}

}  // namespace eng
