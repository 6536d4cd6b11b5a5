#pragma once
// Counts every heap allocation of the test program, so a test can check that steady
// frames allocate nothing. Include it in exactly one source file of a test program:
// it replaces the global allocator (every form, so that memory checkers see matching
// pairs) and, outside the sanitizer builds (whose runtime owns malloc), the C
// library's malloc family too: what the libraries underneath (Bullet, the GL driver,
// SDL) take from the heap counts as well.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

inline std::atomic<long> gAllocs{0};
// This thread's own: the game loop's, without what a helper thread (the settings
// writer, the sound device) does at the same time.
inline thread_local long tAllocs = 0;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define STOMPEDE_COUNTS_MALLOC 0
#else
#define STOMPEDE_COUNTS_MALLOC 1
#endif

inline void CountAllocation() {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  ++tAllocs;
}

#if STOMPEDE_COUNTS_MALLOC
// glibc's own entry points, under the names it exports for allocators like this one.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t n) {
  CountAllocation();
  return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t size) {
  CountAllocation();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t n) {
  CountAllocation();
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t align, std::size_t n) {
  CountAllocation();
  return __libc_memalign(align, n);
}
void* aligned_alloc(std::size_t align, std::size_t n) { return memalign(align, n); }
int posix_memalign(void** out, std::size_t align, std::size_t n) {
  if (align < sizeof(void*) || (align & (align - 1))) return 22;  // EINVAL
  void* p = memalign(align, n);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}
// operator new goes through the malloc above, which counts it.
inline void* CountedNew(std::size_t n) { return std::malloc(n ? n : 1); }
#else
inline void* CountedNew(std::size_t n) {
  CountAllocation();
  return std::malloc(n ? n : 1);
}
#endif

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (void* p = CountedNew(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return CountedNew(n); }
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
