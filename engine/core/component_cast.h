#pragma once
// dynamic_cast for components, with its answer kept per class. Component lists are
// searched many times a frame (the interface's layout, the keepers' look-ups), and
// a miss in the runtime's cast walks the class tree comparing class names. The answer
// depends only on the object's class (null, or the same offset from its Component
// part), which its Component part's table pointer names, so each target class keeps a
// small table of answers by that pointer (two places a class may sit, so two classes
// met by turns do not keep pushing each other out).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/component.h"

namespace eng {

namespace component_cast {
// A slot holds the class's table address and the offset, packed in one word so a
// reader on another thread sees both or neither: offset + kBias in the low 16 bits, 0
// there meaning "not a T".
constexpr int kSlots = 64;
constexpr std::ptrdiff_t kBias = 0x8000;
inline std::size_t SlotOf(std::uintptr_t table) { return ((table >> 3) ^ (table >> 9)) & (kSlots - 1); }
// The Component part's first word: the class's virtual table in the C++ ABI every
// build uses (read as bytes: it is the object's own, whatever the compiler knows of it).
inline std::uintptr_t TableOf(const Component* c) {
  std::uintptr_t table;
  std::memcpy(&table, static_cast<const void*>(c), sizeof table);
  return table;
}
}  // namespace component_cast

template <class T>
T* ComponentCast(Component* c) {
  namespace cc = component_cast;
  if (!c) return nullptr;
  static std::atomic<uint64_t> slots[cc::kSlots];
  const std::uintptr_t table = cc::TableOf(c);
  const std::size_t at = cc::SlotOf(table);
  std::atomic<uint64_t>* slot = nullptr;
  for (std::size_t i = 0; i < 2; ++i) {
    std::atomic<uint64_t>& s = slots[(at + i) & (cc::kSlots - 1)];
    const uint64_t seen = s.load(std::memory_order_relaxed);
    if (seen && (seen >> 16) == uint64_t(table)) {
      const uint64_t low = seen & 0xFFFF;
      if (!low) return nullptr;
      return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + (std::ptrdiff_t(low) - cc::kBias));
    }
    if (!slot && !seen) slot = &s;
  }
  if (!slot) slot = &slots[at];
  T* t = dynamic_cast<T*>(c);
  const std::ptrdiff_t offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : 0;
  // Addresses above 48 bits or far-off parts are simply not kept.
  if ((uint64_t(table) >> 48) == 0 && offset > -cc::kBias && offset < cc::kBias)
    slot->store((uint64_t(table) << 16) | (t ? uint64_t(offset + cc::kBias) : 0), std::memory_order_relaxed);
  return t;
}

}  // namespace eng
