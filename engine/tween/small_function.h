/*
 * Hides a callable's type behind a table of plain function pointers: ops_ says how to call,
 * relocate and destroy what buf_ holds, and null means empty. Construction builds the target in
 * buf_, or builds it on the heap and keeps just the pointer there. Calls and destruction go
 * through Target(), which hides that difference. A move hands the target over and empties the
 * source, so one object at a time is responsible for destroying it.
 */
#pragma once
// A move-only callable that keeps small targets (up to N bytes) inline, so holding
// and calling a setter never touches the heap. Larger targets go to the heap once,
// when assigned.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace eng {

template <class Sig, std::size_t N = 48>
class SmallFunction;

template <class R, class... A, std::size_t N>
class SmallFunction<R(A...), N> {
 public:
  SmallFunction() = default;
  SmallFunction(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, SmallFunction> &&
                                              std::is_invocable_r_v<R, std::decay_t<F>&, A...>>>
  SmallFunction(F&& f) {
    Assign(std::forward<F>(f));
  }
  SmallFunction(SmallFunction&& o) noexcept { Take(o); }
  SmallFunction& operator=(SmallFunction&& o) noexcept {
    if (this != &o) {
      Reset();
      Take(o);
    }
    return *this;
  }
  SmallFunction(const SmallFunction&) = delete;
  SmallFunction& operator=(const SmallFunction&) = delete;
  ~SmallFunction() { Reset(); }

  explicit operator bool() const { return ops_ != nullptr; }
  // Must not be called while empty, since ops_ is then null; test with operator bool first.
  R operator()(A... a) const { return ops_->call(Target(), std::forward<A>(a)...); }
  void Reset() {
    if (ops_) ops_->destroy(Target());
    ops_ = nullptr;
  }
  // True when the target lives inside this object (no heap).
  bool IsInline() const { return !ops_ || !ops_->heap; }

 private:
  struct Ops {
    R (*call)(void*, A&&...);
    void (*relocate)(void* dst, void* src);  // inline targets only
    void (*destroy)(void*);
    bool heap;
  };

  // A move that may throw also sends the target to the heap: this class moves as noexcept, and
  // there a move just copies a pointer.
  template <class F>
  static constexpr bool kFits = sizeof(F) <= N && alignof(F) <= alignof(std::max_align_t) &&
                                std::is_nothrow_move_constructible_v<F>;

  template <class F>
  static const Ops* OpsFor() {
    if constexpr (kFits<F>) {
      static const Ops ops{
          [](void* p, A&&... a) -> R { return (*static_cast<F*>(p))(std::forward<A>(a)...); },
          [](void* dst, void* src) {
            ::new (dst) F(std::move(*static_cast<F*>(src)));
            static_cast<F*>(src)->~F();
          },
          [](void* p) { static_cast<F*>(p)->~F(); }, false};
      return &ops;
    } else {
      static const Ops ops{
          [](void* p, A&&... a) -> R { return (*static_cast<F*>(p))(std::forward<A>(a)...); }, nullptr,
          [](void* p) { delete static_cast<F*>(p); }, true};
      return &ops;
    }
  }

  template <class F>
  void Assign(F&& f) {
    using D = std::decay_t<F>;
    // A null function or member pointer leaves the object empty, so operator bool reports false
    // instead of a later call jumping through null.
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D>)
      if (!f) return;
    if constexpr (kFits<D>) ::new (static_cast<void*>(buf_)) D(std::forward<F>(f));
    else heapPtr() = new D(std::forward<F>(f));
    ops_ = OpsFor<D>();
  }
  void Take(SmallFunction& o) {
    ops_ = o.ops_;
    if (!ops_) return;
    if (ops_->heap) heapPtr() = o.heapPtr();
    else ops_->relocate(buf_, o.buf_);
    // The target now belongs to this object; clearing the source keeps its destructor from
    // destroying it a second time.
    o.ops_ = nullptr;
  }
  void*& heapPtr() { return *reinterpret_cast<void**>(buf_); }
  void* Target() const {
    auto* self = const_cast<SmallFunction*>(this);
    return ops_->heap ? self->heapPtr() : static_cast<void*>(self->buf_);
  }

  // Never smaller than a pointer, even for a tiny N, because a heap target's address is stored
  // here.
  alignas(std::max_align_t) unsigned char buf_[N < sizeof(void*) ? sizeof(void*) : N];
  const Ops* ops_ = nullptr;
};

}  // namespace eng
