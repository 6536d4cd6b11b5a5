#pragma once
// Identity of scene objects and components, and weak handles to them.
// A handle is a slot index plus a generation: once the thing is destroyed the slot's
// generation moves on and every old handle reads as null. Slots are recycled, the
// (slot, generation) pairs and the instance ids never are.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Object;

namespace detail {

struct Slot {
  Object* ptr = nullptr;
  uint32_t gen = 1;
};

class Registry {
 public:
  static Registry& Get() {
    static Registry r;
    return r;
  }
  uint32_t Reserve() {
    if (!free_.empty()) {
      const uint32_t i = free_.back();
      free_.pop_back();
      return i;
    }
    slots_.push_back(Slot{});
    // Every slot may come back at once: the room for that is taken now, while objects
    // are being made, so that destroying them never allocates.
    if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
    return uint32_t(slots_.size() - 1);
  }
  void Bind(uint32_t i, Object* o) { slots_[i].ptr = o; }
  void Release(uint32_t i) {
    slots_[i].ptr = nullptr;
    ++slots_[i].gen;
    free_.push_back(i);
  }
  uint32_t Gen(uint32_t i) const { return slots_[i].gen; }
  Object* Lookup(uint32_t i, uint32_t gen) const {
    if (i >= slots_.size()) return nullptr;
    const Slot& s = slots_[i];
    return s.gen == gen ? s.ptr : nullptr;
  }
  size_t SlotCount() const { return slots_.size(); }

 private:
  Registry() {
    slots_.reserve(1024);
    free_.reserve(1024);
  }
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

// While a template is instanced, handles copied into the new components are sent
// through this table, so that references inside the template point into the copy.
struct RemapTable {
  struct Row {
    uint32_t oldSlot, oldGen, newSlot, newGen;
  };
  std::vector<Row> rows;  // sorted by oldSlot
  void Sort() {
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.oldSlot < b.oldSlot; });
  }
  void Apply(uint32_t& slot, uint32_t& gen) const {
    auto it = std::lower_bound(rows.begin(), rows.end(), slot,
                               [](const Row& r, uint32_t s) { return r.oldSlot < s; });
    if (it != rows.end() && it->oldSlot == slot && it->oldGen == gen) {
      slot = it->newSlot;
      gen = it->newGen;
    }
  }
};
inline thread_local const RemapTable* tRemap = nullptr;

}  // namespace detail

class Object {
 public:
  // Unique for the run, never reused.
  int64_t InstanceId() const { return instanceId_; }
  uint32_t HandleSlot() const { return slot_; }
  uint32_t HandleGen() const { return gen_; }

 protected:
  Object() = default;
  // Identity is never copied: a copy is a new thing.
  Object(const Object&) {}
  Object& operator=(const Object&) { return *this; }
  ~Object() = default;

 private:
  friend class World;
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;  // 0 = not registered
  int64_t instanceId_ = 0;
};

// Weak handle to an object or component; reads as null once it is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {
    if (p) {
      slot_ = p->HandleSlot();
      gen_ = p->HandleGen();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.Get())) {}
  Ref(const Ref& o) : slot_(o.slot_), gen_(o.gen_) {
    if (detail::tRemap && gen_) detail::tRemap->Apply(slot_, gen_);
  }
  Ref& operator=(const Ref& o) = default;

  T* Get() const {
    if (!gen_) return nullptr;
    return static_cast<T*>(detail::Registry::Get().Lookup(slot_, gen_));
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  operator T*() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return slot_ == o.slot_ && gen_ == o.gen_; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  void Reset() { slot_ = gen_ = 0; }

 private:
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;
};

}  // namespace eng
