#pragma once
// Multicast event. The listener list is immutable once built: subscribing or
// unsubscribing swaps in a new list, so a raise in progress keeps walking the list
// it started with and changes only affect later raises.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace eng {

using EventToken = uint64_t;
class Subscription;

template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  EventToken Subscribe(Fn fn) { return Add(std::move(fn), nullptr, {}); }

  // Member function + instance; remove it again with Unsubscribe(obj, method).
  template <class T>
  EventToken Subscribe(T* obj, void (T::*method)(Args...)) {
    return Add([obj, method](Args... a) { (obj->*method)(a...); }, obj, KeyOf(method));
  }

  void Unsubscribe(EventToken token) {
    Remove([token](const Listener& l) { return l.token == token; });
  }
  template <class T>
  void Unsubscribe(T* obj, void (T::*method)(Args...)) {
    const Key k = KeyOf(method);
    Remove([obj, &k](const Listener& l) { return l.instance == obj && l.key == k; });
  }
  // Drops every listener bound to `obj`.
  void UnsubscribeAll(const void* obj) {
    Remove([obj](const Listener& l) { return obj && l.instance == obj; });
  }
  void Clear() { list_.reset(); }

  size_t ListenerCount() const { return list_ ? list_->size() : 0; }

  // A subscription that ends itself when the returned object goes.
  template <class F>
  [[nodiscard]] Subscription Listen(F fn);

  void Raise(Args... args) const {
    const std::shared_ptr<const std::vector<Listener>> snapshot = list_;
    if (!snapshot) return;
    for (const Listener& l : *snapshot) l.fn(args...);
  }

 private:
  struct Key {
    unsigned char bytes[2 * sizeof(void*)] = {};
    bool operator==(const Key& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
  };
  struct Listener {
    EventToken token;
    const void* instance;
    Key key;
    Fn fn;
  };
  template <class M>
  static Key KeyOf(M method) {
    static_assert(sizeof(M) <= sizeof(Key::bytes));
    Key k;
    std::memcpy(k.bytes, &method, sizeof(M));
    return k;
  }
  EventToken Add(Fn fn, const void* instance, Key key) {
    auto next = list_ ? std::make_shared<std::vector<Listener>>(*list_)
                      : std::make_shared<std::vector<Listener>>();
    const EventToken t = ++NextToken();
    next->push_back(Listener{t, instance, key, std::move(fn)});
    list_ = std::move(next);
    return t;
  }
  template <class Pred>
  void Remove(Pred pred) {
    if (!list_) return;
    auto next = std::make_shared<std::vector<Listener>>();
    next->reserve(list_->size());
    for (const Listener& l : *list_)
      if (!pred(l)) next->push_back(l);
    if (next->size() == list_->size()) return;
    if (next->empty()) list_.reset();
    else list_ = std::move(next);
  }
  static EventToken& NextToken() {
    static EventToken t = 0;
    return t;
  }

  std::shared_ptr<const std::vector<Listener>> list_;
};

// One listener's place in an event, given up when the object is destroyed or reset.
// Move-only; the event must outlive it.
class Subscription {
 public:
  Subscription() = default;
  template <class... Args>
  Subscription(Event<Args...>& event, EventToken token)
      : event_(&event), token_(token), end_([](void* e, EventToken t) { static_cast<Event<Args...>*>(e)->Unsubscribe(t); }) {}
  Subscription(Subscription&& o) noexcept : event_(o.event_), token_(o.token_), end_(o.end_) { o.event_ = nullptr; }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      event_ = o.event_;
      token_ = o.token_;
      end_ = o.end_;
      o.event_ = nullptr;
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  void Reset() {
    if (!event_) return;
    void* e = event_;
    event_ = nullptr;
    end_(e, token_);
  }
  explicit operator bool() const { return event_ != nullptr; }

 private:
  void* event_ = nullptr;
  EventToken token_ = 0;
  void (*end_)(void*, EventToken) = nullptr;
};

template <class... Args>
template <class F>
Subscription Event<Args...>::Listen(F fn) {
  return Subscription(*this, Subscribe(Fn(std::move(fn))));
}

}  // namespace eng
