#pragma once
// Counts every heap allocation of the test program, so a test can check that steady
// frames allocate nothing. Include it in exactly one source file of a test program:
// it replaces the global allocator (every form, so that memory checkers see matching
// pairs) and, outside the sanitizer builds (whose runtime owns malloc), the C
// library's malloc family too: what the libraries underneath (Bullet, the GL driver,
// SDL) take from the heap counts as well. A drawn test can also ask which of them the
// GL driver's own code made (gSplitDriver, tDriverAllocs).
#include <dlfcn.h>

#include <atomic>
#include <cstring>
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

// With gSplitDriver on, each allocation's caller is looked up: those made by code of
// the GL driver's libraries (Mesa, LLVM, the GL dispatch) count in tDriverAllocs as
// well, so a drawn test can hold the game's own share apart from the driver's.
inline std::atomic<bool> gSplitDriver{false};
inline thread_local long tDriverAllocs = 0;

inline bool DriverCode(void* caller) {
  static thread_local bool looking = false;  // the look-up itself must not count
  if (looking) return false;
  looking = true;
  Dl_info info{};
  bool driver = false;
  if (dladdr(caller, &info) && info.dli_fname) {
    const char* f = info.dli_fname;
    for (const char* lib : {"libGL", "libEGL", "_dri.so", "gallium", "LLVM", "glapi", "libdrm", "libgbm"})
      if (std::strstr(f, lib)) driver = true;
  }
  looking = false;
  return driver;
}

__attribute__((noinline)) inline void CountAllocation(void* caller) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  ++tAllocs;
  if (gSplitDriver.load(std::memory_order_relaxed) && DriverCode(caller)) ++tDriverAllocs;
}

#define STOMPEDE_CALLER __builtin_extract_return_addr(__builtin_return_address(0))

#if STOMPEDE_COUNTS_MALLOC
// glibc's own entry points, under the names it exports for allocators like this one.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
void* __libc_memalign(std::size_t, std::size_t);

__attribute__((noinline)) void* malloc(std::size_t n) {
  CountAllocation(STOMPEDE_CALLER);
  return __libc_malloc(n);
}
__attribute__((noinline)) void* calloc(std::size_t count, std::size_t size) {
  CountAllocation(STOMPEDE_CALLER);
  return __libc_calloc(count, size);
}
__attribute__((noinline)) void* realloc(void* p, std::size_t n) {
  CountAllocation(STOMPEDE_CALLER);
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
__attribute__((noinline)) void* memalign(std::size_t align, std::size_t n) {
  CountAllocation(STOMPEDE_CALLER);
  return __libc_memalign(align, n);
}
__attribute__((noinline)) void* aligned_alloc(std::size_t align, std::size_t n) {
  CountAllocation(STOMPEDE_CALLER);
  return __libc_memalign(align, n);
}
__attribute__((noinline)) int posix_memalign(void** out, std::size_t align, std::size_t n) {
  if (align < sizeof(void*) || (align & (align - 1))) return 22;  // EINVAL
  CountAllocation(STOMPEDE_CALLER);
  void* p = __libc_memalign(align, n);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}
inline void* CountedNew(std::size_t n, void* caller) {
  CountAllocation(caller);
  return __libc_malloc(n ? n : 1);
}
#else
inline void* CountedNew(std::size_t n, void* caller) {
  CountAllocation(caller);
  return std::malloc(n ? n : 1);
}
#endif

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
__attribute__((noinline)) void* operator new(std::size_t n) {
  if (void* p = CountedNew(n, STOMPEDE_CALLER)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t n) {
  if (void* p = CountedNew(n, STOMPEDE_CALLER)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return CountedNew(n, STOMPEDE_CALLER);
}
__attribute__((noinline)) void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return CountedNew(n, STOMPEDE_CALLER);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
