#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>

namespace eng {
namespace {

// Blocks of 2^k bytes, k from kMinShift; each starts with a header naming its list,
// so the block Bullet sees stays 16-byte aligned. Larger requests go straight to the heap.
constexpr int kMinShift = 5, kMaxShift = 20, kLists = kMaxShift - kMinShift + 1;
constexpr size_t kHeader = 16, kAlign = 16;
constexpr uint32_t kDirect = 0xffffffffu;

struct FreeBlock {
  FreeBlock* next;
};

struct Lists {
  std::mutex lock;  // Bullet is used from the game thread, but nothing promises it
  FreeBlock* head[kLists] = {};
};

Lists& TheLists() {
  static Lists* lists = new Lists;  // never destroyed: Bullet may free during exit
  return *lists;
}

std::atomic<uint64_t> gRequests{0}, gFromHeap{0}, gBytesHeld{0};

int ListFor(size_t total) {
  int k = kMinShift;
  while ((size_t(1) << k) < total) ++k;
  return k;
}

void* Allocate(size_t size, int alignment) {
  gRequests.fetch_add(1, std::memory_order_relaxed);
  if (alignment > int(kAlign)) return nullptr;  // Bullet asks for 16 at most
  const size_t total = size + kHeader;
  if (total > (size_t(1) << kMaxShift)) {
    gFromHeap.fetch_add(1, std::memory_order_relaxed);
    char* raw = static_cast<char*>(std::aligned_alloc(kAlign, (total + kAlign - 1) & ~(kAlign - 1)));
    if (!raw) return nullptr;
    *reinterpret_cast<uint32_t*>(raw) = kDirect;
    return raw + kHeader;
  }
  const int k = ListFor(total);
  const int i = k - kMinShift;
  Lists& lists = TheLists();
  char* raw = nullptr;
  {
    std::lock_guard<std::mutex> hold(lists.lock);
    if (FreeBlock* b = lists.head[i]) {
      lists.head[i] = b->next;
      raw = reinterpret_cast<char*>(b);
    }
  }
  if (!raw) {
    gFromHeap.fetch_add(1, std::memory_order_relaxed);
    raw = static_cast<char*>(std::aligned_alloc(kAlign, size_t(1) << k));
    if (!raw) return nullptr;
    gBytesHeld.fetch_add(size_t(1) << k, std::memory_order_relaxed);
  }
  *reinterpret_cast<uint32_t*>(raw) = uint32_t(i);
  return raw + kHeader;
}

void Free(void* p) {
  if (!p) return;
  char* raw = static_cast<char*>(p) - kHeader;
  const uint32_t i = *reinterpret_cast<uint32_t*>(raw);
  if (i == kDirect) {
    std::free(raw);
    return;
  }
  Lists& lists = TheLists();
  std::lock_guard<std::mutex> hold(lists.lock);
  auto* b = reinterpret_cast<FreeBlock*>(raw);
  b->next = lists.head[i];
  lists.head[i] = b;
}

// A game meets the same few sizes over and over; a stock of each small one made at
// once keeps the first busy moments of a run (more pairs than ever before) off the heap.
void Stock() {
  // Most of all 128-byte blocks (contact algorithms, tree nodes) and 1 KB ones (the
  // compound shapes' pair sets); a few of the rest up to 16 KB: about 1.3 MB.
  constexpr int kStockShift = 14;
  auto perList = [](int k) { return k == 7 ? 1024 : k == 10 ? 512 : k <= 11 ? 128 : 16; };
  size_t bytes = 0;
  for (int k = kMinShift; k <= kStockShift; ++k) bytes += size_t(perList(k)) << k;
  char* slab = static_cast<char*>(std::aligned_alloc(kAlign, bytes));
  if (!slab) return;
  gBytesHeld.fetch_add(bytes, std::memory_order_relaxed);
  Lists& lists = TheLists();
  std::lock_guard<std::mutex> hold(lists.lock);
  for (int k = kMinShift; k <= kStockShift; ++k) {
    for (int n = 0; n < perList(k); ++n, slab += size_t(1) << k) {
      auto* b = reinterpret_cast<FreeBlock*>(slab);
      b->next = lists.head[k - kMinShift];
      lists.head[k - kMinShift] = b;
    }
  }
}

const bool gInstalled = (InstallBulletMemory(), true);

}  // namespace

void InstallBulletMemory() {
  static std::once_flag once;
  std::call_once(once, [] {
    btAlignedAllocSetCustomAligned(Allocate, Free);
    Stock();
  });
}

BulletMemoryStats BulletMemory() {
  (void)gInstalled;
  return {gRequests.load(std::memory_order_relaxed), gFromHeap.load(std::memory_order_relaxed),
          gBytesHeld.load(std::memory_order_relaxed)};
}

}  // namespace eng
