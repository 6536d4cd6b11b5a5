#pragma once
// Counts every heap allocation of the test program, so a test can check that steady
// frames allocate nothing. Include it in exactly one source file of a test program:
// it replaces the global allocator (every form, so that memory checkers see matching
// pairs).
#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> gAllocs{0};
// This thread's own: the game loop's, without what a helper thread (the settings
// writer, the sound device) does at the same time.
inline thread_local long tAllocs = 0;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  ++tAllocs;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  ++tAllocs;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
